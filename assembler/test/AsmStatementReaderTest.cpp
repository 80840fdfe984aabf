#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "assembler/AsmScanner.h"
#include "assembler/AsmStatementReader.h"
#include "assembler/AsmSymbolTable.h"

// The statement reader splits lines into label and operation over a real scanner and a real
// symbol table holding a directive, two mnemonics, "=" and a macro.

namespace quilla {
namespace {

class Harness final : public AsmScanner::Host, public AsmStatementReader::Host {
public:
    AsmSymbolTable symbols;
    AsmScanner scanner{*this};
    AsmStatementReader reader{scanner, symbols, *this};
    std::deque<Label> labels;
    std::vector<int> errors;

    Harness() {
        symbols.Register("ORG", K_DIRECTIVE);
        symbols.Register("=", K_DIRECTIVE);
        symbols.Register("LD", K_MNEMONIC);
        symbols.Register("NOP", K_MNEMONIC);
        Name* slot = symbols.Slot("mac");
        auto e = std::make_unique<Entry>();
        e->kind = K_MACRO;
        e->name = slot;
        slot->entries.push_back(std::move(e));
        symbols.NoteEntriesChanged();
    }

    // "label@column op@column" of a line, "-" for what is not there, "!" for a refused line.
    std::string Read(const std::string& line) {
        std::string text = line + "\n";
        scanner.StartLine(text);
        AsmStatementReader::Fields f;
        if (!reader.Read(f)) return "!";
        std::string out = f.label ? f.label->name->text + "@" + std::to_string(f.labelColumn) : "-";
        if (f.empty) return out + " -";
        std::string op = f.operation ? f.operation->name->text : "?" + scanner.Tok().text;
        return out + " " + op + "@" + std::to_string(f.operationColumn);
    }

    Label* LabelNamed(const std::string& name) override {
        Label& l = labels.emplace_back();
        l.name = symbols.Slot(name);
        return &l;
    }
    void FieldError(int number) override { errors.push_back(number); }
    TextMacro* TextMacroNamed(const std::string&) override { return nullptr; }
    void TextMacroUsed(TextMacro&) override {}
    void ScanError(int number, const std::string&, long) override { errors.push_back(number); }
    void ScanWarning(int, const std::string&) override {}
};

TEST(AsmStatementReader, LabelAndOperationFields) {
    struct Case {
        const char* line;
        const char* fields;
    };
    const Case cases[] = {
        {"start: ld r0,r1", "start@1 LD@8"},
        {"start ld r0,r1", "start@1 LD@7"},
        {"  ld r0,r1", "- LD@3"},
        {"ORG 100", "- ORG@1"},           // a directive keeps its meaning in the first column
        {"ORG: nop", "ORG@1 NOP@6"},      // unless a colon makes it a label
        {"mac 1,2", "- mac@1"},           // a macro the source defined, without a colon
        {"mac: nop", "mac@1 NOP@6"},
        {"nop", "nop@1 -"},               // a mnemonic there is a label
        {"here:", "here@1 -"},
        {"", "- -"},
        {"   ; comment only", "- -"},
        {"= 5", "- =@1"},
        {"x = 5", "x@1 =@3"},
        {"  frob 1", "- ?frob@3"},        // an operation no one defines
        {"12 nop", "!"},
        {"(x) nop", "!"},
    };
    for (const Case& c : cases) {
        Harness h;
        EXPECT_EQ(h.Read(c.line), c.fields) << c.line;
        EXPECT_EQ(h.errors, std::string(c.fields) == "!" ? std::vector<int>{41} : std::vector<int>{}) << c.line;
    }
}

TEST(AsmStatementReader, WithoutALabelFieldTheFirstWordIsTheOperation) {
    Harness h;
    h.reader.SetLabelField(false);
    EXPECT_EQ(h.Read("ld r0,r1"), "- LD@1");
    EXPECT_EQ(h.Read("nop"), "- NOP@1");
    EXPECT_EQ(h.Read("mac 1"), "- mac@1");
    EXPECT_TRUE(h.labels.empty());
}

}  // namespace
}  // namespace quilla
