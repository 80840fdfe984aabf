// Front-end positions as the compiler sees them, and the source lines kept as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "core/compiler_core/src/message/MsConsoleFactory.h"
#include "core/compiler_core/src/ir/PaDiagnosticsBridge.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/output/PaRawLines.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "ToolUtil/console/MsConsole.h"

namespace {

// The temporary stream is closed at the end of the statement, so the file is complete before the
// front end opens it. Binary mode keeps the line ends as given.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Preprocesses `main` (in a fresh folder with `header`) with the adaptor's hooks installed.
class PaPositions : public testing::Test {
protected:
    void SetUp() override {
        MsInstallConsoleFactory();
        PaEDG::RegisterMessages();
        // The process number keeps test runs that share the temporary folder from deleting each
        // other's files.
        dir_ = testing::TempDir() + "pa_positions_" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        fe::ReleaseRegion(0);
        std::filesystem::remove_all(dir_);
    }
    // The order matters: files first, then a reset configuration filled in, then the hooks, then
    // both line stores emptied, and only then the compilation. Starting earlier would mix in
    // entries or settings of the previous test.
    void Run(const std::string& main, const std::string& header) {
        WriteFile(dir_ + "m.c", main);
        WriteFile(dir_ + "h.h", header);
        fe::ResetConfiguration();
        fe::Configuration& config = fe::Config();
        config.sourceFile = dir_ + "m.c";
        config.rawListing = true;
        config.hasPreprocessOutput = true;
        config.preprocessOutput.fileName = dir_ + "m.i";
        config.preprocessOutput.preprocessOnly = true;
        fe::HookTable hooks;
        hooks.diagnostics = &PaDiagnosticsBridge::Instance();
        hooks.rawListingLine = PaRawListingLine;
        hooks.includeDepthTracker = PaTrackIncludeDepth;
        fe::InstallHooks(hooks);
        PaSourceLineSequenceEDG::Instance().Reset();
        PaResetRawLines();
        fe::StartCompilation();
        // An assertion in a helper leaves only the helper; the test goes on and fails again at its
        // own checks.
        ASSERT_TRUE(fe::PreprocessToOutput());
    }
    // The first entry whose line text is `text`, or 0.
    std::uint32_t EntryOf(const std::string& text) const {
        // Searches front-end sequence numbers but answers an entry number, which is the sequence
        // less the table's base. Both count from 1, which leaves 0 free for "not found".
        for (std::uint32_t sequence = 1; sequence <= fe::CurrentSequenceCount(); ++sequence) {
            if (fe::LineText(sequence) == text)
                return sequence - PaSourceLineSequenceEDG::Instance().Base();
        }
        return 0;
    }
    std::string dir_;
};

}  // namespace

TEST_F(PaPositions, EntriesAnswerFileLineAndDepth) {
    // The main file has depth 1 and the header depth 2. The header is included twice to give two
    // entries with the same text and line.
    Run("int a;\n#include \"h.h\"\nint b;\n#include \"h.h\"\n", "int h;\n");
    const PaSourceLineSequenceEDG& sequence = PaSourceLineSequenceEDG::Instance();
    const std::uint32_t b = EntryOf("int b;");
    ASSERT_NE(b, 0u);
    EXPECT_EQ(sequence.Line(b), 3u);
    EXPECT_EQ(sequence.Depth(b), 1u);
    ASSERT_NE(sequence.File(b), nullptr);
    EXPECT_EQ(sequence.File(b)->Name(), dir_ + "m.c");
    const std::uint32_t h = EntryOf("int h;");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(sequence.Line(h), 1u);
    EXPECT_EQ(sequence.Depth(h), 2u);
    // The same file included twice is one file.
    std::uint32_t second = 0;
    // Starts behind the first entry for the header's line, so that a match can only come from the
    // second inclusion.
    for (std::uint32_t entry = h + 1; entry <= fe::CurrentSequenceCount(); ++entry) {
        if (fe::LineText(entry) == "int h;")
            second = entry;
    }
    ASSERT_NE(second, 0u);
    EXPECT_EQ(sequence.File(second), sequence.File(h));
    EXPECT_EQ(sequence.File(0), nullptr);
    EXPECT_EQ(sequence.Line(0), 0u);

    const DiSourcePosition position = PaPosition(fe::Position{b, 5});
    EXPECT_EQ(position.Line(), 3u);
    EXPECT_EQ(position.Column(), 5u);
    EXPECT_EQ(PaFrontEndPosition(position).sequence, b);
    // Sequence 0 means no position, whatever the column says.
    EXPECT_TRUE(PaPosition(fe::Position{0, 3}).IsNone());
}

TEST_F(PaPositions, PrimaryLinesAreKeptAsWritten) {
    // The text is joined from two pieces so that the trigraph does not appear in this test's own
    // source, where a compiler could replace it.
    const std::string trigraphLine = std::string("?") + "?=define X 1";  // "#define X 1" as a trigraph
    Run(trigraphLine + "\nint a = X + \\\n  2;\n#include \"h.h\"\n", "int inside;\n");
    const std::uint32_t first = EntryOf(trigraphLine);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(PaRawLine(first), trigraphLine);
    // A continued line stays two entries, each with its own text: the backslash of the first and
    // the leading blanks of the second are kept.
    EXPECT_EQ(PaRawLine(first + 1), "int a = X + \\");
    EXPECT_EQ(PaRawLine(first + 2), "  2;");
    // Lines of include files are not stored.
    const std::uint32_t inside = EntryOf("int inside;");
    ASSERT_NE(inside, 0u);
    EXPECT_EQ(PaRawLine(inside), "");
    // The text of a header line can still be had through its position, even though no raw line was
    // stored for it.
    EXPECT_EQ(PaSourceLineText(PaPosition(fe::Position{inside, 1})), "int inside;");
}

TEST_F(PaPositions, WalkReplaysTheIncludeTree) {
    Run("int a;\n#include \"h.h\"\nint b;\n", "int h;\n");
    // Writes each callback down as a line of text, so that the order of the whole walk can be
    // compared at once.
    struct Recorder : DiSourceLineSequence::Builder {
        std::vector<std::string> events;
        void EnterFile(std::uint32_t line, std::uint32_t, const GeRcPtr<DiFile>& file) override {
            events.push_back("enter " + std::to_string(line) + " " + file->Name());
        }
        void LeaveFile() override { events.push_back("leave"); }
        void ChangeFile(std::uint32_t line, const GeRcPtr<DiFile>& file, std::uint32_t newLine) override {
            events.push_back("change " + std::to_string(line) + " " + file->Name() + " " + std::to_string(newLine));
        }
    } recorder;
    PaSourceLineSequenceEDG::Instance().Walk(recorder);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"enter 0 " + dir_ + "m.c", "enter 2 " + dir_ + "h.h",
                                                         "leave", "leave"}));
}
