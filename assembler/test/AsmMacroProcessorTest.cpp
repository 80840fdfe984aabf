#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/AsmMacroProcessor.h"
#include "assembler/AsmMemoryRun.h"

// The macro processor on its own (bodies, actuals, expansion, operators, limits), and LOCAL and
// _args through a whole run of the engine, where the symbols an expansion makes live.

namespace quilla {
namespace {

class RecordingHost final : public AsmMacroProcessor::Host {
public:
    std::vector<std::string> problems;
    int condState = 0;
    void MacroError(int number, const std::string& name, long limit) override {
        problems.push_back("E" + std::to_string(number) + (name.empty() ? "" : " " + name) +
                           (limit >= 0 ? " #" + std::to_string(limit) : ""));
    }
    [[noreturn]] void MacroInternalError(const char* function, const char* diagnostic) override {
        throw std::runtime_error(std::string(function) + ": " + diagnostic);
    }
    int MacroCondState() const override { return condState; }
};

// The lines an expansion gives.
std::vector<std::string> Expand(AsmMacroProcessor& p, const Macro& m, const std::string& actuals) {
    auto x = p.Call(m, actuals, 0, '<', '>');
    std::vector<std::string> lines;
    std::string line;
    while (x->NextLine(line)) lines.push_back(line);
    return lines;
}

TEST(AsmMacroProcessor, ExpansionPutsInTheActuals) {
    RecordingHost host;
    AsmMacroProcessor p(host);
    const std::vector<std::string> formals = {"src", "dst", "", "n"};
    std::vector<std::string> body;
    for (const char* l : {"  ld dst,src ; 'src' stays in quotes", "  add Dst,#n", "  ENDM"})
        body.push_back(AsmMacroProcessor::MarkFormals(l, formals, true));
    EXPECT_EQ(body[0], "  ld \\2,\\1 ; 'src' stays in quotes");
    EXPECT_EQ(body[1], "  add \\2,#\\4");  // without case, Dst is dst
    const Macro& m = p.Define("move", body, false, "m.msa");
    EXPECT_EQ(Expand(p, m, "r1, r2 ,,7"),
              (std::vector<std::string>{"  ld r2,r1 ; 'src' stays in quotes", "  add r2,#7", "  ENDM"}));
    // Missing actuals are empty; a marker beyond the formals' letters is an error.
    EXPECT_EQ(Expand(p, m, "r1"), (std::vector<std::string>{"  ld ,r1 ; 'src' stays in quotes", "  add ,#", "  ENDM"}));
    const Macro& bad = p.Define("bad", {"  db \\!"}, false, "m.msa");
    EXPECT_EQ(Expand(p, bad, ""), std::vector<std::string>{"  db "});
    EXPECT_EQ(host.problems, std::vector<std::string>{"E95 \\!"});
}

TEST(AsmMacroProcessor, ActualsOfACall) {
    struct Case {
        const char* line;
        std::vector<std::string> actuals;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"1, 2 ,3", {"1", "2", "3"}, {}},
        {"<a,b>, c", {"a,b", "c"}, {}},
        {"'x,y', \"p,q\"", {"'x,y'", "\"p,q\""}, {}},
        {"a ; comment, not an actual", {"a"}, {}},
        {", x,", {"", "x", ""}, {}},
        {"   ", {}, {}},
        {"<a, b", {""}, {"E38"}},   // an open quote ends the list with an empty actual
        {"<a> b", {"ab"}, {"E0"}},  // text after the quote is reported and kept
    };
    for (const Case& c : cases) {
        RecordingHost host;
        AsmMacroProcessor p(host);
        EXPECT_EQ(p.ScanActuals(std::string(c.line) + "\n", 0, '<', '>'), c.actuals) << c.line;
        EXPECT_EQ(host.problems, c.problems) << c.line;
    }
    RecordingHost host;
    AsmMacroProcessor p(host);
    std::string many;
    for (int i = 0; i < 36; ++i) many += "a,";
    EXPECT_THROW(p.ScanActuals(many + "a\n", 0, '<', '>'), std::runtime_error);
}

TEST(AsmMacroProcessor, NestingDepthIsLimited) {
    RecordingHost host;
    AsmMacroProcessor p(host);
    const Macro& m = p.Define("m", {"  nop"}, false, "m.msa");
    for (int i = 0; i < AsmMacroProcessor::kMaxDepth; ++i) {
        p.Call(m, "", 0, '<', '>');
        p.Entered();
    }
    EXPECT_TRUE(host.problems.empty());
    p.Call(m, "", 0, '<', '>');
    EXPECT_EQ(host.problems, std::vector<std::string>{"E29 #100"});
    p.Left();
    EXPECT_EQ(p.Depth(), AsmMacroProcessor::kMaxDepth - 1);
}

TEST(AsmMacroProcessor, OperatorsWorkOnTheValueStack) {
    struct Case {
        const char* body;
        int condState;
        const char* line;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {"x \\L2.\\L3.\\+", 0, "x 0005", {}},
        {"x \\L2.\\L7.\\-", 0, "x 0005", {}},         // the top minus the one below
        {"x \\L6.\\L3.\\A\\/", 0, "x 00060002", {}},  // swap (the new top), then divide
        {"x \\?\\1", 0, "x 0002b", {}},               // actual count; operator actuals count from 0
        {"x \\L3.\\\"", 0, "x ", {"E94"}},            // substring needs three values
        {"x \\+", 0, "x ", {"E92"}},                  // nothing on the stack
        {"\\Tyes\\Fno", 0, "yes\\Fno", {}},
        {"\\Tyes\\Fno", 1, "\\Tyes" "no", {}},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        host.condState = c.condState;
        AsmMacroProcessor p(host);
        const Macro& m = p.Define("ops", {c.body}, true, "m.msa");
        EXPECT_EQ(Expand(p, m, "a, b"), std::vector<std::string>{c.line}) << c.body;
        EXPECT_EQ(host.problems, c.problems) << c.body;
    }
    // The unique counter counts per module.
    RecordingHost host;
    AsmMacroProcessor p(host);
    const Macro& m = p.Define("u", {"l\\@"}, true, "m.msa");
    EXPECT_EQ(Expand(p, m, ""), std::vector<std::string>{"l0000"});
    EXPECT_EQ(Expand(p, m, ""), std::vector<std::string>{"l0001"});
    p.StartModule();
    EXPECT_EQ(Expand(p, m, ""), std::vector<std::string>{"l0000"});
}

TEST(AsmMacroProcessor, BodiesEndAtTheirOwnEndLine) {
    using B = AsmMacroProcessor::BodyLine;
    struct Case {
        bool macro;
        std::vector<const char*> lines;
        std::vector<B> kinds;
    };
    const Case cases[] = {
        {true, {"  ld r0,r1", "inner MACRO", "  ENDM", "lbl ENDM"}, {B::Inside, B::Inside, B::Inside, B::End}},
        {true, {"ENDM"}, {B::Inside}},  // in a macro body the first word is a label
        {true, {"  endm ; lower case"}, {B::End}},
        {false, {"  REPT 2", "  ENDR", "ENDR"}, {B::Inside, B::Inside, B::End}},
        {false, {"  ENDM"}, {B::WrongEnd}},
        {false, {"  END"}, {B::ProgramEnd}},
        {false, {"  ENDRX", "  ENDR:"}, {B::Inside, B::Inside}},
    };
    for (const Case& c : cases) {
        int depth = 1;
        std::vector<B> kinds;
        for (const char* l : c.lines) kinds.push_back(AsmMacroProcessor::ClassifyBodyLine(std::string(l) + "\n", c.macro, depth));
        EXPECT_EQ(kinds, c.kinds) << c.lines.back();
    }
}

TEST(AsmMacroProcessor, LocalSymbolsAreTheExpansionsOwn) {
    const std::string body = "        MACRO\n"
                             "        LOCAL   again\n"
                             "again:  JR      again\n"
                             "        DB      _args\n"
                             "        ENDM\n"
                             "        RSEG    CODE\n"
                             "        spin    1\n"
                             "        spin    1,2\n"
                             "        END\n";
    MemoryRun local = AssembleInMemory({{"m.msa", "spin" + body}}, {"m.msa", "-S", "-l", "m.lst"});
    EXPECT_EQ(local.code, 0) << local.console;
    const std::string& list = local.written["m.lst"];
    // Each expansion jumps to its own label (JR to itself: 8B FE), and _args counts its actuals.
    for (const char* row : {"7.2  0000 8BFE     again:", "7.3  0002 01 ", "8.2  0003 8BFE     again:", "8.3  0005 02 "})
        EXPECT_NE(list.find(row), std::string::npos) << row << "\n" << list;
    // Without LOCAL the second expansion defines the label again.
    std::string noLocal = "spin" + body;
    noLocal.erase(noLocal.find("        LOCAL   again\n"), 22);
    MemoryRun dup = AssembleInMemory({{"m.msa", noLocal}}, {"m.msa", "-S"});
    EXPECT_EQ(dup.code, 2) << dup.console;
}

// Expansions and call places are used again once they have ended: each call still reads as a
// new one, with its own actuals, _args, LOCAL labels and call line in its messages.
TEST(AsmMacroProcessor, EndedExpansionsAreUsedAgainAsNew) {
    const std::string source = "load    MACRO   v\n"
                               "        LOCAL   here\n"
                               "here:   LD      R0,#v\n"
                               "        DB      _args\n"
                               "        ENDM\n"
                               "twice   MACRO   a,b\n"
                               "        load    a\n"
                               "        load    b\n"
                               "        DB      _args\n"
                               "        ENDM\n"
                               "        RSEG    CODE\n"
                               "        twice   1,2\n"
                               "        load    3,4,5\n"
                               "        twice   1000,7\n"
                               "        END\n";
    MemoryRun run = AssembleInMemory({{"m.msa", source}}, {"m.msa", "-S", "-l", "m.lst"});
    EXPECT_EQ(run.code, 2) << run.console;
    // One error, in the inner call the third outer call made, named at that call's line.
    EXPECT_NE(run.console.find("        twice   1000,7\n--------^\n\"m.msa\",14 <- macro line location"),
              std::string::npos)
        << run.console;
    EXPECT_EQ(run.console.find("\"m.msa\",12 <- macro line location"), std::string::npos) << run.console;
    const std::string& list = run.written["m.lst"];
    for (const char* row :
         {"12.3  0000 0C01     here:", "12.4  0002 01 ", "12.8  0003 0C02     here:", "12.11 0006 02 ",
          "13.2  0007 0C03     here:", "13.3  0009 03 ", "14.7  000D 0C07     here:", "14.10 0010 02 "})
        EXPECT_NE(list.find(row), std::string::npos) << row << "\n" << list;
}

}  // namespace
}  // namespace quilla
