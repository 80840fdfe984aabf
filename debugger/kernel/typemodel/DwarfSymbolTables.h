#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "debugger/kernel/typemodel/DwarfNamespace.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

// The symbol state of one reading of DWARF debug information, held by the DWARF information
// reader from its construction to its destruction. The scope classes are the DWARF reader's own
// (block, class and namespace scopes); a block scope offers Release, which frees what it owns.
//
// Elements of every container keep their addresses while others are added: the reader hands out
// the addresses of stored scopes and namespace records, the handed-out list points into the
// symbols map, and a proxy keeps the address of the place that holds the symbol it stands for.
template <class BlockScope, class ClassScope, class NamespaceScope>
class DwarfSymbolTablesT {
public:
    using SymbolMap = std::map<std::uint32_t, dbginfo::PaSymbol*>;

    DwarfSymbolTablesT() = default;
    DwarfSymbolTablesT(const DwarfSymbolTablesT&) = delete;
    DwarfSymbolTablesT& operator=(const DwarfSymbolTablesT&) = delete;

    // Releases what the block scopes own (in key order), then deletes each handed-out symbol and
    // each proxied symbol once. A symbol reachable only through `symbols` is not the tables' to
    // delete.
    ~DwarfSymbolTablesT() {
        for (auto& [key, scope] : blockScopes) scope.Release();
        for (typename SymbolMap::value_type* entry : handedOutSymbols) delete entry->second;
        for (dbginfo::PaSymbol* symbol : proxiedSymbols) delete symbol;
    }

    // The key for the next symbol without a debugging entry. Keys count down from 0xFFFFFFFF and
    // so sort after every debugging-entry offset.
    std::uint32_t TakeSyntheticKey() { return nextSyntheticKey--; }

    // Keyed by debugging-entry offset, or by a synthetic key; the map does not own the symbols.
    SymbolMap symbols;
    std::set<DwarfNamespace> namespaces;
    std::map<std::uint32_t, BlockScope> blockScopes;
    std::deque<ClassScope> classScopes;
    std::deque<NamespaceScope> namespaceScopes;
    std::uint32_t nextSyntheticKey = 0xFFFFFFFFu;
    // Owned: the symbols that proxy symbols stand for.
    std::deque<dbginfo::PaSymbol*> proxiedSymbols;
    // Entries of `symbols` whose symbols the tables own; handed to the debug-information model.
    std::vector<typename SymbolMap::value_type*> handedOutSymbols;
};
