#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "debugger/kernel/model/DcLocation.h"
#include "debugger/kernel/model/DuStatInfo.h"
#include "debugger/kernel/tavrostatements/OgTavroStatementInfo.h"

class DuTavroInfo;

// The statement information of a Tavro executable. The statement programs of the file are
// collected while it is read and run only after the load, when every function that they name
// exists.
class DuTavroStatInfo : public DuStatInfo {
public:
    struct Pending {
        std::unique_ptr<OgTavroStatementInfo> program;
        std::uint32_t module;
        DcLocation location;
    };

    explicit DuTavroStatInfo(DuTavroInfo& model) : model_(model) {}

    void AddPending(std::unique_ptr<OgTavroStatementInfo> program, std::uint32_t module, const DcLocation& location) {
        pending_.push_back({std::move(program), module, location});
    }
    const std::vector<Pending>& PendingPrograms() const { return pending_; }

    // Runs every pending program that covers code into the statement table and finishes it.
    void FinishPending();

private:
    DuTavroInfo& model_;
    std::vector<Pending> pending_;
};
