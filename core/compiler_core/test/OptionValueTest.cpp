// The value rules of the compiler's own option kinds.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <stdexcept>

#include "core/compiler_core/src/optimizer/GoOptimizationLevel.h"
#include "core/compiler_core/src/output/OgCompilerListFileArg.h"
#include "core/compiler_core/src/output/OgMaxStringArg.h"
#include "core/compiler_core/src/output/OgSymDefArg.h"
#include "core/compiler_core/src/output/OgQuoteArgument.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "core/compiler_core/src/target/support/TargetOptions.h"
#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClLine.h"

namespace {

// Answers the text of the refusal, or an empty string when `parse` accepts the input. Only
// std::invalid_argument counts as a refusal; another exception leaves this function and fails the
// test. A plain function pointer is enough, since the parsers passed in are free or static
// functions.
std::string Refusal(void (*parse)(const std::string&), const std::string& text) {
    try {
        parse(text);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return std::string();
}

}  // namespace

TEST(GoParseOptimizationLevel, WordsDigitsAndRefusals) {
    struct Case {
        const char* text;
        int level;
    };
    // An empty text means the same level as "Low", 3. Leading zeros are allowed and don't make the
    // number octal: "09" is 9.
    const Case accepted[] = {{"Disable", 0}, {"", 3}, {"Low", 3}, {"Medium", 6}, {"High", 9}, {"0", 0}, {"9", 9},
                             {"09", 9}};
    for (const Case& c : accepted) {
        // The level is global, so it is first set to a value no case expects. Without this, "Low"
        // would pass on the 3 left by the empty text even if the parser stored nothing.
        GoSetOptimizationLevel(-1);
        GoParseOptimizationLevel(c.text);
        EXPECT_EQ(GoOptimizationLevel(), c.level) << c.text;
    }
    // The words are case-sensitive, and a number must be bare digits from 0 to 9 in value. The
    // last text exceeds 64 bits and must be refused with the same message, not wrap into the
    // range.
    for (const char* text : {"10", "-1", "3x", "low", "+3", "99999999999999999999"})
        EXPECT_EQ(Refusal(GoParseOptimizationLevel, text), std::string("Invalid optimization level: ") + text);
}

TEST(OgCompilerListFileArg, FlagsGiveKindMixingDiagnosticsAndHeaderLines) {
    struct Case {
        const char* flags;
        OgListFlags expected;
    };
    // A kind letter sets the first field, and its case the second: "c" gives {2, false, ...}, "C"
    // gives {2, true, ...}. Without a kind letter the result is as for "C". N clears the third
    // field and H sets the fourth, in either order.
    const Case cases[] = {
        {"", {2, true, true, false}},    {"C", {2, true, true, false}},  {"c", {2, false, true, false}},
        {"D", {3, true, true, false}},   {"E", {4, true, true, false}},  {"a", {0, false, true, false}},
        {"A", {0, true, true, false}},   {"b", {1, false, true, false}}, {"B", {1, true, true, false}},
        {"cNH", {2, false, false, true}}, {"N", {2, true, false, false}}, {"HN", {2, true, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OgCompilerListFileArg::ParseFlags(c.flags), c.expected) << c.flags;

    const auto refusal = [](const char* flags) -> std::string {
        try {
            OgCompilerListFileArg::ParseFlags(flags);
        } catch (const std::invalid_argument& e) {
            return e.what();
        }
        return std::string();
    };
    EXPECT_EQ(refusal("X"), "illegal flag(s): 'X'");
    EXPECT_EQ(refusal("CQ"), "illegal flag(s): 'Q'");
    // The message quotes everything from the first unknown letter on, so the valid H after the x
    // is quoted too.
    EXPECT_EQ(refusal("aNxH"), "illegal flag(s): 'xH'");
}

TEST(OgQuoteArgument, QuotesOnlyWordsThatNeedIt) {
    EXPECT_EQ(OgQuoteArgument("-r"), "-r");
    EXPECT_EQ(OgQuoteArgument("a b"), "\"a b\"");
    EXPECT_EQ(OgQuoteArgument("(x)"), "\"(x)\"");
    // Inside the quotation marks, a tab, line feed, carriage return or quotation mark becomes a
    // backslash sequence.
    EXPECT_EQ(OgQuoteArgument("a\tb\nc\rd\"e"), "\"a\\tb\\nc\\rd\\\"e\"");
    // A backslash alone neither calls for quotation marks nor is doubled.
    EXPECT_EQ(OgQuoteArgument("back\\slash"), "back\\slash");
}

TEST(TargetOptions, CoreModelsAndEbk) {
    const char* argv[] = {"quillc"};
    ClLine line(1, argv);
    ClAny root;
    const std::vector<std::string> noOptionFiles;
    SuConcreteSetup setup(&root, line, noOptionFiles);
    TargetOptions options(setup);
    // The parsed values are static: the Parse functions are called on the class, yet `options`
    // sees their results. They outlive this test, so they are reset here and again at its end.
    TargetOptions::ResetValues();
    EXPECT_EQ(options.CoreFamily(), 0u);
    EXPECT_EQ(options.RcVariant(), 0);
    EXPECT_EQ(options.DataModel(), 0);
    EXPECT_EQ(options.CodeModel(), 0);
    EXPECT_EQ(options.EbkLevel(), 9u);
    EXPECT_NE(setup.Parser(), &root);  // the target's group wraps the previous parser

    struct Core {
        const char* text;
        std::uint32_t family;
        std::uint8_t rc;
    };
    // Upper and lower case don't matter for the core. The "ri" ending selects family 2, and "rc"
    // sets the variant apart from the family: sam8xrcri gives 2 and 1.
    for (const Core& c : {Core{"sam8", 0, 0}, Core{"SaM8xRc", 1, 1}, Core{"sam8x", 1, 0}, Core{"SAM8XRI", 2, 0},
                          Core{"sam8xrcri", 2, 1}}) {
        TargetOptions::ParseCore(c.text);
        EXPECT_EQ(options.CoreFamily(), c.family) << c.text;
        EXPECT_EQ(options.RcVariant(), c.rc) << c.text;
    }
    // The refusal shows the text in upper case, not as it was typed.
    EXPECT_EQ(Refusal(TargetOptions::ParseCore, "z80"), "Invalid core argument: Illegal value Z80");
    EXPECT_EQ(Refusal(TargetOptions::ParseCore, ""), "Invalid core argument: Value omitted");

    // The models have short and long spellings. Unlike the core, they are case-sensitive: "l" is
    // accepted, while "L" is refused and quoted unchanged.
    TargetOptions::ParseDataModel("l");
    EXPECT_EQ(options.DataModel(), 1);
    TargetOptions::ParseDataModel("small");
    EXPECT_EQ(options.DataModel(), 0);
    TargetOptions::ParseCodeModel("large");
    EXPECT_EQ(options.CodeModel(), 1);
    EXPECT_EQ(Refusal(TargetOptions::ParseDataModel, "L"), "Invalid data_model argument: Illegal value L");
    EXPECT_EQ(Refusal(TargetOptions::ParseCodeModel, ""), "Invalid code_model argument: Value omitted");

    struct Ebk {
        const char* text;
        std::uint32_t level;
    };
    // Reading is lenient: a leading blank is skipped, 0x is understood, and what follows the
    // number is ignored, so "3x" gives 3. "z" has no number at all and gives 0, whereas "a" below
    // is refused.
    for (const Ebk& e : {Ebk{"0x5", 5}, Ebk{"3x", 3}, Ebk{"z", 0}, Ebk{" 7", 7}, Ebk{"9", 9}}) {
        TargetOptions::ParseEbk(e.text);
        EXPECT_EQ(options.EbkLevel(), e.level) << e.text;
    }
    EXPECT_EQ(Refusal(TargetOptions::ParseEbk, "a"), "Invalid ebk argument: Illegal value");
    EXPECT_EQ(Refusal(TargetOptions::ParseEbk, ""), "Invalid ebk argument: Value omitted");
    TargetOptions::ResetValues();
}

TEST(OgSymDefArg, SymbolWithOptionalCStyleValue) {
    OgSymDefArg option("public_equ", "symbol[=value]", "Define public assembler symbol (EQU)");
    struct Case {
        const char* text;
        const char* symbol;
        std::int32_t value;
    };
    // The prefix chooses the base as in C: 0x10 is 16 and 010 is 8. A symbol without "=" gets 0,
    // and the smallest 32-bit value must pass without overflow.
    for (const Case& c : {Case{"FOO", "FOO", 0}, Case{"FOO=0x10", "FOO", 16}, Case{"B=010", "B", 8},
                          Case{"C=-2147483648", "C", INT32_MIN}}) {
        option.Value(ClArgPair{ClArgText("--public_equ"), ClArgText(c.text), true});
        EXPECT_EQ(option.GetValue().first, c.symbol) << c.text;
        EXPECT_EQ(option.GetValue().second, c.value) << c.text;
    }
    // Here, unlike the ebk level, characters after the number are refused.
    EXPECT_THROW(option.Value(ClArgPair{ClArgText("--public_equ"), ClArgText("X=1y"), true}), std::invalid_argument);
}

TEST(OgMaxStringArg, AcceptsUpToTheMaximum) {
    OgMaxStringArg option("module_name", "name", "Set module name", 255);
    // The limit is inclusive: 255 characters pass and 256 don't.
    EXPECT_NO_THROW(option.Value(ClArgPair{ClArgText("--module_name"), ClArgText(std::string(255, 'm')), true}));
    try {
        option.Value(ClArgPair{ClArgText("--module_name"), ClArgText(std::string(256, 'm')), true});
        // Reached only when nothing was thrown. The try block is used in place of EXPECT_THROW so
        // that the text can be checked as well.
        ADD_FAILURE() << "256 characters accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Parameter cannot have more than 255 characters");
    }
}
