#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/agent/YtConsoleAgent.h"
#include "assembler/AsmSourceInput.h"
#include "assembler/MemoryStreams.h"

// The source input on its own, over files held in memory: the naming rule and the registry,
// the source and its include files, and the lines as the scanner gets them.

namespace quilla {
namespace {

struct Ended {
    std::string text;
};

class DiscardSink final : public YtOutputSink {
public:
    void Write(std::string_view) override {}
};

class RecordingAgent final : public YtConsoleAgent {
public:
    RecordingAgent() : YtConsoleAgent(std::make_shared<DiscardSink>()) {}
    void Message(uint32_t, const char*, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void Comment(uint32_t, const char*, const char*, const char*, uint32_t, uint32_t) override {}
    void Dependency(const char* path) override { said.push_back(std::string("depends on ") + path); }
    void Output(const char* path) override { said.push_back(std::string("writes ") + path); }
    bool IsAbortRequested() override { return false; }
    std::vector<std::string> said;
};

// The engine's part: it records the problems, and a failure ends the run with its text.
class FakeEngine final : public AsmSourceInput::Host, public AsmScanner::Host {
public:
    void InputError(int number, const std::string& name, long numberArg) override {
        problems.push_back("E" + std::to_string(number) + (name.empty() ? "" : " " + name) +
                           (numberArg >= 0 ? " #" + std::to_string(numberArg) : "") + " @" + scanner.Line());
        if (number == 1 || number == 2) throw Ended{"fatal"};
    }
    void InputWarning(int number) override { problems.push_back("W" + std::to_string(number)); }
    [[noreturn]] void FileFailure(const std::string& text) override { throw Ended{text}; }
    [[noreturn]] void EndFatally() override { throw Ended{"end"}; }
    int ConditionalDepth() const override { return conditionalDepth; }
    bool Assembling() const override { return assembling; }
    YtConsoleAgent* Agent() const override { return agent; }

    TextMacro* TextMacroNamed(const std::string&) override { return nullptr; }
    void TextMacroUsed(TextMacro&) override {}
    void ScanError(int, const std::string&, long) override {}
    void ScanWarning(int, const std::string&) override {}

    std::vector<std::string> problems;
    int conditionalDepth = 0;
    bool assembling = true;
    YtConsoleAgent* agent = nullptr;
    AsmScanner scanner{*this};
};

// Files in memory; `unreadable` ones exist but cannot be read.
struct Disk {
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> unreadable;
    std::vector<std::string> asked;
    IoHooks Hooks() {
        IoHooks io;
        io.open = [this](const std::string& name, std::string& reason) -> std::unique_ptr<InputStream> {
            asked.push_back(name);
            if (auto u = unreadable.find(name); u != unreadable.end()) {
                reason = u->second;
                return nullptr;
            }
            auto f = files.find(name);
            return f == files.end() ? nullptr : std::make_unique<TextInput>(f->second);
        };
        io.openStdin = [] { return std::make_unique<TextInput>("from stdin\n"); };
        io.create = [](const std::string&, std::string&) -> std::unique_ptr<OutputStream> {
            return std::make_unique<TextOutput>(nullptr, nullptr);
        };
        // "./x" and "x" are one file, as the system's identity check finds.
        io.sameFile = [](const std::string& a, const std::string& b) {
            auto plain = [](std::string s) { return s.rfind("./", 0) == 0 ? s.substr(2) : s; };
            return plain(a) == plain(b);
        };
        io.modified = [](const std::string& name) -> std::optional<std::tm> {
            if (name != "dated.msa") return std::nullopt;
            std::tm t{};
            t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 17, t.tm_hour = 20, t.tm_min = 5, t.tm_sec = 9;
            return t;
        };
        return io;
    }
};

struct Fixture {
    explicit Fixture(AsmOptions o = AsmOptions()) : options(std::move(o)) {}
    Disk disk;
    FakeEngine engine;
    AsmOptions options;
    IoHooks io = disk.Hooks();
    AsmSourceInput input{engine, io, options, engine.scanner};

