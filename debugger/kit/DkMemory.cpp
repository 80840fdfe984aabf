/*
 * Forwards target memory reads and writes to the kernel's function table. The public functions
 * differ only in the slot and element type they choose; Access does the shared work for them and
 * narrows the result to a 16-bit status.
 */
#include "debugger/kit/DkMemory.h"

#include "debugger/kit/DkKit.h"

namespace {

// The remapper of the kernel's current context.
void* CurrentRemapper(const DkKernelFunctions_1& kernel) { return kernel.ContextRemapperId(nullptr); }

template <typename Slot, typename Buffer>
std::uint16_t Access(Slot slot, const DcLocation& location, std::uint32_t count, Buffer buffer, std::uint32_t width,
                     std::uint8_t* status) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    // An unbound kit fails with 0xffff and leaves buffer and status untouched, so callers must
    // check the result before using either.
    if (!kernel) return kDkFailed;
    const DkLocationRecord record = location.Record();
    // The remapper is asked for on each call, so an access follows a change of context since the
    // last one. DkStatus keeps the low 16 bits: 0x1000a becomes 10, kDkTargetRunning.
    return DkStatus((kernel->*slot)(CurrentRemapper(*kernel), &record, count, buffer, width, status));
}

}  // namespace

std::uint16_t DkReadMemory8(const DcLocation& l, std::uint32_t n, std::uint8_t* b, std::uint32_t w, std::uint8_t* s) {
    return Access(&DkKernelFunctions_1::ReadMemory8, l, n, b, w, s);
}
std::uint16_t DkReadMemory16(const DcLocation& l, std::uint32_t n, std::uint16_t* b, std::uint32_t w, std::uint8_t* s) {
    return Access(&DkKernelFunctions_1::ReadMemory16, l, n, b, w, s);
}
std::uint16_t DkReadMemory32(const DcLocation& l, std::uint32_t n, std::uint32_t* b, std::uint32_t w, std::uint8_t* s) {
    return Access(&DkKernelFunctions_1::ReadMemory32, l, n, b, w, s);
}
std::uint16_t DkReadMemory64(const DcLocation& l, std::uint32_t n, std::uint64_t* b, std::uint32_t w, std::uint8_t* s) {
    return Access(&DkKernelFunctions_1::ReadMemory64, l, n, b, w, s);
}
// Writes share Access with the reads: Buffer is deduced as a pointer to const, so no cast is
// needed.
std::uint16_t DkWriteMemory8(const DcLocation& l, std::uint32_t n, const std::uint8_t* d, std::uint32_t w, std::uint8_t* s) {
    return Access(&DkKernelFunctions_1::WriteMemory8, l, n, d, w, s);
}
std::uint16_t DkWriteMemory16(const DcLocation& l, std::uint32_t n, const std::uint16_t* d, std::uint32_t w, std::uint8_t* s) {
    return Access(&DkKernelFunctions_1::WriteMemory16, l, n, d, w, s);
}
std::uint16_t DkWriteMemory32(const DcLocation& l, std::uint32_t n, const std::uint32_t* d, std::uint32_t w, std::uint8_t* s) {
    return Access(&DkKernelFunctions_1::WriteMemory32, l, n, d, w, s);
}
std::uint16_t DkWriteMemory64(const DcLocation& l, std::uint32_t n, const std::uint64_t* d, std::uint32_t w, std::uint8_t* s) {
    return Access(&DkKernelFunctions_1::WriteMemory64, l, n, d, w, s);
}
