#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/agent/YtConsoleAgent.h"
#include "assembler/AsmDiagnostics.h"

// The diagnostics on their own, with a host that stands for the engine: counting and the error
// limit, the layouts on the console and in the list file, the fatal rule, internal errors and
// the agent-mode glue.

namespace quilla {
namespace {

class DiscardSink final : public YtOutputSink {
public:
    void Write(std::string_view) override {}
};

// The agent's messages as the build engine would receive them.
class RecordingAgent final : public YtConsoleAgent {
public:
    struct Sent {
        uint32_t kind;
        std::string text, tag, file;
        uint32_t line, column;
    };
    RecordingAgent() : YtConsoleAgent(std::make_shared<DiscardSink>()) {}
    void Message(uint32_t type, const char* text, const char* tag, const char* file, uint32_t startLine,
                 uint32_t startColumn, uint32_t, uint32_t) override {
        sent.push_back({type, text ? text : "", tag ? tag : "", file ? file : "", startLine, startColumn});
    }
    void Comment(uint32_t, const char*, const char*, const char*, uint32_t, uint32_t) override {}
    void Dependency(const char*) override {}
    void Output(const char*) override {}
    bool IsAbortRequested() override { return false; }
    std::vector<Sent> sent;
};

class FakeEngine final : public AsmDiagnostics::Host {
public:
    AsmDiagnostics::Reading ReadingPlace() const override { return reading; }
    Stmt* StatementRead() const override { return statement; }
    AsmConditionals::Block InnermostBlock() const override { return block; }
    bool KeepsListedDiagnostics() const override { return listing; }
    bool WriteListFile(const std::string& text) override {
        if (!listing) return false;
        listFile += text;
        return true;
    }
    void WriteConsole(const std::string& text) override { console += text; }
    YtConsoleAgent* Agent() const override { return agent; }
    bool HandOverInternalError(const char* function, const char* diagnostic, long, long) override {
        if (!takesInternalErrors) return false;
        handedOver = std::string(function) + ": " + diagnostic;
        return true;
    }
    [[noreturn]] void EndFatally() override {
        ++fatalEnds;
        throw AsmExit{3};
    }

