/*
 * Exercises the tools and the tool chain part directly against a FakeHost: splitting of program
 * output into lines, the fixed answers of the part, the switch to command files for long lines,
 * and the symbols given to the browser parser. The tests call a tool, then read from the host what
 * it ran and logged. Tools keep state between calls, such as unfinished output or the name of a
 * command file, so a test uses a new tool where this would interfere and the same one where it
 * matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ide/projectmanager/engine/PmtParserConfiguration.h"
#include "ide/targetdesc/Sam8Tools.h"
#include "ide/targetdesc/ToolChainPartSAM8_Main.h"
#include "ide/targetdesc/test/FakeHost.h"

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(YtdToolStringHelper, OutputBecomesLines)
{
    struct Case {
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    };
    // A line end inside one chunk may be \r\n, but a \r at the end of a chunk closes the line at
    // once, so the \n opening the next chunk adds an empty line. Text without a line end, such as
    // cd, is held back and not logged.
    const Case cases[] = {
        {{"ab\r\ncd"}, {"ab"}},
        {{"ab\r", "\ncd"}, {"ab", ""}},
        {{"a\r\rb\n"}, {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        // A new tool for each case, because the held-back text would run into the next one.
        ToolSAM8_ASM tool;
        FakeHost host;
        for (const std::string& chunk : c.chunks)
            tool.ProcessOutput(chunk, host);
        EXPECT_EQ(host.log, c.lines);
    }
    ToolSAM8_ASM tool;
    FakeHost host;
    tool.ProcessOutput("ab\r\ncd", host);
    // Flushing logs the held-back text with a \n added. The second flush has nothing left to log
    // and still produces a line with \n alone.
    tool.FlushOutput(host);
    tool.FlushOutput(host);
    EXPECT_EQ(host.log, (std::vector<std::string>{"ab", "cd\n", "\n"}));
}

TEST(Sam8Tools, Answers)
{
    ToolChainPartSAM8_Main part(nullptr);
    // The two entries already present show that GetTools appends and returns the new size of the
    // vector, 2 + 5 = 7. The part's tools therefore start at index 2: General, QUILLC, QUILLA,
    // JOINEX and PACKO.
    std::vector<PmtTool*> tools = {nullptr, nullptr};
    EXPECT_EQ(part.GetTools(tools), 7);
    std::vector<std::wstring> names;
    for (size_t i = 2; i < tools.size(); ++i)
        names.push_back(tools[i]->Name());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"General", L"QUILLC", L"QUILLA", L"JOINEX", L"PACKO"}));
    EXPECT_EQ(tools[2]->Category(), 0);
    EXPECT_EQ(tools[3]->Category(), 1);
    EXPECT_EQ(tools[3]->ToolType(), 0);
    EXPECT_EQ(tools[5]->Category(), 2);
    EXPECT_EQ(tools[6]->ToolType(), 3);
    EXPECT_EQ(tools[4]->ArchiveVersion(), 2);
    EXPECT_EQ(tools[4]->RunMode(), 1);
    EXPECT_EQ(tools[4]->SettingsKind(), 0);

    std::vector<std::wstring> extensions;
    EXPECT_EQ(tools[4]->GetInputExtensions(extensions), 3);
    EXPECT_EQ(extensions.front(), L".s18");
    extensions.clear();
    EXPECT_EQ(tools[3]->GetExtraExtensions(extensions), 1);

    FakeHost host;
    // The option lib/exe chooses between the linker, expected first in each pair, and the
    // librarian, expected second. An unknown value activates neither.
    std::vector<std::pair<std::string, std::pair<bool, bool>>> states = {
        {"exe", {true, false}}, {"lib", {false, true}}, {"other", {false, false}}};
    for (auto& [value, active] : states) {
        host.options["lib/exe"] = value;
        EXPECT_EQ(tools[5]->IsActive(host), active.first) << value;
        EXPECT_EQ(tools[6]->IsActive(host), active.second) << value;
    }
    // The General entry has no program to run: it returns 3 and leaves the host's runs empty.
    EXPECT_EQ(tools[2]->BuildCommandLine({L"x"}, host), 3);
    EXPECT_TRUE(host.runs.empty());

    std::string tag = "kept";
    // When there is no tag, the string passed in is left as it was.
    EXPECT_FALSE(part.GetHelpTag(L"general", tag));
    EXPECT_EQ(tag, "kept");
    EXPECT_TRUE(part.GetHelpTag(L"PACKO", tag));
    EXPECT_EQ(tag, "HelpTag_Ytd_LibraryBuilder");
    EXPECT_EQ(part.FamilyName(), L"SAM8");
    EXPECT_EQ(part.DisplayName(), L"SAM8 Series");
    std::wstring value;
    EXPECT_FALSE(part.ExpandVariable(L"$X$", value));
}

class CommandFileTest : public ::testing::Test {
protected:
    CommandFileTest()
    {
        // mkdtemp writes the final name into this buffer, so it has to be a modifiable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/ytd_cmd_XXXXXX";
        folder_ = ::mkdtemp(pattern);
        host_.tempFolder = folder_;
    }
    ~CommandFileTest() override { std::filesystem::remove_all(folder_); }

    // Arguments whose quoted command line has exactly `length` characters after the program.
    static std::vector<std::wstring> ArgumentsOfLength(const std::wstring& program, size_t length)
    {
        std::vector<std::wstring> arguments = {L"-o", L"out.a18"};
        // The program's own characters count towards length, as they do in JoinCommandLine. For
        // joinex.exe the start is 10 + 5 + 10 = 25.
        size_t used = program.size() + 5 + 10;  // " \"-o\"" and " \"out.a18\""
        // Each filler takes 100 characters plus a space and two quotes, and the loop leaves at
        // least 3 for the last argument. For 30000 this gives 290 fillers up to 29895 and a last
        // argument of 102 characters. A length below used + 3 would wrap around in the
        // subtraction.
        while (used + 103 + 3 <= length) {
            arguments.push_back(std::wstring(100, L'a'));
            used += 103;
        }
        arguments.push_back(std::wstring(length - used - 3, L'b'));
        return arguments;
    }

    std::string folder_;
    FakeHost host_;
};

TEST_F(CommandFileTest, LinkerUsesACommandFileAboveTheLimit)
{
    ToolSAM8_JOINEX linker;
    std::vector<std::wstring> atLimit = ArgumentsOfLength(L"joinex.exe", 30000);
    // Confirms the helper before the limit itself is tested: exactly 30000 characters still go on
    // the command line, and 30001 do not.
    ASSERT_EQ(host_.JoinCommandLine(L"joinex.exe", atLimit, nullptr, true), 30000u);
    linker.BuildCommandLine(atLimit, host_);
    EXPECT_EQ(host_.runs.back().size(), atLimit.size() + 1);

    std::vector<std::wstring> above = atLimit;
    above.back() += L'c';
    EXPECT_EQ(linker.BuildCommandLine(above, host_), 1);
    // The program, -f and the path of the command file.
    ASSERT_EQ(host_.runs.back().size(), 3u);
    EXPECT_EQ(host_.runs.back()[1], "-f");
    std::string commandFile = host_.runs.back()[2];
    std::string content = ReadFile(commandFile);
    // The arguments are quoted in the file as on the command line, and each is followed by a
    // space, hence the trailing one.
    EXPECT_EQ(content.substr(0, 17), "\"-o\" \"out.a18\" \"a");
    EXPECT_EQ(content.back(), ' ');
    EXPECT_EQ(host_.log.size(), 2u);  // every run echoes its full command line

    std::string upper = commandFile;
    for (char& ch : upper)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    // The linker refuses its own command file as a dependency, comparing without regard to case.
    // This needs the tool object that wrote the file.
    EXPECT_FALSE(linker.AcceptDependency(IfM2U(upper), host_));
    EXPECT_TRUE(linker.AcceptDependency(L"/other/file.r18", host_));
}

TEST_F(CommandFileTest, LibrarianPutsTheInputsBeforeTheOutputIntoTheFile)
{
    ToolSAM8_PACKO librarian;
    std::vector<std::wstring> arguments = {L"a.r18", std::wstring(30000, L'x'), L"-o", L"lib.r18", L"after"};
    EXPECT_EQ(librarian.BuildCommandLine(arguments, host_), 1);
    ASSERT_EQ(host_.runs.back().size(), 5u);
    EXPECT_EQ(host_.runs.back()[1], "-x");
    EXPECT_EQ(host_.runs.back()[3], "-o");
    EXPECT_EQ(host_.runs.back()[4], "lib.r18");
    // The inputs stand in the file one per line and without quotes, while -o and the output name
    // stay on the command line. The argument behind the output name appears in neither.
    EXPECT_EQ(ReadFile(host_.runs.back()[2]), "a.r18\n" + std::string(30000, 'x') + "\n");

    size_t runs = host_.runs.size();
    // Too long and without an -o to separate the inputs from the output: the tool returns 3 and
    // runs nothing.
    EXPECT_EQ(librarian.BuildCommandLine({std::wstring(30001, L'y')}, host_), 3);
    EXPECT_EQ(host_.runs.size(), runs);

    host_.tempFolder.clear();  // no command file: the full line is run
    EXPECT_EQ(librarian.BuildCommandLine(arguments, host_), 1);
    EXPECT_EQ(host_.runs.back().size(), arguments.size() + 1);
}

}  // namespace

namespace {

TEST(ToolSAM8_TCX, ConfiguresTheBrowserParser)
{
    ToolSAM8_TCX compiler;
    struct Case {
        const char* charIs;
        size_t count;
        const char* charMin;
    };
    // The value is compared with regard to case, so "Signed" counts as not signed. Only "signed"
    // adds the 57th symbol and makes the smallest char negative.
    for (const Case& c : {Case{"signed", 57, "-0x80L"}, Case{"Signed", 56, "0UL"}, Case{"", 56, "0UL"}}) {
        FakeHost host;
        host.options["TcxCharIs"] = c.charIs;
        PmtParserConfiguration parser;
        // An entry made beforehand has to survive in front, which is why the size expected below
        // is one more than the count.
        parser.Add("EARLIER", "1");
        compiler.ConfigureParser(&parser, host);
        const auto& entries = parser.Entries();
        ASSERT_EQ(entries.size(), c.count + 1) << c.charIs;
        EXPECT_EQ(entries.front().first, "EARLIER");
        auto value = [&](const std::string& name) {
            for (const auto& [key, text] : entries) {
                if (key == name)
                    return text;
            }
            // Tells a missing symbol apart from one that is defined with an empty text.
            return std::string("<absent>");
        };
        EXPECT_EQ(value("__CHAR_MIN__"), c.charMin);
        EXPECT_EQ(value("__INT_SIZE__"), "2");
        EXPECT_EQ(value("__LONG_SIZE__"), "4");
        EXPECT_EQ(value("__UNSIGNED_INT_MAX__"), "0xFFFFUL");
        EXPECT_EQ(value("__SIGNED_LONG_MIN__"), "-0x80000000L");
        EXPECT_EQ(value("__CODE_MEMORY_LIST1__()"), "");
        EXPECT_EQ(entries.back().first, "__V3_call");
        // With the earlier entry at index 0, the extra symbol of the signed case stands at index
        // 4; in the other cases a different symbol is there.
        EXPECT_EQ(entries[4].first == "__SIGNED_CHARS__", std::string(c.charIs) == "signed");
    }
}

}  // namespace
