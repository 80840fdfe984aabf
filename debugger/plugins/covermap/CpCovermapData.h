#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkStatement.h"

// The coverage plug-in's model: the loaded application's modules, functions and statements
// with their source ranges, from the debug information, and how many of them have run, from
// the marks the driver collects as its "norvik_code_coverage" metadata. The coverage window
// and the editor's plug-in read it; only they drive it, all on the GUI thread.

struct CpCoverageRecord {
    enum Kind { kRoot = 0, kModule = 1, kFunction = 2, kStatement = 3 };
    explicit CpCoverageRecord(int k, std::string n = std::string()) : kind(k), name(std::move(n)) {}
    bool IsComplete() const { return executed == total; }

    int kind;
    std::string name;
    std::uint32_t executed = 0;
    std::uint32_t total = 0;
};

struct CpStatementRecord : CpCoverageRecord {
    CpStatementRecord() : CpCoverageRecord(kStatement) {}
    DcLocation location;
    DkSourcePosition start;
    DkSourcePosition end;
};

struct CpFunctionRecord : CpCoverageRecord {
    CpFunctionRecord() : CpCoverageRecord(kFunction) {}
    std::vector<CpStatementRecord> statements;  // in the order the debug information links them
    DkSourcePosition start;                     // where the first statement's source begins
};

struct CpModuleRecord : CpCoverageRecord {
    CpModuleRecord() : CpCoverageRecord(kModule) {}
    std::vector<CpFunctionRecord> functions;
};

class CpCovermapData : public CpCoverageRecord {
public:
    static CpCovermapData& Instance();
    virtual ~CpCovermapData() = default;

    // Takes the driver's coverage metadata id (0 when the driver has none): true when there is one.
    bool Attach();
    bool IsEnabled() const;
    bool SetEnabled(bool on);
    // Erases the driver's marks and has the kernel refresh its clients; the model keeps its own.
    bool Clear();

    void Load();
    void UpdateExecuted();
    void ClearExecuted();

    size_t ModuleCount() const { return modules_.size(); }
    const CpModuleRecord& GetModule(size_t position) const { return modules_[position]; }
    // The functions that begin in a source file, by line; null when none does.
    const std::vector<CpFunctionRecord*>* FunctionsOfFile(const std::string& file);
    std::uint32_t MetaDataId() const { return id_; }

protected:
    CpCovermapData() : CpCoverageRecord(kRoot, "Undefined") {}

private:
    std::vector<CpModuleRecord> modules_;
    std::uint32_t id_ = 0;
    std::map<std::string, std::vector<CpFunctionRecord*>> files_;
};
