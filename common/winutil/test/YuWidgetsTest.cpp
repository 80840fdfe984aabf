/*
 * Tests a combo box with a history and a periodic timer, both of which need a running Qt
 * application. A global test environment creates that application before the first test and
 * destroys it after the last. The tests send real key events and let the event loop run to see the
 * effects.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <QTest>

#include "common/winutil/YuCmdComboBox.h"
#include "common/winutil/YuPeriodical.h"

namespace {

// The application lives from the first test to the last and goes before the statics do.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to these arguments, so they must outlive it.
        static int argc = 1;
        static char name[] = "winutil_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};
// googletest takes ownership of the environment and deletes it.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

TEST(YuCmdComboBox, EnterAddsATextOnceAndAlwaysNotifies)
{
    YuCmdComboBox box;
    int commands = 0;
    QObject::connect(&box, &YuCmdComboBox::EnterCommand, [&] { ++commands; });
    box.show();
    // The second round enters the same text: the command is sent again, but the history keeps one
    // entry.
    for (int i = 0; i < 2; ++i) {
        box.setEditText("needle");
        QTest::keyClick(&box, Qt::Key_Return);
    }
    EXPECT_EQ(commands, 2);
    EXPECT_EQ(box.History(), std::vector<std::string>{"needle"});
    box.AddToHistory("other");
    EXPECT_EQ(box.History(), (std::vector<std::string>{"other", "needle"}));
}

struct Counter : YuPeriodical {
    void OnTick() override { ++ticks; }
    int ticks = 0;
};

TEST(YuPeriodical, EachReceivesItsOwnTicks)
{
    Counter fast, slow;
    ASSERT_TRUE(fast.Start(10));
    EXPECT_FALSE(fast.Start(10));
    ASSERT_TRUE(slow.Start(1000));
    // Waiting here runs the event loop, which delivers the ticks. About twelve fit in at an
    // interval of 10, and asking for three leaves room for a slow machine.
    QTest::qWait(120);
    fast.Stop();
    slow.Stop();
    EXPECT_GE(fast.ticks, 3);
    EXPECT_EQ(slow.ticks, 0);
    EXPECT_FALSE(fast.IsRunning());
}

}  // namespace
