#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "debugger/kernel/model/DcLocation.h"
#include "debugger/kernel/model/DuIntervalIndex.h"
#include "debugger/kernel/model/OgStatementInfo.h"

class DuSrcInfo;

// The statement part of a debug-information model: the statement programs of the loaded file,
// each placed at a base location, indexed by code address. Statements and statement locations
// handed to the kernel point into the programs, so they live as long as the model.
class DuStatInfo {
public:
    // One statement program at its base location.
    struct Program {
        DcLocation base;
        std::unique_ptr<OgStatementInfo> info;

        // The location of entry `index` (base plus the entry's code offset).
        DcLocation EntryLocation(std::uint32_t index) const;
    };

    DuStatInfo() = default;
    DuStatInfo(const DuStatInfo&) = delete;
    DuStatInfo& operator=(const DuStatInfo&) = delete;
    virtual ~DuStatInfo() = default;

    void AddProgram(const DcLocation& base, std::unique_ptr<OgStatementInfo> program);
    void Finish();
    void RegisterWithSource(DuSrcInfo& source) const;
    // The programs whose code covers the location; the list is cleared first.
    int ProgramsAt(const DcLocation& location, std::vector<const Program*>& out) const;

    const std::vector<std::unique_ptr<Program>>& Programs() const { return programs_; }
    bool IsFinished() const { return index_.IsFinished(); }

private:
    std::vector<std::unique_ptr<Program>> programs_;
    DuIntervalIndex<const Program*> index_;
};
