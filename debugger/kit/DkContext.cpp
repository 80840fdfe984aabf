/*
 * Wraps the kernel's evaluation contexts and forwards each request to a slot of the kernel table.
 * Copies of a DkContext share one Rep, whose destructor gives an owned handle back to the kernel
 * and leaves a lent one alone. The methods check for a handle and a kernel table first, so an
 * empty context answers with a failure status, a null wrapper or an empty list. Arrays the kernel
 * returns are turned into kit objects and then released with FreeArray3.
 */
#include "debugger/kit/DkContext.h"

#include "debugger/kit/DkKit.h"

namespace {

const DkKernelFunctions_1* Kernel() { return DkKernelTable(); }

constexpr std::uint16_t kFailed = 0xffff;

}  // namespace

DkContext::Rep::~Rep() {
    // Runs when the last copy of the context goes. The table is asked for again at that moment,
    // and without it the handle is not given back.
    if (handle && !borrowed && Kernel()) Kernel()->FreeContext(handle);
}

DkContext::DkContext(DkContextHandle* handle, bool borrowed) : rep_(std::make_shared<Rep>()) {
    rep_->handle = handle;
    rep_->borrowed = borrowed;
}

// Takes the handle that is current at construction; it is lent, so it must not be freed here.
DkContext::DkContext() : DkContext(Kernel() ? Kernel()->GetCurrentContext() : nullptr, true) {}
DkContext DkContext::GetCurrentContext() { return DkContext(); }
DkContext DkContext::GetStopContext() { return DkContext(Kernel() ? Kernel()->GetStopContext() : nullptr, true); }
DkContext DkContext::GetGlobalContext() { return DkContext(Kernel() ? Kernel()->GetGlobalContext() : nullptr, true); }
DkContext DkContext::FromRemapper(void* remapper) {
    // NewContext makes a handle for this caller, hence borrowed is false and Rep frees it.
    return DkContext(Kernel() ? Kernel()->NewContext(DkClientHandle(), remapper) : nullptr, false);
}

DkContext DkContext::GetCallerContext() const {
    return DkContext(GetHandle() && Kernel() ? Kernel()->GetCallerContext(GetHandle()) : nullptr, false);
}

bool DkContext::operator==(const DkContext& other) const {
    // Without both handles and a kernel only the pointers are compared, so two empty contexts are
    // equal and an empty one differs from a real one. Otherwise the kernel decides, since
    // different handles can stand for the same context.
    if (!GetHandle() || !other.GetHandle() || !Kernel()) return GetHandle() == other.GetHandle();
    return Kernel()->ContextsEqual(GetHandle(), other.GetHandle()) != 0;
}

std::int32_t DkContext::GetLocation(DcLocation& location) const {
    if (!GetHandle() || !Kernel()) return -1;
    DkLocationRecord record{};
    const std::uint32_t status = Kernel()->GetContextLocation(GetHandle(), &record);
    // Only the low 16 bits count: 0x10000 is a success, and 0xffff comes back as 65535, which
    // stays distinct from the -1 for a missing context. On failure the caller's location is
    // unchanged.
    if ((status & 0xffff) == 0) location = DcLocation(record.zone, record.address);
    return static_cast<std::int32_t>(status & 0xffff);
}

std::uint16_t DkContext::SetLocation(const DcLocation& location) const {
    if (!GetHandle() || !Kernel()) return kFailed;
    const DkLocationRecord record = location.Record();
    return static_cast<std::uint16_t>(Kernel()->SetContextLocation(GetHandle(), &record));
}

bool DkContext::IsValid() const { return GetHandle() && Kernel() && Kernel()->ContextQuery(GetHandle()) != 0; }

DkStatement DkContext::GetStatement() const {
    return DkStatement(GetHandle() && Kernel() ? Kernel()->GetContextStatement(GetHandle()) : nullptr);
}

DkFunctionSymbol DkContext::GetFunction() const {
    return DkFunctionSymbol(GetHandle() && Kernel() ? Kernel()->GetContextFunction(GetHandle()) : nullptr);
}