    // The lines the scanner gets, each with its file and line number.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        while (input.NextLine())
            lines.push_back(input.File() + ":" + std::to_string(input.Line()) + ": " + engine.scanner.Line());
        return lines;
    }
};

template <typename Run>
std::string FailureOf(Run run) {
    try {
        run();
    } catch (const Ended& e) {
        return e.text;
    }
    return "(no failure)";
}

TEST(AsmSourceInput, NamingRule) {
    struct Case {
        const char* prefix;
        const char* name;
        const char* defExt;
        const char* opened;
    };
    const Case cases[] = {
        {"", "x", "msa", "x.msa"},
        {"", "x.y.asm", "msa", "x.y.asm"},           // an extension of its own
        {"", "x.", "msa", "x"},                      // a final dot: no extension
        {"inc\\", "a", nullptr, "inc\\a"},           // no default extension
        {"dir.d/", "f", "msa", "dir.d/f.msa"},       // a dot of the folder is no extension
        {"c:", "f", "xcl", "c:f.xcl"},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::string full;
        EXPECT_EQ(f.input.OpenInput(AsmSourceInput::kReadText, c.prefix, c.name, c.defExt,
                                    AsmSourceInput::kMissingIsNull, 0, &full),
                  nullptr);
        EXPECT_EQ(f.disk.asked, std::vector<std::string>{c.opened});
    }
}

// Every file opened is recorded; no output may be a file the run has opened, however spelt.
TEST(AsmSourceInput, RegistryRefusesToOverwriteAFileOfTheRun) {
    AsmOptions options;
    Fixture f(options);
    f.disk.files = {{"x.msa", ""}, {"dated.msa", ""}, {"o.xcl", ""}};
    const std::string name = "x";
    f.input.OpenSource(&name);
    f.input.OpenInput(AsmSourceInput::kReadText, "", "dated", "msa", AsmSourceInput::kMissingEnds, 3);
    f.input.OpenInput(AsmSourceInput::kReadText, "", "o", "xcl", AsmSourceInput::kMissingEnds,
                      AsmSourceInput::kOptionFileIndex);
    f.input.OpenInput(AsmSourceInput::kReadText, "", "x", "msa", AsmSourceInput::kMissingEnds, 0);  // reading twice
    std::string objName;
    EXPECT_NE(f.input.OpenOutput(AsmSourceInput::kWriteBinary, "", "x", "r18", &objName), nullptr);
    EXPECT_EQ(objName, "x.r18");

    const std::vector<RegisteredFile>& r = f.input.Registry();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].name, "x.msa");
    EXPECT_EQ(r[0].date[0], 255);  // no date known
    EXPECT_EQ(r[1].index, 3);
    EXPECT_EQ(std::vector<int>(r[1].date, r[1].date + 6), (std::vector<int>{126, 12, 17, 20, 5, 9}));
    EXPECT_EQ(r[2].index, AsmSourceInput::kOptionFileIndex);
    EXPECT_EQ(r[4].mode, AsmSourceInput::kWriteBinary);
    EXPECT_FALSE(f.input.OutputRefused());

    EXPECT_EQ(FailureOf([&] { f.input.OpenOutput(AsmSourceInput::kWriteText, "./", "x.msa", "lst", nullptr); }),
              "Try to overwrite file: './x.msa'");
    EXPECT_TRUE(f.input.OutputRefused());
    EXPECT_EQ(FailureOf([&] {
                  f.input.OpenInput(AsmSourceInput::kReadText, "", "x.r18", nullptr, AsmSourceInput::kMissingEnds, 1);
              }),
              "Try to overwrite file: 'x.r18'");

    // With fixed dates every file gets the same one.
    options.testHash = true;
    Fixture fixed(options);
    fixed.disk.files = {{"dated.msa", ""}};
    fixed.input.OpenInput(AsmSourceInput::kReadText, "", "dated", "msa", AsmSourceInput::kMissingEnds, 0);
    EXPECT_EQ(std::vector<int>(fixed.input.Registry()[0].date, fixed.input.Registry()[0].date + 6),
              (std::vector<int>{80, 8, 17, 7, 20, 0}));
}

// A search goes on past a missing file, never past one that cannot be read.
TEST(AsmSourceInput, MissingAndUnreadableFiles) {
    Fixture f;
    f.disk.unreadable = {{"locked.inc", "Permission denied"}};
    using S = AsmSourceInput;
    EXPECT_EQ(f.input.OpenInput(S::kReadText, "", "gone.inc", nullptr, S::kMissingIsNull, 1), nullptr);
    EXPECT_EQ(FailureOf([&] { f.input.OpenInput(S::kReadText, "", "gone.inc", nullptr, S::kMissingEnds, 1); }),
              "Could not open file: 'gone.inc': No such file or directory");
    EXPECT_EQ(FailureOf([&] { f.input.OpenInput(S::kReadText, "", "locked.inc", nullptr, S::kMissingIsNull, 1); }),
              "Could not open file: 'locked.inc': Permission denied");
    const std::string longest(1015, 'n'), tooLong(1016, 'n');
    EXPECT_EQ(f.input.OpenInput(S::kReadText, "", longest, nullptr, S::kMissingIsNull, 1), nullptr);
    EXPECT_EQ(f.disk.asked.back(), longest);
    f.disk.asked.clear();
    EXPECT_EQ(f.input.OpenInput(S::kReadText, "", tooLong, nullptr, S::kMissingIsNull, 1), nullptr);
    EXPECT_TRUE(f.disk.asked.empty());
    EXPECT_EQ(FailureOf([&] { f.input.OpenInput(S::kReadText, "", tooLong, nullptr, S::kMissingEnds, 1); }),
              "Could not open file: '" + tooLong + "': File name too long");
    EXPECT_TRUE(f.input.Registry().empty());
}

