/*
 * Puts the kernel's symbols behind typed wrappers around raw symbol handles. Lookups yield
 * handles, the conversion methods have the kernel cast a handle to another kind and wrap the
 * answer, and the remaining methods query the kernel through the handle. A null handle or a
 * missing kernel table gives a null, empty, false or failure result without a kernel call.
 * Locations and values depend on a context, so the variants without a context parameter pass on
 * the current one.
 */
#include "debugger/kit/DkSymbol.h"

#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkValue.h"

namespace {

const DkKernelFunctions_1* Kernel() { return DkKernelTable(); }

// `slot` points to a member of the table that is itself a function pointer, so one helper serves
// the full name, the name and the module name: `->*` picks the function from the table and the
// parentheses after it make the call. DkTakeKernelText turns the result into a string.
std::string Text(DkSymbolHandle* handle, char* (*DkKernelFunctions_1::*slot)(DkSymbolHandle*)) {
    return handle && Kernel() ? DkTakeKernelText((Kernel()->*slot)(handle)) : std::string();
}

// The handles of a kernel array freed with slot 116.
std::vector<DkSymbolHandle*> TakeHandles(DkSymbolHandle** array, std::uint32_t count) {
    std::vector<DkSymbolHandle*> handles;
    if (!array) return handles;
    handles.assign(array, array + count);
    // The array may go back only after its entries have been copied. The table is not tested here
    // because the callers have just used it to obtain the array.
    Kernel()->FreeArray2(array);
    return handles;
}

}  // namespace

DkSymbolHandle* DkSymbol::Lookup(const std::string& name, std::uint32_t kind, const DkContext& context) {
    return Kernel() ? Kernel()->LookupSymbol(name.c_str(), static_cast<std::int32_t>(kind), context.GetHandle()) : nullptr;
}

DkSymbolHandle* DkSymbol::Cast(DkSymbolHandle* handle, std::uint32_t kind) {
    return handle && Kernel() ? Kernel()->CastSymbol(handle, kind) : nullptr;
}

// Lists the symbols of a kind, narrowed to one name when `name` is not null. The returned vector
// is a copy, independent of the kernel's array.
std::vector<DkSymbolHandle*> DkSymbol::Handles(const char* name, std::uint32_t kind) {
    if (!Kernel()) return {};
    DkSymbolHandle** array = nullptr;
    const auto code = static_cast<std::int32_t>(kind);
    const std::uint32_t count =
        name ? Kernel()->FindSymbolsByName(name, code, &array) : Kernel()->GetSymbolsById(code, &array);
    // With a count of 0, whatever pointer the kernel left in `array` is disregarded and the result
    // is empty.
    return TakeHandles(count ? array : nullptr, count);
}

// The conversions from here on share one pattern: the `kKind` of the wanted class goes to Cast,
// and the kernel decides. When it answers null, the wrapper is built around a null handle, so the
// caller has to test the result before relying on it.
DkTypeNameSymbol DkSymbol::AsTypeNameSymbol() const { return DkTypeNameSymbol(Cast(handle_, DkTypeNameSymbol::kKind)); }
DkTypedefSymbol DkSymbol::AsTypedefSymbol() const { return DkTypedefSymbol(Cast(handle_, DkTypedefSymbol::kKind)); }
DkEnumTagSymbol DkSymbol::AsEnumTagSymbol() const { return DkEnumTagSymbol(Cast(handle_, DkEnumTagSymbol::kKind)); }
DkStructUnionTagSymbol DkSymbol::AsStructUnionTagSymbol() const {
    return DkStructUnionTagSymbol(Cast(handle_, DkStructUnionTagSymbol::kKind));
}
DkVariableSymbol DkSymbol::AsVariableSymbol() const { return DkVariableSymbol(Cast(handle_, DkVariableSymbol::kKind)); }
DkAsmVariableSymbol DkSymbol::AsAsmVariableSymbol() const {
    return DkAsmVariableSymbol(Cast(handle_, DkAsmVariableSymbol::kKind));
}
DkAsmLabelSymbol DkSymbol::AsAsmLabelSymbol() const { return DkAsmLabelSymbol(Cast(handle_, DkAsmLabelSymbol::kKind)); }
DkCVariableSymbol DkSymbol::AsCVariableSymbol() const { return DkCVariableSymbol(Cast(handle_, DkCVariableSymbol::kKind)); }
DkConstantSymbol DkSymbol::AsConstantSymbol() const { return DkConstantSymbol(Cast(handle_, DkConstantSymbol::kKind)); }
DkEnumSymbol DkSymbol::AsEnumSymbol() const { return DkEnumSymbol(Cast(handle_, DkEnumSymbol::kKind)); }
DkFunctionSymbol DkSymbol::AsFunctionSymbol() const { return DkFunctionSymbol(Cast(handle_, DkFunctionSymbol::kKind)); }
DkAsmConstantSymbol DkSymbol::AsAsmConstantSymbol() const {
    return DkAsmConstantSymbol(Cast(handle_, DkAsmConstantSymbol::kKind));
}

DkCType DkSymbol::GetType() const {
    return DkCType(handle_ && Kernel() ? Kernel()->GetSymbolType(handle_) : nullptr);
}
std::string DkSymbol::GetFullName() const { return Text(handle_, &DkKernelFunctions_1::GetSymbolFullName); }
std::string DkSymbol::GetName() const { return Text(handle_, &DkKernelFunctions_1::GetSymbolName); }
std::string DkSymbol::GetModuleName() const { return Text(handle_, &DkKernelFunctions_1::GetSymbolModuleName); }
bool DkSymbol::IsValid() const { return handle_ && Kernel() && Kernel()->SymbolIsValid(handle_) != 0; }