// slot is a pointer to a member of the kernel table, so GetLocals and GetLocals2 share this walk
// and differ only in the function called. The symbols take the handles out of the array before the
// array is released.
std::vector<DkCVariableSymbol> DkContext::Locals(
    std::uint32_t (*DkKernelFunctions_1::*slot)(DkContextHandle*, DkSymbolHandle***)) const {
    std::vector<DkCVariableSymbol> locals;
    if (!GetHandle() || !Kernel()) return locals;
    DkSymbolHandle** array = nullptr;
    const std::uint32_t count = (Kernel()->*slot)(GetHandle(), &array);
    for (std::uint32_t i = 0; i < count && array; ++i) locals.emplace_back(array[i]);
    if (array) Kernel()->FreeArray3(array);
    return locals;
}

std::vector<DkCVariableSymbol> DkContext::GetLocals() const { return Locals(&DkKernelFunctions_1::GetContextLocals); }
std::vector<DkCVariableSymbol> DkContext::GetLocals2() const { return Locals(&DkKernelFunctions_1::GetContextLocals2); }

std::uint32_t DkContext::GetSourceRanges(std::vector<std::pair<DkSourcePosition, DkSourcePosition>>& ranges) const {
    if (!GetHandle() || !Kernel()) return 0;
    std::uint32_t count = 0;
    DkSourcePositionRecord* array = nullptr;
    const std::uint32_t answer = Kernel()->GetContextSourceRanges(GetHandle(), &count, &array);
    if (answer < 1 || !array) return 0;
    // The array is flat, with start and end alternating: a count of 4 gives two ranges, and with 5
    // the last position has no partner and is dropped. Writing i + 1 < count also avoids the
    // unsigned wrap that count - 1 would have at 0.
    for (std::uint32_t i = 0; i + 1 < count; i += 2) {
        const DkSourcePositionRecord& start = array[i];
        const DkSourcePositionRecord& end = array[i + 1];
        ranges.emplace_back(DkSourcePosition(start.file ? start.file : "", start.line, start.column),
                            DkSourcePosition(end.file ? end.file : "", end.line, end.column));
    }
    // The file texts live in the array's own block.
    Kernel()->FreeArray3(array);
    // Every answer above 1 is reported as 2.
    return answer == 1 ? 1 : 2;
}

std::uint16_t DkContext::SetCurrentContext() const {
    return GetHandle() && Kernel() ? static_cast<std::uint16_t>(Kernel()->SetCurrentContext(GetHandle())) : kFailed;
}

std::uint16_t DkContext::SetStopContext() const {
    return GetHandle() && Kernel() ? static_cast<std::uint16_t>(Kernel()->SetStopContext(GetHandle())) : kFailed;
}

std::uint16_t DkContext::ReadMemory(std::uint32_t bits, const DcLocation& location, std::uint32_t count, void* buffer,
                                    std::uint32_t width, std::uint8_t* status) const {
    if (!GetHandle() || !Kernel()) return kFailed;
    const DkKernelFunctions_1& k = *Kernel();
    // Rounds the unit up to the next slot: 8 bits use ReadMemory8, 12 use ReadMemory16, 24 use
    // ReadMemory32, and anything above 32 uses ReadMemory64. bits is not checked, so 0 also ends
    // at the 8-bit slot.
    const auto slot = bits <= 8 ? k.ReadMemory8 : bits <= 16 ? k.ReadMemory16 : bits <= 32 ? k.ReadMemory32 : k.ReadMemory64;
    const DkLocationRecord record = location.Record();
    return static_cast<std::uint16_t>(slot(k.ContextRemapperId(GetHandle()), &record, count, buffer, width, status));
}

std::uint16_t DkContext::WriteMemory(std::uint32_t bits, const DcLocation& location, std::uint32_t count,
                                     const void* data, std::uint32_t width, std::uint8_t* status) const {
    if (!GetHandle() || !Kernel()) return kFailed;
    const DkKernelFunctions_1& k = *Kernel();
    // Must pick widths exactly as ReadMemory does, or data read with one value of bits would be
    // written back in units of another size.
    const auto slot =
        bits <= 8 ? k.WriteMemory8 : bits <= 16 ? k.WriteMemory16 : bits <= 32 ? k.WriteMemory32 : k.WriteMemory64;
    const DkLocationRecord record = location.Record();
    return static_cast<std::uint16_t>(slot(k.ContextRemapperId(GetHandle()), &record, count, data, width, status));
}
