/*
 * Holds the defaults of a trace provider and the navigation that works for any provider through
 * its GetRecord and GetRecordCount. BrowseTo fetches a record's location and hands it to the
 * remapper made by CreateRemapper, which is how the debugger comes to see that record.
 * FindFunction works from a location alone and lets a provider hide labels through
 * IsExcludedLabel.
 */
#include "debugger/driverlib/DbuTraceDataProvider.h"

#include "debugger/driverlib/DbuSimpleTraceRemapper.h"
#include "debugger/kit/DkStatement.h"

using dkit::DcLocation;

DbuTraceDataProvider::~DbuTraceDataProvider() = default;

// Without change tracking a full reread is the one correct answer; the two outputs stay unset.
std::uint32_t DbuTraceDataProvider::PollChanges(std::uint32_t&, std::uint32_t&) { return kDbuTracePollReload; }
bool DbuTraceDataProvider::CanToggle() { return false; }
bool DbuTraceDataProvider::IsEnabled() { return true; }
bool DbuTraceDataProvider::SetEnabled(bool) { return true; }
std::uint32_t DbuTraceDataProvider::GetColumns(std::vector<DbuTraceColumn>&) { return 0; }
void DbuTraceDataProvider::GetLayout(DbuTraceLayout&) {}
bool DbuTraceDataProvider::SupportsFunctionTrace() { return false; }
std::uint32_t DbuTraceDataProvider::ClassifyRecord(std::uint32_t) { return kDbuTraceOther; }
bool DbuTraceDataProvider::IsExcludedLabel(const std::string&) { return false; }
bool DbuTraceDataProvider::HandleFind() { return false; }
bool DbuTraceDataProvider::HandleSave() { return false; }
bool DbuTraceDataProvider::EditSettings() { return false; }
void DbuTraceDataProvider::SaveSettings(IfPersistentStorage&) {}
void DbuTraceDataProvider::LoadSettings(IfPersistentStorage&) {}

DkLocationRemapper* DbuTraceDataProvider::CreateRemapper() {
    // The provider owns the remapper: the returned pointer holds until the next call or the
    // provider's end.
    remapper_ = std::make_unique<DbuSimpleTraceRemapper>();
    return remapper_.get();
}

bool DbuTraceDataProvider::BrowseTo(std::uint32_t index) {
    DcLocation location;
    if (!GetRecord(index, &location, nullptr, nullptr)) return false;
    // Before CreateRemapper has run there is nothing to move, and the call still succeeds if the
    // record can be read.
    if (remapper_) remapper_->SetLocation(location);
    return true;
}

std::uint32_t DbuTraceDataProvider::NextRecord(std::uint32_t index) {
    const std::uint32_t count = GetRecordCount();
    for (std::uint32_t i = index + 1; i < count; ++i) {
        bool notAnInstruction = false;
        // A record that cannot be read ends the search, and the caller stays where it was.
        if (!GetRecord(i, nullptr, nullptr, &notAnInstruction)) return index;
        if (!notAnInstruction) return i;
    }
    return index;
}

std::uint32_t DbuTraceDataProvider::PreviousRecord(std::uint32_t index) {
    // The test comes before the decrement, so index 0 makes no pass and cannot wrap; index 3 tries
    // 2, 1 and 0.
    for (std::uint32_t i = index; i-- > 0;) {
        bool notAnInstruction = false;
        if (!GetRecord(i, nullptr, nullptr, &notAnInstruction)) return index;
        if (!notAnInstruction) return i;
    }
    return index;
}

DkSymbol DbuTraceDataProvider::FindFunction(const DcLocation& location) {
    std::vector<DkStatementRef> statements;
    // Line information is asked first; a statement without a function falls through to the symbol
    // search.
    if (DkStatement::FindAtLocation(location, statements) == 0 && !statements.empty()) {
        const DkFunctionSymbol function = DkSymbol(DkStatement(statements.front()).GetFunction()).AsFunctionSymbol();
        if (function.GetHandle()) return function;
    }
    // The nearest locations with symbols at or before the location, nearest first; each step
    // goes strictly backwards, so the walk ends.
    DcLocation at = location;
    DcLocation found;
    // For location 0x120 with only data at 0x110 and a function at 0x100, the first pass finds
    // nothing usable at 0x110 and the second returns the function.
    for (bool first = true; DkSymbol::FindNearbySymbolLocation(at, true, !first, found); first = false) {
        if (!first && !(found.GetAddress() < at.GetAddress())) break;
        std::vector<DkSymbol> symbols;
        DkSymbol::FindAtLocation(symbols, found);
        for (const DkSymbol& symbol : symbols) {
            if (symbol.IsValid()) continue;
            // Symbols at one address are tried in the order given, so a label listed before a
            // function wins.
            if (const DkFunctionSymbol function = symbol.AsFunctionSymbol(); function.GetHandle()) return function;
            const DkAsmLabelSymbol label = symbol.AsAsmLabelSymbol();
            if (label.GetHandle() && !IsExcludedLabel(label.GetName())) return label;
        }
        at = found;
    }
    return DkSymbol();
}
