/*
 * Checks single options and their helpers without a full command line. Words go straight to Match,
 * which answers how a word fits and writes its attached parameter, or as a finished pair of option
 * and parameter to Value, which applies it. The longer checks run through tables of cases. Source
 * positions come from a small line sequence built by hand, since a word made from text alone has
 * none.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolUtil/cmdline/ClArgTwoParas.h"
#include "ToolUtil/cmdline/ClFlagArg.h"
#include "ToolUtil/cmdline/ClLineSequence.h"
#include "ToolUtil/cmdline/ClParseInteger.h"
#include "ToolUtil/cmdline/ClStringArg.h"
#include "ToolUtil/cmdline/ClStringSetArg.h"

namespace {

struct Outcome {
    ClArgPara result;
    std::string para;
};

// The parameter starts as "unchanged", so a match that fails to write it shows up in the
// comparison. For a word that does not match it is reported as empty, and the table makes no
// demand on what Match left there.
Outcome MatchOf(const ClArg& option, const std::string& word) {
    ClArgText para("unchanged");
    const ClArgPara result = option.Match(ClArgText(word), para);
    return {result, result == ClArgPara::kNoMatch ? std::string() : para.text};
}

constexpr ClArgPara kNo = ClArgPara::kNoMatch;
constexpr ClArgPara kOne = ClArgPara::kMatched;
constexpr ClArgPara kNext = ClArgPara::kMatchedParaNext;

TEST(ClArgMatch, WordsAgainstTheOptionKinds) {
    const ClStringArg separate("output", 'o', true, "file", "");
    const ClStringArg attachedOnly("name", 'n', false, "text", "");
    const ClFlagArg flag("verbose", 'v', "");
    const ClFlagArg letterOnly(nullptr, 'q', "");
    struct TwoParas : ClArgTwoParas {
        TwoParas() : ClArgTwoParas("define", 'D') {}
        void SetParas(const ClArgText&, const ClArgText&) override {}
    } twoParas;
    // para is the text attached to the option word itself, never the word that follows: with
    // kNext, "-Dx" still gives "x", while "--output" gives nothing.
    struct Case {
        const ClArg* option;
        const char* word;
        ClArgPara result;
        const char* para;
    };
    const Case cases[] = {
        {&separate, "--output", kNext, ""},        // the long name alone takes the next word
        {&separate, "--output=", kOne, ""},        // an empty parameter that counts as present
        {&separate, "--output=a.o", kOne, "a.o"},
        {&separate, "--output#a.o", kOne, "a.o"},  // a number sign works like "="
        {&separate, "--outputx", kNo, ""},         // one more letter: not this option
        {&separate, "--out", kNo, ""},
        {&separate, "-oa.o", kOne, "a.o"},
        {&separate, "-o", kNext, ""},
        {&separate, "-", kNo, ""},
        {&separate, "output", kNo, ""},
        {&attachedOnly, "--name", kOne, ""},       // no separate parameter: matched, empty
        {&attachedOnly, "-n", kOne, ""},
        {&attachedOnly, "-nabc", kOne, "abc"},
        {&flag, "--verbose", kOne, ""},
        {&flag, "-v", kOne, ""},
        {&flag, "-vx", kOne, "x"},                 // refused when the value is applied
        {&letterOnly, "-q", kOne, ""},
        {&letterOnly, "--q", kNo, ""},
        {&twoParas, "-Dx", kNext, "x"},
        {&twoParas, "--define", kNext, ""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = MatchOf(*c.option, c.word);
        EXPECT_EQ(outcome.result, c.result) << c.word;
        EXPECT_EQ(outcome.para, c.para) << c.word;
    }
}

TEST(ClArgMatch, AttachedParametersKeepTheirColumns) {
    ClLineSequence sequence;
    sequence.EnterFile(new DiFile("opts.xcl"), 0);
    const std::uint32_t entry = sequence.NewLine(3);
    auto wordAt = [&](const std::string& text, std::uint32_t column) {
        // Ranges include their last column, hence the minus one: ten characters from column 5 end
        // at 14.
        return ClArgText(text, DiSourceRange(DiSourcePosition(entry, column, &sequence),
                                             DiSourcePosition(entry, column + text.size() - 1, &sequence)));
    };
    const ClStringArg option("name", 'x', true, "", "");
    ClArgText para;
    ASSERT_EQ(option.Match(wordAt("--name=abc", 5), para), kOne);
    // "--name=" takes seven columns, so the parameter starts at 5 + 7 = 12 and ends with the word
    // at 14.
    EXPECT_EQ(para.range, DiSourceRange(DiSourcePosition(entry, 12, &sequence), DiSourcePosition(entry, 14, &sequence)));
    ASSERT_EQ(option.Match(wordAt("-xabc", 5), para), kOne);
    EXPECT_EQ(para.range.Start().Column(), 7u);
    ASSERT_EQ(option.Match(wordAt("--name", 5), para), kNext);
    // para still held the range of the previous match, so Match has to reset it when nothing is
    // attached.
    EXPECT_TRUE(para.range.IsNone());
    // A word of the program's arguments has no position to move.
    ASSERT_EQ(option.Match(ClArgText("-xabc"), para), kOne);
    EXPECT_TRUE(para.range.IsNone());
}

TEST(ClArgTwoParas, HandsBothParametersOn) {
    struct Define : ClArgTwoParas {
        Define() : ClArgTwoParas("define", 'D') {}
        void SetParas(const ClArgText& attached, const ClArgText& separate) override {
            got = attached.text + "|" + separate.text;
        }
        std::string got;
    } define;
    // The option word is passed whole, and its attached part has to be cut out of it: "-DNAME"
    // yields "NAME".
    define.Value({ClArgText("-DNAME"), ClArgText("value"), true});
    EXPECT_EQ(define.got, "NAME|value");
    define.Value({ClArgText("--define=X"), ClArgText("y"), true});
    EXPECT_EQ(define.got, "X|y");
    EXPECT_EQ(define.Usage(), "--define\n-D              ");
}

TEST(ClArgText, UnescapesThreeDashes) {
    // Three leading dashes lose two, which lets a parameter begin with a minus; one or two dashes
    // stay as they are.
    EXPECT_EQ(ClArgText("---5").Unescape().text, "-5");
    EXPECT_EQ(ClArgText("--5").Unescape().text, "--5");
    EXPECT_EQ(ClArgText("-").Unescape().text, "-");
}

TEST(ClArgNames, NameForms) {
    EXPECT_EQ(ClFlagArg("verbose", 'v', "").Name(), "--verbose/-v");
    // Letter 0 and a null long name each mean that the form does not exist, and the slash goes
    // with it.
    EXPECT_EQ(ClFlagArg("verbose", 0, "").Name(), "--verbose");
    EXPECT_EQ(ClFlagArg(nullptr, 'v', "").Name(), "-v");
}

TEST(ClParseInteger, AcceptsAndRefuses) {
    // With a null error the text must give value; otherwise value is ignored and the exception
    // text must match exactly. With base 0, "08" is taken as octal, so reading stops after the 0
    // and the rest makes it fail. 2147483648 still fits long long and fails the bound, while the
    // twenty-digit text overflows strtoll itself.
    struct Case {
        const char* text;
        int base;
        int minimum, maximum;
        int value;
        const char* error;
    };
    const Case cases[] = {
        {"42", 10, 0, 99, 42, nullptr},
        {"0x1f", 0, 0, 99, 31, nullptr},
        {"010", 0, INT_MIN, INT_MAX, 8, nullptr},
        {"  7", 10, INT_MIN, INT_MAX, 7, nullptr},  // leading white space is skipped
        {"-5", 10, INT_MIN, INT_MAX, -5, nullptr},
        {"ff", 16, INT_MIN, INT_MAX, 255, nullptr},
        {"17", 8, INT_MIN, INT_MAX, 15, nullptr},
        {"99", 10, 1, 99, 99, nullptr},
        {"150", 10, 1, 99, 0, "Expected a decimal integer between 1 and 99: '150'"},
        {"0", 0, 1, 99, 0, "Expected an integer between 1 and 99: '0'"},
        {"abc", 10, INT_MIN, INT_MAX, 0, "Expected a decimal integer: 'abc'"},
        {"5 ", 10, INT_MIN, INT_MAX, 0, "Expected a decimal integer: '5 '"},
        {"5x", 0, INT_MIN, INT_MAX, 0, "Expected an integer: '5x'"},
        {"", 0, INT_MIN, INT_MAX, 0, "Expected an integer: ''"},
        {"08", 0, INT_MIN, INT_MAX, 0, "Expected an integer: '08'"},
        {"9", 8, INT_MIN, INT_MAX, 0, "Expected an octal integer: '9'"},
        {"g", 16, INT_MIN, INT_MAX, 0, "Expected a hexadecimal integer: 'g'"},
        {"0", 10, 1, INT_MAX, 0, "Expected a decimal integer greater than 1: '0'"},
        {"11", 10, INT_MIN, 10, 0, "Expected a decimal integer less than 10: '11'"},
        {"2147483648", 10, INT_MIN, INT_MAX, 0, "Expected a decimal integer: '2147483648'"},
        {"99999999999999999999", 0, INT_MIN, INT_MAX, 0, "Expected an integer: '99999999999999999999'"},
    };
    for (const Case& c : cases) {
        if (!c.error) {
            EXPECT_EQ(ClParseInteger(c.text, c.minimum, c.maximum, c.base), c.value) << c.text;
            continue;
        }
        try {
            ClParseInteger(c.text, c.minimum, c.maximum, c.base);
            // Without this, a text accepted by mistake would skip the catch block and pass in
            // silence.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST(ClStringSetArg, SplitsAtTheSeparator) {
    struct Case {
        const char* value;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,b", {"a", "b"}},
        {"a,,b", {"a", "b"}},
        {",a", {"a"}},
        {"a,", {"a", ""}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        ClStringSetArg option("timestamp", 0, "list", "", ',');
        option.Value({ClArgText("--timestamp"), ClArgText(c.value), true});
        // An entry present beforehand shows that Split appends and does not clear.
        std::vector<std::string> pieces{"kept"};
        option.Split(pieces);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected) << c.value;
    }
}

TEST(ClArgPair, PrintsTheSeparateParameter) {
    std::ostringstream text;
    // A separate parameter is printed after the option word; an attached one is already part of
    // it, so "-n5" is not followed by a second 5.
    text << ClArgPair{ClArgText("--n"), ClArgText("5"), true} << '|' << ClArgPair{ClArgText("-n5"), ClArgText("5"), false};
    EXPECT_EQ(text.str(), "--n 5|-n5");
}

}  // namespace
