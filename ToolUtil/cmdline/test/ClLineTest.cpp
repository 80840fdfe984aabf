/*
 * Checks how a command line is built when its options name files of further words. A test fills
 * the map of MemoryFiles, MakeLine builds a ClLine that opens the named files through it, and the
 * words, source ranges and opened names are compared. The words of a file follow the word that
 * named it, in nested files too. Broken files make the constructor throw, so those tests catch
 * around MakeLine and read the ranges from the error. One test sets an environment variable, and
 * the last one reads real files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClCommandFileArg.h"
#include "ToolUtil/cmdline/ClFlagArg.h"
#include "ToolUtil/cmdline/ClLine.h"
#include "ToolUtil/cmdline/ClMultiVal.h"

namespace {

// Option files kept in memory; a missing one reads as a failed stream.
class MemoryFiles : public ClCommandFileArg {
public:
    MemoryFiles() : ClCommandFileArg(nullptr, 'f', "file", "Read command line options from file") {}

    // Logs each request, found or not, so that tests can check how often and in which order files
    // are opened. Every call makes a new DiFile, even for a name opened before or a missing one.
    std::unique_ptr<std::istream> Open(const ClArgText& name, GeRcPtr<DiFile>& file) override {
        opened.push_back(name.text);
        file = new DiFile(name.text);
        auto stream = std::make_unique<std::istringstream>();
        const auto found = files.find(name.text);
        if (found == files.end()) {
            stream->setstate(std::ios_base::failbit);
        } else {
            stream->str(found->second);
        }
        return stream;
    }

    std::map<std::string, std::string> files;
    std::vector<std::string> opened;
};

std::vector<std::string> Texts(const ClLine& line) {
    std::vector<std::string> texts;
    for (const ClArgText& word : line.Words()) texts.push_back(word.text);
    return texts;
}

std::string RangeText(const DiSourceRange& range) {
    std::ostringstream text;
    text << range;
    return text.str();
}

ClLine MakeLine(MemoryFiles& files, std::vector<const char*> words) {
    // Index 0 holds the program's name, which does not appear among the words of the line.
    words.insert(words.begin(), "program");
    return ClLine(static_cast<int>(words.size()), words.data(), &files);
}

TEST(ClLineFiles, WordSyntax) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // Inside quotes, a doubled quote or a backslash with a quote stands for one quote, while a
    // backslash before another character stays. An empty pair of quotes is a word of its own.
    const Case cases[] = {
        {"a  b\tc\n\nd", {"a", "b", "c", "d"}},
        {R"("name with spaces" x)", {"name with spaces", "x"}},
        {R"("d""e" "f\"g" "h\i" "")", {"d\"e", "f\"g", "h\\i", ""}},
        {R"(h\i)", {"h\\i"}},                                // outside quotes a backslash is plain
        {R"(ab"cd"ef)", {"abcd", "ef"}},                     // the closing quote ends the word
        {"a// comment\nb", {"a", "b"}},
        {"a/* one\ntwo */b", {"a", "b"}},                    // a comment ends a word
        {"a/b /x", {"a/b", "/x"}},
        {"\"/* not a comment */\"", {"/* not a comment */"}},
        {"a\r\nb\r\n", {"a", "b"}},                          // text-mode line ends
        {"a\rb", {"a\rb"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        MemoryFiles files;
        files.files["opts"] = c.text;
        const ClLine line = MakeLine(files, {"-fopts"});
        // The option that names the file stays in the list, ahead of the words read from it.
        std::vector<std::string> expected{"-fopts"};
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(Texts(line), expected) << c.text;
    }
}

