#include "platform/CommandLineSplitter.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheDocumentedQuotingRules)
{
    // The argument examples the original platform documents for its C run-time, after a
    // program name.
    struct Case { const char* line; Args args; };
    const Case cases[] = {
        {R"(p "a b c" d e)", {"p", "a b c", "d", "e"}},
        {R"(p "ab\"c" "\\" d)", {"p", "ab\"c", "\\", "d"}},
        {R"(p a\\\b d"e f"g h)", {"p", "a\\\\\\b", "de fg", "h"}},
        {R"(p a\\\"b c d)", {"p", "a\\\"b", "c", "d"}},
        {R"(p a\\\\"b c" d e)", {"p", "a\\\\b c", "d", "e"}},
        {R"(p a"b"" c d)", {"p", "ab\" c d"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << c.line;
}

TEST(SplitCommandLine, ProgramNameAndEdgeCases)
{
    struct Case { const char* line; Args args; };
    const Case cases[] = {
        {"", {}},
        {" \t ", {}},
        // The program keeps its backslashes, also before a quote.
        {R"("C:\Program Files\zt\"tool.exe --IDE2)", {"C:\\Program Files\\zt\\tool.exe", "--IDE2"}},
        {R"(p"a b"c d)", {"pa bc", "d"}},
        {R"("$TOOLKIT_DIR$\bin\quillc" "--IDE2" "a.c")", {"$TOOLKIT_DIR$\\bin\\quillc", "--IDE2", "a.c"}},
        {R"(tool\ a)", {"tool\\", "a"}},
        // An empty quoted argument is kept; an unclosed quote runs to the end.
        {R"(p "" x)", {"p", "", "x"}},
        {R"(p "open end)", {"p", "open end"}},
        // A folder quoted the build engine's way: the closing quote before the last backslash.
        {R"(p "C:\out dir"\ next)", {"p", "C:\\out dir\\", "next"}},
        {"p\ta\t\tb  ", {"p", "a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << c.line;
}

}  // namespace
