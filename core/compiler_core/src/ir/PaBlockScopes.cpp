/*
 * Keeps two process-wide tables, from scope and from symbol to debug block, and a hook that
 * supplies block ranges. Entries are added once and not removed here, and the tables own neither
 * keys nor blocks. Keys are compared by address.
 */
#include "core/compiler_core/src/ir/PaBlockScopes.h"

#include <map>

#include "ToolUtil/check/GeAssert.h"

namespace quillc {

namespace {

std::map<const fe::Scope*, DiBlock*>& Scopes() {
    static std::map<const fe::Scope*, DiBlock*> scopes;
    return scopes;
}

std::map<const PaSymbol*, DiBlock*>& Symbols() {
    static std::map<const PaSymbol*, DiBlock*> symbols;
    return symbols;
}

// Null until SetRangeQuery is called; RangeOf then gives a default range. A later call replaces
// the hook.
PaBlockScopes::RangeQuery rangeQuery = nullptr;

template <class Key>
void Set(std::map<const Key*, DiBlock*>& map, const Key* key, DiBlock* block) {
    // emplace leaves an existing entry as it is, so the first block stays even when the check
    // fails.
    const bool added = map.emplace(key, block).second;
    GeAssert(added, "PaBlockScopes - Setting scope more than once");
}

template <class Key>
DiBlock* Find(const std::map<const Key*, DiBlock*>& map, const Key* key) {
    const auto found = map.find(key);
    // Uses find rather than operator[], which would add a null entry and make a later registration
    // fail.
    return found == map.end() ? nullptr : found->second;
}

}  // namespace

void PaBlockScopes::SetForScope(const fe::Scope* scope, DiBlock* block) { Set(Scopes(), scope, block); }
void PaBlockScopes::SetForSymbol(const PaSymbol* symbol, DiBlock* block) { Set(Symbols(), symbol, block); }
DiBlock* PaBlockScopes::FindForScope(const fe::Scope* scope) { return Find(Scopes(), scope); }
DiBlock* PaBlockScopes::FindForSymbol(const PaSymbol* symbol) { return Find(Symbols(), symbol); }

void PaBlockScopes::SetRangeQuery(RangeQuery query) { rangeQuery = query; }

DiSourceRange PaBlockScopes::RangeOf(const DiBlock& block) {
    return rangeQuery != nullptr ? rangeQuery(block) : DiSourceRange();
}

}  // namespace quillc
