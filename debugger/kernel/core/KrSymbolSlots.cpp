// The symbol family of the kernel table: kind views, names, modules and locations of symbols,
// and the searches by name and kind, for the libraries of the kernel (the processor
// descriptor's stack lookup among them). A symbol handle is a DuSymbol of the current debug
// information, owned by it; texts and arrays handed out are the caller's to free.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "debugger/kernel/core/KrModelBridge.h"
#include "debugger/kernel/core/KrSlots.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSymbol.h"
#include "debugger/kernel/model/DuSymbolLookup.h"
#include "debugger/kit/DkKernelFunctions.h"

namespace {

constexpr std::uint32_t kFirstKind = 1;
constexpr std::uint32_t kLastKind = 12;

const DuSymbol* Symbol(DkSymbolHandle* h) { return reinterpret_cast<const DuSymbol*>(h); }
DkSymbolHandle* Handle(const DuSymbol* symbol) {
    return reinterpret_cast<DkSymbolHandle*>(const_cast<DuSymbol*>(symbol));
}
const DuContext* Context(DkContextHandle* h) { return reinterpret_cast<const DuContext*>(h); }

char* NewText(const std::string& text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The caller frees the array with FreeArray2; nothing is handed out for no symbols.
std::uint32_t HandOut(const std::vector<const DuSymbol*>& symbols, DkSymbolHandle*** out) {
    if (symbols.empty() || !out) return 0;
    auto* array = static_cast<DkSymbolHandle**>(std::malloc(symbols.size() * sizeof(DkSymbolHandle*)));
    if (!array) return 0;
    for (std::size_t i = 0; i < symbols.size(); ++i) array[i] = Handle(symbols[i]);
    *out = array;
    return static_cast<std::uint32_t>(symbols.size());
}

DkSymbolHandle* CastSymbol(DkSymbolHandle* handle, std::uint32_t kind) {
    if (!handle || kind < kFirstKind || kind > kLastKind) return nullptr;
    return Handle(DuSymbolFilterForKind(static_cast<std::int32_t>(kind)).Cast(Symbol(handle)));
}

char* FullName(DkSymbolHandle* h) { return h ? NewText(Symbol(h)->GetQualifiedName()) : nullptr; }
char* Name(DkSymbolHandle* h) { return h ? NewText(Symbol(h)->GetName()) : nullptr; }
char* ModuleName(DkSymbolHandle* h) { return h ? NewText(Symbol(h)->GetModuleName()) : nullptr; }
std::uint32_t IsValid(DkSymbolHandle* h) { return h && Symbol(h)->IsAbsoluteEntry() ? 1 : 0; }

std::uint8_t GetSymbolLocation(DkSymbolHandle* symbol, DkContextHandle* context, DkLocationRecord* out) {
    if (!symbol || !out || !KrModelBound()) return 0;
    DcLocation at;
    if (!Symbol(symbol)->GetLocationIn(Context(context), at)) return 0;
    *out = DkLocationRecord{at.zone, at.spare, at.address};
    return 1;
}

DkSymbolHandle* Lookup(const char* name, std::int32_t kind, DkContextHandle* context) {
    if (!name || !KrModelBound()) return nullptr;
    const DuContext& in = context ? *Context(context) : DuContext::Current();
    return Handle(LookupSymbolInScope(name, in, true, DuSymbolFilterForKind(kind), kLookupBoth));
}

std::uint32_t OfKind(std::int32_t kind, DkSymbolHandle*** out) {
    if (!KrModelBound()) return 0;
    std::vector<const DuSymbol*> symbols;
    DuCurrentModel().AllSymbols(kind, symbols);
    return HandOut(symbols, out);
}

std::uint32_t FindSymbolsByName(const char* name, std::int32_t kind, DkSymbolHandle*** out) {
    if (!name || !KrModelBound()) return 0;
    std::vector<const DuSymbol*> symbols;
    DuCurrentModel().SymbolsByName(name, DuSymbolFilterForKind(kind), symbols);
    return HandOut(symbols, out);
}

}  // namespace

void KrFillSymbolSlots(DkKernelFunctions_1& table) {
    table.CastSymbol = CastSymbol;
    table.GetSymbolFullName = FullName;
    table.GetSymbolName = Name;
    table.GetSymbolModuleName = ModuleName;
    table.SymbolIsValid = IsValid;
    table.GetSymbolLocation = GetSymbolLocation;
    table.LookupSymbol = Lookup;
    table.GetSymbolsOfKind = OfKind;
    table.FindSymbolsByName = FindSymbolsByName;
    table.FreeArray2 = [](void* array) { std::free(array); };
}
