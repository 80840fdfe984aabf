/*
 * Checks how prompts are answered without a user. A prompt passed to ShowPrompt goes to the
 * current reporter, which is the one writing to stderr unless a ScopedReporter has put another in
 * its place. The fake records what it was asked, so the tests can tell which reporter got a
 * prompt.
 */
#include "platform/Reporter.h"

#include <gtest/gtest.h>

namespace {

using platform::Reporter;

class FakeReporter : public Reporter {
public:
    Answer Ask(const Prompt& prompt) override
    {
        seen.push_back(prompt.text);
        // Differs from the Yes that the default reporter gives to the same prompt in the last
        // test, so the answer shows who replied.
        return Answer::No;
    }
    std::vector<std::string> seen;
};

TEST(Reporter, DefaultAnswersTheDefaultButton)
{
    using B = Reporter::Buttons;
    using A = Reporter::Answer;
    struct Case { B buttons; int defaultButton; A answer; };
    // The index counts the buttons from zero in the order of the set's name: 2 in YesNoCancel is
    // Cancel, 1 in AbortRetryIgnore is Retry.
    const Case cases[] = {
        {B::Ok, 0, A::Ok},
        {B::YesNo, 0, A::Yes},
        {B::YesNo, 1, A::No},
        {B::YesNoCancel, 2, A::Cancel},
        {B::OkCancel, 1, A::Cancel},
        {B::AbortRetryIgnore, 1, A::Retry},
        {B::RetryCancel, 0, A::Retry},
        {B::YesNo, 5, A::Yes},  // out of range: the first button
        {B::YesNo, -1, A::Yes},
    };
    for (const Case& c : cases) {
        Reporter::Prompt prompt;
        prompt.buttons = c.buttons;
        prompt.defaultButton = c.defaultButton;
        EXPECT_EQ(platform::DefaultAnswer(prompt), c.answer);
    }
    EXPECT_EQ(static_cast<int>(Reporter::Answer::Yes), 6);  // the system's result numbers
    EXPECT_EQ(static_cast<int>(Reporter::Answer::No), 7);
}

TEST(Reporter, StderrReporterWritesAndDoesNotBlock)
{
    Reporter::Prompt prompt;
    prompt.text = "Save changes?";
    prompt.caption = "benchide";
    prompt.buttons = Reporter::Buttons::YesNoCancel;
    prompt.defaultButton = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ShowPrompt(prompt), Reporter::Answer::No);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "benchide: Save changes?\n");
}

TEST(Reporter, InstalledFakeReceivesPromptsUntilItsScopeEnds)
{
    FakeReporter fake;
    Reporter::Prompt prompt;
    prompt.text = "question";
    prompt.buttons = Reporter::Buttons::YesNo;
    {
        platform::ScopedReporter scope(fake);
        EXPECT_EQ(&platform::CurrentReporter(), &fake);
        EXPECT_EQ(platform::ShowPrompt(prompt), Reporter::Answer::No);
    }
    EXPECT_EQ(fake.seen, std::vector<std::string>{"question"});
    // Leaving the block must uninstall the fake, which is a local object and would otherwise be
    // left dangling.
    EXPECT_NE(&platform::CurrentReporter(), &fake);
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ShowPrompt(prompt), Reporter::Answer::Yes);
    // Without a caption the "caption: " prefix is dropped as well.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "question\n");
}

}  // namespace
