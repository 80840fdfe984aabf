#include "debugger/kit/DkSymbol.h"

#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkValue.h"

namespace {

// A text the kernel allocated, copied and handed back.
std::string TakeText(char* text) {
    if (!text) return std::string();
    std::string copy(text);
    DkKernelTable()->FreeArray(text);
    return copy;
}

}  // namespace

DkSymbolHandle* DkSymbol::Lookup(const std::string& name, std::uint32_t kind, DkContextHandle* context) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel ? kernel->LookupSymbol(name.c_str(), static_cast<std::int32_t>(kind), context) : nullptr;
}

DkSymbolHandle* DkSymbol::Cast(DkSymbolHandle* handle, std::uint32_t kind) {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    return kernel && handle ? kernel->CastSymbol(handle, kind) : nullptr;
}

std::vector<DkSymbolHandle*> DkSymbol::Find(const char* name, std::uint32_t kind) {
    std::vector<DkSymbolHandle*> handles;
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!kernel) return handles;
    DkSymbolHandle** array = nullptr;
    const std::uint32_t count = name ? kernel->FindSymbolsByName(name, static_cast<std::int32_t>(kind), &array)
                                       : kernel->GetSymbolsOfKind(static_cast<std::int32_t>(kind), &array);
    if (count == 0 || !array) return handles;
    handles.assign(array, array + count);
    kernel->FreeArray2(array);
    return handles;
}

DkVariableSymbol DkSymbol::AsVariableSymbol() const { return DkVariableSymbol(Cast(handle_, DkVariableSymbol::kKind)); }
DkCVariableSymbol DkSymbol::AsCVariableSymbol() const {
    return DkCVariableSymbol(Cast(handle_, DkCVariableSymbol::kKind));
}
DkFunctionSymbol DkSymbol::AsFunctionSymbol() const { return DkFunctionSymbol(Cast(handle_, DkFunctionSymbol::kKind)); }
DkAsmLabelSymbol DkSymbol::AsAsmLabelSymbol() const { return DkAsmLabelSymbol(Cast(handle_, DkAsmLabelSymbol::kKind)); }

std::string DkSymbol::GetFullName() const {
    return handle_ && DkKernelTable() ? TakeText(DkKernelTable()->GetSymbolFullName(handle_)) : std::string();
}
std::string DkSymbol::GetName() const {
    return handle_ && DkKernelTable() ? TakeText(DkKernelTable()->GetSymbolName(handle_)) : std::string();
}
std::string DkSymbol::GetModuleName() const {
    return handle_ && DkKernelTable() ? TakeText(DkKernelTable()->GetSymbolModuleName(handle_)) : std::string();
}
bool DkSymbol::IsValid() const { return handle_ && DkKernelTable() && DkKernelTable()->SymbolIsValid(handle_) != 0; }

bool DkSymbol::GetLocationIn(dkit::DcLocation& location, DkContextHandle* context) const {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!handle_ || !kernel) return false;
    DkLocationRecord record;
    if (!kernel->GetSymbolLocation(handle_, context ? context : kernel->GetCurrentContext(), &record)) return false;
    location = dkit::DcLocation(record.zone, record.address);
    return true;
}

std::uint16_t DkVariableSymbol::GetValue(DkValue& value, DkContextHandle* context) const {
    const DkKernelFunctions_1* kernel = DkKernelTable();
    if (!GetHandle() || !kernel) return 0xffff;
    value = DkValue();
    return static_cast<std::uint16_t>(kernel->GetSymbolValue(GetHandle(), context, value.GetHandle()));
}
