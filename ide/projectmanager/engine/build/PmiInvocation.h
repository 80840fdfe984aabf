#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/build/PmiTool.h"

// Orders file nodes by their full paths, so each path occurs once and lists come in path order.
struct PLANENGINE_API PmiFileLess {
    bool operator()(const PmiFile* a, const PmiFile* b) const;
};
using PmiFileSet = std::set<PmiFile*, PmiFileLess>;

// The modification time of a file in nanoseconds, or nothing when the file cannot be examined.
// Whole seconds would miss a change made within the second of the last build.
using PmiFileTime = std::optional<int64_t>;
using PmiFileTimeFunction = std::function<PmiFileTime(const std::wstring& path)>;

// One planned run of one tool in one configuration: the files it reads and writes, whether the
// outputs are current, and the run itself. The build tree owns invocations; the tool that made
// one keeps no reference to it.
class PLANENGINE_API PmiInvocation {
public:
    // A single invocation (one primary input) or a multi invocation (none).
    PmiInvocation(PmiFile* primaryInput, PmiTool& tool, PmiConfiguration& configuration);
    PmiInvocation(PmiTool& tool, PmiConfiguration& configuration);
    virtual ~PmiInvocation();
    PmiInvocation(const PmiInvocation&) = delete;
    PmiInvocation& operator=(const PmiInvocation&) = delete;

    virtual PmiFile* PrimaryInput();
    virtual PmiTool* Tool();
    virtual PmiConfiguration& Configuration();
    // The primary input, then the added inputs in path order.
    virtual PmiFileList GetDirectInputs();
    virtual PmiFileList GetOutputs();
    // Inputs that are outputs of this invocation are left out.
    virtual void AddInputs(const PmiFileList& files);
    virtual void AddOutput(PmiFile* file);
    // The outputs the dependency database holds for the file and this tool.
    virtual void AddRecordedOutputs(PmiFile* file);
    virtual void ForgetRecords(PmiFile* file);
    // The recorded dependencies of the primary input (headers, libraries).
    virtual PmiFileList GetIndirectInputs();
    virtual PmiFileList GetAllInputs();
    virtual bool IsUpToDate(PmiBuildSupervisor& supervisor, bool ignoreMissingInputs);
    // Runs the tool unless the outputs are current; false when the run failed or was tried.
    virtual bool Build(PmiBuildSupervisor& supervisor);
    virtual bool Run(PmiBuildSupervisor& supervisor) = 0;
    virtual void SetAttempted(bool attempted) { attempted_ = attempted; }
    virtual bool IsAttempted() { return attempted_; }

    // The clock of every up-to-date test; tests replace it.
    static void SetFileTimeFunction(PmiFileTimeFunction function);
    static PmiFileTime FileTime(const PmiFile& file);

    // While one lives on a thread, each file's time is read once: a walk that only compares
    // times examines a file that many invocations share (an object the linker reads) once.
    class PLANENGINE_API TimeCache {
    public:
        TimeCache();
        ~TimeCache();
        TimeCache(const TimeCache&) = delete;
        TimeCache& operator=(const TimeCache&) = delete;

    private:
        friend class PmiInvocation;
        // By file node: the project has one node per path.
        std::unordered_map<const PmiFile*, PmiFileTime> times_;
        TimeCache* previous_;
    };

    // An output that the run's own inputs are made from, as far as the dependency records know
    // (a link output named as a header the sources include, an output named as an input): the
    // run would overwrite a file of the user's that the build reads. Null when there is none.
    PmiFile* OutputItReads();

private:
    PmiTool& tool_;
    PmiConfiguration& configuration_;
    PmiFile* primary_;
    PmiFileSet inputs_;
    PmiFileSet outputs_;
    bool attempted_ = false;
};
