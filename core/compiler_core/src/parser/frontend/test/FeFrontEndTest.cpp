// The contract's entry points as the adaptor drives them: configuration, hooks (diagnostics,
// set-up phase, pre-include text, include depth, raw listing), preprocessing to a file, the
// unit's macro records and positions, and the region release.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/parser/frontend/FeDiagnosticRecorder.h"

namespace fe {
namespace {

// Gives each test a temporary folder of its own with an "inc" subfolder, a reset configuration and
// a recorder that resolves positions through SourceFileForSeq. Tests write their sources with
// Write, install a hook table that points at the recorder, fill Config() and start the
// compilation, then read the output file back with Read. The front end's state is shared by the
// whole process, so TearDown releases the source files and empties the hook table before the next
// test.
class FeFrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs that go on at the same time out of each
        // other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("fe_frontend_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_ / "inc");
        InitializeOnce();
        ResetConfiguration();
        recorder_.SetDescriber(SourceFileForSeq);
    }
    void TearDown() override {
        ReleaseSourceFiles();
        // The installed table points at recorder_ and may hold lambdas that capture locals of the
        // test body, which are gone by now. An empty table takes its place before the fixture is
        // destroyed.
        InstallHooks(HookTable());
        std::filesystem::remove_all(folder_);
    }
    // Binary mode keeps the newlines as given. The temporary stream is closed at the end of its
    // statement, so the text is on disk before the path is returned. A subfolder in `name` must
    // exist already.
    std::string Write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // A file that can't be opened reads as an empty string, so a missing output shows up as a
    // failed comparison.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
    FeDiagnosticRecorder recorder_;
};

