// Exit codes of the driver for failures that no command line provokes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/compiler_core/src/setup/SuContinuation.h"
#include "core/compiler_core/src/driver/SuDriver.h"
#include "core/compiler_core/src/setup/SuEndHandle.h"
#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"

namespace {

// Drives SuMain with a target whose set-up fails and compares the exit code and error text. The
// way of failing is a functor type: MakeFailingTarget turns it into a factory without parameters,
// which SuMain receives as its third argument. Each EXPECT_EXIT statement runs in a child process,
// where std::exit hands SuMain's result to the parent as the status. The last test leaves the
// driver out and checks the end handles alone.
char program[] = "quillc";
char source[] = "a.c";
char* arguments[] = {program, source, nullptr};

// A target whose set-up fails in the way the test asks for.
template <class Failure>
class FailingTarget : public SuTargetSetupSystem {
public:
    // Runs the continuation first, so the failure is raised on the way back, once the rest of the
    // chain has returned.
    void Setup(SuTargetSetup&, SuContinuation& continuation) override {
        continuation.Run();
        Failure()();
    }
};

struct ThrowUnexpected {
    void operator()() { throw std::runtime_error("boom"); }
};
struct ThrowBadAlloc {
    void operator()() { throw MsConsole::BadAlloc(); }
};
struct FailCheck {
    void operator()() { GeAssert(false, "check %d failed", 7); }
};
struct AllocateTooMuch {
    // 2 to the power of 60 bytes cannot be had, so the call throws std::bad_alloc. It calls the
    // operator function directly because a compiler may drop an unused new-expression. The shifted
    // 1 is a std::size_t, as an int has too few bits.
    void operator()() { ::operator delete(::operator new(std::size_t{1} << 60)); }
};

template <class Failure>
SuTargetSetupSystem* MakeFailingTarget() {
    return new FailingTarget<Failure>();
}

}  // namespace

TEST(SuDriverDeathTest, UnexpectedExceptionIsAnInternalErrorWithExitCode3) {
    EXPECT_EXIT(std::exit(SuMain(2, arguments, MakeFailingTarget<ThrowUnexpected>)), testing::ExitedWithCode(3),
                "Internal error: \\[any\\]: Unexpected exception\nFatal error detected, aborting.");
}

TEST(SuDriverDeathTest, OutOfMemoryIsReportedAfterTheHandlerWithExitCode3) {
    EXPECT_EXIT(std::exit(SuMain(2, arguments, MakeFailingTarget<ThrowBadAlloc>)), testing::ExitedWithCode(3),
                "Out of memory");
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer ends the process on an impossible allocation
    EXPECT_EXIT(std::exit(SuMain(2, arguments, MakeFailingTarget<AllocateTooMuch>)), testing::ExitedWithCode(3),
                "Out of memory");
#endif
}

TEST(SuDriverDeathTest, FailedInternalCheckDuringTheSetUpGivesExitCode3) {
    EXPECT_EXIT(std::exit(SuMain(2, arguments, MakeFailingTarget<FailCheck>)), testing::ExitedWithCode(3),
                "Internal error: \\[CoreUtil/General\\]: check 7 failed");
}

TEST(SuEndHandles, RunInTheOrderOfRegistration) {
    // Static because a member function of a local class cannot use an automatic variable of the
    // enclosing function.
    static std::vector<int> order;
    class Handle : public PaMainInternal::Handle {
    public:
        explicit Handle(int n) : n_(n) {}
        void Finish() override { order.push_back(n_); }

    private:
        int n_;
    };
    SuAddEndHandle(std::make_unique<Handle>(1));
    SuAddEndHandle(std::make_unique<Handle>(2));
    SuRunEndHandles();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}
