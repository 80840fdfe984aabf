#pragma once
#include <string>

namespace platform {

// The one way library and program code shows a message box or asks the user something. The
// IDE installs a reporter that shows a box on the GUI thread; console programs, batch runs and
// tests use the default one, which writes the message to standard error and answers the
// prompt's default button at once, so nothing ever blocks waiting for a user who is not there.
// The answers carry the numbers of the system's message-box results.
class Reporter {
public:
    enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
    enum class Icon { None, Error, Question, Warning, Information };
    enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

    struct Prompt {
        std::string text;
        std::string caption;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        // Index of the default button among the buttons (0 = first).
        int defaultButton = 0;
    };

    virtual ~Reporter() = default;
    virtual Answer Ask(const Prompt& prompt) = 0;
};

// The answer of a prompt's default button (the first button when the index is out of range).
Reporter::Answer DefaultAnswer(const Reporter::Prompt& prompt);

// Writes "caption: text" (or the text alone) to standard error and answers the default button.
class StderrReporter : public Reporter {
public:
    Answer Ask(const Prompt& prompt) override;
};

// The reporter in use in this module; the default one until another is installed.
Reporter& CurrentReporter();
// Installs a reporter (null: the default one again) and returns the one it replaces. The caller
// keeps ownership and keeps the reporter alive while it is installed.
Reporter* InstallReporter(Reporter* reporter);

// Shows a prompt through the current reporter.
Reporter::Answer ShowPrompt(const Reporter::Prompt& prompt);

// Installs a reporter for the lifetime of a scope (tests install fakes this way).
class ScopedReporter {
public:
    explicit ScopedReporter(Reporter& reporter) : previous_(InstallReporter(&reporter)) {}
    ~ScopedReporter() { InstallReporter(previous_); }
    ScopedReporter(const ScopedReporter&) = delete;
    ScopedReporter& operator=(const ScopedReporter&) = delete;

private:
    Reporter* previous_;
};

}  // namespace platform
