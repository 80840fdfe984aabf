#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/AsmSymbolTable.h"

// The identifier table: which entry a lookup mode chooses, the case rule for user symbols, and
// the answers kept for one token that must not outlive a change of the table.

namespace quilla {
namespace {

// A user symbol entry under the spelling as the case rule keeps it.
Entry* AddSymbol(AsmSymbolTable& t, const std::string& text) {
    Name* n = t.Slot(t.Key(text));
    auto e = std::make_unique<Entry>();
    e->kind = K_SYMBOL;
    e->name = n;
    Entry* raw = e.get();
    n->entries.push_back(std::move(e));
    t.NoteEntriesChanged();
    return raw;
}

int KindOf(AsmSymbolTable& t, const std::string& text, int mode) {
    Entry* e = t.Lookup(text, mode, nullptr, 0);
    return e ? e->kind : 0;
}

TEST(AsmSymbolTable, ModesChooseByTheirOrderOfKinds) {
    AsmSymbolTable t;
    t.SetCaseSensitive(0);
    ASSERT_NE(t.Register("LD", K_MNEMONIC), nullptr);
    ASSERT_NE(t.Register("R0", K_REGISTER), nullptr);
    ASSERT_NE(t.Register("CODE", K_SEGTYPE), nullptr);
    ASSERT_NE(t.Register("SHL", K_OPERATOR), nullptr);
    AddSymbol(t, "R0");  // a label spelled like a register
    AddSymbol(t, "CODE");
    AddSymbol(t, "LD");
    struct Case {
        const char* text;
        int mode;
        int kind;
    };
    const Case cases[] = {
        {"LD", 1, K_MNEMONIC},    {"ld", 1, K_MNEMONIC}, {"LD", 10, K_SYMBOL},  {"R0", 4, K_REGISTER},
        {"R0", 10, K_SYMBOL},     {"r0", 11, K_SYMBOL}, {"CODE", 5, K_SEGTYPE}, {"CODE", 4, K_SYMBOL},
        {"shl", 4, K_OPERATOR},   {"LD", 4, K_SYMBOL},   {"nothing", 4, 0},     {"LD", 2, 0},
        {"LD", -1, 0},            {"LD", AsmSymbolTable::kLookupModes, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KindOf(t, c.text, c.mode), c.kind) << c.text << " mode " << c.mode;
    EXPECT_EQ(t.Register("ld", K_MNEMONIC), nullptr);  // a second entry of one kind is refused
    EXPECT_NE(t.Register("ld", K_DIRECTIVE), nullptr);
}

TEST(AsmSymbolTable, CaseRuleForUserSymbols) {
    AsmSymbolTable t;
    t.SetCaseSensitive(1);
    t.Register("NOP", K_MNEMONIC);
    AddSymbol(t, "Loop");
    EXPECT_EQ(t.Key("Loop"), "Loop");
    EXPECT_EQ(KindOf(t, "Loop", 10), K_SYMBOL);
    EXPECT_EQ(KindOf(t, "LOOP", 10), 0);
    EXPECT_EQ(KindOf(t, "nop", 1), K_MNEMONIC);  // keywords are found in any case
    t.SetCaseSensitive(0);
    EXPECT_EQ(t.Key("Loop"), "LOOP");
    AddSymbol(t, "Count");
    EXPECT_EQ(KindOf(t, "count", 10), K_SYMBOL);
    EXPECT_EQ(KindOf(t, "COUNT", 10), K_SYMBOL);
}

TEST(AsmSymbolTable, AnswersForATokenFollowTheTable) {
    AsmSymbolTable t;
    t.SetCaseSensitive(0);
    const std::string word = "LAB";
    bool exists = true;
    EXPECT_EQ(t.Lookup(word, 10, &exists, 7), nullptr);
    EXPECT_FALSE(exists);
    Entry* e = AddSymbol(t, word);  // a symbol added while the token is read is found
    EXPECT_EQ(t.Lookup(word, 10, &exists, 7), e);
    EXPECT_TRUE(exists);
    t.Slot("LAB")->entries.clear();  // and one removed is gone
    t.NoteEntriesChanged();
    EXPECT_EQ(t.Lookup(word, 10, nullptr, 7), nullptr);
    Entry* again = AddSymbol(t, word);
    EXPECT_EQ(t.Lookup(word, 10, nullptr, 7), again);
    t.SetCaseSensitive(1);  // the case rule decides again
    EXPECT_EQ(t.Lookup("lab", 10, nullptr, 8), nullptr);
}

TEST(AsmSymbolTable, SortedNamesTakeInLaterNames) {
    AsmSymbolTable t;
    for (const char* n : {"M", "B", "X"}) t.Slot(n);
    auto texts = [&] {
        std::vector<std::string> out;
        for (const Name* n : t.Sorted()) out.push_back(n->text);
        return out;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"B", "M", "X"}));
    for (const char* n : {"A", "N", "B"}) t.Slot(n);  // B is no new name
    EXPECT_EQ(texts(), (std::vector<std::string>{"A", "B", "M", "N", "X"}));
    EXPECT_EQ(t.NameCount(), 5u);
}

}  // namespace
}  // namespace quilla
