#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>

class QProgressBar;
class QPushButton;

// A modeless progress dialog that appears only when the work lasts longer than its delay, and
// that can offer a Cancel button. Only every n-th call of Step looks at the clock, and the bar
// moves at most about every half second. GUI thread only.
class DbuDelayedProgressBar : public QDialog {
public:
    // Milliseconds of a clock that runs while the GUI thread waits.
    using Clock = std::function<std::int64_t()>;
    static std::int64_t SteadyMilliseconds();

    DbuDelayedProgressBar(const std::string& title, std::int32_t low, std::int32_t high, int delaySeconds,
                          std::uint32_t stepInterval, bool cancellable, Clock clock = SteadyMilliseconds);
    ~DbuDelayedProgressBar() override;

    void SetRange(std::int32_t low, std::int32_t high);
    // True when the user asked to cancel.
    bool Step(std::int32_t position);
    bool Shown() const { return shown_; }

private:
    std::string title_;
    std::int32_t low_, high_;
    std::int64_t delay_;
    std::uint32_t interval_;
    std::uint32_t calls_ = 0;
    bool cancellable_;
    bool cancelled_ = false;
    bool shown_ = false;
    std::int64_t last_;
    Clock clock_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

// Step of the progress bar made last (false when there is none).
bool DbuProgressStep(std::int32_t position);
