/*
 * Hands out the symbol for a front-end record, creating it on first request and owning it from
 * then on. ForEntry resolves a symbol-table entry to a record by its kind and passes it to the
 * typed functions, which all go through Lookup into one map per kind of record. A request through
 * an entry and one with the record itself therefore meet at the same symbol.
 */
#include "core/compiler_core/src/ir/PaSymbolTableEDG.h"

#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace quillc {

namespace {

// Chains of entries that stand for other entries are short; a longer one is a cycle.
constexpr int kLongestRedirection = 64;

}  // namespace

PaSymbolTableEDG& PaSymbolTableEDG::Instance() {
    static PaSymbolTableEDG table;
    return table;
}

// The symbols go map by map: others, types, labels, routines, constants, variables.
PaSymbolTableEDG::~PaSymbolTableEDG() {
    // This equals the reverse of the members' declaration order; the explicit calls keep it even
    // if the members are reordered.
    others_.clear();
    types_.clear();
    labels_.clear();
    routines_.clear();
    constants_.clear();
    variables_.clear();
}

template <class Symbol, class Record>
Symbol* PaSymbolTableEDG::Lookup(std::map<const Record*, std::unique_ptr<Symbol>>& map, const Record* record) {
    // Tested before the map is touched, since map[record] would otherwise insert a slot under the
    // null key.
    if (record == nullptr)
        return nullptr;
    std::unique_ptr<Symbol>& slot = map[record];
    // Tests the slot rather than whether it was just inserted, so a slot left empty by a throwing
    // constructor is filled on the next request.
    if (!slot)
        slot = std::make_unique<Symbol>(record);
    return slot.get();
}

PaVariableSymbolEDG* PaSymbolTableEDG::ForVariable(const fe::Variable* variable) { return Lookup(variables_, variable); }
PaVariableSymbolEDG* PaSymbolTableEDG::ForConstant(const fe::Constant* constant) { return Lookup(constants_, constant); }
PaFunctionSymbolEDG* PaSymbolTableEDG::ForRoutine(const fe::Routine* routine) { return Lookup(routines_, routine); }
PaLabelSymbolEDG* PaSymbolTableEDG::ForLabel(const fe::Label* label) { return Lookup(labels_, label); }
PaTypedefSymbolEDG* PaSymbolTableEDG::ForType(const fe::TypeRecord* type) { return Lookup(types_, type); }
PaOtherSymbolEDG* PaSymbolTableEDG::ForOther(const fe::SymbolEntry* entry) { return Lookup(others_, entry); }

PaSymbol* PaSymbolTableEDG::ForEntry(const fe::SymbolEntry* entry) {
    // Up to 64 links are followed; if the entry reached by the 64th is again a redirection, step
    // is 64 and the result is null.
    for (int step = 0; entry != nullptr && entry->kind == fe::SymbolKind::Redirection; ++step)
        entry = step < kLongestRedirection ? entry->refersTo : nullptr;
    if (entry == nullptr)
        return nullptr;
    const fe::SymbolEntry* through = entry->refersTo;
    // The kind alone tells what the record points to and the casts verify nothing, so a new case
    // must pair its kind with the right record type.
    switch (entry->kind) {
    case fe::SymbolKind::Constant:
        return ForConstant(static_cast<const fe::Constant*>(entry->record));
    case fe::SymbolKind::Type:
        return ForType(entry->type);
    case fe::SymbolKind::Variable:
    case fe::SymbolKind::StaticMember:
        return ForVariable(static_cast<const fe::Variable*>(entry->record));
    case fe::SymbolKind::Routine:
    case fe::SymbolKind::MemberFunction:
        return ForRoutine(static_cast<const fe::Routine*>(entry->record));
    case fe::SymbolKind::Label:
        return ForLabel(static_cast<const fe::Label*>(entry->record));
    // The Through kinds take the record of the entry they refer to, one link on, without looking
    // at that entry's kind.
    case fe::SymbolKind::VariableThrough:
        return through != nullptr ? ForVariable(static_cast<const fe::Variable*>(through->record)) : nullptr;
    case fe::SymbolKind::RoutineThrough:
        return through != nullptr ? ForRoutine(static_cast<const fe::Routine*>(through->record)) : nullptr;
    default:
        // Passes the entry reached after redirections, so a redirection and its target share one
        // symbol.
        return ForOther(entry);
    }
}

}  // namespace quillc
