/*
 * Checks command line parsing of the batch debugger from the argument words to the resulting
 * options, positionals, messages and exit code, and then argument quoting and two option types on
 * their own. The parser tests go through Parse, which runs BatParseCommandLine on string streams.
 * The option tests call Value with a hand-made ClArgPair, which leads to the option's SetPara
 * without a command line.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "debugger/batch/BatCommandLine.h"
#include "debugger/batch/ClFlagSetArg.h"

namespace {

struct Outcome {
    int code;
    BatCommandLine line;
    std::string out, err;
};

// Puts a program name in front, as argv[0] is not an argument. The caller owns `options`, so that
// a test can query them after the parse.
Outcome Parse(std::vector<const char*> args, BatOptions& options) {
    args.insert(args.begin(), "probixbat");
    Outcome run;
    std::ostringstream out, err;
    run.code = BatParseCommandLine(static_cast<int>(args.size()), args.data(), options, run.line, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Both spellings of a parameter, a separate word and "=", add to the same list, and "a,b" counts
// as two timestamp items. Words after --backend are passed on untouched, so the second --silent
// lands in `backend`.
TEST(BatCommandLine, PositionalsOptionsAndTheBackEnd) {
    BatOptions options;
    const Outcome run = Parse({"a.elf", "--silent", "b.ddf", "c.dll", "--macro", "x.mac", "--macro=y.mac", "--cycles", "0x100",
                           "--timestamp", "a,b", "--timestamp=c", "--backend", "-x", "--silent"},
                          options);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.line.positional, (std::vector<std::string>{"a.elf", "b.ddf", "c.dll"}));
    EXPECT_EQ(run.line.backend, (std::vector<std::string>{"-x", "--silent"}));
    EXPECT_TRUE(options.Silent());
    EXPECT_EQ(options.Macros(), (std::vector<std::string>{"x.mac", "y.mac"}));
    ASSERT_TRUE(options.HasCycleLimit());
    EXPECT_EQ(options.CycleLimit(), 256);
    EXPECT_EQ(options.TimestampItems(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(options.HasStackLimit());
    EXPECT_TRUE(run.out.empty());
}

TEST(BatCommandLine, ErrorsPrintBannerAndUsageAndExitOne) {
    struct Case { std::vector<const char*> args; const char* error; };
    // In the first case "-" and "x" are positionals and go unreported; the two unknown options are
    // collected into one message.
    const Case cases[] = {
        {{"-", "--bogus", "x", "--nosuch"}, "***Unexpected command line argument(s):\n   --bogus\n   --nosuch\n\n"},
        {{"--stack_limit", "150"}, "***Error in command line option:\n   --stack_limit 150\n   Expected an integer between 1 and 99: '150'\n"},
        {{"--stack_file", "a", "--stack_file", "b"}, "***Error in command line option:\n   Option can only occur once: "},
        {{"--macro", "-5"}, "BeginsMinus: --macro -5\n"},
    };
    for (const Case& c : cases) {
        BatOptions options;
        const Outcome run = Parse(c.args, options);
        EXPECT_EQ(run.code, 1);
        // Compares just the start of the error text, because the usage list follows it.
        EXPECT_EQ(run.err.substr(0, std::string(c.error).size()), c.error) << run.err;
        EXPECT_NE(run.out.find("NORVIK PROBIX Command Line Utility V5.2.9.0"), std::string::npos);
        EXPECT_NE(run.err.find("Available command line options:\n"), std::string::npos);
    }
    // A separate parameter that begins with a minus is refused, as "-5" above shows; two more
    // dashes in front escape it, so "---5" arrives as "-5".
    BatOptions escaped;
    const Outcome run = Parse({"--macro", "---5"}, escaped);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(escaped.Macros(), std::vector<std::string>{"-5"});
}

TEST(BatCommandLine, UsageListsVisibleOptionsSorted) {
    BatOptions options;
    std::ostringstream err;
    ClPrintUsage(options.Parser(), err);
    const std::string usage = err.str();
    const char* order[] = {"--cycles", "--flash_loader", "--generate_sim", "--macro", "--plugin", "--silent"};
    std::size_t at = 0;
    for (const char* name : order) {
        const std::size_t found = usage.find(name);
        ASSERT_NE(found, std::string::npos) << name;
        // Strictly increasing positions prove the sorting; with `at` starting at 0, the first name
        // must not open the text.
        EXPECT_GT(found, at) << name;
        at = found;
    }
    // The search matches prefixes too, so "--stack" also rules out --stack_limit and --stack_file.
    for (const char* hidden : {"--stack", "--timestamp"}) EXPECT_EQ(usage.find(hidden), std::string::npos);
}

TEST(ClQuoteArg, QuotesWhatWouldSplitOrNest) {
    // A tab is written as a backslash and a "t" inside quotes; parentheses need quotes because
    // ClLine::ToString uses them to mark file levels.
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "abc"}, {"a b", "\"a b\""}, {"a\tb", "\"a\\tb\""}, {"f(x)", "\"f(x)\""}, {"say \"hi\"", "\"say \\\"hi\\\"\""}};
    for (const auto& [text, quoted] : cases) {
        std::ostringstream out;
        ClQuoteArg(text, out);
        EXPECT_EQ(out.str(), quoted);
    }
}

TEST(ClFlagSetArg, FlagsHelpAndErrors) {
    // 'a' occurs twice on purpose: Syntax shows it once, from the map, while Help walks the table
    // and prints both lines.
    const ClFlagSetEntry table[] = {{'c', "C flag"}, {'a', "A flag\nsecond line"}, {'b', "B flag"}, {'a', "again"}, {0, nullptr}};
    ClFlagSetArg option("flags", 'f', table, "Set flags.", true);
    EXPECT_EQ(option.Syntax(), "{abc}");
    EXPECT_EQ(option.Help(), "Set flags.\n  c: C flag\n  a: A flag\n     second line\n  b: B flag\n  a: again");
    ClArgPair pair;
    pair.para.text = "ab";
    option.Value(pair);
    // Indexes follow the table and not the alphabet: 1 is 'a' and 0 is 'c'.
    EXPECT_TRUE(option.IsFlagSet(1));
    EXPECT_FALSE(option.IsFlagSet(0));
    pair.para.text = "cz";
    EXPECT_THROW(option.Value(pair), std::invalid_argument);
    EXPECT_TRUE(option.IsFlagSet(0));  // flags before the unknown one stay set
    // The empty parameter throws because the option was built with requireFlags set.
    pair.para.text = "";
    EXPECT_THROW(option.Value(pair), std::invalid_argument);
}

TEST(ClIntegerArg, BasesAndBounds) {
    struct Case { const char* text; int min, max, base; bool ok; int value; };
    // Base 0 lets the prefix decide, so "017" is octal 15, the same as "17" with the octal bit. 99
    // is accepted because bounds are inclusive, and the trailing blank in "12 " is refused because
    // the whole text must be a number.
    const Case cases[] = {
        {"42", INT_MIN, INT_MAX, 0, true, 42},     {"0x1f", INT_MIN, INT_MAX, 0, true, 31},
        {"017", INT_MIN, INT_MAX, 0, true, 15},    {"17", INT_MIN, INT_MAX, kClBaseOctal, true, 15},
        {"ff", INT_MIN, INT_MAX, kClBaseHexadecimal, true, 255},
        {"99", 1, 99, kClBaseDecimal, true, 99},   {"100", 1, 99, kClBaseDecimal, false, 0},
        {"12 ", INT_MIN, INT_MAX, 0, false, 0},    {"x", INT_MIN, INT_MAX, 0, false, 0},
    };
    for (const Case& c : cases) {
        ClIntegerArg option("n", 0, "<n>", "", c.min, c.max, c.base);
        ClArgPair pair;
        pair.para.text = c.text;
        if (c.ok) {
            option.Value(pair);
            EXPECT_EQ(option.GetValue(), c.value) << c.text;
        } else {
            EXPECT_THROW(option.Value(pair), std::invalid_argument) << c.text;
        }
    }
}

}  // namespace
