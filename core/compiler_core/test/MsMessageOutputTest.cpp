// How the compiler's two message handlers put messages out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/compiler_core/test/TestFolder.h"
#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/message/MsMessageFormatter.h"
#include "core/compiler_core/src/message/MsMessageHandlerStdout.h"
#include "core/compiler_core/src/message/MsZentrioHandler.h"
#include "core/compiler_core/src/parser/edg_specific/PaDiagnosticFormatter.h"
#include "ToolUtil/agent/YtConsoleAgent.h"
#include "ToolUtil/cmdline/ClLineSequence.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/console/MsMessage.h"

namespace {

// The index is the message number, so the tests pass the same number to MsMessageId and to kTable.
// Row 0 stays null because the numbers start at 1, and the 2 given to AddSubSystem is the highest
// number.
const char* const kTable[] = {nullptr, "%s", "a message about %sq"};

class MessageOutput : public testing::Test {
protected:
    // Runs once for the whole suite, because the console is one shared instance. The factory is
    // installed before this code first asks for MsConsole::Instance().
    static void SetUpTestSuite() {
        MsInstallConsoleFactory();
        PaInstallDiagnosticFormatter();
        MsConsole::Instance().AddSubSystem("Xt", kTable, 2, "Xt");
    }

    // Fills string1 only, the argument that both %s and %sq take in these tests.
    static MsMessageArguments Text(const std::string& text) {
        MsMessageArguments arguments;
        arguments.string1 = text;
        return arguments;
    }
};

struct Record {
    std::uint32_t type;
    std::string text, tag, file;
    std::uint32_t positions[4];
};

// Stands in for the IDE side of the connection and keeps what MsZentrioHandler sends. Messages,
// dependencies and outputs go to separate lists, so a test can see which call a message kind was
// turned into.
class RecordingAgent : public YtConsoleAgent {
public:
    RecordingAgent() : YtConsoleAgent(nullptr) {}
    void Message(std::uint32_t type, const char* text, const char* tag, const char* file, std::uint32_t sl,
                 std::uint32_t sc, std::uint32_t el, std::uint32_t ec) override {
        // The texts are copied into strings, so a record does not depend on the caller's pointers.
        // A null pointer is stored as an empty string, so the tests can't tell the two apart.
        records.push_back({type, text ? text : "", tag ? tag : "", file ? file : "", {sl, sc, el, ec}});
    }
    // Comments are dropped, so a message sent this way would show up only as a missing record.
    void Comment(std::uint32_t, const char*, const char*, const char*, std::uint32_t, std::uint32_t) override {}
    void Dependency(const char* path) override { dependencies.push_back(path); }
    void Output(const char* path) override { outputs.push_back(path); }
    bool IsAbortRequested() override { return false; }

    std::vector<Record> records;
    std::vector<std::string> dependencies, outputs;
};

}  // namespace

TEST_F(MessageOutput, DiagnosticWithoutRangeHasNoExcerptAndNoPosition) {
    MsMessageFormatter formatter;
    std::ostringstream out;
    MsMessageHandlerStdout handler(out, formatter);
    // Number 2 is written with three digits, giving Xt002, and %sq puts the argument in quotation
    // marks.
    handler.Handle(MsMessage(MsMessage::Warning, MsMessageId("Xt", 2), kTable[2], DiSourceRange(), Text("x")));
    EXPECT_EQ(out.str(), "\nWarning[Xt002]: a message about \"x\"\n");

    // Empties the stream, so that the next comparison sees the second message alone.
    out.str("");
    // With an empty message id the head has no bracketed tag, and no blank line comes before it.
    // An internal error also brings the closing line about aborting.
    handler.Handle(MsMessage(MsMessage::InternalError, MsMessageId(), "%s", DiSourceRange(), Text("[M]: broken")));
    EXPECT_EQ(out.str(), "Internal error: [M]: broken\nFatal error detected, aborting.\n");
}

TEST_F(MessageOutput, LongTextsWrapAtTheLineWidthUnlessWrappingIsOff) {
    const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi";
    MsMessageFormatter formatter;
    std::ostringstream wrapped;
    // The head "Error[Xt001]: " takes 14 columns and the words up to "lambda" 63, which makes 77.
    // Adding " mu" would make 80, so the line breaks there, and the next one starts with ten
    // blanks.
    MsMessageHandlerStdout(wrapped, formatter)
        .Handle(MsMessage(MsMessage::Error, MsMessageId("Xt", 1), kTable[1], DiSourceRange(), Text(words)));
    // The first line counts the head written before the text.
    EXPECT_EQ(wrapped.str(),
              "\nError[Xt001]: alpha beta gamma delta epsilon zeta eta theta iota kappa lambda\n"
              "          mu nu xi omicron pi\n");

    // A width of -1 turns wrapping off; the same words then come out as one line.
    formatter.SetLineWidth(-1);
    std::ostringstream single;
    MsMessageHandlerStdout(single, formatter)
        .Handle(MsMessage(MsMessage::Error, MsMessageId("Xt", 1), kTable[1], DiSourceRange(), Text(words)));
    EXPECT_EQ(single.str(), "\nError[Xt001]: " + words + "\n");
}

