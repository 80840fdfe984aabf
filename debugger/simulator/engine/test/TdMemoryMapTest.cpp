/*
 * Checks how a memory map decides whether a simulated access is allowed, and where its ranges come
 * from. Ranges are set by hand, loaded from stored settings or built from debug file segments.
 * Apply then puts the chosen source into effect, and Check returns an empty string for a permitted
 * access or the message to show. Zones are separate address spaces, so the same address can be
 * mapped in one and not in another.
 */
#include <gtest/gtest.h>

#include <map>

#include "debugger/simulator/engine/TdMemoryMap.h"

namespace {

// Both start and end belong to the range: 0x100 to 0x1FF covers 256 bytes.
TduMemoryRange Range(std::int32_t zone, std::uint64_t start, std::uint64_t end, std::int32_t access = 0) {
    TduMemoryRange r;
    r.zone = zone;
    r.start = start;
    r.end = end;
    r.access = access;
    return r;
}

TEST(TduMemoryMapSim, ChecksAccessTypeAndUnmappedBytes) {
    TduMemoryMapSim map;
    EXPECT_FALSE(map.IsActive());
    map.SetManualRanges({Range(2, 0x100, 0x1FF, TduMemoryRange::ReadOnly), Range(4, 0x00, 0x0F, TduMemoryRange::WriteOnly)});
    map.SetUseManual(true);
    // Setting ranges and choosing the manual source come first, and Apply then makes them active.
    // It returns 0 on success, and no warning callback is needed when none is expected.
    ASSERT_EQ(map.Apply("dev.ddf", nullptr), 0);
    EXPECT_TRUE(map.IsActive());
    // The arguments are zone, address, byte count, whether it is a write, and the program counter.
    EXPECT_EQ(map.Check(2, 0x100, 2, false, 0x300), "");
    // The access covers 0x1FF and 0x200, and the second byte is unmapped. The message for a read
    // names the start of the access. The text is compared exactly, including the two spaces after
    // PC.
    EXPECT_EQ(map.Check(2, 0x1FF, 2, false, 0x300),
              "Memory access error:\nTrying to read outside mapped memory at address 0x1FF when PC  is 0x300.");
    // The same two bytes as a write fail on the access type at 0x1FF, before the unmapped byte at
    // 0x200 matters.
    EXPECT_EQ(map.Check(2, 0x1FF, 2, true, 0x300),
              "Memory access error:\nTrying to write to read-only memory at address 0x1FF when PC is 0x300.");
    // For this write the first byte, 0x0F, is allowed, so the message names 0x10, the byte that
    // falls outside.
    EXPECT_EQ(map.Check(4, 0x0F, 2, true, 0x300),
              "Memory access error:\nTrying to write outside mapped memory at address 0x10 when PC is 0x300.");
    // A read at the address held by the program counter counts as an opcode fetch and has its own
    // message, without the usual heading.
    EXPECT_EQ(map.Check(4, 0x05, 1, false, 0x05), "Trying to read the opcode from write-only memory at address 0x5.");
}

TEST(TduMemoryMapSim, OverlappingManualRangesAreSwitchedOff) {
    TduMemoryMapSim map;
    // The ranges share one byte, 0x20, which is enough for an overlap because ends are inclusive.
    // Apply then warns, returns -1 and leaves the map inactive.
    map.SetManualRanges({Range(0, 0x10, 0x20), Range(0, 0x20, 0x30)});
    map.SetUseManual(true);
    std::string warning;
    EXPECT_EQ(map.Apply("dev.ddf", [&](const std::string& t) { warning = t; }), -1);
    EXPECT_EQ(warning, "The defined manual ranges are overlapping each other.\nThe manual ranges will be disabled.");
    EXPECT_FALSE(map.IsActive());
}

TEST(TduMemoryMapSim, SettingsRoundTripAndAStoredCountIsBounded) {
    TduMemoryMapSim map;
    map.SetManualRanges({Range(3, 0x10, 0x2F, 1), Range(4, 0x8000, 0xFFFF, 2)});
    map.SetUseManual(true);
    std::map<std::string, std::string> stored;
    EXPECT_TRUE(map.SaveSettings([&](const std::string& k, const std::string& v) { stored[k] = v; }));
    // The lookup captures the stored settings by reference, so the altered Count further down is
    // seen by the later load.
    const auto get = [&](const std::string& k, std::string& v) {
        auto it = stored.find(k);
        if (it == stored.end()) return false;
        v = it->second;
        return true;
    };
    TduMemoryMapSim back;
    EXPECT_TRUE(back.LoadSettings(get, nullptr));
    ASSERT_EQ(back.ManualRanges().size(), 2u);
    EXPECT_EQ(back.ManualRanges()[1].start, 0x8000u);
    EXPECT_EQ(back.ManualRanges()[1].access, 2);
    // Loading is enough to activate the map, with no separate call to Apply.
    EXPECT_TRUE(back.IsActive());

    // This count is far above the limit of 4096. Loading still succeeds: it warns and keeps the
    // two ranges that are really stored.
    stored["Count"] = "4000000000";
    std::string warning;
    TduMemoryMapSim damaged;
    EXPECT_TRUE(damaged.LoadSettings(get, [&](const std::string& t) { warning = t; }));
    EXPECT_EQ(damaged.ManualRanges().size(), 2u);
    EXPECT_NE(warning.find("at most 4096"), std::string::npos);
}

}  // namespace

