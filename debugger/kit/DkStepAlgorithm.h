#pragma once
#include <cstdint>
#include <vector>

#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkKernelFunctions.h"

// A shared handle on one of the kernel's step algorithms, for a client that drives a step
// itself (or only asks where a step would run to). The kernel algorithm is freed when the last
// copy goes. Kinds: 3 step into (and any kind the kernel does not know), 4 step over, 5 next
// statement, 6 step out, 7 instruction step into, 8 instruction step over.
class DkStepAlgorithm {
public:
    DkStepAlgorithm() = default;
    DkStepAlgorithm(const DkStepAlgorithm& other);
    DkStepAlgorithm& operator=(const DkStepAlgorithm& other);
    ~DkStepAlgorithm();

    // `context` null: the kernel's global context.
    static DkStepAlgorithm Create(std::uint32_t kind, DkContextHandle* context, bool flag);
    static DkStepAlgorithm StepInto(DkContextHandle* context) { return Create(3, context, true); }
    static DkStepAlgorithm StepOver(DkContextHandle* context) { return Create(4, context, true); }
    static DkStepAlgorithm NextStatement(DkContextHandle* context) { return Create(5, context, true); }
    static DkStepAlgorithm StepOut(DkContextHandle* context) { return Create(6, context, true); }
    static DkStepAlgorithm InstructionStepInto(DkContextHandle* context) { return Create(7, context, true); }
    static DkStepAlgorithm InstructionStepOver(DkContextHandle* context) { return Create(8, context, true); }

    bool IsValid() const { return record_ != nullptr; }
    // 1 run to the locations, 2 one instruction, 0 finished.
    int NextAction();
    // Appends the locations a run should stop at.
    void GetLocations(std::vector<DcLocation>& locations);
    // A run to the locations stopped at the one of index `index`.
    void OnStop(std::uint32_t index);
    void OnInstructionStepped();

private:
    struct Record {
        int uses;
        DkStepAlgorithmHandle* handle;
    };
    void Release();
    Record* record_ = nullptr;
};