TEST(AsmSourceInput, SourceFile) {
    struct Case {
        const char* name;       // null: standard input
        const char* onDisk;
        const char* source, *base, *firstLine;
    };
    const Case cases[] = {
        {"prog", "prog.msa", "prog.msa", "prog", "prog.msa:1: a\n"},
        {"prog", "prog.s18", "prog.s18", "prog", "prog.s18:1: a\n"},  // when there is no .msa
        {"src/x.y.msa", "src/x.y.msa", "src/x.y.msa", "x", "src/x.y.msa:1: a\n"},
        {nullptr, "", "stdin.c", "stdin", "stdin.c:1: from stdin\n"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.disk.files = {{c.onDisk, "a\n"}};
        std::string name = c.name ? c.name : "";
        f.input.OpenSource(c.name ? &name : nullptr);
        EXPECT_EQ(f.input.SourceName(), c.source);
        EXPECT_EQ(f.input.BaseName(), c.base);
        EXPECT_EQ(f.Lines(), std::vector<std::string>{c.firstLine});
        EXPECT_EQ(FailureOf([&] { f.input.OpenSource(&name); }), "Try to open more than one source file");
    }
    Fixture none;
    std::string name = "none";
    EXPECT_EQ(FailureOf([&] { none.input.OpenSource(&name); }),
              "Could not open file: 'none.s18': No such file or directory");
    EXPECT_EQ(none.disk.asked, (std::vector<std::string>{"none.msa", "none.s18"}));
}

// "name" is searched in the source's folder first, <name> from the next prefix on; the reader
// returns to the includer where it stood.
TEST(AsmSourceInput, IncludeFiles) {
    Fixture f;
    f.disk.files = {{"src/m.msa", "one\ntwo\nthree\n"}, {"src/a.inc", "in a\n"}, {"sys\\a.inc", "in sys a\n"},
                    {"sys\\deep.inc", "deep\n"}};
    std::string name = "src/m.msa";
    f.input.OpenSource(&name);
    f.input.AddIncludePrefix("sys");
    f.input.AddIncludePrefix("");
    ASSERT_TRUE(f.input.NextLine());
    f.input.IncludeFile("a.inc", true);
    EXPECT_EQ(f.input.IncludeNumber(), 1);
    ASSERT_TRUE(f.input.NextLine());
    EXPECT_EQ(f.engine.scanner.Line(), "in a\n");
    f.input.IncludeFile("a.inc", false);
    f.input.IncludeFile("deep.inc", false);
    EXPECT_EQ(f.input.IncludeDepth(), 3);
    EXPECT_EQ(f.input.IncludeNumber(), 3);
    std::vector<std::string> rest = f.Lines();
    EXPECT_EQ(rest, (std::vector<std::string>{"sys\\deep.inc:1: deep\n", "sys\\a.inc:1: in sys a\n",
                                              "src/m.msa:2: two\n", "src/m.msa:3: three\n"}));
    EXPECT_TRUE(f.engine.problems.empty());
    EXPECT_EQ(FailureOf([&] { f.input.IncludeFile("nowhere.inc", true); }), "fatal");
    EXPECT_EQ(f.engine.problems.back().substr(0, 16), "E2 nowhere.inc @");

    // Ten levels deep, an eleventh is refused.
    Fixture deep;
    deep.disk.files = {{"d.msa", "#include d.msa\n"}};
    name = "d";
    deep.input.OpenSource(&name);
    deep.input.AddIncludePrefix("");
    for (int i = 0; i < AsmSourceInput::kMaxIncludeDepth; ++i) deep.input.IncludeFile("d.msa", true);
    EXPECT_EQ(FailureOf([&] { deep.input.IncludeFile("d.msa", true); }), "fatal");
    EXPECT_EQ(deep.engine.problems.back().substr(0, 7), "E1 #10 ");
}

// An include file that ends inside a comment its includer was in, or with other IF blocks open
// than when it began, is reported when reading returns.
TEST(AsmSourceInput, EndOfAnIncludeFile) {
    Fixture f;
    f.disk.files = {{"m.msa", "x\ny\n"}, {"c.inc", "/* still open\n"}};
    std::string name = "m";
    f.input.OpenSource(&name);
    ASSERT_TRUE(f.input.NextLine());
    f.engine.scanner.SetInComment(true);
    f.engine.conditionalDepth = 1;
    f.input.IncludeFile("c.inc", true);
    EXPECT_FALSE(f.engine.scanner.InComment());
    ASSERT_TRUE(f.input.NextLine());
    f.engine.scanner.SetInComment(true);  // the scanner found the include's comment open at its end
    f.engine.conditionalDepth = 2;
    ASSERT_TRUE(f.input.NextLine());
    EXPECT_EQ(f.input.File(), "m.msa");
    EXPECT_EQ(f.input.Line(), 2);
    EXPECT_TRUE(f.engine.scanner.InComment());
    ASSERT_EQ(f.engine.problems.size(), 2u);
    EXPECT_EQ(f.engine.problems[0], "W1");
    EXPECT_EQ(f.engine.problems[1].substr(0, 4), "E57 ");
}

// Physical lines: tabs to the tab width, carriage returns dropped, a backslash before the break
// joins the next line, and a line is cut at 2047 characters.
TEST(AsmSourceInput, PhysicalLines) {
    AsmOptions options;
    options.tabWidth = 4;
    Fixture f(options);
    const std::string fits(2047, 'a'), cut(2048, 'b');
    f.disk.files = {{"p.msa", "\tx\r\n ab\tc\ncontinued \\\nhere\n" + fits + "\n" + cut + "\nlast"}};
    std::string name = "p";
    f.input.OpenSource(&name);
    std::vector<std::string> lines = f.Lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "p.msa:1:    x\n");
    EXPECT_EQ(lines[1], "p.msa:2:  ab    c\n");
    EXPECT_EQ(lines[2], "p.msa:4: continued here\n");
    EXPECT_EQ(lines[3], "p.msa:5: " + fits + "\n");
    EXPECT_EQ(lines[4], "p.msa:6: " + std::string(2047, 'b') + "\n");
    EXPECT_EQ(lines[5], "p.msa:7: last\n");
    ASSERT_EQ(f.engine.problems.size(), 1u);
    EXPECT_EQ(f.engine.problems[0], "E5 #2048 @" + std::string(2047, 'b') + "\n");

    // A line cut while #if leaves lines out is not reported.
    Fixture skipped;
    skipped.engine.assembling = false;
    skipped.disk.files = {{"p.msa", cut + "\n"}};
    skipped.input.OpenSource(&name);
    EXPECT_EQ(skipped.Lines().size(), 1u);
    EXPECT_TRUE(skipped.engine.problems.empty());
}

