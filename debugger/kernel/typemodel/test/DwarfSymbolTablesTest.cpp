#include "debugger/kernel/typemodel/DwarfSymbolTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger/kernel/typemodel/test/FakeSymbols.h"

namespace {

std::vector<std::string> events;

struct CountedSymbol : FakeTypedefSymbol {
    explicit CountedSymbol(std::string name) : FakeTypedefSymbol(std::move(name)) {}
    ~CountedSymbol() override { events.push_back("delete " + Name()); }
};

struct BlockScope {
    int id;
    void Release() { events.push_back("release " + std::to_string(id)); }
};
struct ClassScope {};
struct NamespaceScope {
    const DwarfNamespace* space;
};

using Tables = DwarfSymbolTablesT<BlockScope, ClassScope, NamespaceScope>;

TEST(DwarfSymbolTables, SyntheticKeysCountDown) {
    Tables tables;
    EXPECT_EQ(tables.TakeSyntheticKey(), 0xFFFFFFFFu);
    EXPECT_EQ(tables.TakeSyntheticKey(), 0xFFFFFFFEu);
    EXPECT_TRUE(tables.symbols.empty());
}

TEST(DwarfSymbolTables, DestructionDeletesWhatTheTablesOwnOnce) {
    events.clear();
    // Lives on the stack and outlasts the tables, which must not delete it just because their map
    // refers to it. Its own entry is logged only after the comparison.
    CountedSymbol onlyInMap("map");
    {
        Tables tables;
        // Key 20 goes in before 10, yet the releases are expected in key order.
        tables.blockScopes.emplace(20, BlockScope{20});
        tables.blockScopes.emplace(10, BlockScope{10});
        auto handed = tables.symbols.emplace(0x40, new CountedSymbol("handed")).first;
        // What is recorded is the address of the map entry, not the symbol, so an entry may hold
        // null.
        tables.handedOutSymbols.push_back(&*handed);
        auto empty = tables.symbols.emplace(0x50, nullptr).first;
        tables.handedOutSymbols.push_back(&*empty);  // a place without symbol is skipped
        tables.symbols.emplace(0x60, &onlyInMap);
        tables.proxiedSymbols.push_back(new CountedSymbol("proxied"));
        tables.proxiedSymbols.push_back(nullptr);
        const DwarfNamespace* space = &*tables.namespaces.insert({"A", nullptr}).first;
        tables.namespaceScopes.push_back({space});
    }
    EXPECT_EQ(events, (std::vector<std::string>{"release 10", "release 20", "delete handed", "delete proxied"}));
}

}  // namespace
