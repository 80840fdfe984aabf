// Runs, steps, breakpoints and stop requests through the kit, the kernel's execution thread and
// the fake driver's tiny program (every byte a one-byte instruction).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "debugger/kernel/core/test/FakeTarget.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkStepAlgorithm.h"
#include "platform/DynamicLibrary.h"

namespace {

const std::string kDriver = std::string(FAKE_DRIVERS_DIR) + "/fake_driver_2_2.so";

// The notifications of one request, and a wait for its end.
struct Codes : DkNotifySubscriber {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::uint32_t> seen;
    void OnNotify(std::uint32_t code) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (code == kDkNotifyRefresh) return;
        seen.push_back(code);
        if (code == kDkNotifyStopped) ended.notify_all();
    }
    // The codes since the last call, once notification 0 has come.
    std::vector<std::uint32_t> WaitForEnd() {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait_for(lock, std::chrono::seconds(10), [this] { return !seen.empty() && seen.back() == kDkNotifyStopped; });
        std::vector<std::uint32_t> codes;
        codes.swap(seen);
        return codes;
    }
};

struct Log : DkLoggingSubscriber {
    std::mutex mutex;
    std::vector<std::string> texts;
    void OnLog(std::uint32_t, const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        texts.push_back(text);
    }
};

// A breakpoint owner that answers as it is told (in the kit's numbering) and counts its calls.
struct Owner : DkExecutor {
    explicit Owner(int a) : answer(a) {}
    int Execute() override {
        ++executes;
        return answer;
    }
    int Check() override {
        ++checks;
        return 1;
    }
    int answer;
    std::atomic<int> executes{0};
    std::atomic<int> checks{0};
};

class KernelExecution : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DkInit(KERNEL_PATH), 0);
        ASSERT_EQ(DkLoadProcessor(COREDESC_PATH), 0);
        ASSERT_EQ(DkLoadDriver(kDriver.c_str()), 0);
        std::string error;
        module_ = platform::DynamicLibrary::Load(kDriver, error);
        ASSERT_TRUE(module_) << error;
        target_ = module_->EntryAs<FakeTargetEntry>("FakeTargetOf", error)();
        const char* args[] = {"--core", "sam8", "-d", "sim"};
        ASSERT_EQ(DkStartSession(4, args, nullptr), 0);
        ASSERT_EQ(DkSessionStarted(), 0);
        ASSERT_TRUE(DkZone::Find("Code", code_));
        *target_ = FakeTarget{};
        target_->codeZone = code_.GetId();
        target_->pc = 0x100;
        target_->idleAt = 0x400;
        kernel_ = DkKernelTable();
        // A call at 0x101 (three bytes the fake runs as three); everything else is a NOP.
        const std::uint8_t call[] = {0xF6, 0x02, 0x00};
        std::uint8_t status[3];
        ASSERT_EQ(DkWriteMemory8(DcLocation(code_, 0x101), 3, call, 8, status), 0);
    }
    void TearDown() override {
        ASSERT_EQ(DkExit(), 0);
        ASSERT_EQ(DkUnloadKernel(), 0);
    }

    std::uint32_t SetBreak(std::uint64_t address, Owner& owner) {
        DkBreakRecord b;
        b.location = DkLocationRecord{code_.GetId(), 0, address};
        b.text = "test";
        std::uint32_t handle = 0;
        EXPECT_EQ(DkStatus(kernel_->SetBreakpoint(&b, DkClientHandle(), &owner, &handle)), 0);
        return handle;
    }

    std::unique_ptr<platform::DynamicLibrary> module_;
    FakeTarget* target_ = nullptr;
    DkZone code_;
    const DkKernelFunctions_1* kernel_ = nullptr;
};

using Codes_ = std::vector<std::uint32_t>;