TEST(ClLineFiles, WordsCarryFileLineAndColumns) {
    MemoryFiles files;
    files.files["outer"] = "  --opt=val\n\tx -f inner\n";
    files.files["inner"] = "\n   deep";
    const ClLine line = MakeLine(files, {"-f", "outer", "last"});
    ASSERT_EQ(Texts(line), (std::vector<std::string>{"-f", "outer", "--opt=val", "x", "-f", "inner", "deep", "last"}));
    const std::vector<ClArgText>& words = line.Words();
    EXPECT_TRUE(words[0].range.IsNone());
    // "--opt=val" has nine characters after two blanks, so it covers columns 3 to 11.
    EXPECT_EQ(RangeText(words[2].range), "[1:3-11]");
    EXPECT_EQ(RangeText(words[3].range), "[2:2-2]");  // a tab is one column
    EXPECT_EQ(RangeText(words[6].range), "[inner\\2:4-7]");  // nested files print their name
    EXPECT_EQ(words[2].range.Start().File()->Name(), "outer");
    EXPECT_EQ(words[2].range.Start().Depth(), 1u);
    EXPECT_EQ(words[6].range.Start().Depth(), 2u);
    EXPECT_TRUE(words[7].range.IsNone());

    // The include structure replays in reading order.
    struct Recorder : DiSourceLineSequence::Builder {
        void EnterFile(std::uint32_t line, std::uint32_t, const GeRcPtr<DiFile>& file) override {
            events.push_back("enter " + file->Name() + " at " + std::to_string(line));
        }
        void LeaveFile() override { events.push_back("leave"); }
        void ChangeFile(std::uint32_t, const GeRcPtr<DiFile>&, std::uint32_t) override { events.push_back("change"); }
        std::vector<std::string> events;
    } recorder;
    line.Sequence().Walk(recorder);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"enter outer at 0", "enter inner at 2", "leave", "leave"}));
}

TEST(ClLineFiles, NestingAndRepetition) {
    MemoryFiles files;
    files.files["a"] = "x -f b y -fb";
    files.files["b"] = "z";
    const ClLine line = MakeLine(files, {"-fa", "w", "-f", "b"});
    // z comes right after the word b and before y: a nested file splits the words of the outer
    // one.
    EXPECT_EQ(Texts(line), (std::vector<std::string>{"-fa", "x", "-f", "b", "z", "y", "-fb", "z", "w", "-f", "b", "z"}));
    // b is read again each time it is named, twice inside a and once by the command line.
    // Repetition is allowed as long as the file is not still being read.
    EXPECT_EQ(files.opened, (std::vector<std::string>{"a", "b", "b", "b"}));

    MemoryFiles missing;  // a file that cannot be read gives no words
    EXPECT_EQ(Texts(MakeLine(missing, {"-fnone", "-f"})), (std::vector<std::string>{"-fnone", "-f"}));
}

// Reading errors leave the constructor: their ranges must still print after the line is gone.
TEST(ClLineFiles, Refusals) {
    MemoryFiles files;
    files.files["self"] = "a -f self";
    files.files["one"] = "\n -ftwo";
    files.files["two"] = "-f one";
    files.files["quote"] = "x \"abc\n de";
    files.files["comment"] = "x /* abc\n def";
    try {
        MakeLine(files, {"-f", "self"});
        ADD_FAILURE();
    } catch (const ClLine::CommandFileRecursionError& error) {
        EXPECT_EQ(error.Option().text, "-f");
        EXPECT_EQ(error.Name().text, "self");
        // "a -f " fills columns 1 to 5, so the name covers 6 to 9.
        EXPECT_EQ(RangeText(error.Name().range), "[1:6-9]");
    }
    try {
        // The circle closes over two files: one names two, which names one again. The error
        // describes the words in two that close it, so the range shows that file's name.
        MakeLine(files, {"-fone"});
        ADD_FAILURE();
    } catch (const ClLine::CommandFileRecursionError& error) {
        EXPECT_EQ(error.Name().text, "one");
        EXPECT_EQ(RangeText(error.Option().range), "[two\\1:1-2]");
    }
    try {
        MakeLine(files, {"-fquote"});
        ADD_FAILURE();
    } catch (const ClLine::UnmatchedQuoteError& error) {
        EXPECT_EQ(RangeText(error.Range()), "[1:3-2:3]");
    }
    try {
        MakeLine(files, {"-fcomment"});
        ADD_FAILURE();
    } catch (const ClLine::UnmatchedSlashStarError& error) {
        EXPECT_EQ(RangeText(error.Range()), "[1:3-2:4]");
    }
}

