#include "debugger/kernel/model/DuVarInfo.h"

#include <iterator>

#include "debugger/kernel/model/DuAsmLabelSymbol.h"
#include "debugger/kernel/model/DuTargetTables.h"

int DuVarInfo::SymbolsAtLocation(const DcLocation& location, std::vector<const DuSymbol*>& out) const {
    const auto found = locations_.find(location);
    out = found == locations_.end() ? std::vector<const DuSymbol*>() : found->second;
    return static_cast<int>(out.size());
}

bool DuVarInfo::FindAtLocationEx(const DcLocation& location, bool next, bool exact, DcLocation& out) const {
    if (exact && locations_.count(location)) {
        out = location;
        return true;
    }
    if (next) {
        const auto after = locations_.upper_bound(location);
        if (after == locations_.end()) return false;
        out = after->first;
        return true;
    }
    const auto notBefore = locations_.lower_bound(location);
    if (notBefore == locations_.end() || notBefore == locations_.begin()) return false;
    out = std::prev(notBefore)->first;
    return true;
}

int DuVarInfo::AllSymbols(const DuSymbol::Filter& filter, std::vector<const DuSymbol*>& out) const {
    return table_.All(filter, out);
}

bool DuVarInfo::SymbolLocation(const PaSymbol* symbol, DcLocation& location) const {
    const TvLabel label = SymbolLabel(symbol);
    if (label == TvLabel()) return false;
    // A memory type the processor does not know leaves the location as it was.
    DuProcessor().MemoryKindToLocation(label.Index(), label.Value(), &location);
    return true;
}

TvLabel DuVarInfo::SymbolLabel(const PaSymbol*) const { return TvLabel(TvLabel::kAbs, 1, 0); }

void DuVarInfo::AddSymbol(std::unique_ptr<DuSymbol> symbol) { table_.Add(std::move(symbol)); }

void DuVarInfo::AddLabel(std::unique_ptr<DuAsmLabelSymbol> label) {
    DcLocation location;
    if (SymbolLocation(label->GetPaSymbol(), location)) locations_[location].push_back(label.get());
    table_.Add(std::move(label));
}
