/*
 * Reads stacks, target memory and the record of pushed bytes through the kernel's function table.
 * Every call fetches the table anew and, without one, answers with an empty list, false or 0. For
 * pushes, BatWatchPushes comes first and supplies the id that BatReadPushes takes.
 */
#include "debugger/batch/BatKernelStacks.h"

#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DkKit.h"

namespace {

// The SAM8 has three stacks; the kernel's slot wants room for that many.
constexpr std::uint32_t kMaxStacks = 3;
// The simulator's record of the bytes its pushes wrote.
constexpr const char* kStackCoverage = "norvik_stack_coverage";

// Null without a kernel or a global context; callers have already tested the kernel when they get
// here.
void* GlobalRemapper() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    DkContextHandle* global = kernel ? kernel->GetGlobalContext() : nullptr;
    return global ? kernel->ContextRemapperId(global) : nullptr;
}

}  // namespace

std::vector<BatStack> BatKernelStacks() {
    std::vector<BatStack> stacks;
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return stacks;
    // The kernel fills this array without being told its size, so it must have room for every
    // stack; the loop below also stops at kMaxStacks.
    DbStackRecord records[kMaxStacks];
    std::uint32_t count = 0;
    if (DkStatus(kernel->GetStackInfo(&count, records)) != kDkOk) return stacks;
    for (std::uint32_t i = 0; i < count && i < kMaxStacks; ++i) {
        const DbStackRecord& r = records[i];
        // A null group name becomes an empty text.
        stacks.push_back(BatStack{r.valid != 0, DcLocation(r.first.zone, r.first.address),
                                  DcLocation(r.last.zone, r.last.address), r.group ? r.group : "", r.number, r.kind});
    }
    return stacks;
}

bool BatReadGlobal(const DcLocation& at, std::uint32_t count, std::uint8_t* bytes) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    const DkLocationRecord record = at.Record();
    return kernel && DkStatus(kernel->ReadMemory8(GlobalRemapper(), &record, count, bytes, 8, nullptr)) == kDkOk;
}

bool BatWriteGlobal(const DcLocation& at, std::uint32_t count, const std::uint8_t* bytes) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    const DkLocationRecord record = at.Record();
    return kernel && DkStatus(kernel->WriteMemory8(GlobalRemapper(), &record, count, bytes, 8, nullptr)) == kDkOk;
}

std::uint32_t BatWatchPushes() {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    const std::uint32_t id = kernel ? kernel->FindMetaData(kStackCoverage) : 0;
    // The test for 0 comes first because it also covers a missing kernel, which the next calls
    // would dereference. Clearing follows enabling, so the record starts empty.
    if (id == 0 || DkStatus(kernel->EnableMetaData(id, 1)) != kDkOk || DkStatus(kernel->ClearMetaData(id)) != kDkOk)
        return 0;
    return id;
}

bool BatReadPushes(std::uint32_t id, const DcLocation& at, std::uint32_t count, std::uint8_t* flags) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    const DkLocationRecord record = at.Record();
    // An id of 0 gives false, so the result of BatWatchPushes can be passed on unchecked.
    return kernel && id != 0 && DkStatus(kernel->ReadMetaData(id, &record, count, flags)) == kDkOk;
}
