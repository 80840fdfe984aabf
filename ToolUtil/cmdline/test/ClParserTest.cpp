/*
 * Checks the way from words to option values. A Program holds a few options and their group; Run
 * builds a ClLine, lets Parse record the matches and return the positional words, and then calls
 * AnyMatched, which applies the matches and checks the rules. ErrorOf takes the same path and
 * turns an exception into text with a prefix for its kind. Options and parsers keep their state,
 * so every Run starts from a fresh Program. The later tests use the parsers directly, for required
 * options, exclusive groups and clones.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClFlagArg.h"
#include "ToolUtil/cmdline/ClFuncArg.h"
#include "ToolUtil/cmdline/ClLine.h"
#include "ToolUtil/cmdline/ClMultiVal.h"
#include "ToolUtil/cmdline/ClOnce.h"
#include "ToolUtil/cmdline/ClOnlyOne.h"
#include "ToolUtil/cmdline/ClParseInteger.h"
#include "ToolUtil/cmdline/ClStringArg.h"

namespace {

// The options of a small program, grouped as the compiler's set-up groups them.
struct Program {
    ClFlagArg once{"once", 'o', "A flag given at most once"};
    ClFlagArg multi{"multi", 0, "A flag given any number of times"};
    ClStringArg str{"str", 's', true, "text", "A string"};
    ClStringArg define{"define", 'D', true, "name", "Repeatable"};
    int number = 0;
    // The function captures this, so a Program must not be copied: the option of the copy would
    // still write to the original's number.
    ClFuncArg limit{"limit", 0, true, "n", "A number from 1 to 99",
                    [this](const std::string& text) { number = ClParseInteger(text, 1, 99, 0); }};
    // Keeps a pointer to define, so define must live as long.
    ClMultiVal<ClStringArg> defines{define};
    ClAny options;

    Program() {
        // The second argument says whether the option may be repeated. defines is added ready
        // made, because tests read its values afterwards.
        options.AddOption(once, false);
        options.AddOption(multi, true);
        options.AddOption(str, false);
        options.AddOption(limit, false);
        options.Add(defines);
    }

    // Parses the words and applies the matches; answers the positional words.
    std::vector<std::string> Run(std::vector<const char*> words) {
        words.insert(words.begin(), "program");
        ClLine line(static_cast<int>(words.size()), words.data());
        std::vector<std::string> positional;
        for (const ClArgText& word : line.Parse(options)) positional.push_back(word.text);
        // Has to follow Parse, which only records; until this call the options do not have their
        // values.
        options.AnyMatched();
        return positional;
    }

    // The text of the error that parsing and applying throw, prefixed by its kind.
    std::string ErrorOf(std::vector<const char*> words) {
        try {
            Run(std::move(words));
        } catch (const ClLine::UnmatchedError& error) {
            std::string text = "unmatched:";
            for (const ClArgText& word : error.Words()) text += " " + word.text;
            return text;
        } catch (const ClLine::ParaBeginsWithMinusError& error) {
            return "minus: " + error.Option().text + " " + error.Para().text;
        } catch (const ClArgParser::ParseError& error) {
            // This handler stands before the one for ClParser::ParseError, so that an error that
            // knows its pair is printed with it.
            std::ostringstream text;
            text << "argument: " << error.Pair() << ": " << error.Message();
            return text.str();
        } catch (const ClParser::ParseError& error) {
            return "parser: " + error.Message();
        }
        // A case that succeeds by mistake then fails the comparison with this text.
        return "no error";
    }
};

TEST(ClLineParse, PositionalWordsAndValues) {
    Program program;
    EXPECT_EQ(program.Run({"a.c", "-", "--str", "---x", "-Dx", "--define", "y", "b.c", "--limit=42"}),
              (std::vector<std::string>{"a.c", "-", "b.c"}));
    EXPECT_EQ(program.str.GetValue(), "-x");  // three dashes pass one
    EXPECT_TRUE(program.str.IsSet());
    // The attached x and the separate y are collected alike, in the order given.
    EXPECT_EQ(program.defines.Values(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(program.number, 42);
    EXPECT_FALSE(program.once.IsSet());

    Program single;
    single.Run({"--str", "-"});  // a single dash is a parameter like any other
    EXPECT_EQ(single.str.GetValue(), "-");
}

TEST(ClLineParse, FlagsInvertOnEveryOccurrence) {
    Program once;
    once.Run({"-o"});
    EXPECT_TRUE(once.once.GetValue());
    Program twice;
    twice.Run({"--multi", "--multi"});
    // Each occurrence turns the value over, starting from false, so two give false again; IsSet
    // still tells that the flag was given.
    EXPECT_FALSE(twice.multi.GetValue());
    EXPECT_TRUE(twice.multi.IsSet());
    Program thrice;
    thrice.Run({"--multi", "--multi", "--multi="});
    EXPECT_TRUE(thrice.multi.GetValue());
}

TEST(ClLineParse, Errors) {
    struct Case {
        std::vector<const char*> words;
        const char* error;
    };
    // A separate parameter that begins with a minus is refused even when the word is itself a
    // valid option. Unknown options are gathered into one error, which leaves out x.c and the
    // single dash as positional words. The rows for limit carry the text that ClParseInteger
    // throws.
    const Case cases[] = {
        {{"--str", "-x"}, "minus: --str -x"},
        {{"-s", "--limit=5"}, "minus: -s --limit=5"},
        {{"--bogus", "x.c", "--nosuch", "-"}, "unmatched: --bogus --nosuch"},
        {{"--str"}, "parser: Option requires a separate parameter: --str"},
        {{"-o", "--once"}, "parser: Option can only occur once: --once/-o"},
        {{"--str=a", "-sb"}, "parser: Option can only occur once: --str/-s"},
        {{"-ox"}, "argument: -ox: Illegal characters"},
        {{"--once=x"}, "argument: --once=x: Illegal characters"},
        {{"--limit", "150"}, "argument: --limit 150: Expected an integer between 1 and 99: '150'"},
        {{"--limit=abc"}, "argument: --limit=abc: Expected an integer between 1 and 99: 'abc'"},
    };
    for (const Case& c : cases) {
        // A shared Program would still hold the matches of earlier cases, and a single --once
        // could then count as a repetition.
        Program program;
        EXPECT_EQ(program.ErrorOf(c.words), c.error);
    }
}

TEST(ClLineParse, RequiredOptions) {
    ClStringArg option("req", 0, true, "x", "");
    ClOnce required(option, true);
    ClLine line(1, std::vector<const char*>{"program"}.data());
    line.Parse(required);
    try {
        required.AnyMatched();
        ADD_FAILURE();
    } catch (const ClParser::ParseError& error) {
        EXPECT_EQ(error.Message(), "Missing option: --req");
        // An absent option has no word to point at.
        EXPECT_TRUE(error.Range().IsNone());
    }
    ClMulti multi(option, true);
    EXPECT_THROW(multi.AnyMatched(), ClParser::ParseError);
    ClMulti optional(option);
    EXPECT_TRUE(optional.AnyMatched());  // a repeatable option answers true even when absent
    ClOnce absent(option);
    // Here ClOnce differs from ClMulti: without a match it answers false.
    EXPECT_FALSE(absent.AnyMatched());
}

TEST(ClGroups, DescriptionsAndOnlyOne) {
    ClFlagArg a("a", 0, ""), b("b", 'b', ""), c("c", 0, "");
    ClAny any;
    any.AddOption(a, false);
    any.AddOption(b, false);
    // Each level indents its members by three columns, so members of a nested group stand at six.
    EXPECT_EQ(any.Description(), "Any combination of\n   --a\n   --b/-b");

    ClOnlyOne one;
    one.Add(any);
    one.AddOption(c, false);
    EXPECT_EQ(one.Description(), "Any one of\n   Any combination of\n      --a\n      --b/-b\n   --c");

    const char* words[] = {"program", "--a", "--c"};
    ClLine line(3, words);
    line.Parse(one);
    try {
        one.AnyMatched();
        ADD_FAILURE();
    } catch (const ClParser::ParseError& error) {
        // The message describes the whole group that matched, not just --a, and indents both sides
        // by four more: --a stands at 4 + 3 = 7.
        EXPECT_EQ(error.Message(),
                  "Illegal combination\n"
                  "    Any combination of\n"
                  "       --a\n"
                  "       --b/-b\n"
                  "  and\n"
                  "    --c");
    }

    // The matches belong to the parsers, not to the options, so what the first group matched does
    // not count here.
    ClOnlyOne alone;
    alone.AddOption(a, false);
    alone.AddOption(c, false);
    const char* single[] = {"program", "--c"};
    ClLine singleLine(2, single);
    singleLine.Parse(alone);
    EXPECT_TRUE(alone.AnyMatched());
}

TEST(ClGroups, ClonesOwnTheirWrappers) {
    ClStringArg option("s", 0, true, "", "");
    auto group = std::make_unique<ClAny>();
    group->AddOption(option, true);
    const char* words[] = {"program", "--s=1", "--s=2"};
    ClLine line(3, words);
    line.Parse(*group);
    // The copy is made after Parse and has to carry the recorded matches; it applies them to the
    // same option object.
    const std::unique_ptr<ClParser> copy = group->Clone();
    group.reset();  // the copy's wrapper outlives the original's
    EXPECT_TRUE(copy->AnyMatched());
    // Both matches are applied in order, so the second value stays.
    EXPECT_EQ(option.GetValue(), "2");
}

}  // namespace