TEST(TduMemoryMapSim, TheDebugFileMapOrdersAndJoinsTheSegments) {
    TduMemoryMapSim map;
    TduMemoryRange registers;
    registers.zone = 0;
    registers.start = 0xC0;
    registers.end = 0xFF;
    TduMemoryRange vectors;
    vectors.zone = 2;
    vectors.start = 0;
    vectors.end = 0xFF;
    vectors.access = TduMemoryRange::ReadOnly;
    // Without segments the map is not available, whatever the fixed ranges.
    map.BuildDebugFileRanges({registers, vectors}, {});
    EXPECT_FALSE(map.DebugFileRangesAvailable());
    // A segment's end is exclusive, unlike a range's: 0x200 to 0x300 becomes 0x200 to 0x2FF. The
    // code segments are given out of order, so joining them depends on sorting first.
    map.BuildDebugFileRanges({registers, vectors}, {{2, 0x200, 0x300, 1},   // code: read only
                                                    {2, 0x100, 0x200, 1},   // touches the vectors and 0x200
                                                    {4, 0x10, 0x20, 3},     // data: read and write
                                                    {4, 0x00, 0x10, 1},     // touches it, but read only
                                                    {2, 0x400, 0x400, 1}}); // empty: left out
    ASSERT_TRUE(map.DebugFileRangesAvailable());
    const std::vector<TduMemoryRange>& ranges = map.DebugFileRanges();
    // Seven inputs leave four ranges: the vectors and two code segments become one, the empty
    // segment is dropped, and the registers and two data segments stay separate.
    ASSERT_EQ(ranges.size(), 4u);
    EXPECT_EQ(ranges[0].zone, 0);
    EXPECT_EQ(ranges[1].zone, 2);
    EXPECT_EQ(ranges[1].start, 0u);
    EXPECT_EQ(ranges[1].end, 0x2FFu);
    EXPECT_EQ(ranges[2].start, 0u);
    EXPECT_EQ(ranges[2].access, TduMemoryRange::ReadOnly);
    // The data segments touch at 0x10 but differ in access, so they must not be joined, or one of
    // them would take on the wrong rights.
    EXPECT_EQ(ranges[3].start, 0x10u);
    EXPECT_EQ(ranges[3].end, 0x1Fu);
    EXPECT_EQ(ranges[3].access, TduMemoryRange::ReadWrite);

    // Checked for unmapped accesses only: a write to read-only code passes, one outside is stopped.
    map.UseDebugFileMap();
    // The debug file map has to be built and selected before Apply can activate it.
    ASSERT_EQ(map.Apply("", nullptr), 0);
    EXPECT_TRUE(map.IsActive());
    EXPECT_EQ(map.ViolationAction(), 1);
    EXPECT_EQ(map.Check(2, 0x150, 1, true, 0x100), "");
    // Joined code ends at 0x2FF, so 0x350 is unmapped in zone 2.
    EXPECT_NE(map.Check(2, 0x350, 1, true, 0x100).find("Trying to write outside mapped memory at address 0x350"),
              std::string::npos);
}
