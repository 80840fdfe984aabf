/*
 * Lists the target's stacks, reads their stack pointers and moves target bytes as a chosen context
 * sees them. The `stackPointer` number that DkGetStacks stores in a record is what
 * DkReadStackPointer expects, and the location this yields can go to the memory functions together
 * with the same context. Nothing is kept between calls.
 */
#include "debugger/kit/DkStack.h"

#include "debugger/kit/DbProcFunctions.h"
#include "debugger/kit/DkKit.h"

namespace {

// The SAM8 has three stacks; room for more costs nothing.
constexpr std::uint32_t kMaxStacks = 8;

// Folds the kernel's kinds into the kit's: 2 joins 4, while 1, 3, 5, 6 and 7 pass through. Kernel
// kind 0 and anything above 7 become 0, so 2 is never produced.
std::uint32_t KitKind(std::uint32_t kernelKind) {
    switch (kernelKind) {
        case 1: return 1;
        case 2:
        case 4: return 4;
        case 3:
        case 5:
        case 6:
        case 7: return kernelKind;
        default: return 0;
    }
}

void* Remapper(const DkKernelFunctions_1& kernel, const DkContext& context) {
    return kernel.ContextRemapperId(context.GetHandle());
}

}  // namespace

std::uint32_t DkGetStacks(std::vector<DkStackInfo>& out) {
    out.clear();
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return 0;
    DbStackRecord records[kMaxStacks];
    std::uint32_t count = 0;  // the descriptor appends
    if (DkStatus(kernel->GetStackInfo(&count, records)) != kDkOk) return 0;
    // Both bounds count: a reported total of 9 still stops after index 7, the last record of the
    // array.
    for (std::uint32_t i = 0; i < count && i < kMaxStacks; ++i) {
        const DbStackRecord& r = records[i];
        DkStackInfo info;
        info.valid = r.valid != 0;
        info.start = DcLocation(r.first.zone, r.first.address);
        info.end = DcLocation(r.last.zone, r.last.address);
        // std::string cannot be built from a null pointer, so a missing name becomes an empty one.
        info.name = r.group ? r.group : "";
        info.stackPointer = r.number;
        info.kind = KitKind(r.kind);
        out.push_back(std::move(info));
    }
    return static_cast<std::uint32_t>(out.size());
}

std::uint16_t DkReadStackPointer(std::uint32_t stackPointer, DcLocation& location, const DkContext& context) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return kDkFailed;
    DkLocationRecord record{};
    const std::uint16_t status = DkStatus(kernel->ReadPointer(stackPointer, &record, context.GetHandle()));
    // On failure the caller's location keeps its earlier value.
    if (status == kDkOk) location = DcLocation(record.zone, record.address);
    return status;
}

std::uint16_t DkReadMemory8In(const DkContext& context, const DcLocation& location, std::uint32_t count,
                              std::uint8_t* buffer) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return kDkFailed;
    const DkLocationRecord record = location.Record();
    return DkStatus(kernel->ReadMemory8(Remapper(*kernel, context), &record, count, buffer, 8, nullptr));
}

std::uint16_t DkWriteMemory8In(const DkContext& context, const DcLocation& location, std::uint32_t count,
                               const std::uint8_t* data) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return kDkFailed;
    const DkLocationRecord record = location.Record();
    return DkStatus(kernel->WriteMemory8(Remapper(*kernel, context), &record, count, data, 8, nullptr));
}