    AsmDiagnostics::Reading reading{"a.msa", 4, "        LD R1,#300\n", 12, 19, 10};
    Stmt* statement = nullptr;
    AsmConditionals::Block block;
    bool listing = false;
    std::string listFile, console;
    YtConsoleAgent* agent = nullptr;
    bool takesInternalErrors = false;
    std::string handedOver;
    int fatalEnds = 0;
};

// Runs `report` and tells whether it ended the run (exit code 3).
template <typename Report>
bool EndsTheRun(Report report) {
    try {
        report();
    } catch (const AsmExit& e) {
        EXPECT_EQ(e.code, 3);
        return true;
    }
    return false;
}

TEST(AsmDiagnostics, ConsoleShowsTheSourceLineOncePerPlace) {
    FakeEngine host;
    AsmOptions options;
    AsmDiagnostics d(host, options);
    d.Error(0);
    d.Error(42, "start");
    host.reading.tokenColumn = 0;  // no token: the reading position
    d.Error(16);                   // placed behind the token before
    EXPECT_EQ(host.console,
              "\n        LD R1,#300\n-----------^\n"
              "\"a.msa\",4  Error[0]: Invalid syntax\n"
              "\"a.msa\",4  Error[42]: Duplicate label:'start'\n"
              "\n        LD R1,#300\n---------^\n"
              "\"a.msa\",4  Error[16]: Identifier expected\n");
    EXPECT_EQ(d.ModuleErrors(), 3);
    EXPECT_EQ(host.fatalEnds, 0);
}

// The error that reaches the limit is replaced by the fatal "too many errors"; agent mode has no
// limit.
TEST(AsmDiagnostics, ErrorLimit) {
    for (bool agent : {false, true}) {
        FakeEngine host;
        AsmOptions options;
        options.maxErrors = 3;
        options.agent = agent;
        AsmDiagnostics d(host, options);
        d.Error(0);
        d.Error(0);
        EXPECT_EQ(EndsTheRun([&] { d.Error(0); }), !agent);
        EXPECT_EQ(d.ModuleErrors(), 3);
        EXPECT_EQ(host.console.find("Error[9]: Too many errors encountered (>3).\n\nFatal! Execution terminated...\n") !=
                      std::string::npos,
                  !agent)
            << host.console;
    }
}

// Which warnings count, as what, and which are shown.
TEST(AsmDiagnostics, WarningCounting) {
    struct Case {
        bool enabled, testW, warningsOn, agent;
        long errors, warnings;
        const char* shown;  // the header's kind, or null
    };
    const Case cases[] = {
        {true, false, true, false, 0, 1, "Warning[14]"},  {false, false, true, false, 0, 0, nullptr},
        {true, true, true, false, 1, 0, "Error[14]"},     {true, true, false, false, 1, 0, nullptr},
        {true, false, false, false, 0, 1, nullptr},       {true, false, false, true, 0, 0, nullptr},
        {true, false, true, true, 0, 1, "Warning[14]"},
    };
    for (const Case& c : cases) {
        FakeEngine host;
        RecordingAgent agent;
        host.agent = &agent;
        AsmOptions options;
        options.warnEnabled[14] = c.enabled;
        options.testW = c.testW;
        options.warningsOn = c.warningsOn;
        options.agent = c.agent;
        AsmDiagnostics d(host, options);
        d.Warning(14);
        Stmt s;
        d.StatementWarning(&s, 14, 3);
        SCOPED_TRACE(testing::Message() << c.enabled << c.testW << c.warningsOn << c.agent);
        EXPECT_EQ(d.ModuleErrors(), 2 * c.errors);
        EXPECT_EQ(d.ModuleWarnings(), 2 * c.warnings);
        std::string shown = host.console;
        for (const RecordingAgent::Sent& m : agent.sent) shown += m.text;
        if (c.shown) EXPECT_NE(shown.find(std::string(c.shown) + ": Division by zero"), std::string::npos) << shown;
        else EXPECT_EQ(shown, "");
        EXPECT_EQ(s.error, c.shown && c.testW);
    }
}

// The control characters of the message texts: arguments, the open block, the fatal mark.
TEST(AsmDiagnostics, MessageArguments) {
    struct Case {
        int number;
        long numberArg;
        std::string name;
        AsmConditionals::Block block;
        bool bang;
        const char* text;
        bool ends;
    };
    const Case cases[] = {
        {1, 10, "", {}, false, "Too deep #include nesting (max is 10)\n", true},
        {1, 10, "", {}, true, "Too deep #include nesting (max is 10)\n", false},
        {66, 0xFFFF, "", {}, false, "Segment too long (max is ffff)\n", false},
        {2, 0, "x.inc", {}, false, "Failed to open #include file 'x.inc'\n", true},
        {57, 0, "", {AsmConditionals::kIfBlock, 3}, false,
         "Unbalanced conditional assembly directives\nIn conditional assembly started in line 3\n\n", false},
        {37, 0, "", {AsmConditionals::kMacroBlock, 12}, false,
         "ENDM or EXITM not in macro\nRecording MACRO started in line 12\n\n", false},
        {37, 0, "", {}, false, "ENDM or EXITM not in macro\n", false},
    };
    for (const Case& c : cases) {
        FakeEngine host;
        host.block = c.block;
        AsmOptions options;
        options.testBang = c.bang;
        AsmDiagnostics d(host, options);
        d.SetNumberArgument(c.numberArg);
        EXPECT_EQ(EndsTheRun([&] { d.Error(c.number, c.name); }), c.ends) << c.number;
        const std::string head = "Error[" + std::to_string(c.number) + "]: ";
        const size_t at = host.console.find(head);
        ASSERT_NE(at, std::string::npos) << host.console;
        std::string expected = c.text;
        if (c.ends) expected += "\nFatal! Execution terminated...\n";
        EXPECT_EQ(host.console.substr(at + head.size()), expected);
    }
}

// The list-file copy goes with the statement; before the module's first statement it is held
// for it; with no module open there is no statement to take it.
TEST(AsmDiagnostics, ListFileCopiesGoWithTheirStatement) {
    FakeEngine host;
    host.listing = true;
    host.reading.text = "\tDB 1\x1b[2J\n";
    host.reading.tokenColumn = 2;
    AsmOptions options;
    AsmDiagnostics d(host, options);
    d.StartModule();
    d.Error(15, "\x1b");
    ASSERT_EQ(d.HeldLines().size(), 3u);
    Stmt first;
    d.GiveHeldLines(&first);
    EXPECT_TRUE(d.HeldLines().empty());
    // The list file keeps the line as it is; the console shows its control bytes escaped.
    EXPECT_EQ(first.Extras().diag,
              (std::vector<std::string>{"\tDB 1\x1b[2J", "-^", "\"a.msa\",4  Error[15]: Invalid character encountered: '\x1b'; ignored"}));
    EXPECT_EQ(host.console, "\n\\x09DB 1\\x1B[2J\n----^\n\"a.msa\",4  Error[15]: Invalid character encountered: '\\x1B'; ignored\n");

    // A statement of a macro expansion: the call follows, in both outputs.
    Stmt expanded;
    const std::string expandedFile = "m.msa";
    expanded.file = &expandedFile;
    expanded.line = 9;
    expanded.text = "        LD R2,#a\n";
    expanded.colOperand = 12;
    expanded.call = MacroCallRef::Make(MacroCallSite{20, "a.msa", "        bad #1000\n", 9});
    host.statement = &expanded;
    d.StatementWarning(&expanded, 15, 3);
    const std::string callLines = "        bad #1000\n--------^\n\"a.msa\",20 <- macro line location\n";
    EXPECT_NE(host.console.find("\"m.msa\",9  Warning[15]: Constant truncated\n\n" + callLines), std::string::npos)
        << host.console;
    std::string listed;
    for (const std::string& l : expanded.Extras().diag) listed += l + "\n";
    EXPECT_EQ(listed, "        LD R2,#a\n-----------^\n\"m.msa\",9  Warning[15]: Constant truncated\n" + callLines);
    EXPECT_FALSE(expanded.error);

    host.statement = nullptr;
    d.CloseModule();
    EXPECT_TRUE(EndsTheRun([&] { d.Error(0); }));
    EXPECT_NE(host.listFile.find("In function: error_to_AVM_A01\nDiagnostic: last_avm == NULL\n"), std::string::npos);
}

// In agent mode the console lines become messages: a column line sets the column of the
// diagnostics that follow it, every other line resets it.
TEST(AsmDiagnostics, AgentModeMessages) {
    FakeEngine host;
    RecordingAgent agent;
    host.agent = &agent;
    AsmOptions options;
    options.agent = true;
    AsmDiagnostics d(host, options);
    d.Error(0);
    d.Error(48, "1-6");  // the same place: no second column line
    d.Console("#message hello\nplain text\n");
    d.ConsoleMarker(0xC8);
    d.Console("Could not open file: 'x'\n");
    host.reading.line = 5;
    d.Warning(14);
    EXPECT_EQ(host.console, "");
    struct Expected {
        uint32_t kind;
        const char* text;
        const char* tag;
        const char* file;
        uint32_t line, column;
    };
    const Expected expected[] = {
        {11, "Error[0]: Invalid syntax", "0", "a.msa", 4, 12},
        {11, "Error[48]: Value out of range '1-6'", "48", "a.msa", 4, 12},
        {3, "#message hello", "0", "", 0, 0},
        {2, "plain text\n", "0", "", 0, 0},
        {12, "Could not open file: 'x'", "0", "", 0, 0},
        {10, "Warning[14]: Division by zero", "14", "a.msa", 5, 12},
    };
    ASSERT_EQ(agent.sent.size(), std::size(expected));
    for (size_t i = 0; i < agent.sent.size(); ++i) {
        const RecordingAgent::Sent& m = agent.sent[i];
        const Expected& e = expected[i];
        EXPECT_EQ(m.kind, e.kind) << i;
        EXPECT_EQ(m.text, e.text) << i;
        EXPECT_EQ(m.tag, e.tag) << i;
        EXPECT_EQ(m.file, e.file) << i;
        EXPECT_EQ(m.line, e.line) << i;
        EXPECT_EQ(m.column, e.column) << i;
    }
}

TEST(AsmDiagnostics, InternalErrors) {
    const char* kHead = "\nIn function: f\nDiagnostic: d\nLine: 4   P0: 1    P1: 2\n\n";
    {  // plain, no list file: everything on the console
        FakeEngine host;
        AsmOptions options;
        AsmDiagnostics d(host, options);
        EXPECT_TRUE(EndsTheRun([&] { d.InternalError("f", "d", 1, 2); }));
        EXPECT_EQ(host.console.rfind("\n               * * *   I N T E R N A L   E R R O R   * * *\n", 0), 0u);
        EXPECT_NE(host.console.find(std::string(kHead) + "Dear User,\n"), std::string::npos);
        EXPECT_NE(host.console.find("\n\n                           T H A N K   Y O U !\n"), std::string::npos);
    }
    {  // plain with a list file: the letter goes there
        FakeEngine host;
        host.listing = true;
        AsmOptions options;
        AsmDiagnostics d(host, options);
        EXPECT_TRUE(EndsTheRun([&] { d.InternalError("f", "d", 1, 2); }));
        EXPECT_EQ(host.console,
                  "\n               * * *   I N T E R N A L   E R R O R   * * *\n"
                  "\n\n                        Please see list file \n");
        EXPECT_NE(host.listFile.find(std::string(kHead) + "Dear User,\n"), std::string::npos);
    }
    {  // agent mode: one message of its own kind
        FakeEngine host;
        RecordingAgent agent;
        host.agent = &agent;
        AsmOptions options;
        options.agent = true;
        AsmDiagnostics d(host, options);
        EXPECT_TRUE(EndsTheRun([&] { d.InternalError("f", "d", 1, 2); }));
        ASSERT_EQ(agent.sent.size(), 1u);
        EXPECT_EQ(agent.sent[0].kind, 30u);
        EXPECT_EQ(agent.sent[0].text, "In function: f\nDiagnostic: d\nLine: 4   P0: 1    P1: 2");
        EXPECT_EQ(host.fatalEnds, 1);
    }
    {  // a caller that takes internal errors: the run stops without a word of its own
        FakeEngine host;
        host.takesInternalErrors = true;
        AsmOptions options;
        AsmDiagnostics d(host, options);
        EXPECT_TRUE(EndsTheRun([&] { d.InternalError("f", "d"); }));
        EXPECT_EQ(host.handedOver, "f: d");
        EXPECT_EQ(host.console, "");
        EXPECT_EQ(host.fatalEnds, 0);
    }
    {  // a message number that exists nowhere
        FakeEngine host;
        AsmOptions options;
        AsmDiagnostics d(host, options);
        EXPECT_TRUE(EndsTheRun([&] { d.Error(399); }));
        EXPECT_NE(host.console.find("In function: print_problem A01\nDiagnostic: unknown error number\nLine: 4   P0: 399"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace quilla
