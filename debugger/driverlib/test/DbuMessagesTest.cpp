/*
 * Checks where messages, warnings and errors go in interactive and batch mode, and how a pending
 * status is taken. In interactive mode a capture function records severity and text, and deferred
 * texts wait for a flush. In batch mode warnings and errors are read from stderr, plain messages
 * vanish, and errors arrive as exceptions carrying a code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger/driverlib/DbuMessages.h"

namespace {

std::vector<std::string> logged;
void Capture(std::uint32_t severity, const char* text) { logged.push_back(std::to_string(severity) + ":" + text); }

// The switches are process-wide and batch mode never goes off: the interactive paths are
// tested before the batch ones, in one test.
TEST(DbuMessages, DeferralFlushBatchAndErrors) {
    DbuSetLogFunction(Capture);
    logged.clear();
    DbuSetDeferWarnings(true);
    DbuShowWarning("disk low");
    EXPECT_TRUE(logged.empty());
    // The answer tells whether a warning was among the flushed texts; the second call finds
    // nothing left and gives false.
    EXPECT_TRUE(DbuFlushDeferredMessages());
    EXPECT_EQ(logged, std::vector<std::string>{"1:Warning: disk low"});
    EXPECT_FALSE(DbuFlushDeferredMessages());
    DbuSetDeferWarnings(false);

    DbuSetDeferMessages(true);
    DbuMessageF("loaded %d bytes", 42);
    EXPECT_FALSE(DbuFlushDeferredMessages());  // messages only: no warning among them
    EXPECT_EQ(logged.back(), "1:loaded 42 bytes");
    DbuSetDeferMessages(false);

    // A formatted text longer than the buffer is cut, never overflows.
    const std::string longText(5000, 'x');
    DbuMessageF("%s", longText.c_str());
    // 1999 characters remain, which with the terminating zero fill 2000 bytes.
    EXPECT_EQ(logged.back().size(), std::string("1:").size() + 1999);

    DbuSetBatchMode();
    logged.clear();
    testing::internal::CaptureStderr();
    DbuShowMessage("dropped");
    DbuShowWarning("to stderr");
    try {
        DbuUserError(7, "bad option");
        FAIL();
    } catch (const DbuErrorException& e) {
        EXPECT_EQ(e.Code(), 7);
    }
    try {
        DbuFatalError("target lost");
        FAIL();
    } catch (const DbuErrorException& e) {
        // A fatal error takes no code from its caller and carries 1.
        EXPECT_EQ(e.Code(), 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: to stderr\nUser error: bad option\nFatal error: target lost \n\nSession aborted!\n");
    EXPECT_TRUE(logged.empty());
    EXPECT_THROW(DbuThrowError(), DbuErrorException);
}

TEST(DbuMessages, PendingStatusIsTakenOnceThenHandled) {
    // Starts at 1 so that the 0 below proves the status is written even when nothing is pending.
    std::int16_t status = 1;
    DbuClearPendingStatus();
    EXPECT_FALSE(DbuTakeStatus(status, true));
    EXPECT_EQ(status, 0);
    DbuSetPendingStatus(true);
    DbuSetPendingStatus(false);  // a pending status is not replaced
    EXPECT_TRUE(DbuTakeStatus(status, true));
    EXPECT_EQ(status, -4);
    // Once taken with true, the status changes from -4 to 10, while the takes with false below
    // repeat -2.
    EXPECT_TRUE(DbuTakeStatus(status, true));
    EXPECT_EQ(status, 10);
    DbuClearPendingStatus();
    DbuSetPendingStatus(false);
    EXPECT_TRUE(DbuTakeStatus(status, false));
    EXPECT_EQ(status, -2);
    EXPECT_TRUE(DbuTakeStatus(status, false));
    EXPECT_EQ(status, -2);
    DbuClearPendingStatus();
}

}  // namespace
