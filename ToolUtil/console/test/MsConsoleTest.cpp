/*
 * Checks the console through its public interface, with handlers that record the kind and text of
 * what they receive. The fixture registers two small message tables, and the tests then report
 * messages and compare the recordings, counters, summary and exit code. Where options or overrides
 * would carry over from one case to the next, each case builds its own console. The last two tests
 * use the process-wide instance, so they undo the handlers and streams they install there.
 */
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsoleConcrete.h"

namespace {

using Level = MsConsole::Level;

// Entry n is line n of one primary file.
class LineSequence : public DiSourceLineSequence {
public:
    // The entry number doubles as the line number, so the positions in the tests can be read
    // directly as lines.
    std::uint32_t Line(std::uint32_t entry) const override { return entry; }
    std::uint32_t Column(std::uint32_t) const override { return 0; }
    bool HasNoSource(std::uint32_t) const override { return false; }
    bool IsDashFile(std::uint32_t) const override { return false; }
    std::uint32_t Depth(std::uint32_t) const override { return 1; }
    DiFile* File(std::uint32_t) const override { return nullptr; }
    std::uint32_t NextRowStart(std::uint32_t entry) const override { return entry + 1; }
    void Walk(Builder&) const override {}
};

// A copy of kind and text that can be compared after the message itself is gone.
struct Delivered {
    MsMessage::Kind kind;
    std::string text;
    bool operator==(const Delivered&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Delivered& d) {
    return stream << "{" << d.kind << ", \"" << d.text << "\"}";
}

// The message is recorded before the callback runs. It therefore stays in `seen` even when the
// callback throws, and it comes ahead of messages that the callback sends.
class RecordingHandler : public MsMessageHandler {
public:
    void Handle(const MsMessage& message) override {
        std::ostringstream text;
        // Width 0 switches wrapping off, so the expected strings do not depend on line lengths.
        message.WriteText(text, 0, false);
        seen.push_back({message.GetKind(), text.str()});
        if (onHandle) onHandle(message);
    }
    std::vector<Delivered> seen;
    std::function<void(const MsMessage&)> onHandle;
};

// Numbers 0 and 2 have no text, which lets the tests tell a gap in the table from a number past
// its end. Five entries give a highest number of 4.
const char* const peTexts[] = {nullptr, "first %s", nullptr, "third", "fourth"};
// Both texts quote their argument, so the expected output shows the tag in double quotes.
const char* const msTexts[] = {nullptr, "Diagnostic tag %sq does not exist, discarded",
                               "Diagnostic tag %sq can not have its level changed"};

const MsMessageId pe1("Pe", 1);
const MsMessageId pe3("Pe", 3);
const MsMessageId pe4("Pe", 4);

struct MsConsoleTest : ::testing::Test {
    MsConsoleTest() {
        console.AddSubSystem("Pe", peTexts, 4, "Pe");
        console.AddSubSystem("Ms", msTexts, 2, "Ms");
    }
    // Start and end are the same position, since the level depends on the start alone.
    DiSourceRange At(std::uint32_t line) const {
        const DiSourcePosition p(line, 1, &lines);
        return DiSourceRange(p, p);
    }
    DiSourcePosition Line(std::uint32_t line) const { return DiSourcePosition(line, 1, &lines); }
    // The text of pe3 has no placeholder, so the argument "w" never shows and the recorded text is
    // "third\n".
    void Warn(std::uint32_t line, MsMessageId id = pe3) { console.Report(Level::Warning, id, At(line), "w", nullptr); }
    // Returns the printed summary and passes the exit code out through `code`.
    std::string Summary(int& code) {
        std::ostringstream stream;
        code = console.WriteSummary(stream);
        return stream.str();
    }

