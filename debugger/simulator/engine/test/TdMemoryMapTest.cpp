#include <gtest/gtest.h>

#include <map>

#include "debugger/simulator/engine/TdMemoryMap.h"

namespace {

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
    ASSERT_EQ(map.Apply("dev.ddf", nullptr), 0);
    EXPECT_TRUE(map.IsActive());
    EXPECT_EQ(map.Check(2, 0x100, 2, false, 0x300), "");
    EXPECT_EQ(map.Check(2, 0x1FF, 2, false, 0x300),
              "Memory access error:\nTrying to read outside mapped memory at address 0x1FF when PC  is 0x300.");
    EXPECT_EQ(map.Check(2, 0x1FF, 2, true, 0x300),
              "Memory access error:\nTrying to write to read-only memory at address 0x1FF when PC is 0x300.");
    EXPECT_EQ(map.Check(4, 0x0F, 2, true, 0x300),
              "Memory access error:\nTrying to write outside mapped memory at address 0x10 when PC is 0x300.");
    EXPECT_EQ(map.Check(4, 0x05, 1, false, 0x05), "Trying to read the opcode from write-only memory at address 0x5.");
}

TEST(TduMemoryMapSim, OverlappingManualRangesAreSwitchedOff) {
    TduMemoryMapSim map;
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
    EXPECT_TRUE(back.IsActive());

    stored["Count"] = "4000000000";
    std::string warning;
    TduMemoryMapSim damaged;
    EXPECT_TRUE(damaged.LoadSettings(get, [&](const std::string& t) { warning = t; }));
    EXPECT_EQ(damaged.ManualRanges().size(), 2u);
    EXPECT_NE(warning.find("at most 4096"), std::string::npos);
}

}  // namespace
