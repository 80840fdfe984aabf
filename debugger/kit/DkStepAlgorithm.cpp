/*
 * Shares one kernel step algorithm between copies through a hand-kept use count and relays the
 * progress of a step to it. A client asks NextAction what to do: on 1 it gets the locations, runs
 * and reports the stop with OnStop; on 2 it steps one instruction and calls OnInstructionStepped;
 * then it asks again until the answer is 0. The use count is a plain int, so copies must not be
 * made or dropped on several threads at once.
 */
#include "debugger/kit/DkStepAlgorithm.h"

#include "debugger/kit/DkKit.h"

DkStepAlgorithm::DkStepAlgorithm(const DkStepAlgorithm& other) : record_(other.record_) {
    if (record_) ++record_->uses;
}

DkStepAlgorithm& DkStepAlgorithm::operator=(const DkStepAlgorithm& other) {
    // Counting up before releasing keeps the record alive on self-assignment: a count of 1 goes to
    // 2 and back to 1 instead of reaching 0.
    if (other.record_) ++other.record_->uses;
    Release();
    record_ = other.record_;
    return *this;
}

DkStepAlgorithm::~DkStepAlgorithm() { Release(); }

void DkStepAlgorithm::Release() {
    // While other copies remain, `record_` keeps its pointer, so the caller must overwrite or
    // discard it.
    if (!record_ || --record_->uses > 0) return;
    if (const DkKernelFunctions_1* kernel = DkKernelTable()) kernel->FreeStepAlgorithm(record_->handle);
    delete record_;
    record_ = nullptr;
}

DkStepAlgorithm DkStepAlgorithm::Create(std::uint32_t kind, DkContextHandle* context, bool flag) {
    DkStepAlgorithm algorithm;
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return algorithm;
    DkStepAlgorithmHandle* handle = kernel->NewStepAlgorithm(kind, context, flag ? 1 : 0);
    if (handle) algorithm.record_ = new Record{1, handle};
    return algorithm;
}

int DkStepAlgorithm::NextAction() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!record_ || !kernel) return 0;
    const std::uint32_t action = kernel->StepAlgorithmStart(record_->handle);
    return action == 1 || action == 2 ? static_cast<int>(action) : 0;
}

void DkStepAlgorithm::GetLocations(std::vector<DcLocation>& locations) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!record_ || !kernel) return;
    DkLocationRecord* array = nullptr;
    const std::uint32_t count = kernel->StepAlgorithmLocations(record_->handle, &array);
    if (!array) return;
    for (std::uint32_t i = 0; i < count; ++i) locations.emplace_back(array[i].zone, array[i].address);
    kernel->FreeArray5(array);
}

void DkStepAlgorithm::OnStop(std::uint32_t index) {
    if (const DkKernelFunctions_1* kernel = DkKernelTable(); record_ && kernel)
        kernel->StepAlgorithmOnStop(record_->handle, index);
}

void DkStepAlgorithm::OnInstructionStepped() {
    if (const DkKernelFunctions_1* kernel = DkKernelTable(); record_ && kernel)
        kernel->StepAlgorithmOnStep(record_->handle);
}