TEST_F(MessageOutput, CommandLineErrorInAnOptionFileShowsTheLineAndTheColumn) {
    const TestFolder folder;
    const std::string path = (folder.Path() / "ms-output-test.xcl").string();
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before a handler needs its second line for the excerpt.
    std::ofstream(path) << "first line\n  --bad word\n";
    ClLineSequence sequence;
    sequence.EnterFile(new DiFile(path), 0);
    sequence.NewLine(1);
    // NewLine answers an entry of the sequence, and the positions below are made from that entry,
    // not from the line number 2. The handlers get the file and the line back through `sequence`,
    // which must therefore outlive the range.
    const std::uint32_t entry = sequence.NewLine(2);
    // Columns count from 1: after two blanks, column 3 is the first dash and column 7 the "d", so
    // the range covers "--bad".
    const DiSourceRange range(DiSourcePosition(entry, 3, &sequence), DiSourcePosition(entry, 7, &sequence));

    MsMessageFormatter formatter;
    std::ostringstream out;
    MsMessageHandlerStdout(out, formatter)
        .Handle(MsMessage(MsMessage::CommandLineError, MsMessageId("Xt", 1), kTable[1], range, Text("bad")));
    // The excerpt comes before the message, with the caret under column 3. The end column is not
    // shown in this form.
    EXPECT_EQ(out.str(), "\n  --bad word\n  ^\n\"" + path + "\",2  Command line error: bad\n");

    RecordingAgent agent;
    MsZentrioHandler ide(agent);
    ide.Handle(MsMessage(MsMessage::CommandLineError, MsMessageId("Xt", 1), kTable[1], range, Text("bad")));
    // An ASSERT, because front() on an empty vector would be undefined.
    ASSERT_EQ(agent.records.size(), 1u);
    const Record& record = agent.records.front();
    EXPECT_EQ(record.type, 13u);
    EXPECT_EQ(record.text, "bad\n");
    EXPECT_EQ(record.tag, "Xt001");
    EXPECT_EQ(record.file, path);
    // The order is start line, start column, end line, end column. The array is copied into a
    // vector because two arrays would be compared by address.
    EXPECT_EQ(std::vector<std::uint32_t>(record.positions, record.positions + 4), (std::vector<std::uint32_t>{2, 3, 2, 7}));
}

TEST_F(MessageOutput, IdeHandlerMapsKindsToRecords) {
    RecordingAgent agent;
    MsZentrioHandler ide(agent);
    ide.Handle(MsMessage(MsMessage::Warning, MsMessageId("Xt", 2), kTable[2], DiSourceRange(), Text("w")));
    ide.Handle(MsMessage(MsMessage::Information, MsMessageId(), "%s", DiSourceRange(), Text("summary")));
    ide.Handle(MsMessage(MsMessage::OutOfMemory, MsMessageId(), "%s", DiSourceRange(), Text("Out of memory")));
    ide.Handle(MsMessage(MsMessage::Dependency, MsMessageId(), "%s", DiSourceRange(), Text("/x/opts.xcl")));
    ide.Handle(MsMessage(MsMessage::Output, MsMessageId(), "%s", DiSourceRange(), Text("/x/a.r18")));
    // Five messages make three records: the dependency and the output file go to calls of their
    // own and leave no record.
    ASSERT_EQ(agent.records.size(), 3u);
    EXPECT_EQ(agent.records[0].type, 10u);
    EXPECT_EQ(agent.records[0].tag, "Xt002");
    EXPECT_EQ(agent.records[0].text, "a message about \"w\"\n");
    EXPECT_EQ(agent.records[1].type, 2u);
    EXPECT_EQ(agent.records[1].tag, "");
    EXPECT_EQ(agent.records[2].type, 33u);
    // The out-of-memory text arrives without the line end that the warning above has.
    EXPECT_EQ(agent.records[2].text, "Out of memory");
    EXPECT_EQ(agent.dependencies, (std::vector<std::string>{"/x/opts.xcl"}));
    EXPECT_EQ(agent.outputs, (std::vector<std::string>{"/x/a.r18"}));
}
