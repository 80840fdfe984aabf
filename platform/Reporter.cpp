/*
 * Sends prompts to the installed reporter, or to a standard-error fallback when there is none. A
 * single atomic pointer holds the choice; ShowPrompt looks it up for each prompt, so a newly
 * installed reporter takes effect from the next one.
 */
#include "platform/Reporter.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

// Installed reporter; null means the default one. Installing happens at start-up or in tests.
std::atomic<Reporter*> installed{nullptr};

}  // namespace

Reporter::Answer DefaultAnswer(const Reporter::Prompt& prompt)
{
    using A = Reporter::Answer;
    auto pick = [&](std::initializer_list<A> answers) {
        const int index = prompt.defaultButton;
        // For OkCancel, index 1 gives Cancel, while 2 or -1 falls back to Ok.
        return index >= 0 && static_cast<size_t>(index) < answers.size() ? answers.begin()[index] : *answers.begin();
    };
    switch (prompt.buttons) {
    case Reporter::Buttons::Ok: return A::Ok;
    case Reporter::Buttons::OkCancel: return pick({A::Ok, A::Cancel});
    case Reporter::Buttons::AbortRetryIgnore: return pick({A::Abort, A::Retry, A::Ignore});
    case Reporter::Buttons::YesNoCancel: return pick({A::Yes, A::No, A::Cancel});
    case Reporter::Buttons::YesNo: return pick({A::Yes, A::No});
    case Reporter::Buttons::RetryCancel: return pick({A::Retry, A::Cancel});
    }
    // Reached only when buttons holds a value outside the enumeration.
    return A::Ok;
}

Reporter::Answer StderrReporter::Ask(const Prompt& prompt)
{
    if (prompt.caption.empty())
        std::fprintf(stderr, "%s\n", prompt.text.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", prompt.caption.c_str(), prompt.text.c_str());
    std::fflush(stderr);
    return DefaultAnswer(prompt);
}

Reporter& CurrentReporter()
{
    static StderrReporter fallback;
    // The acquire load pairs with the exchange in InstallReporter, so a thread that sees the new
    // pointer also sees the object as it was set up before installing.
    Reporter* reporter = installed.load(std::memory_order_acquire);
    return reporter ? *reporter : fallback;
}

Reporter* InstallReporter(Reporter* reporter)
{
    return installed.exchange(reporter, std::memory_order_acq_rel);
}

Reporter::Answer ShowPrompt(const Reporter::Prompt& prompt)
{
    return CurrentReporter().Ask(prompt);
}

}  // namespace platform