TEST_F(FeFrontEnd, PreprocessesAUnitThroughTheEntryPoints) {
    const std::string source = Write("main.c", "#include <h.h>\nSET PAIR(1, 2) FROM_PRE\n#if __TCX__ == 5\nfive\n#endif\n");
    Write("inc/h.h", "in_header\n");
    const std::string output = (folder_ / "main.i").string();

    std::string preInclude = "#define FROM_PRE pre\n";
    std::size_t next = 0;
    std::string depthEvents;
    int listedLines = 0;
    HookTable hooks;
    hooks.diagnostics = &recorder_;
    hooks.initialize = [] {
        DefinePredefinedMacro("__TCX__", "5");
        DefinePredefinedMacro("SET", "set");
        // The replacement list is given in pieces: -1 marks literal text, another number the index
        // of the parameter to insert. PAIR(1, 2) therefore becomes "<", argument 0, "|", argument
        // 1, ">", which is <1|2>.
        DefinePredefinedFunctionMacro("PAIR", {"_P1", "_P2"}, {{"<", -1}, {"", 0}, {"|", -1}, {"", 1}, {">", -1}});
    };
    // The adaptor's reader records the sequence count each time it is asked, as the base of
    // its positions: the built-in text's lines then all lie at or below the base.
    std::uint32_t base = 0;
    hooks.readPreIncludeChar = [&] {
        base = CurrentSequenceCount();
        // The cast to unsigned char keeps a byte above 127 from turning negative and being taken
        // for -1, the end of the text.
        return next < preInclude.size() ? static_cast<unsigned char>(preInclude[next++]) : -1;
    };
    bool preIncludeEnded = false;
    hooks.endOfPreInclude = [&] { preIncludeEnded = true; };
    hooks.includeDepthTracker = [&](char c) { depthEvents += c; };
    hooks.rawListingLine = [&](bool) { ++listedLines; };
    InstallHooks(hooks);

    Configuration& config = Config();
    config.sourceFile = source;
    config.includeDirectories = {(folder_ / "inc").string()};
    config.hasPreprocessOutput = true;
    config.preprocessOutput.fileName = output;
    config.preprocessOutput.preprocessOnly = true;
    StartCompilation();
    ASSERT_TRUE(PreprocessToOutput());

    // The line of h.h comes first, at the place of the #include. SET, PAIR and FROM_PRE are
    // replaced by macros from the initialize hook and the pre-include text, and __TCX__ == 5 keeps
    // "five". Directives leave no empty lines behind.
    EXPECT_EQ(Read(output), "in_header\nset <1|2> pre\nfive\n");
    EXPECT_EQ(recorder_.Text(), "");
    EXPECT_TRUE(preIncludeEnded);
    // The last call, the one that answers -1, comes after the only pre-include line was counted,
    // so the base ends at 1.
    EXPECT_EQ(base, 1u);
    EXPECT_EQ(depthEvents, "12");
    EXPECT_EQ(listedLines, 7);  // one pre-include line, five of main.c, one of h.h

    // The pre-include text is read first: its line has sequence number 1.
    EXPECT_EQ(CurrentSequenceCount(), 7u);
    EXPECT_EQ(SourceFileForSeq(1).file->name, "<pre-include>");
    EXPECT_EQ(SourceFileForSeq(2).file->fullName, source);
    EXPECT_EQ(SourceFileForSeq(3).includeDepth, 2u);
    EXPECT_EQ(SourceFileForSeq(4).line, 2u);
    EXPECT_EQ(LineText(4), "SET PAIR(1, 2) FROM_PRE");
    EXPECT_EQ(PrimaryFileRecord()->fullName, source);

    const TranslationUnit& unit = Unit();
    std::vector<std::string> used;
    for (const MacroRecord* record : unit.macros) {
        // Only macros the unit expanded or tested are compared, so further predefined macros don't
        // disturb the list. The records stand in the order of definition: the initialize hook's
        // first, then the pre-include text's.
        if (record->used) used.push_back(record->text);
    }
    EXPECT_EQ(used, (std::vector<std::string>{"#define __TCX__ 5", "#define SET set", "#define PAIR(_P1,_P2) <_P1|_P2>",
                                              "#define FROM_PRE pre"}));

    // The IL's release leaves the positions; the release of the source files ends them.
    ReleaseRegion(0);
    EXPECT_TRUE(Unit().macros.empty());
    EXPECT_EQ(SourceFileForSeq(2).file->fullName, source);
    ReleaseSourceFiles();
    EXPECT_EQ(SourceFileForSeq(1).file, nullptr);
}

TEST_F(FeFrontEnd, ReportsAMissingSourceFileWithoutPosition) {
    HookTable hooks;
    hooks.diagnostics = &recorder_;
    // StartCompilation alone reports the missing file, so the recorder has to be installed before
    // it.
    InstallHooks(hooks);
    Config().sourceFile = (folder_ / "absent.c").string();
    StartCompilation();
    ASSERT_EQ(recorder_.Entries().size(), 1u);
    EXPECT_EQ(recorder_.Entries()[0].number, 5u);
    EXPECT_EQ(recorder_.Entries()[0].severity, Severity::Catastrophe);
    // No source line has been read at this point, so the entry carries an empty file name.
    EXPECT_EQ(recorder_.Entries()[0].file, "");
    EXPECT_EQ(recorder_.Entries()[0].text, "could not open source file \"" + Config().sourceFile + "\"");
}

TEST_F(FeFrontEnd, DialectSwitchesActFromTheNextLine) {
    // A preprocessing-level pragma handler that switches the migration extensions on, as the
    // "language" pragma does: "//" comments are accepted from the following line on.
    PragmaRegistration language;
    language.number = static_cast<std::uint8_t>(PragmaKind::Language);
    language.name = "language";
    language.category = PragmaCategory::Preprocessing;
    language.handler = [](PragmaTokenReader& reader, Position) {
        reader.Next();
        if (reader.Next().spelling == "migration_preprocessor_extensions") Config().migrationExtensions = true;
    };
    ASSERT_TRUE(RegisterPragma(language));
    HookTable hooks;
    hooks.diagnostics = &recorder_;
    InstallHooks(hooks);
    Config().sourceFile = Write("main.c", "a // b\n#pragma language=migration_preprocessor_extensions\nc // d\n");
    Config().preprocessOutput.fileName = (folder_ / "main.i").string();
    StartCompilation();
    ASSERT_TRUE(PreprocessToOutput());
    EXPECT_EQ(Read(Config().preprocessOutput.fileName),
              "a / / b\n#pragma language=migration_preprocessor_extensions\nc\n");
}

