/*
 * Tests the simulated processor state: its reset address, zone reads and writes, the interrupt
 * request register and the bank 1 register map. Memory calls report problems through a return
 * value of 0xffff or a status byte. The request register is not stored but worked out from pending
 * sources, which are loaded from description lines and refer either to a hardware flag or to a
 * register bit.
 */
#include <gtest/gtest.h>

#include "debugger/simulator/engine/TdState.h"

namespace {

TEST(TdState, ResetPcAndRegisterZoneWrites) {
    TdState sam8(CPU_CORE_SAM8), sam8x(CPU_CORE_SAM8X);
    EXPECT_EQ(sam8.DefaultResetPc(), 0x20);
    EXPECT_EQ(sam8x.DefaultResetPc(), 0x100);
    const std::uint8_t v = 0x5A;
    // Starts at a value the test doesn't expect, so the later check for 2 proves that the call
    // wrote the status.
    std::uint8_t status = 0xEE;
    sam8.WriteMemory(TdState::kBank0, 0x80, 1, &v, &status);
    std::uint8_t back = 0;
    sam8.ReadMemory(TdState::kBank0, 0x80, 1, &back, nullptr);
    // 0x5A would come back if the write to this address had been stored.
    EXPECT_EQ(back, 0);
    sam8.WriteMemory(TdState::kBank0, TdState::kIrq, 1, &v, &status);
    EXPECT_EQ(status, 2);
    // An unknown zone, and below an offset past the end of the hardware flags, are both refused
    // with 0xffff.
    EXPECT_EQ(sam8.WriteMemory(9, 0, 1, &v, nullptr), 0xffff);
    EXPECT_EQ(sam8.ReadMemory(TdState::kHwPending, 300, 1, &back, nullptr), 0xffff);
}

TEST(TdState, PendingSourcesComputeIrqAndAreBounded) {
    TdState state;
    std::vector<std::string> errors;
    const auto report = [&](const std::string& text) { errors.push_back(text); };
    // Only INTPND is known here, yet lines naming T0CON or P0CON load without complaint, so the
    // enable register is not looked up during this load.
    const auto lookup = [](const std::string& name, TdState::PendingSource& out) {
        if (name != "INTPND") return false;
        out = {TdState::kBank0, 0xF0, 0x04};
        return true;
    };
    std::vector<std::string> lines = {
        "Interrupt0 = Timer0 0x10 IRQ3 T0CON HW",
        "Interrupt1 = Timer1 0x12 IRQ3 T1CON HW",
        "Interrupt2 = Bad 0x14 IRQ8 T1CON HW",
        "Interrupt3 = Bad 0x14 IRQ12 T1CON HW",
        "Interrupt4 = Port 0x16 IRQ5 P0CON INTPND",
        "Interrupt5 = Nope 0x16 IRQ5 P0CON NOSUCH",
        "Interrupt6 = Short 0x16 IRQ5 P0CON",
    };
    EXPECT_TRUE(state.LoadPendingSources(lines, "dev.ddf", lookup, report));
    // The four reports come in line order: levels 8 and 12 out of range, the unknown NOSUCH, and
    // the line with no pending register. The good lines still load and the call returns true.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[0].find("when extracting the level"), std::string::npos);
    EXPECT_NE(errors[2].find("NOSUCH cannot be found"), std::string::npos);
    std::uint64_t address = 9;
    ASSERT_TRUE(state.FindHardwarePendingLocation("Timer1", address));
    // Hardware flags are numbered in the order of the HW lines, so Timer1, the second one, gets 1.
    // The starting value 9 shows that the result was really written.
    EXPECT_EQ(address, 1u);
    EXPECT_EQ(state.ComputeIrq(), 0);
    state.HardwarePending()[1] = 1;
    // Each level is one bit: Timer1 is on level 3, and 1 shifted left by 3 is 0x08.
    EXPECT_EQ(state.ComputeIrq(), 0x08);
    state.Set1()[0xF0] = 0x04;
    std::uint8_t irq = 0;
    state.ReadMemory(TdState::kBank0, TdState::kIrq, 1, &irq, nullptr);
    // Bit 2 of 0xF0 makes Port pending on level 5, which adds 0x20 to the 0x08 already there.
    // Reading the register through ReadMemory gives the combined value.
    EXPECT_EQ(irq, 0x28);

    // A level's table keeps 127 sources and reports the rest.
    std::vector<std::string> many;
    for (int i = 0; i < 130; ++i) many.push_back("Interrupt" + std::to_string(i) + " = I" + std::to_string(i) + " 0 IRQ1 E INTPND");
    // Earlier reports must go first, so that the count below is just the three sources beyond 127.
    errors.clear();
    EXPECT_TRUE(state.LoadPendingSources(many, "dev.ddf", lookup, report));
    EXPECT_EQ(state.PendingTable(1).size(), 127u);
    EXPECT_EQ(errors.size(), 3u);
}

TEST(TdState, SeeThroughAreaValues) {
    struct Case { const char* value; bool ok; const char* fragment; };
    // Addresses are hexadecimal without a prefix, and the dash must stand alone between spaces.
    // The zone passed below is 0xE0 to 0xFF, so a start of E0 touches its edge and is refused.
    const Case cases[] = {
        {"F0 - F8", true, ""},
        {"F0-F8", false, "The syntax is 'start address - end address'"},
        {"zz - F8", false, "Error when extracting the start address"},
        {"F0 -F8", false, "The syntax is 'start address - end address'"},
        {"F0", false, "Error when extracting the '-' character"},
        {"F0 - zz", false, "Error when extracting the end address"},
        {"F0 - F8 x", false, "The syntax is"},
        {"F8 - F0", false, "Strange values"},
        {"E0 - F0", false, "Strange values"},  // must lie strictly inside the zone
    };
    for (const Case& c : cases) {
        std::uint32_t start = 0, end = 0;
        std::string error;
        EXPECT_EQ(TdState::ParseSeeThrough(c.value, 0xE0, 0xFF, "dev.ddf", start, end, error), c.ok) << c.value;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.value << ": " << error;
        if (c.ok) {
            EXPECT_EQ(start, 0xF0u);
            EXPECT_EQ(end, 0xF8u);
        }
    }
    TdState state;
    state.SetBank1Range(0xE0, 0xFF, true);
    // The later call overrides the earlier one and cuts a hole with both ends included. In the
    // opposite order the wide range would cover the hole again.
    state.SetBank1Range(0xF0, 0xF8, false);
    EXPECT_TRUE(state.IsBank1Register(0xEF));
    EXPECT_FALSE(state.IsBank1Register(0xF0));
    EXPECT_FALSE(state.IsBank1Register(0xF8));
    EXPECT_TRUE(state.IsBank1Register(0xF9));
}

}  // namespace