bool DkSymbol::GetLocationIn(DcLocation& location, const DkContext& context) const {
    if (!handle_ || !Kernel()) return false;
    DkLocationRecord record{};
    // The kernel answers with a truth value here, nonzero for success, unlike the status that
    // ValueIn passes through DkStatus. `location` is written only on success.
    if (!Kernel()->GetSymbolLocation(handle_, context.GetHandle(), &record)) return false;
    location = DcLocation(record.zone, record.address);
    return true;
}

// The current context is looked up at each call, so the answer can change when another context
// becomes current.
bool DkSymbol::GetLocation(DcLocation& location) const { return GetLocationIn(location, DkContext::GetCurrentContext()); }

// Appends to `out` without clearing it and returns only what this call added: with 2 entries
// present and 3 symbols found, it returns 3 and `out` holds 5.
std::uint32_t DkSymbol::FindAtLocation(std::vector<DkSymbol>& out, const DcLocation& location) {
    if (!Kernel()) return 0;
    const DkLocationRecord record = location.Record();
    DkSymbolHandle** array = nullptr;
    const std::uint32_t count = Kernel()->FindSymbolsAtLocation(&record, &array);
    const std::vector<DkSymbolHandle*> handles = TakeHandles(count ? array : nullptr, count);
    for (DkSymbolHandle* handle : handles) out.emplace_back(handle);
    return static_cast<std::uint32_t>(handles.size());
}

bool DkSymbol::FindNearbySymbolLocation(const DcLocation& location, bool backwards, bool exclusive, DcLocation& found) {
    if (!Kernel()) return false;
    const DkLocationRecord record = location.Record();
    DkLocationRecord answer{};
    // Both flags are the reverse of the parameters: backwards goes out as 0 and forwards as 1,
    // exclusive as 0 and inclusive as 1. A backwards search that may return the starting location
    // itself therefore passes 0 and 1. When nothing is found, `found` is left alone.
    if (!Kernel()->FindSymbolsAtLocationEx(&record, backwards ? 0 : 1, exclusive ? 0 : 1, &answer)) return false;
    found = DcLocation(answer.zone, answer.address);
    return true;
}

std::uint16_t DkSymbol::ValueIn(DkValue& value, const DkContext& context) const {
    if (!handle_ || !Kernel()) return kDkFailed;
    DkValue fresh;
    // The new value is tied to the context before the kernel fills it through its handle.
    fresh.SetContext(context);
    const std::uint16_t status = DkStatus(Kernel()->GetSymbolValue(handle_, context.GetHandle(), fresh.GetHandle()));
    // Assigned whatever the status, so a failed read also replaces the caller's old value. Only a
    // missing handle or kernel table leaves it untouched.
    value = fresh;
    return status;
}

std::uint16_t DkVariableSymbol::GetValue(DkValue& value) const { return GetValueIn(value, DkContext::GetCurrentContext()); }
std::uint16_t DkConstantSymbol::GetValue(DkValue& value) const { return GetValueIn(value, DkContext::GetCurrentContext()); }

DkRegisterInfo DkAsmVariableSymbol::Describe() const {
    DkRegisterInfo info;
    // Going by its use here, SetSymbolProperty fills `info`. On failure a new default record is
    // returned instead, so nothing that the kernel may have partly written gets out.
    if (!GetHandle() || !Kernel() || DkStatus(Kernel()->SetSymbolProperty(GetHandle(), &info)) != kDkOk) return DkRegisterInfo();
    return info;
}

std::string DkAsmVariableSymbol::GetRegisterDisplayText() const {
    const DkRegisterInfo info = Describe();
    // The text pointer can be null, as in a default record, and std::string cannot take that.
    return info.displayText ? info.displayText : "";
}
DcLocation DkAsmVariableSymbol::GetRegisterStart() const {
    const DkRegisterInfo info = Describe();
    return DcLocation(info.location.zone, info.location.address);
}
DcLocation DkAsmVariableSymbol::GetRegisterEnd() const {
    const DkRegisterInfo info = Describe();
    return DcLocation(info.memoryLocation.zone, info.memoryLocation.address);
}
// Each of these getters makes a full Describe query of its own. A failed query shows up as the
// field's default value and not as an error, so a caller cannot tell the two apart.
std::uint16_t DkAsmVariableSymbol::GetRegisterBitCount() const { return Describe().bitCount; }
std::uint16_t DkAsmVariableSymbol::GetRegisterSizeInBits() const { return Describe().sizeInBits; }
std::uint16_t DkAsmVariableSymbol::GetRegisterDisplayBase() const { return Describe().displayBase; }
bool DkAsmVariableSymbol::IsRegisterReadOnly() const { return Describe().readOnly != 0; }
bool DkAsmVariableSymbol::IsRegisterWriteOnly() const { return Describe().writeOnly != 0; }
bool DkAsmVariableSymbol::RegisterHasBitMask() const { return Describe().hasBitMask != 0; }
std::uint64_t DkAsmVariableSymbol::GetRegisterResetValue() const { return Describe().bitMask; }

bool DkCVariableSymbol::GetStaticLocation(DcLocation* location) const {
    if (!GetHandle() || !Kernel()) return false;
    DkLocationRecord record{};
    if (!Kernel()->GetSymbolScopeRanges(GetHandle(), &record)) return false;
    // Passing null for `location` turns the call into a plain test of whether there is one.
    if (location) *location = DcLocation(record.zone, record.address);
    return true;
}

bool DkCVariableSymbol::IsVolatile() const { return GetHandle() && Kernel() && Kernel()->SymbolScopeFlag(GetHandle()) != 0; }