TEST(FeRegistries, KeepOneEntryPerName) {
    AttributeKeyword root;
    root.name = "__test_root";
    root.tokenClass = AttributeClass::ObjectAttribute;
    root.dataNumber = 1;
    // The registry outlasts a single test, hence a name that no real keyword has. A second
    // registration with the same data meaning is refused.
    EXPECT_TRUE(RegisterKeyword(root));
    EXPECT_FALSE(RegisterKeyword(root));
    // The function meaning joins the data meaning of the same keyword.
    root.dataNumber = -1;
    root.functionNumber = 1;
    EXPECT_TRUE(RegisterKeyword(root));
    ASSERT_NE(FindKeyword("__test_root"), nullptr);
    EXPECT_EQ(FindKeyword("__test_root")->dataNumber, 1);
    EXPECT_EQ(FindKeyword("__test_root")->functionNumber, 1);
    EXPECT_EQ(static_cast<int>(FindKeyword("__test_root")->tokenClass), 107);
    AttributeKeyword other = root;
    // This entry is refused: it has another class, and the data meaning of the name is already
    // taken by number 1.
    other.tokenClass = AttributeClass::MemoryAttribute;
    other.functionNumber = -1;
    other.dataNumber = 38;
    EXPECT_FALSE(RegisterKeyword(other));
    EXPECT_EQ(FindKeyword("__absent"), nullptr);

    InitializeOnce();
    ASSERT_NE(FindPragma("once"), nullptr);
    EXPECT_EQ(FindPragma("once")->number, 10);
    EXPECT_EQ(FindPragma("include_alias")->number, 46);
    EXPECT_EQ(FindPragma("system_include")->category, PragmaCategory::FrontEndPreprocessor);
    PragmaRegistration again;
    again.number = 10;
    again.name = "once";
    again.category = PragmaCategory::FrontEnd;
    // Registering a known name with its own number succeeds but changes nothing: the category
    // stays that of the first registration.
    EXPECT_TRUE(RegisterPragma(again));
    EXPECT_EQ(FindPragma("once")->category, PragmaCategory::FrontEndPreprocessor);
}

TEST(FeMessages, TableIsSortedAndComplete) {
    // Starting from 0 makes the strict comparison demand a first number of at least 1. It also
    // rules out duplicates, not only wrong order.
    std::uint32_t previous = 0;
    for (const MessageEntry* entry = MessageTableBegin(); entry != MessageTableEnd(); ++entry) {
        EXPECT_LT(previous, entry->number);
        EXPECT_LT(entry->number, 1055u) << "the adaptor's numbers start at 1055";
        previous = entry->number;
    }
    // %sq stands for a string put in quotes, as the text expected for the missing source file
    // shows.
    EXPECT_STREQ(MessageText(5), "could not open source file %sq");
    EXPECT_EQ(DefaultSeverity(FeMessage::CannotOpenSource), Severity::Catastrophe);
    for (FeMessage message : {FeMessage::UnclosedComment, FeMessage::UnknownDirective, FeMessage::ErrorDirective,
                              FeMessage::TooFewMacroArguments, FeMessage::TooManyMacroArguments,
                              FeMessage::MissingEndif, FeMessage::ExpectedParen, FeMessage::ExpectedEquals}) {
        EXPECT_NE(MessageText(static_cast<std::uint32_t>(message)), nullptr) << static_cast<int>(message);
    }
}

}  // namespace
}  // namespace fe
