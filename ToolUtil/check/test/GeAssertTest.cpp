/*
 * Checks that a failed check reaches the installed handler with its formatted text, that a true
 * one does not, and how cutting, throwing handlers and the default handler behave. The handler is
 * one setting for the whole process, so the fixture installs a recording one before each test and
 * puts the previous one back afterwards.
 */
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"

namespace {

// Global because a handler is a plain function pointer and cannot carry a reference to the
// fixture.
std::vector<std::string> reported;

void Record(const char* text) { reported.emplace_back(text); }

// A type of its own, so that the catch below cannot take some other runtime error for the
// handler's.
struct AbandonOperation : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Abandon(const char* text) { throw AbandonOperation(text); }

struct GeAssertTest : ::testing::Test {
    void SetUp() override {
        reported.clear();
        previous = GeSetInternalErrorHandler(&Record);
    }
    // Runs after a failed assertion too, so a handler installed by one test does not reach the
    // next.
    void TearDown() override { GeSetInternalErrorHandler(previous); }
    GeInternalErrorHandler previous = nullptr;
};

TEST_F(GeAssertTest, TrueConditionReportsNothing) {
    const std::string huge(5000, 'x');
    GeAssert(true, "%s", huge.c_str());
    GeAssert(1 == 1, "Illegal index");
    EXPECT_TRUE(reported.empty());
}

TEST_F(GeAssertTest, FailedCheckHandsTheFormattedTextToTheHandler) {
    GeAssert(false, "Illegal index");
    GeAssert(2 > 3, "Field index too large: %lu", 70000ul);
    GeAssert(nullptr != nullptr, "Register set contains unresolved virtual resource: %d", -4);
    // Accounts for the empty last entry in the expected list: null is handed on as an empty text.
    GeInternalError(nullptr);
    EXPECT_EQ(reported, (std::vector<std::string>{
                            "Illegal index", "Field index too large: 70000",
                            "Register set contains unresolved virtual resource: -4", ""}));
}

TEST_F(GeAssertTest, LongTextsAreCutNotFatal) {
    struct Case { std::size_t length; std::size_t reportedLength; };
    // The limit of 2000 includes the terminator: 1999 characters fit whole, while 2000 lose their
    // last one.
    const Case cases[] = {{1999, 1999}, {2000, 1999}, {2001, 1999}, {10000, 1999}};
    for (const Case& c : cases) {
        reported.clear();
        std::string text(c.length, 'a');
        // A distinct first letter shows that the beginning of the text is kept.
        text[0] = 'S';
        GeAssert(false, "%s", text.c_str());
        ASSERT_EQ(reported.size(), 1u) << c.length;
        EXPECT_EQ(reported[0], text.substr(0, c.reportedLength)) << c.length;
    }
}

TEST_F(GeAssertTest, AHandlerMayAbandonTheOperation) {
    GeSetInternalErrorHandler(&Abandon);
    bool continued = false;
    try {
        GeAssert(false, "EctDUChainAnalyzer::FindChain - No chain found");
        continued = true;
    } catch (const AbandonOperation& e) {
        EXPECT_STREQ(e.what(), "EctDUChainAnalyzer::FindChain - No chain found");
    }
    EXPECT_FALSE(continued);
    // Installing a handler returns the one before it, which shows that Abandon stayed installed
    // after it threw.
    EXPECT_EQ(GeSetInternalErrorHandler(&Record), &Abandon);
}

TEST_F(GeAssertTest, DefaultHandlerWritesToStandardErrorAndReturns) {
    GeSetInternalErrorHandler(nullptr);
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    std::fflush(stderr);
    // Keeps the real standard error so that it can be restored once descriptor 2 has been pointed
    // at the temporary file.
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    GeAssert(false, "Illegal index %d", 3);
    std::fflush(stderr);
    // Restored before the expectations, so that their own messages do not end up in the capture.
    dup2(saved, 2);
    close(saved);
    std::rewind(capture);
    char buffer[200] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, capture);
    std::fclose(capture);
    EXPECT_EQ(std::string(buffer, n), "Internal error: [CoreUtil/General]: Illegal index 3\n");
    EXPECT_TRUE(reported.empty());
}

}  // namespace
