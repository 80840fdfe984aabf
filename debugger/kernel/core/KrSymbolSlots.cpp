// The symbol family of the kernel table: kind views, names, modules and locations of symbols,
// static storage, volatility and registers, and the searches by name, kind and location, for
// the libraries of the kernel (the processor descriptor's stack lookup among them). A symbol
// handle is a DuSymbol of the current debug information, owned by it; texts and arrays handed
// out are the caller's to free.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "debugger/kernel/core/KrModelBridge.h"
#include "debugger/kernel/core/KrSlots.h"
#include "debugger/kernel/model/DuAsmVariableSymbol.h"
#include "debugger/kernel/model/DuCVariableSymbol.h"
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

// What a name of any kind denotes, in the order in which an expression takes it: a C variable,
// a constant (enumerator, function), a register, an assembler label, another variable, then the
// type names. Object files name a C object by a label as well, which must not make the name
// ambiguous; the first kind that has symbols of the name decides, so that a resolver is asked
// once at most.
constexpr std::int32_t kAnyKindOrder[] = {7, 8, 6, 11, 5, 2, 3, 4, 1};

DkSymbolHandle* Lookup(const char* name, std::int32_t kind, DkContextHandle* context) {
    if (!name || !KrModelBound()) return nullptr;
    const DuContext& in = context ? *Context(context) : DuContext::Current();
    if (kind == 0) {
        std::vector<const DuSymbol*> named;
        for (std::int32_t each : kAnyKindOrder)
            if (DuCurrentModel().SymbolsByName(name, DuSymbolFilterForKind(each), named) != 0)
                return Handle(LookupSymbolInScope(name, in, true, DuSymbolFilterForKind(each), kLookupBoth));
    }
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

// What a C variable of static storage occupies; a symbol of any other kind has none.
std::uint32_t StaticLocation(DkSymbolHandle* h, DkLocationRecord* out) {
    const DuCVariableSymbol* variable = h && KrModelBound() ? Symbol(h)->AsCVariableSymbol() : nullptr;
    DcLocation at;
    if (!variable || !variable->GetStaticLocation(&at)) return 0;
    if (out) *out = DkLocationRecord{at.zone, at.spare, at.address};
    return 1;
}

std::uint32_t IsVolatile(DkSymbolHandle* h) {
    const DuCVariableSymbol* variable = h ? Symbol(h)->AsCVariableSymbol() : nullptr;
    return variable && variable->IsVolatile() ? 1 : 0;
}

// The processor's description of the register an assembler variable names.
std::uint32_t RegisterOf(DkSymbolHandle* h, DkRegisterInfo* out) {
    const DuAsmVariableSymbol* variable = h && KrModelBound() ? Symbol(h)->AsAsmVariableSymbol() : nullptr;
    if (!variable || !out) return kDkFailed;
    DbRegisterInfo description;
    variable->Describe(description);
    if (!description.name) return kDkFailed;
    const auto record = [](const DcLocation& l) { return DkLocationRecord{l.zone, l.spare, l.address}; };
    *out = DkRegisterInfo{};
    out->name = description.name;
    out->displayText = description.displayText ? description.displayText : "";
    out->location = record(description.location);
    out->memoryLocation = record(description.memoryLocation);
    out->bitCount = description.bitCount;
    out->sizeInBits = description.sizeInBits;
    out->displayBase = description.displayBase;
    out->readOnly = description.readOnly;
    out->writeOnly = description.writeOnly;
    out->typeCode = description.typeCode;
    out->reserved = description.memoryAttribute;
    out->hasBitMask = description.hasBitMask;
    out->bitMask = description.bitMask;
    return 0;
}

std::uint32_t AtLocation(const DkLocationRecord* at, DkSymbolHandle*** out) {
    if (out) *out = nullptr;
    if (!at || !KrModelBound()) return 0;
    std::vector<const DuSymbol*> symbols;
    DuCurrentModel().SymbolsAtLocation(DcLocation(at->zone, at->address), symbols);
    return HandOut(symbols, out);
}

// Locations of other zones are neither before nor after one of this zone: a walk back from the
// first function of the code would otherwise go on into the data.
std::uint32_t NearestLocation(const DkLocationRecord* at, std::uint32_t forward, std::uint32_t inclusive,
                              DkLocationRecord* out) {
    if (!at || !out || !KrModelBound()) return 0;
    DcLocation found;
    if (!DuCurrentModel().FindAtLocationEx(DcLocation(at->zone, at->address), forward != 0, inclusive != 0, found) ||
        found.zone != at->zone)
        return 0;
    *out = DkLocationRecord{found.zone, found.spare, found.address};
    return 1;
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
    table.GetSymbolsById = OfKind;
    table.FindSymbolsByName = FindSymbolsByName;
    table.GetSymbolScopeRanges = StaticLocation;
    table.SetSymbolProperty = RegisterOf;
    table.SymbolScopeFlag = IsVolatile;
    table.FindSymbolsAtLocation = AtLocation;
    table.FindSymbolsAtLocationEx = NearestLocation;
    table.FreeArray2 = [](void* array) { std::free(array); };
}