    LineSequence lines;
    RecordingHandler standard;
    // Declared after `standard`, to which it keeps a reference: members are built in this order
    // and destroyed in reverse.
    MsConsoleConcrete console{standard, nullptr};
};

// The number prints with at least three digits, so 1 becomes "001" while 1054 stays as it is. The
// tag "Zz" is not registered, and just the number is printed.
TEST_F(MsConsoleTest, IdentifiersPrintAndParse) {
    EXPECT_EQ(console.MessageIdText(pe1), "Pe001");
    EXPECT_EQ(console.MessageIdText(MsMessageId("Pe", 1054)), "Pe1054");
    EXPECT_EQ(console.MessageIdText(MsMessageId("Zz", 5)), "005");

    struct Case { const char* text; bool ok; MsMessageId id; };
    // "Pe2" is accepted although its text is null, because parsing checks the range of the table
    // and not the entry. "Pe5" fails as one past the highest number, and the long run of nines
    // checks that an overflowing number is refused instead of wrapping into range.
    const Case cases[] = {
        {"pe0004", true, pe4}, {"PE3", true, pe3}, {"Ms002", true, MsMessageId("Ms", 2)},
        {"Pe000", true, MsMessageId("Pe", 0)}, {"Pe2", true, MsMessageId("Pe", 2)},
        {"Pe", false, {}}, {"177", false, {}}, {"Pe17x", false, {}}, {"Pe5", false, {}},
        {"Pe99999999999999999999", false, {}}, {"Xx001", false, {}}, {"P1", false, {}}, {"", false, {}},
    };
    for (const Case& c : cases) {
        MsMessageId id;
        EXPECT_EQ(console.ParseMessageId(c.text, id), c.ok) << c.text;
        // After a failed parse the content of `id` is left open.
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

// Ms is registered after Pe but is listed first, and the empty entry Pe002 gets no line. The texts
// appear as raw formats with their placeholders.
TEST_F(MsConsoleTest, TablesListEveryTextInTagOrder) {
    std::ostringstream stream;
    console.WriteDiagnosticsTables(stream);
    EXPECT_EQ(stream.str(),
              "Ms001:  Diagnostic tag %sq does not exist, discarded\n"
              "Ms002:  Diagnostic tag %sq can not have its level changed\n"
              "Pe001:  first %s\nPe003:  third\nPe004:  fourth\n");
    EXPECT_STREQ(console.MessageText(pe3), "third");
    // A gap in the table and a number beyond its end both answer null.
    EXPECT_EQ(console.MessageText(MsMessageId("Pe", 2)), nullptr);
    EXPECT_EQ(console.MessageText(MsMessageId("Pe", 5)), nullptr);
}

TEST_F(MsConsoleTest, EffectiveLevels) {
    // The defaults let a case name just the leading options it changes: {false} turns warnings off
    // and leaves the other two flags alone.
    struct Options { bool warnings = true, remarks = false, warningsAreErrors = false; };
    struct Case {
        const char* name;
        Level level;
        Options options;
        std::function<void(MsConsole&)> overrides;
        Level expected;
    };
    const auto none = [](MsConsole&) {};
    // Disabling warnings also drops remarks, even with remarks on. Levels FixedError and Fatal
    // resist both options and overrides, while an ordinary error can be demoted.
    const Case cases[] = {
        {"warning", Level::Warning, {}, none, Level::Warning},
        {"warning, warnings disabled", Level::Warning, {false}, none, Level::Suppressed},
        {"warning, warnings are errors", Level::Warning, {true, false, true}, none, Level::Error},
        {"remark, remarks off", Level::Remark, {}, none, Level::Suppressed},
        {"remark, remarks on", Level::Remark, {true, true}, none, Level::Remark},
        {"remark on, warnings disabled", Level::Remark, {false, true}, none, Level::Suppressed},
        {"error demoted to warning", Level::Error, {},
         [](MsConsole& c) { c.SetSeverity(pe3, Level::Warning); }, Level::Warning},
        {"warning suppressed", Level::Warning, {},
         [](MsConsole& c) { c.SetSeverity(pe3, Level::Suppressed); }, Level::Suppressed},
        {"fixed error stays", Level::FixedError, {true, false, false},
         [](MsConsole& c) { c.SetSeverity(pe3, Level::Suppressed); }, Level::FixedError},
        {"fatal stays", Level::Fatal, {false},
         [](MsConsole& c) { c.SetSeverity(pe3, Level::Remark); }, Level::Fatal},
        {"pinned override wins", Level::Warning, {},
         [](MsConsole& c) { c.SetSeverity(pe3, Level::FixedError); }, Level::FixedError},
    };
    for (const Case& c : cases) {
        RecordingHandler handler;
        // A fresh console for each case, since a pinned override could not be taken back by a
        // later SetSeverity.
        MsConsoleConcrete fresh(handler, nullptr);
        fresh.AddSubSystem("Pe", peTexts, 4, "Pe");
        fresh.SetWarningsEnabled(c.options.warnings);
        fresh.SetRemarksEnabled(c.options.remarks);
        fresh.SetWarningsAreErrors(c.options.warningsAreErrors);
        c.overrides(fresh);
        // The default position lies outside every range, so just the options and the global
        // override decide.
        EXPECT_EQ(fresh.EffectiveLevel(c.level, pe3, DiSourcePosition()), c.expected) << c.name;
    }
}

TEST_F(MsConsoleTest, PinnedMessagesRefuseNewLevels) {
    EXPECT_TRUE(console.SetSeverity(pe3, Level::Warning));
    EXPECT_TRUE(console.SetSeverity(pe3, Level::FixedError));
    EXPECT_FALSE(console.SetSeverity(pe3, Level::Suppressed));
    EXPECT_FALSE(console.SetSeverityFrom(pe3, Level::Suppressed, Line(3)));
    EXPECT_TRUE(console.SetSeverity(pe4, Level::Fatal));
    EXPECT_FALSE(console.SetSeverity(pe4, Level::Remark));
}

TEST_F(MsConsoleTest, WarningsCountOnlyWhenReported) {
    console.Close();
    // A suppressed warning must neither reach the handler nor raise the counter.
    console.SetWarningsEnabled(false);
    Warn(1);
    EXPECT_EQ(console.WarningCount(), 0);
    EXPECT_TRUE(standard.seen.empty());
    console.SetWarningsEnabled(true);
    // A promoted warning counts as an error and is delivered with kind Error, so the warning
    // counter stays at 0.
    console.SetWarningsAreErrors(true);
    Warn(2);
    EXPECT_EQ(console.WarningCount(), 0);
    EXPECT_EQ(console.ErrorCount(), 1);
    EXPECT_EQ(standard.seen, (std::vector<Delivered>{{MsMessage::Error, "third\n"}}));
}

TEST_F(MsConsoleTest, WarningsAndRemarksInSystemFilesAreDropped) {
    console.Close();
    console.SetRemarksEnabled(true);
    // Lines from 100 on play the part of a system file. The warning and the remark there
    // disappear, but the error at the same line is delivered.
    console.SetSystemFileTest([](const DiSourcePosition& p) { return p.Line() >= 100; });
    Warn(5);
    Warn(100);
    console.Report(Level::Remark, pe4, At(100), "r", nullptr);
    console.Report(Level::Error, pe1, At(100), "e", nullptr);
    EXPECT_EQ(standard.seen, (std::vector<Delivered>{{MsMessage::Warning, "third\n"},
                                                     {MsMessage::Error, "first e\n"}}));
}

TEST_F(MsConsoleTest, RangeOverridesFollowThePragmas) {
    // suppress at line 10, default at line 20
    ASSERT_TRUE(console.SetSeverityFrom(pe3, Level::Suppressed, Line(10)));
    ASSERT_TRUE(console.EndSeverityRange(pe3, Line(20)));
    // error from line 30, warning from line 40 (the open range closes at 40), remark from 50
    console.SetSeverityFrom(pe4, Level::Error, Line(30));
    console.SetSeverityFrom(pe4, Level::Suppressed, Line(40));
    console.SetSeverity(pe4, Level::Remark);
    console.SetRemarksEnabled(true);
    EXPECT_TRUE(console.EndSeverityRange(pe1, Line(3)));  // nothing open: no effect

    struct Case { MsMessageId id; std::uint32_t line; Level expected; };
    const Case cases[] = {
        {pe3, 9, Level::Warning}, {pe3, 10, Level::Suppressed}, {pe3, 15, Level::Suppressed},
        {pe3, 20, Level::Suppressed}, {pe3, 21, Level::Warning},
        {pe4, 29, Level::Remark}, {pe4, 30, Level::Error}, {pe4, 39, Level::Error},
        {pe4, 40, Level::Error},  // the closing position still belongs to the earlier range
        {pe4, 41, Level::Suppressed}, {pe4, 9000, Level::Suppressed},
        {pe1, 3, Level::Warning},
    };
    for (const Case& c : cases)
        EXPECT_EQ(console.EffectiveLevel(Level::Warning, c.id, Line(c.line)), c.expected)
            << console.MessageIdText(c.id) << " line " << c.line;
    // The new range starts one column after the closing position.
    EXPECT_EQ(console.EffectiveLevel(Level::Warning, pe4, DiSourcePosition(40, 2, &lines)), Level::Suppressed);
    // A message without a position is outside every range.
    EXPECT_EQ(console.EffectiveLevel(Level::Warning, pe4, DiSourcePosition()), Level::Remark);
}

TEST_F(MsConsoleTest, SummaryAndExitCode) {
    struct Case {
        int errors, warnings;
        bool internal, ide, affect;
        const char* summary;
        int code;
    };
    // The exit code follows the worst event: 3 for an internal error, 2 for errors, 1 for warnings
    // if either flag makes them count, else 0. An internal error also leaves the summary empty,
    // even when there are errors and warnings to report.
    const Case cases[] = {
        {0, 0, false, false, false, "\nErrors: none\nWarnings: none\n", 0},
        {0, 2, false, false, false, "\nErrors: none\nWarnings: 2\n", 0},
        {0, 2, false, true, false, "\nErrors: none\nWarnings: 2\n", 1},
        {0, 2, false, false, true, "\nErrors: none\nWarnings: 2\n", 1},
        {3, 1, false, true, true, "\nErrors: 3\nWarnings: 1\n", 2},
        {1, 1, true, false, false, "", 3},
        {0, 0, true, false, false, "", 3},
    };
    for (const Case& c : cases) {
        RecordingHandler handler;
        MsConsoleConcrete fresh(handler, nullptr);
        fresh.AddSubSystem("Pe", peTexts, 4, "Pe");
        // Closing first ends the waiting phase, as in a normal run after the options are read.
        fresh.Close();
        fresh.SetIdeHandlerInstalled(c.ide);
        fresh.SetWarningsAffectExitCode(c.affect);
        for (int i = 0; i < c.errors; ++i) fresh.Report(Level::Error, pe1, DiSourceRange(), "e", nullptr);
        for (int i = 0; i < c.warnings; ++i) fresh.Report(Level::Warning, pe3, DiSourceRange(), "w", nullptr);
        if (c.internal) {
            // The call leaves by an exception, but the console has noted the internal error by
            // then, which the exit code below shows.
            EXPECT_THROW(fresh.InternalError("any", "Unexpected exception"), MsConsoleException);
        }
        std::ostringstream stream;
        EXPECT_EQ(fresh.WriteSummary(stream), c.code) << c.summary;
        EXPECT_EQ(stream.str(), c.summary);
    }
}

TEST_F(MsConsoleTest, CountersSaturateInsteadOfWrapping) {
    console.Close();
    console.SetWarningsAffectExitCode(true);
    RecordingHandler quiet;
    console.SetHandler(&quiet);
    // Drops each recording at once, so the many messages do not pile up in memory.
    quiet.onHandle = [&](const MsMessage&) { quiet.seen.clear(); };
    // Two more than a 16-bit counter holds: wrapping would leave 1 instead of 65535.
    for (int i = 0; i < 65537; ++i) Warn(1);
    EXPECT_EQ(console.WarningCount(), 65535);
    int code = -1;
    EXPECT_EQ(Summary(code), "\nErrors: none\nWarnings: 65535\n");
    EXPECT_EQ(code, 1);
    // With wrapping, 65536 errors would come out as 0 and the exit code would fall back to that of
    // the warnings.
    for (int i = 0; i < 65536; ++i) console.Report(Level::Error, pe1, DiSourceRange(), "e", nullptr);
    EXPECT_EQ(console.ErrorCount(), 65535);
    Summary(code);
    EXPECT_EQ(code, 2);
}

// Follows the waiting texts through both ways out of the queue: a message that is delivered at
// once takes them along, and Close releases them or, in quiet mode, drops the plain information.
TEST_F(MsConsoleTest, InformationWaitsForCloseAndHonoursQuiet) {
    console.ReportDependency("/opt/a.xcl");
    console.SendInformation("banner");
    // An empty text sends nothing, for information as well as for an output path, so neither shows
    // up in the lists below.
    console.SendInformation("");
    console.ReportOutput("");
    EXPECT_TRUE(standard.seen.empty());
    // A message sent before Close takes the waiting texts along, in order.
    console.CommandLineError(MsMessageId("Ms", 1), "Zz001");
    EXPECT_EQ(standard.seen, (std::vector<Delivered>{
                                 {MsMessage::Dependency, "/opt/a.xcl\n"},
                                 {MsMessage::Information, "banner\n"},
                                 {MsMessage::CommandLineError, "Diagnostic tag \"Zz001\" does not exist, discarded\n"}}));
    EXPECT_EQ(console.ErrorCount(), 1);

    standard.seen.clear();
    console.SendInformation("dropped when quiet");
    console.SendMessageText("also dropped");
    console.ReportDependency("/src/main.c");
    // Set after the texts were sent but before they are released, so it still applies to them. The
    // two information texts vanish, while the dependency is delivered regardless.
    console.SetQuiet(true);  // the option is applied before Close
    console.Close();
    EXPECT_EQ(standard.seen, (std::vector<Delivered>{{MsMessage::Dependency, "/src/main.c\n"}}));
    standard.seen.clear();
    // After Close the quiet option acts at once, and the output path still gets through.
    console.SendInformation("after close, quiet");
    console.ReportOutput("/out/main.r18");
    EXPECT_EQ(standard.seen, (std::vector<Delivered>{{MsMessage::Output, "/out/main.r18\n"}}));
}

TEST_F(MsConsoleTest, ARemovedListenerReceivesNothingMore) {
    console.Close();
    RecordingHandler first, second;
    console.AddListener(&first);
    console.AddListener(&second);
    Warn(1);
    console.RemoveListener(&first);
    // A second removal finds nothing and leaves the other listener in place.
    console.RemoveListener(&first);  // no longer listed: nothing happens
    Warn(2);
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(second.seen.size(), 2u);
    // The answer 2 counts `second` and the listener just added again.
    EXPECT_EQ(console.AddListener(&first), 2u);
}

TEST_F(MsConsoleTest, FatalAndInternalErrorsEndTheCompilationAfterDelivery) {
    console.Close();
    RecordingHandler listener;
    EXPECT_EQ(console.AddListener(&listener), 1u);
    // Caught by hand because the test looks into the exception: the compilation stops without a
    // handler being at fault.
    try {
        console.Report(Level::Fatal, pe4, DiSourceRange(), "f", nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const MsConsoleException& e) {
        EXPECT_FALSE(e.HandlerFailed());
    }
    // The module name appears in square brackets in front of the text.
    EXPECT_THROW(console.InternalError("Il2cvm - GenerateStatement", "bad tree"), MsConsoleException);
    const std::vector<Delivered> expected{{MsMessage::FatalError, "fourth\n"},
                                          {MsMessage::InternalError, "[Il2cvm - GenerateStatement]: bad tree\n"}};
    // Both receivers have both messages, so the exception is thrown after the whole round of
    // delivery and not by the first handler.
    EXPECT_EQ(standard.seen, expected);
    EXPECT_EQ(listener.seen, expected);
    // The fatal message counts as an error, the internal one does not.
    EXPECT_EQ(console.ErrorCount(), 1);
}

TEST_F(MsConsoleTest, AHandlerThatFailsDuringAFatalMessageIsDetached) {
    console.Close();
    RecordingHandler ide;
    RecordingHandler failingListener;
    // Sending a fatal message from inside a fatal delivery makes the inner Report throw out of the
    // handler, which is how the console notices the failure.
    ide.onHandle = [&](const MsMessage& m) {
        if (m.GetKind() == MsMessage::FatalError)
            console.Report(Level::Fatal, pe1, DiSourceRange(), "from handler", nullptr);
    };
    failingListener.onHandle = ide.onHandle;
    console.SetHandler(&ide);
    RecordingHandler goodListener;
    // The failing listener stands before the good one, so the test also shows that delivery goes
    // on after a failure.
    console.AddListener(&failingListener);
    console.AddListener(&goodListener);

    EXPECT_THROW(console.Report(Level::Fatal, pe4, DiSourceRange(), "", nullptr), MsConsoleException);
    // The IDE handler failed and is replaced by the default handler; the failing listener is
    // removed. The handlers' own fatal messages were counted when sent and wait in the queue.
    EXPECT_EQ(ide.seen, (std::vector<Delivered>{{MsMessage::FatalError, "fourth\n"}}));
    EXPECT_EQ(failingListener.seen.size(), 1u);
    EXPECT_EQ(goodListener.seen.size(), 1u);
    // One for the outer message and one for each of the two sent by the failing handlers.
    EXPECT_EQ(console.ErrorCount(), 3);
    // The default handler takes over from the next message on; it does not get the one during
    // which the IDE handler failed.
    EXPECT_TRUE(standard.seen.empty());
    // Each waiting fatal message is delivered, and ends the work, in turn.
    EXPECT_THROW(console.Close(), MsConsoleException);
    // The first call stopped at the first waiting message, so a second is needed for the other.
    // The third finds the queue empty and returns normally.
    EXPECT_THROW(console.Close(), MsConsoleException);
    console.Close();
    Warn(1);
    EXPECT_EQ(standard.seen, (std::vector<Delivered>{{MsMessage::FatalError, "first from handler\n"},
                                                     {MsMessage::FatalError, "first from handler\n"},
                                                     {MsMessage::Warning, "third\n"}}));
    EXPECT_EQ(ide.seen.size(), 1u);
    EXPECT_EQ(failingListener.seen.size(), 1u);
    // The outer fatal message, the two that waited, and the final warning.
    EXPECT_EQ(goodListener.seen.size(), 4u);
}

// The inner message makes a full round to both receivers while the outer one is still with the
// primary handler. That is why the two recordings have opposite orders.
TEST_F(MsConsoleTest, AMessageSentByAHandlerIsDeliveredBeforeTheHandlerReturns) {
    console.Close();
    RecordingHandler listener;
    console.AddListener(&listener);
    standard.onHandle = [&](const MsMessage& m) {
        // The test on the kind stops the recursion: without it the note would trigger another
        // note, without end.
        if (m.GetKind() == MsMessage::Warning) console.SendInformation("note");
    };
    Warn(1);
    const std::vector<Delivered> expected{{MsMessage::Warning, "third\n"}, {MsMessage::Information, "note\n"}};
    EXPECT_EQ(standard.seen, expected);
    // The listener gets the outer message too, not the one sent in between.
    EXPECT_EQ(listener.seen, (std::vector<Delivered>{{MsMessage::Information, "note\n"},
                                                     {MsMessage::Warning, "third\n"}}));
}

TEST_F(MsConsoleTest, ReportModes) {
    console.Close();
    {
        // The guard sets mode 3 for this block and puts mode 1 back at its end, as the next
        // SetReportMode confirms by answering 1.
        MsReportModeGuard silent(3, console);
        console.Report(Level::Error, pe1, DiSourceRange(), "hidden", nullptr);
        Warn(1);
        EXPECT_TRUE(standard.seen.empty());
        // Hidden messages are not counted either, so a trial run in this mode leaves no trace in
        // the result.
        EXPECT_EQ(console.ErrorCount(), 0);
        // Fatal messages are exempt from the silent mode and still end the work.
        EXPECT_THROW(console.Report(Level::Fatal, pe4, DiSourceRange(), "", nullptr), MsConsoleException);
    }
    EXPECT_EQ(console.SetReportMode(2), 1);
    // In mode 2 the warning keeps its text but is delivered as an internal error, and therefore
    // throws.
    EXPECT_THROW(Warn(1), MsConsoleException);
    EXPECT_EQ(console.SetReportMode(1), 2);
    EXPECT_EQ(standard.seen, (std::vector<Delivered>{{MsMessage::FatalError, "fourth\n"},
                                                     {MsMessage::InternalError, "third\n"}}));
    // The converted warning is not counted as a warning; it shows in the exit code 3 instead.
    EXPECT_EQ(console.WarningCount(), 0);
    int code = -1;
    Summary(code);
    EXPECT_EQ(code, 3);
}

TEST_F(MsConsoleTest, OutOfMemoryIsDeliveredWithoutCounting) {
    console.Close();
    // Unlike the other fatal kinds this call returns normally, and neither counter changes.
    console.ReportOutOfMemory();
    EXPECT_EQ(standard.seen, (std::vector<Delivered>{{MsMessage::OutOfMemory, "Out of memory\n"}}));
    int code = -1;
    EXPECT_EQ(Summary(code), "\nErrors: none\nWarnings: none\n");
    EXPECT_EQ(code, 0);
}

TEST_F(MsConsoleTest, CreatedMessagesAreFilledAndIssued) {
    console.Close();
    console.SetSeverity(pe3, Level::Suppressed);
    // A suppressed message yields null, so callers have to test the result before filling it.
    EXPECT_EQ(console.CreateMessage(Level::Warning, pe3, At(1), MsMessageArguments::Empty()), nullptr);
    MsMessageArguments arguments;
    arguments.string1 = "x";
    std::unique_ptr<MsMessage> message = console.CreateMessage(Level::Error, pe1, At(1), arguments);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetKind(), MsMessage::Error);
    // Adds a second part to the message; the identifier pe4 supplies the text, while the kind
    // stays that of pe1.
    console.FillMessage(*message, pe4, At(1), MsMessageArguments::Empty(), 2);
    // Creating and filling leave the counters alone, so a message that is thrown away costs
    // nothing.
    EXPECT_EQ(console.ErrorCount(), 0);
    // Ownership passes to the console, and the two parts go out as one message that counts once.
    console.IssueMessage(std::move(message));
    EXPECT_EQ(standard.seen, (std::vector<Delivered>{{MsMessage::Error, "first x\n  fourth\n"}}));
    EXPECT_EQ(console.ErrorCount(), 1);
}

TEST_F(MsConsoleTest, FrontEndCountsErrorsAndInternalErrors) {
    console.Close();
    int frontEndErrors = 0;
    // The counter runs for the error, the command line error and the internal error, but not for
    // the warning, which gives 3.
    console.SetFrontEndErrorCounter([&] { ++frontEndErrors; });
    console.Report(Level::Error, pe1, DiSourceRange(), "", nullptr);
    console.CommandLineError(pe3);
    Warn(1);
    EXPECT_THROW(console.InternalError("m", "t"), MsConsoleException);
    EXPECT_EQ(frontEndErrors, 3);
}

// At namespace scope because RecordCheck is a plain function with no object to record into.
std::vector<std::string> checks;
void RecordCheck(const char* text) { checks.emplace_back(text); }

TEST_F(MsConsoleTest, RegisteringAfterCloseFailsAnInternalCheck) {
    // The recording handler returns instead of throwing, so the late registration can be watched
    // to its end. The previous handler goes back before the expectations run.
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler(&RecordCheck);
    checks.clear();
    console.Close();
    console.AddSubSystem("Go", peTexts, 4, "Go");
    GeSetInternalErrorHandler(previous);
    EXPECT_EQ(checks, std::vector<std::string>{"SubSystem inserted into the console too late"});
    MsMessageId id;
    // The refused table leaves no component behind, so its tag stays unknown.
    EXPECT_FALSE(console.ParseMessageId("Go1", id));
}

TEST(MsConsoleInstance, FailedChecksAndUnknownKindsBecomeInternalErrors) {
    RecordingHandler handler;
    MsConsole& console = MsConsole::Instance();
    EXPECT_EQ(&console, &MsConsole::Instance());
    console.SetHandler(&handler);
    // Routes failed checks into the console's instance, where they become internal errors under
    // the module "CoreUtil/General".
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler(&MsGeInternalError);
    EXPECT_THROW(GeAssert(false, "Illegal index"), MsConsoleException);
    GeSetInternalErrorHandler(previous);
    // Each operation is pure virtual in the base, so the class has to define them all; for an
    // unknown kind none of them is called.
    struct NoOp : MsMessage::Visitor {
        void VisitInternalError(const MsMessage&) override {}
        void VisitOutOfMemory(const MsMessage&) override {}
        void VisitFatalError(const MsMessage&) override {}
        void VisitCommandLineError(const MsMessage&) override {}
        void VisitError(const MsMessage&) override {}
        void VisitWarning(const MsMessage&) override {}
        void VisitRemark(const MsMessage&) override {}
        void VisitInformation(const MsMessage&) override {}
        void VisitMessageText(const MsMessage&) override {}
        void VisitDependency(const MsMessage&) override {}
        void VisitOutput(const MsMessage&) override {}
    } visitor;
    // The value 12 is one past Output, the last kind, so Visit takes its default branch and
    // reports to the instance.
    EXPECT_THROW(MsMessage(static_cast<MsMessage::Kind>(12), {}, "", DiSourceRange()).Visit(visitor),
                 MsConsoleException);
    EXPECT_EQ(handler.seen, (std::vector<Delivered>{
                                {MsMessage::InternalError, "[CoreUtil/General]: Illegal index\n"},
                                {MsMessage::InternalError, "[MsMessage::Visit]: Unknown message kind\n"}}));
    // The instance outlives this test while `handler` does not, so the pointer has to be withdrawn
    // here.
    console.SetHandler(nullptr);
}

}  // namespace

namespace {

const char* const txTexts[] = {nullptr, "value %s out of range"};

TEST(MsConsoleInstance, WithoutTheCompilersHandlersMessagesArePrintedPlainly) {
    MsConsole& console = MsConsole::Instance();
    // Works as long as nothing has closed the shared instance, since registration ends with Close.
    console.AddSubSystem("Tx", txTexts, 1, "Tx");
    std::ostringstream stream;
    // The console passes the stream on to its default handler, which the null in the next call
    // makes the primary one.
    console.SetStandardStream(stream);
    console.SetHandler(nullptr);
    console.Report(MsConsole::Level::Warning, MsMessageId("Tx", 1), DiSourceRange(), "7", nullptr);
    EXPECT_THROW(console.InternalError("any", "Unexpected exception"), MsConsoleException);
    // The default handler puts the kind and identifier in front of the text; an internal error
    // carries no identifier and adds a closing line about the abort.
    EXPECT_EQ(stream.str(),
              "\nWarning[Tx001]: value 7 out of range\n"
              "Internal error: [any]: Unexpected exception\nFatal error detected, aborting.\n");
    // The string stream is about to go out of scope, so the handler must be pointed at a lasting
    // stream.
    console.SetStandardStream(std::cerr);
}

}  // namespace
