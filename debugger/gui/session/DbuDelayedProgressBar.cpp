/*
 * Measures how long a piece of work has been running and puts up a progress dialog once the delay
 * has passed. The work calls Step regularly, directly or through DbuProgressStep, which reaches
 * the bar constructed last. Step does everything: it reads the clock, shows the dialog, lets
 * Cancel clicks through and moves the bar.
 */
#include "debugger/gui/session/DbuDelayedProgressBar.h"

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A newer bar replaces an older one here, and its destruction leaves null rather than bringing the
// older one back.
DbuDelayedProgressBar* current = nullptr;

}  // namespace

std::int64_t DbuDelayedProgressBar::SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The delay is measured on a clock that runs while the thread waits for the target: the
// processor time of the process hardly moves then, and the bar would never appear.
DbuDelayedProgressBar::DbuDelayedProgressBar(const std::string& title, std::int32_t low, std::int32_t high,
                                             int delaySeconds, std::uint32_t stepInterval, bool cancellable,
                                             Clock clock)
    : title_(title), low_(low), high_(high), delay_(std::int64_t{delaySeconds} * 1000), interval_(stepInterval),
      cancellable_(cancellable), clock_(std::move(clock)) {
    setObjectName(cancellable ? "5136" : "5132");
    setWindowTitle("Dialog");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("11608");
    layout->addWidget(bar_);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("2");
    layout->addWidget(cancel_);
    cancel_->setVisible(cancellable);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    last_ = clock_();
    current = this;
}

DbuDelayedProgressBar::~DbuDelayedProgressBar() {
    if (current == this) current = nullptr;
}

void DbuDelayedProgressBar::SetRange(std::int32_t low, std::int32_t high) {
    low_ = low;
    high_ = high;
    // Before the dialog is shown the limits are only kept; Step applies them when it shows the
    // bar.
    if (shown_) bar_->setRange(low_, high_);
}

bool DbuDelayedProgressBar::Step(std::int32_t position) {
    // With an interval of 3, the first two calls return here and the third goes on; 0 or 1 lets
    // every call through.
    if (++calls_ < interval_) return false;
    calls_ = 0;
    const std::int64_t now = clock_();
    // Kept because showing the dialog overwrites `last_`. With a delay of 2000 and a call after
    // 2100 ms, the difference below is still 2100, so the bar gets its position in the same call
    // that shows it.
    const std::int64_t before = last_;
    if (!shown_) {
        if (now - last_ < delay_) return false;
        bar_->setRange(low_, high_);
        setWindowTitle(QString::fromStdString(title_));
        cancel_->setVisible(cancellable_);
        show();
        shown_ = true;
        last_ = now;
    }
    if (cancellable_) {
        // A Cancel click is delivered while events are processed here. The flag is not cleared
        // again, so later calls that get this far also return true.
        QApplication::processEvents();
        if (cancelled_) return true;
    }
    if (now - before <= 500) return false;
    bar_->setValue(std::min(position, high_));
    last_ = now;
    return false;
}

bool DbuProgressStep(std::int32_t position) { return current && current->Step(position); }
