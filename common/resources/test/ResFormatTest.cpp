/*
 * Checks that looking up and formatting messages gives a string for good and bad input alike. A
 * shared fixture registers one small compiled-in table and starts the module resources once; the
 * tests then only read that state. They look up texts directly, feed arguments to placeholders,
 * and pass format texts with broken directives, comparing the finished message or its start.
 */
#include "common/resources/ResFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/resources/ResString.h"
#include "common/resources/ResStringTable.h"

namespace {

// Id 99 must stay unused, since the tests take it as the id that is not found. The literal of id
// 12 is split because a hex escape takes in every hex digit after it, so the e would become part
// of \x9F.
constexpr ResStringEntry kProgramTexts[] = {
    {10, "%1% and %2%"},
    {11, "%2% before %1%"},
    {12, "Gr\xC3\xB6\xC3\x9F""e: %1%"},
    {13, "no placeholders"},
    {14, "%1% ok %"},
};
// This test program's compiled-in texts, a static object as in every module.
const ResStringTable gProgramTexts(kProgramTexts);

// The process-wide functions, with the defaults of a process without the framework: no
// language is set and no language file lies beside the test program, so the compiled-in
// English texts answer.
class ResGlobalFunctions : public ::testing::Test {
protected:
    // The table has to be registered first, because start-up falls back to the registered instance
    // when it finds no language file.
    static void SetUpTestSuite() {
        DbuCheckFrameworkVersion(&gProgramTexts);
        DbuInitModuleResources();
    }
};

TEST_F(ResGlobalFunctions, AProgramWithoutLanguageFilesUsesItsOwnTexts) {
    // The table is a static object of the executable, so its module is the executable.
    EXPECT_EQ(gProgramTexts.ModuleFileName(), std::filesystem::canonical("/proc/self/exe").string());
    EXPECT_EQ(DbuGetResourceInstance(), &gProgramTexts);

    // The string is never empty before a call, so the checks show that each call writes it: 13
    // replaces the stale text, and the failing 99 clears what 13 left.
    std::string text = "stale";
    EXPECT_TRUE(LoadResourceString(13, text));
    EXPECT_EQ(text, "no placeholders");
    EXPECT_FALSE(LoadResourceString(99, text));
    EXPECT_EQ(text, "");

    EXPECT_EQ(ResString(12), "Gr\xC3\xB6\xC3\x9F""e: %1%");
    EXPECT_EQ(ResWString(12), L"Gr\u00F6\u00DFe: %1%");
    EXPECT_EQ(ResString(99), "<?not found?>");
    EXPECT_EQ(ResWString(99), L"<?not found?>");
}

TEST_F(ResGlobalFunctions, FormatsMessagesWithoutEverThrowing) {
    struct Case {
        const char* name;
        // Building is put off so that construction and feeding run inside ASSERT_NO_THROW,
        // together with the final conversion.
        std::function<ResFormat()> make;
        const char* expected;
    };
    const Case cases[] = {
        {"both placeholders", [] { return ResFormat(10) % "a" % std::string("b"); }, "a and b"},
        {"one argument short", [] { return ResFormat(10) % "a"; }, "a and "},
        {"no arguments", [] { return ResFormat(10); }, " and "},
        {"surplus argument dropped", [] { return ResFormat(10) % "a" % "b" % "c"; }, "a and b"},
        {"placeholders out of order", [] { return ResFormat(11) % "first" % "second"; }, "second before first"},
        {"missing id", [] { return ResFormat(99) % "a" % 1; }, "<?not found?>"},
        {"missing id, no arguments", [] { return ResFormat(99); }, "<?not found?>"},
        {"non-ASCII text and argument", [] { return ResFormat(12) % "\xE2\x82\xAC"; },
         "Gr\xC3\xB6\xC3\x9F""e: \xE2\x82\xAC"},
        {"text fed after a number", [] { return ResFormat(11) % 42 % std::string("\xC3\xBC"); }, "\xC3\xBC before 42"},
        {"other narrow string types", [] {
             // The buffer is gone once the lambda returns, so an argument has to be turned into
             // text when it is fed, not when the message is read.
             char buffer[] = "\xC3\xA4";
             return ResFormat(10) % static_cast<char*>(buffer) % std::string_view("\xC3\xB6");
         }, "\xC3\xA4 and \xC3\xB6"},
        {"wide argument", [] { return ResFormat(10) % std::wstring(L"\u00E9") % L"w"; }, "\xC3\xA9 and w"},
        {"given text", [] { return ResFormat("%1%/%2%") % 7 % 2.5; }, "7/2.5"},
        {"given non-ASCII text", [] { return ResFormat("\xC3\xA6 %1%") % "x"; }, "\xC3\xA6 x"},
        {"null text", [] { return ResFormat(static_cast<const char*>(nullptr)) % "x"; }, ""},
        {"invalid UTF-8 argument", [] { return ResFormat(10) % "\xFF" % "b"; }, " and b"},
    };
    for (const Case& c : cases) {
        std::string message;
        ASSERT_NO_THROW(message = ResFormatStr(c.make())) << c.name;
        EXPECT_EQ(message, c.expected) << c.name;
    }
}

TEST_F(ResGlobalFunctions, AnIllFormedDirectiveDoesNotStopTheRest) {
    EXPECT_EQ(ResFormatStr(ResFormat(14) % "one"), "one ok %");
    // Each text opens with a good %1% and goes wrong after it, so only the start of the result is
    // checked: "%1% %| x" must still begin with "one ".
    for (const char* text : {"%1% ok %|bad %2%", "%1% ok %5 %2%", "%1% ok %2$ %2%", "%1% ok %-", "%1% %| x"}) {
        std::string message;
        ASSERT_NO_THROW(message = ResFormatStr(ResFormat(text) % "one" % "two")) << text;
        EXPECT_TRUE(message.starts_with("one ")) << text << " gave " << message;
    }
}

}  // namespace
