/*
 * Runs TduBreakpointManager with a TdHardwareBreakpoint handler over a link to a test pod, and
 * checks numbering, refusals and the usage list. The link is opened first, and the captured line
 * then shows the exact frames that reached the pod.
 */
#include "debugger/emulator/TduBreakpointManager.h"

#include <gtest/gtest.h>

#include "debugger/emulator/EmulatorLink.h"
#include "debugger/emulator/test/PodLine.h"

namespace {

DbuLowLevelBreak Break(std::uint64_t address, std::uint32_t kind, std::int32_t extra = 0) {
    DbuLowLevelBreak b;
    b.location = DcLocation(2, address);
    b.kind = kind;
    b.extra = extra;
    b.text = "bp";
    return b;
}

TEST(TduBreakpointManager, HardwareBreakpointsTakeTheLowestFreeNumberAndReachThePod) {
    emutest::PodLine line(true);
    EmulatorLink link(nullptr);
    link.Open("COM1", "");
    TdHardwareBreakpoint hardware(link);
    TduBreakpointManager manager;
    manager.AddHandler(&hardware);
    EXPECT_EQ(manager.Set(Break(0x1234, 0)), 0);
    EXPECT_EQ(manager.Set(Break(0x2000, 0)), 0);
    EXPECT_TRUE(line.Pod().HasBreakpoint(0x1234));
    EXPECT_EQ(manager.Clear(Break(0x1234, 0)), 0);
    EXPECT_FALSE(line.Pod().HasBreakpoint(0x1234));
    EXPECT_EQ(manager.FindFreeNumber(TdHardwareBreakpoint::kKind), 0) << "the cleared number is free again";
    EXPECT_EQ(manager.Set(Break(0x3000, 100, 1)), 0) << "a trigger stop";
    // 0xFFFF is the answer when no handler takes the kind, and also when the breakpoint to clear
    // was not set.
    EXPECT_EQ(manager.Set(Break(0x4000, 1)), 0xFFFF) << "data breakpoints are not the pod's";
    EXPECT_EQ(manager.Clear(Break(0x5000, 0)), 0xFFFF);
    std::vector<DbuLowLevelBreakInUse> usage;
    manager.ListUsage(usage);
    ASSERT_EQ(usage.size(), 2u);
    EXPECT_EQ(usage[0].kindText, "Fetch");
    EXPECT_EQ(usage[1].kindText, "TriggerStop");

    std::vector<std::string> frames;
    for (const std::string& l : line.Captured())
        if (l[0] == '>') frames.push_back(l);
    // Set 0x1234 as code (02) with action set (01); clear it (02); the trigger stop is kind 08.
    EXPECT_EQ(frames[0], "> 00 02 12 34 07 02 01 AE");
    // The last byte makes the frame's bytes sum to zero modulo 256: here 02+12+34+07+02+02 is 53,
    // and 100 - 53 is AD, all hexadecimal.
    EXPECT_EQ(frames[2], "> 00 02 12 34 07 02 02 AD");
    EXPECT_EQ(frames[3], "> 00 02 30 00 07 08 01 BE");
}

}  // namespace