// Texts pushed in front of the input, and line sources, are read before the file goes on.
TEST(AsmSourceInput, PushedLinesComeFirst) {
    Fixture f;
    f.disk.files = {{"m.msa", "first\nsecond\n"}};
    std::string name = "m";
    f.input.OpenSource(&name);
    ASSERT_TRUE(f.input.NextLine());
    f.input.PushText("A\nB", true, true);
    ASSERT_TRUE(f.input.NextLine());
    EXPECT_EQ(f.engine.scanner.Line(), " A\n");
    EXPECT_NE(f.input.Source(), nullptr);
    ASSERT_TRUE(f.input.NextLine());
    EXPECT_EQ(f.engine.scanner.Line(), "B\n");
    ASSERT_TRUE(f.input.NextLine());
    EXPECT_EQ(f.engine.scanner.Line(), "second\n");
    EXPECT_EQ(f.input.Source(), nullptr);
    EXPECT_EQ(f.input.Origin(), O_SOURCE);
    EXPECT_FALSE(f.input.NextLine());
}

// In agent mode the build engine learns of every output and of the files the result depends
// on, by full name: not of option files, nor of the source opened before it is the source.
TEST(AsmSourceInput, AgentLearnsOutputsAndDependencies) {
    AsmOptions options;
    options.agent = true;
    Fixture f(options);
    RecordingAgent agent;
    f.engine.agent = &agent;
    f.disk.files = {{"/w/m.msa", ""}, {"/w/a.inc", ""}, {"/w/o.xcl", ""}};
    f.input.OpenInput(AsmSourceInput::kReadText, "/w/", "o.xcl", nullptr, AsmSourceInput::kMissingEnds,
                      AsmSourceInput::kOptionFileIndex);
    std::string name = "/w/m";
    f.input.OpenSource(&name);
    f.input.OpenInput(AsmSourceInput::kReadText, "/w/", "o.xcl", nullptr, AsmSourceInput::kMissingEnds,
                      AsmSourceInput::kOptionFileIndex);
    f.input.IncludeFile("a.inc", true);
    f.input.OpenOutput(AsmSourceInput::kWriteBinary, "/w/", "m", "r18", nullptr);
    EXPECT_EQ(agent.said, (std::vector<std::string>{"depends on /w/a.inc", "writes /w/m.r18"}));
}

}  // namespace
}  // namespace quilla
