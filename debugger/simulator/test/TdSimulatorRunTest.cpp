#include <gtest/gtest.h>

#include <cstdint>

#include "debugger/kit/DkRecords.h"
#include "debugger/simulator/TdSimulator.h"

namespace {

constexpr std::uint16_t kTick = 0x100;

// The kernel's code break on a loop that never ends (NOP at `kTick`, then JR back to it), and
// the driver's answers to its runs, as the kernel drives them: each run that reaches the break
// reports it, and the kernel asks its owner before the next run.
class TdSimulatorRun : public ::testing::Test {
protected:
    void SetUp() override {
        const char* const options[] = {"--core", "sam8", "-d", "sim"};
        sim_.Configure(4, options);
        const std::uint8_t loop[] = {0xFF, 0x8B, 0xFD};
        ASSERT_EQ(sim_.WriteMemory(DkLocationRecord{TdState::kCode, 0, kTick}, sizeof loop, loop, nullptr), 0);
        ASSERT_EQ(sim_.SetPc(DkLocationRecord{TdState::kCode, 0, kTick}), 0);
        DkBreakRecord tick;
        tick.location = DkLocationRecord{TdState::kCode, 0, kTick};
        tick.kind = kDkBreakCode;
        tick.flag = 1;
        std::uint32_t handle = 0;
        ASSERT_EQ(sim_.SetBreak(tick, handle), 0);
        // The PC was set from outside: the first run stops at its break before the NOP runs.
        ASSERT_EQ(Go(), 1u);
    }

    // One run: the number of the kernel's breaks it reports.
    std::uint32_t Go() {
        std::uint32_t reported = 99;
        EXPECT_EQ(sim_.Go(reported), 0);
        return reported;
    }
    std::uint16_t Pc() {
        DkLocationRecord pc;
        EXPECT_EQ(sim_.GetPc(pc), 0);
        return static_cast<std::uint16_t>(pc.address);
    }

    TdSimulator sim_;
};

// A stop that comes while the kernel handles a break (between two runs) ends the next run before
// its first instruction, at the break already reported: that run reports nothing, and the break
// is reported again only when the loop comes back to it.
TEST_F(TdSimulatorRun, AStopBetweenTwoRunsReportsTheBreakItFindsNoSecondTime) {
    ASSERT_EQ(Go(), 1u);
    const std::uint64_t reached = sim_.Cycles();
    EXPECT_GT(reached, 0u);
    EXPECT_EQ(Pc(), kTick);

    sim_.Stop();
    EXPECT_EQ(Go(), 0u);
    EXPECT_EQ(sim_.Cycles(), reached);
    EXPECT_EQ(Pc(), kTick);

    EXPECT_EQ(Go(), 1u);
    EXPECT_GT(sim_.Cycles(), reached);
    EXPECT_EQ(Pc(), kTick);

    // A step that the stop ends the same way reports nothing either; the next one runs the NOP.
    sim_.Stop();
    std::uint32_t reported = 99;
    EXPECT_EQ(sim_.Step(reported), 0);
    EXPECT_EQ(reported, 0u);
    EXPECT_EQ(Pc(), kTick);
    EXPECT_EQ(sim_.Step(reported), 0);
    EXPECT_EQ(reported, 0u);
    EXPECT_EQ(Pc(), kTick + 1);
    // The JR comes back to the break: a step that arrives at it reports it.
    EXPECT_EQ(sim_.Step(reported), 0);
    EXPECT_EQ(reported, 1u);
    EXPECT_EQ(Pc(), kTick);
}

}  // namespace
