// Symbol searches by name and symbol locations: what libraries of the kernel (the processor
// descriptor's stack lookup among them) ask of the loaded program's symbols. A symbol handle is
// a DuSymbol of the current debug information.
#include <cstdlib>
#include <string>
#include <vector>

#include "debugger/kernel/core/KrModelBridge.h"
#include "debugger/kernel/core/KrSlots.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSymbol.h"
#include "debugger/kit/DkKernelFunctions.h"

namespace {

const DuSymbol* Symbol(DkSymbolHandle* handle) { return reinterpret_cast<const DuSymbol*>(handle); }
DkSymbolHandle* Handle(const DuSymbol* symbol) { return reinterpret_cast<DkSymbolHandle*>(const_cast<DuSymbol*>(symbol)); }

std::uint8_t GetSymbolLocation(DkSymbolHandle* symbol, DkContextHandle* context, DkLocationRecord* out) {
    if (!symbol || !out || !KrModelBound()) return 0;
    DcLocation at;
    if (!Symbol(symbol)->GetLocationIn(reinterpret_cast<const DuContext*>(context), at)) return 0;
    *out = DkLocationRecord{at.zone, at.spare, at.address};
    return 1;
}

std::uint32_t FindSymbolsByName(const char* name, std::int32_t kind, DkSymbolHandle*** out) {
    if (!name || !out || !KrModelBound()) return 0;
    std::vector<const DuSymbol*> found;
    DuCurrentModel().SymbolsByName(name, DuSymbolFilterForKind(kind), found);
    if (found.empty()) return 0;
    auto* array = static_cast<DkSymbolHandle**>(std::malloc(found.size() * sizeof(DkSymbolHandle*)));
    if (!array) return 0;
    for (std::size_t i = 0; i < found.size(); ++i) array[i] = Handle(found[i]);
    *out = array;
    return static_cast<std::uint32_t>(found.size());
}

}  // namespace

void KrFillSymbolSlots(DkKernelFunctions_1& table) {
    table.GetSymbolLocation = GetSymbolLocation;
    table.FindSymbolsByName = FindSymbolsByName;
    table.FreeArray2 = [](void* array) { std::free(array); };
}