TEST_F(KernelExecution, InstructionStepsAndRunsToLocations) {
    Codes codes;
    ASSERT_EQ(DkInstructionStepInto(), 0);
    EXPECT_EQ(codes.WaitForEnd(), (Codes_{16, 1, 0}));
    EXPECT_EQ(target_->pc, 0x101u);
    EXPECT_EQ(target_->steps, 1);

    // Over a call: to the instruction after it, by a temporary breakpoint that is gone again
    // afterwards.
    ASSERT_EQ(DkInstructionStepOver(), 0);
    EXPECT_EQ(codes.WaitForEnd(), (Codes_{16, 1, 0}));
    EXPECT_EQ(target_->pc, 0x104u);
    EXPECT_EQ(target_->runs, 1);
    EXPECT_TRUE(target_->breaks.empty());

    const DkLocationRecord to[] = {{code_.GetId(), 0, 0x110}, {code_.GetId(), 0, 0x108}};
    ASSERT_EQ(DkStatus(kernel_->GoToLocations(2, to)), 0);
    EXPECT_EQ(codes.WaitForEnd(), (Codes_{16, 1, 0}));  // a run-to never reports a break decision
    EXPECT_EQ(target_->pc, 0x108u);
    EXPECT_TRUE(target_->breaks.empty());

    std::uint64_t cycles = 0;
    ASSERT_EQ(DkStatus(kernel_->GetCycleCounter(&cycles)), 0);
    EXPECT_GT(cycles, 0xffffffffull);  // all 64 bits arrive
}

TEST_F(KernelExecution, BreakpointOwnersDecideWhetherTheRunGoesOn) {
    Codes codes;
    Owner goOn(0), stop(1);
    const std::uint32_t first = SetBreak(0x108, goOn);
    const std::uint32_t second = SetBreak(0x110, stop);
    ASSERT_EQ(DkGo(), 0);
    // The owner that answers 0 lets the run go on without a notification in between.
    EXPECT_EQ(codes.WaitForEnd(), (Codes_{16, 1, 17, 0}));
    EXPECT_EQ(target_->pc, 0x110u);
    EXPECT_EQ(goOn.executes, 1);
    EXPECT_EQ(stop.executes, 1);
    EXPECT_EQ(target_->runs, 2);

    EXPECT_EQ(DkStatus(kernel_->RemoveBreakpoint(first)), 0);
    EXPECT_EQ(DkStatus(kernel_->RemoveBreakpoint(first)), 0xffff);
    EXPECT_EQ(DkStatus(kernel_->RemoveBreakpoint(second)), 0);
    EXPECT_TRUE(target_->breaks.empty());
}

TEST_F(KernelExecution, AnOwnersStepAnswerExtendsTheRequest) {
    Codes codes;
    Owner stepper(6);  // an instruction step into, then its own check
    SetBreak(0x120, stepper);
    ASSERT_EQ(DkGo(), 0);
    EXPECT_EQ(codes.WaitForEnd(), (Codes_{16, 1, 0}));  // one request from start to end
    EXPECT_EQ(target_->pc, 0x121u);
    EXPECT_EQ(stepper.executes, 1);
    EXPECT_EQ(stepper.checks, 1);

    // Two owners that want different steps stop the target.
    Owner over(3), into(6);
    SetBreak(0x130, over);
    SetBreak(0x130, into);
    ASSERT_EQ(DkGo(), 0);
    EXPECT_EQ(codes.WaitForEnd(), (Codes_{16, 1, 17, 0}));
    EXPECT_EQ(target_->pc, 0x130u);
}

TEST_F(KernelExecution, MoreHitsThanTheFirstBufferHoldsAreAllAnswered) {
    Codes codes;
    std::vector<std::unique_ptr<Owner>> owners;
    for (int i = 0; i < 300; ++i) {
        owners.push_back(std::make_unique<Owner>(0));
        SetBreak(0x140, *owners.back());
    }
    owners.back()->answer = 1;
    ASSERT_EQ(DkGo(), 0);
    EXPECT_EQ(codes.WaitForEnd(), (Codes_{16, 1, 17, 0}));
    EXPECT_EQ(target_->pc, 0x140u);
    for (const auto& owner : owners) EXPECT_EQ(owner->executes, 1);
}