TEST(ClLineFiles, ErrorsPointIntoTheFile) {
    MemoryFiles files;
    files.files["opts"] = "--once\n  --once";
    ClFlagArg once("once", 0, "");
    // The line keeps "-fopts" as a word, so the parser needs an option that accepts it; otherwise
    // Parse would report it as unmatched.
    ClMultiVal<ClCommandFileArg> fileOption(files);
    ClAny options;
    options.Add(fileOption);
    options.AddOption(once, false);
    const ClLine line = MakeLine(files, {"-fopts"});
    line.Parse(options);
    try {
        options.AnyMatched();
        ADD_FAILURE();
    } catch (const ClParser::ParseError& error) {
        EXPECT_EQ(error.Message(), "Option can only occur once: --once");
        EXPECT_EQ(RangeText(error.Range()), "[2:3-8]");  // the second occurrence
    }
    // The file option was added before the flag, and its match is expected to be applied although
    // the flag then throws.
    EXPECT_EQ(fileOption.Values(), std::vector<std::string>{"opts"});
}

TEST(ClLineFiles, EnvironmentWordsComeLast) {
    const char* variable = "ZT_CMDLINE_TEST_OPTIONS";
    MemoryFiles files;
    files.files["a"] = "from-a";
    files.files["b"] = "from-b";
    // The variable may already be set in the environment the tests run in.
    unsetenv(variable);
    ClLine unset = MakeLine(files, {"x"});
    unset.AddEnvironmentOptions(variable);
    EXPECT_EQ(Texts(unset), std::vector<std::string>{"x"});

    setenv(variable, " --e1 -fb\n\"e 2\"", 1);
    ClLine line = MakeLine(files, {"-fa", "x"});
    line.AddEnvironmentOptions(variable);
    // The environment belongs to the whole process, so the variable is removed before the checks;
    // the line must not depend on it any more.
    unsetenv(variable);
    EXPECT_EQ(Texts(line), (std::vector<std::string>{"-fa", "from-a", "x", "--e1", "-fb", "from-b", "e 2"}));
    // The variable is treated like a file that bears its name; the leading blank puts "--e1" at
    // columns 2 to 5.
    EXPECT_EQ(RangeText(line.Words()[3].range), "[1:2-5]");
    EXPECT_EQ(line.Words()[3].range.Start().File()->Name(), variable);
    // The range of a quoted word includes its quotes: five columns for three characters.
    EXPECT_EQ(RangeText(line.Words()[6].range), "[2:1-5]");
}

TEST(ClLineFiles, DefaultOpenReadsTheDisk) {
    const std::filesystem::path folder = std::filesystem::path(ZT_TEST_BINARY_DIR) / "cl_line_files";
    std::filesystem::create_directories(folder);
    const std::string opts = (folder / "opts.xcl").string();
    const std::string self = (folder / "self.xcl").string();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(opts) << "--from-disk \"two words\"\n";
    // The file names itself under another spelling of its path.
    std::ofstream(self) << "-f " << (folder / "." / "self.xcl").string() << '\n';
    ClCommandFileArg option(nullptr, 'f', "file", "");

    const char* words[] = {"program", "-f", opts.c_str(), "-fno-such-file"};
    const ClLine line(4, words, &option);
    EXPECT_EQ(Texts(line), (std::vector<std::string>{"-f", opts, "--from-disk", "two words", "-fno-such-file"}));
    EXPECT_EQ(line.Words()[2].range.Start().File()->Name(), opts);

    const char* recursive[] = {"program", "-f", self.c_str()};
    // The two spellings of the path differ as text, so comparing the names as given would not find
    // this recursion.
    EXPECT_THROW(ClLine(3, recursive, &option), ClLine::CommandFileRecursionError);
}

}  // namespace
