/*
 * Pins the assembler's constant tables and the vocabulary an engine builds from them, so a
 * deliberate change to a table must be carried into the numbers here. The first four tests read
 * the tables directly and need no engine: counts reveal rows lost or added, sample rows reveal
 * shifted values. The last test has TargetSetup register the words, then looks them up by mode;
 * its steps share one symbol table, so later ones depend on the symbols and case setting left
 * before them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assembler/AsmEngine.h"
#include "assembler/AsmMessages.h"
#include "assembler/Sam8Table.h"

// The tables transcribed as data, checked against their counts and sample rows.

namespace quilla {
namespace {

TEST(AsmTables, Messages) {
    EXPECT_EQ(std::size(kErrorMessages), 103u);
    EXPECT_EQ(std::size(kWarningMessages), 23u);
    EXPECT_EQ(std::size(kTargetErrorMessages), 20u);
    EXPECT_EQ(std::size(kTargetWarningMessages), 4u);
    EXPECT_STREQ(FindMessage(kErrorMessages, 0), "Invalid syntax");
    EXPECT_STREQ(FindMessage(kErrorMessages, 42), "Duplicate label:\x03");
    EXPECT_STREQ(FindMessage(kErrorMessages, 4), "Unexpected end of file encountered\x02\x07");
    EXPECT_STREQ(FindMessage(kErrorMessages, 16), "\x01Identifier expected");
    EXPECT_STREQ(FindMessage(kErrorMessages, 66), "Segment too long (max is \x06)");
    // Messages are found by number, not by position: 105 exists although the table has 103 rows,
    // while a number with no row, such as 89, gives null.
    EXPECT_STREQ(FindMessage(kErrorMessages, 105), "Erroneous multibyte encountered\x02\x07");
    EXPECT_EQ(FindMessage(kErrorMessages, 89), nullptr);
    EXPECT_STREQ(FindMessage(kWarningMessages, 22), "Set segment alignment the same (\x05) or larger");
    EXPECT_STREQ(FindMessage(kTargetErrorMessages, 431), FindMessage(kTargetErrorMessages, 403));
    EXPECT_EQ(FindMessage(kTargetErrorMessages, 406), nullptr);
    EXPECT_STREQ(FindMessage(kTargetWarningMessages, 403), "Value of 3 LSB ignored. Set by assembler.");
}

TEST(AsmTables, Mnemonics) {
    auto all = Mnemonics();
    EXPECT_EQ(all.size(), 78u);
    std::set<int> indices;
    int full = 0;
    for (const Mnemonic& m : all) {
        indices.insert(m.index);
        full += m.fullOnly;
        EXPECT_FALSE(FormsOf(m.table).empty()) << m.name;
    }
    EXPECT_EQ(indices.size(), 78u);
    // The set is ordered, so this is the largest index; 78 distinct ones ending at 77 fill 0 to 77
    // without a gap if none is negative.
    EXPECT_EQ(*indices.rbegin(), 77);
    EXPECT_EQ(full, 37);
    const Mnemonic* ldc = MnemonicByIndex(60);
    ASSERT_NE(ldc, nullptr);
    EXPECT_STREQ(ldc->name, "LDC");
    EXPECT_EQ(ldc->dispType, 8192);
    EXPECT_EQ(MnemonicByIndex(61)->dispType, 4096);
    EXPECT_EQ(MnemonicByIndex(61)->lowBits, 0x101);
    EXPECT_EQ(MnemonicByIndex(76)->lowBits, 0x102);  // SRP0
    EXPECT_EQ(MnemonicByIndex(0)->lowBits, kLsbUndefined);
    EXPECT_EQ(MnemonicByIndex(3)->variant, 0xA0);  // CP
}

TEST(AsmTables, Forms) {
    // Sizes stand in the order of the FT_ numbers, so a new table needs its size at the same
    // place; one left off the end would count as 0.
    const size_t sizes[FT_COUNT] = {10, 4, 2, 1, 1, 4, 1, 4, 1, 4, 10, 1, 4, 6, 2, 20, 10, 1, 1, 10, 4, 4, 1};
    size_t total = 0;
    for (int t = 0; t < FT_COUNT; ++t) {
        EXPECT_EQ(FormsOf(t).size(), sizes[t]) << t;
        total += FormsOf(t).size();
    }
    EXPECT_EQ(total, 106u);
    const Form& ldImm = FormsOf(FT_LD)[0];
    EXPECT_EQ(ldImm.opcode, 0x0C);
    EXPECT_EQ(ldImm.ea[0], EA_R);
    EXPECT_EQ(ldImm.ea[1], 0x1a1a);
    EXPECT_EQ(ldImm.encoder, ENC_rd4opc4_imm8);
    EXPECT_EQ(ldImm.bytes, 2);
    const Form& callImm = FormsOf(FT_CALL)[3];
    EXPECT_EQ(callImm.opcode, 0xD4);
    EXPECT_EQ(callImm.set, SET_FULL);
    const Form& ldcLong = FormsOf(FT_LDC)[4];
    EXPECT_EQ(ldcLong.opcode, 0xA7);
    EXPECT_EQ(ldcLong.bytes, 4);
    EXPECT_EQ(ldcLong.ea[1], EA_XRR16);
    EXPECT_EQ(FormsOf(FT_LDW)[3].size[0], SZ_WORD);
    EXPECT_EQ(FormsOf(FT_LDW)[3].size[1], SZ_WORD);
    EXPECT_EQ(FormsOf(FT_MULDIV)[3].size[1], SZ_BYTE);
}

TEST(AsmTables, ConditionWordsAndDirectives) {
    auto words = ConditionWords();
    EXPECT_EQ(words.size(), 13u);
    EXPECT_STREQ(words[0].name, "F");
    EXPECT_EQ(words[2].value, 15);  // NC
    EXPECT_EQ(words[11].kind, 155);  // T
    // 72 directives and the four conditional keywords.
    EXPECT_EQ(DirectiveTableSize(), 76u);
}

TEST(AsmTables, RegisteredVocabulary) {
    AsmEngine a;
    a.SetCurrentLine("t", 0, "", O_SOURCE);
    a.TargetSetup();
    auto kindOf = [&](const char* name, int mode) {
        Entry* e = a.Lookup(name, mode);
        return e ? e->kind : 0;
    };
    EXPECT_EQ(kindOf("nop", 1), K_MNEMONIC);
    EXPECT_EQ(kindOf("RSEG", 1), K_DIRECTIVE);
    EXPECT_EQ(kindOf("R15", 4), K_REGISTER);
    // A pair's value is 256 plus its first register: 256 + 14 = 270.
    EXPECT_EQ(a.Lookup("RR14", 4)->value, 270);
    EXPECT_EQ(kindOf("SHL", 4), K_OPERATOR);
    EXPECT_EQ(a.Lookup("<>", 4)->value, 19);
    EXPECT_EQ(kindOf("CODE", 5), K_SEGTYPE);
    EXPECT_EQ(kindOf("WORD", 4), K_SFRATTR);
    EXPECT_EQ(kindOf("NZ", 4), K_TARGET);
    // A label spelled like a register is a second entry of the name.
    Label* r0 = a.UserSymbol("R0", true, false);
    ASSERT_NE(r0, nullptr);
    // Mode 10 picks the label while mode 4 still prefers the register, so neither entry replaces
    // the other.
    EXPECT_EQ(kindOf("R0", 10), K_SYMBOL);
    EXPECT_EQ(kindOf("R0", 4), K_REGISTER);
    // Keywords are found through the capitals of any spelling; with case sensitivity on, user
    // symbols only as written, and a symbol added later is found by the next lookup of a word.
    a.Symbols().SetCaseSensitive(1);
    // This miss must come before the symbol is added: an answer kept from it would be stale at the
    // next lookup of the word.
    EXPECT_EQ(kindOf("LAB", 10), 0);
    a.UserSymbol("LAB", true, false);
    EXPECT_EQ(kindOf("LAB", 10), K_SYMBOL);
    EXPECT_EQ(kindOf("lab", 10), 0);
    EXPECT_EQ(kindOf("rEt", 1), K_MNEMONIC);
    a.Symbols().SetCaseSensitive(0);
    EXPECT_EQ(kindOf("lab", 10), K_SYMBOL);
    EXPECT_EQ(kindOf("lab", 4), K_SYMBOL);  // no register, operator or condition of that name
    // Full-set mnemonics are not registered for the reduced set.
    AsmOptions reducedSet;
    reducedSet.procOption = 3;
    AsmEngine reduced(reducedSet);
    reduced.TargetSetup();
    EXPECT_EQ(reduced.Lookup("MULT", 1), nullptr);
    // Finding LD shows that the null for MULT means a word left out, not an empty table.
    EXPECT_NE(reduced.Lookup("LD", 1), nullptr);
}

}  // namespace
}  // namespace quilla
