#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>

#include "debugger/gui/session/DbuDelayedProgressBar.h"

namespace {

// One application object for the program's tests, made before the first and gone after the last.
class App : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "progress_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] const bool kAppRegistered = (::testing::AddGlobalTestEnvironment(new App), true);

struct FakeClock {
    std::int64_t now = 0;
    DbuDelayedProgressBar::Clock Get() {
        return [this] { return now; };
    }
};

QProgressBar* Bar(DbuDelayedProgressBar& dialog) { return dialog.findChild<QProgressBar*>("11608"); }
QPushButton* Cancel(DbuDelayedProgressBar& dialog) { return dialog.findChild<QPushButton*>("2"); }

TEST(DbuDelayedProgressBar, AnOperationShorterThanTheDelayShowsNothing) {
    FakeClock clock;
    DbuDelayedProgressBar bar("Programming", 0, 100, 2, 1, false, clock.Get());
    for (clock.now = 0; clock.now <= 1500; clock.now += 100)
        EXPECT_FALSE(bar.Step(static_cast<std::int32_t>(clock.now / 20)));
    EXPECT_FALSE(bar.Shown());
    EXPECT_FALSE(bar.isVisible());
}

// Shown once the delay has passed, with its title and range; the bar moves only after half a
// second, never past the range; only every n-th step looks at the clock.
TEST(DbuDelayedProgressBar, ALongOperationShowsTheBarAfterTheDelay) {
    FakeClock clock;
    DbuDelayedProgressBar bar("Programming flash memory", 0, 50, 1, 2, false, clock.Get());
    clock.now = 1000;
    EXPECT_FALSE(bar.Step(10));  // the first call of two does nothing
    EXPECT_FALSE(bar.Shown());
    EXPECT_FALSE(bar.Step(10));
    ASSERT_TRUE(bar.Shown());
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.windowTitle().toStdString(), "Programming flash memory");
    EXPECT_EQ(Bar(bar)->maximum(), 50);
    EXPECT_FALSE(Cancel(bar)->isVisible());
    EXPECT_EQ(Bar(bar)->value(), 10);
    clock.now = 1300;
    bar.Step(20);
    bar.Step(20);
    EXPECT_EQ(Bar(bar)->value(), 10);
    clock.now = 1600;
    bar.Step(80);
    EXPECT_FALSE(bar.Step(80));
    EXPECT_EQ(Bar(bar)->value(), 50);
    EXPECT_TRUE(DbuProgressStep(5) == false);
}

TEST(DbuDelayedProgressBar, OnlyACancellableBarCanBeCancelled) {
    FakeClock clock;
    {
        DbuDelayedProgressBar bar("Fixed", 0, 10, 0, 1, false, clock.Get());
        EXPECT_FALSE(bar.Step(1));
        Cancel(bar)->click();
        EXPECT_FALSE(bar.Step(2));
    }
    EXPECT_FALSE(DbuProgressStep(1));  // no bar any more
    DbuDelayedProgressBar bar("Cancellable", 0, 10, 0, 1, true, clock.Get());
    EXPECT_FALSE(bar.Step(1));
    EXPECT_TRUE(Cancel(bar)->isVisible());
    Cancel(bar)->click();
    EXPECT_TRUE(bar.Step(2));
    EXPECT_TRUE(DbuProgressStep(3));
}

}  // namespace
