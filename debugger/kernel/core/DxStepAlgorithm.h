#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kernel/model/DcLocation.h"

class DuContext;
class DuSourceLocation;

// What the execution thread asks next of an algorithm.
enum DxAction : int { kDxDone = 0, kDxRunToLocations = 1, kDxOneInstruction = 2 };

// One step or run-to request, decided one action at a time: the execution thread (or a client
// through the kernel table) asks what to do next, does it, and says what happened. An algorithm
// never drives the target itself.
class DxStepAlgorithm {
public:
    explicit DxStepAlgorithm(const DuContext& context);
    virtual ~DxStepAlgorithm();
    virtual int Next() = 0;
    virtual void GetLocations(std::vector<DcLocation>& locations);
    virtual void OnLocationReached(std::size_t index);
    virtual void OnStep();
    // Before every run or instruction: the context's statement analysis goes stale.
    virtual void BeforeRun();

protected:
    const DuContext& Context() const { return *context_; }

private:
    std::unique_ptr<DuContext> context_;
};

// The algorithm of an execution request code: 4 step over, 5 next statement, 6 step out,
// 7 instruction step into, 8 instruction step over, anything else step into.
std::unique_ptr<DxStepAlgorithm> DxMakeStepAlgorithm(std::uint32_t request, const DuContext& context, bool flag);
std::unique_ptr<DxStepAlgorithm> DxMakeGoToLocationAlgorithm(std::vector<DcLocation> locations, const DuContext& context);
std::unique_ptr<DxStepAlgorithm> DxMakeGoToSourceAlgorithm(const DuSourceLocation& position, const DuContext& context);

// The context the execution thread steps in, and the invalidation of its analysis.
const DuContext& DxGlobalContext();
void DxInvalidateGlobalAnalysis();
// Installs the statement analysis of the step states (once per session).
void DxInstallStepAnalysis();

// A source position resolved to a file the debug information knows; false when the file is
// unknown or no statement lies at the position.
bool DxResolveSourcePosition(const std::string& file, std::uint32_t line, std::uint32_t column,
                             std::unique_ptr<DuSourceLocation>& resolved);

// How control leaves the instruction at a location (the processor descriptor's analysis):
// kinds 0 to 6, with the locations A and B. False when the descriptor cannot tell.
struct DxInstruction {
    int kind = 6;
    DcLocation a;
    DcLocation b;
};
bool DxAnalyseInstruction(const DuContext& context, const DcLocation& at, DxInstruction& out);
