/*
 * Checks that a reported internal error prints one bounded line, throws DuInternalErrorException
 * and leaves the process running. Most cases run under a fixture that installs the kernel's
 * handler; the last one installs a silent handler instead.
 */
#include <string>

#include <gtest/gtest.h>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/internalerror/DuInternalError.h"

namespace {

struct DuKernelHandler : ::testing::Test {
    void SetUp() override { previous = GeSetInternalErrorHandler(&DuKernelInternalErrorHandler); }
    // The handler is process-wide, so the earlier one is put back for the tests that follow.
    void TearDown() override { GeSetInternalErrorHandler(previous); }
    GeInternalErrorHandler previous = nullptr;
};

TEST_F(DuKernelHandler, ReportsOnStandardOutputAndAbandonsTheOperation) {
    testing::internal::CaptureStdout();
    EXPECT_THROW(GeInternalError("TvLabel - illegal kind"), DuInternalErrorException);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GeInternalError('TvLabel - illegal kind')\n\n");
}

TEST_F(DuKernelHandler, OverlongChecksAreCutNotFatal) {
    // A check text far beyond every buffer: formatted, cut, reported, and the process goes on.
    const std::string huge(5000, 'x');
    testing::internal::CaptureStdout();
    try {
        GeAssert(false, "%s", huge.c_str());
        FAIL() << "the operation was not abandoned";
    } catch (const DuInternalErrorException& error) {
        EXPECT_EQ(std::string(error.what()).size(), 1999u);  // GeAssert's own limit
    }
    const std::string line = testing::internal::GetCapturedStdout();
    // The opening takes 17 characters, the text 1999 and the closing 2, which makes 2018. The cut
    // to 1023 drops the closing quote and bracket, so the line ends in x; the two line ends are
    // added after the cut.
    ASSERT_EQ(line.size(), DuInternalErrorLineLimit + 2);
    EXPECT_EQ(line.substr(0, 17), "GeInternalError('");
    EXPECT_EQ(line.substr(line.size() - 3), "x\n\n");
}

TEST_F(DuKernelHandler, FormattedTextsAreCutAtTwoThousandCharacters) {
    const std::string huge(3000, 'y');
    testing::internal::CaptureStdout();
    try {
        GeInternalErrorFormat("line %d: %s", 522, huge.c_str());
        FAIL() << "the operation was not abandoned";
    } catch (const DuInternalErrorException& error) {
        const std::string text = error.what();
        EXPECT_EQ(text.size(), DuInternalErrorFormatLimit);
        EXPECT_EQ(text.substr(0, 10), "line 522: ");
    }
    // Ends the capture; the printed line is not examined here.
    testing::internal::GetCapturedStdout();
}

TEST(DuInternalError, AbandonsEvenWhenTheInstalledHandlerReturns) {
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler([](const char*) {});
    EXPECT_THROW(DuInternalError("broken"), DuInternalErrorException);
    GeSetInternalErrorHandler(previous);
}

}  // namespace