TEST_F(KernelExecution, RefusedTemporaryBreakpointsFallBackToSingleSteps) {
    Codes codes;
    Log log;
    target_->refuseBreaks = -1;
    const DkLocationRecord to{code_.GetId(), 0, 0x105};
    ASSERT_EQ(DkStatus(kernel_->GoToLocations(1, &to)), 0);
    codes.WaitForEnd();
    EXPECT_EQ(target_->pc, 0x105u);
    EXPECT_EQ(target_->steps, 5);
    EXPECT_EQ(target_->runs, 0);
    ASSERT_FALSE(log.texts.empty());
    EXPECT_NE(log.texts.front().find("instruction by instruction"), std::string::npos);
}

TEST_F(KernelExecution, AStopRequestEndsARunningTarget) {
    Codes codes;
    EXPECT_EQ(DkStop(), 0xffff);  // nothing runs
    ASSERT_EQ(DkGo(), 0);
    EXPECT_EQ(DkGo(), 0xffff);  // announced all the same
    // The driver moves the address on the kernel's execution thread meanwhile.
    for (int i = 0; i < 500 && std::atomic_ref(target_->pc).load() != target_->idleAt; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(DkStopSynchronous(5), 0);
    // The refused run's announcement and the kernel thread's start may come in either order.
    Codes_ seen = codes.WaitForEnd();
    if (seen.size() == 5) std::sort(seen.begin(), seen.begin() + 3);
    EXPECT_EQ(seen, (Codes_{1, 16, 16, 17, 0}));
    EXPECT_EQ(target_->pc, 0x400u);
    EXPECT_FALSE(DkIsTargetExecuting());
}

TEST_F(KernelExecution, ClientsDriveStepAlgorithmsThemselves) {
    DkStepAlgorithmHandle* into = kernel_->NewStepAlgorithm(7, nullptr, 0);
    ASSERT_NE(into, nullptr);
    EXPECT_EQ(kernel_->StepAlgorithmStart(into), 2u);
    DkLocationRecord* locations = nullptr;
    EXPECT_EQ(kernel_->StepAlgorithmLocations(into, &locations), 0u);
    EXPECT_EQ(locations, nullptr);
    kernel_->StepAlgorithmOnStep(into);
    EXPECT_EQ(kernel_->StepAlgorithmStart(into), 0u);
    kernel_->FreeStepAlgorithm(into);

    DkStepAlgorithmHandle* over = kernel_->NewStepAlgorithm(8, nullptr, 0);
    EXPECT_EQ(kernel_->StepAlgorithmStart(over), 2u);  // not a call: one instruction
    kernel_->FreeStepAlgorithm(over);
    target_->pc = 0x101;
    over = kernel_->NewStepAlgorithm(8, nullptr, 0);
    EXPECT_EQ(kernel_->StepAlgorithmStart(over), 1u);
    ASSERT_EQ(kernel_->StepAlgorithmLocations(over, &locations), 1u);
    EXPECT_EQ(locations[0].address, 0x104u);
    kernel_->FreeArray5(locations);
    kernel_->StepAlgorithmOnStop(over, 0);
    EXPECT_EQ(kernel_->StepAlgorithmStart(over), 0u);
    kernel_->FreeStepAlgorithm(over);

    // The kit's shared handle: copies drive one algorithm.
    DkStepAlgorithm algorithm = DkStepAlgorithm::InstructionStepInto(nullptr);
    DkStepAlgorithm copy = algorithm;
    EXPECT_EQ(copy.NextAction(), 2);
    std::vector<DcLocation> none;
    algorithm.GetLocations(none);
    EXPECT_TRUE(none.empty());
    algorithm.OnInstructionStepped();
    EXPECT_EQ(copy.NextAction(), 0);
    DkStepAlgorithm overInKit = DkStepAlgorithm::InstructionStepOver(nullptr);
    EXPECT_EQ(overInKit.NextAction(), 1);
    std::vector<DcLocation> where;
    overInKit.GetLocations(where);
    ASSERT_EQ(where.size(), 1u);
    EXPECT_EQ(where[0].GetAddress(), 0x104u);
}

}  // namespace
