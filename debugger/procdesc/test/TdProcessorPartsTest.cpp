// The simulated cycle registers and the disassembler's read cache.
#include <gtest/gtest.h>

#include <vector>

#include "debugger/procdesc/TdCycleCounters.h"
#include "debugger/procdesc/TdReadCache.h"

namespace {

TEST(TdCycleCounters, TimersCountFromWhatWasWritten) {
    TdCycleCounters c;
    std::uint64_t v = 0;
    // A timer runs on from the cycle count at the write, so 100 written at 5000 reads as 100 + 40
    // at 5040.
    ASSERT_EQ(c.Write(TdCycleCounters::kTimer1, 5000, 100), 0);
    ASSERT_EQ(c.Read(TdCycleCounters::kTimer1, 5000, v), 0);
    EXPECT_EQ(v, 100u);
    ASSERT_EQ(c.Read(TdCycleCounters::kTimer1, 5040, v), 0);
    EXPECT_EQ(v, 140u);
    EXPECT_EQ(c.Write(TdCycleCounters::kCycleCounter, 5000, 1), 0xffff);
    EXPECT_EQ(c.Write(TdCycleCounters::kStep, 5000, 1), 0xffff);
    EXPECT_EQ(c.Read(7, 5000, v), -1);
    // The step counts the cycles between two different counts, and keeps them while unchanged.
    ASSERT_EQ(c.Read(TdCycleCounters::kStep, 5000, v), 0);
    // The first step is counted from 0, so it is 5000; the timer read at 5040 above did not move
    // its reference. 5012 then gives 12, and asking again at 5012 keeps 12.
    EXPECT_EQ(v, 5000u);
    ASSERT_EQ(c.Read(TdCycleCounters::kStep, 5012, v), 0);
    EXPECT_EQ(v, 12u);
    ASSERT_EQ(c.Read(TdCycleCounters::kStep, 5012, v), 0);
    EXPECT_EQ(v, 12u);
    ASSERT_EQ(c.Read(TdCycleCounters::kCycleCounter, 0x123456789ull, v), 0);
    EXPECT_EQ(v, 0x123456789ull);  // all 64 bits
}

TEST(TdReadCache, OneFillServesTheReadsInsideItsBlock) {
    TdReadCache cache;
    int fills = 0;
    bool fail = false;
    // Each byte holds the low eight bits of its address, so a result shows where it came from;
    // `fail` is captured by reference and turns later fills into failures.
    const TdReadCache::Fill fill = [&](const DkLocationRecord& at, std::uint32_t count, std::uint8_t* bytes,
                                       std::uint8_t* status) -> std::uint16_t {
        ++fills;
        for (std::uint32_t i = 0; i < count; ++i) {
            bytes[i] = static_cast<std::uint8_t>(at.address + i);
            status[i] = fail ? 1 : 0;
        }
        return fail ? 0xffff : 0;
    };
    std::uint8_t bytes[4], status[4];
    // The fill fetches more than the three bytes asked for, so the read at 0x103 is served from
    // it.
    ASSERT_EQ(cache.Read({2, 0, 0x100}, 3, bytes, status, 0xFFFF, fill), 0);
    ASSERT_EQ(cache.Read({2, 0, 0x103}, 4, bytes, status, 0xFFFF, fill), 0);
    EXPECT_EQ(bytes[0], 0x03);
    EXPECT_EQ(fills, 1);
    ASSERT_EQ(cache.Read({2, 0, 0x17E}, 4, bytes, status, 0xFFFF, fill), 0);  // crosses the block's end
    EXPECT_EQ(fills, 2);
    ASSERT_EQ(cache.Read({2, 0, 0xFFFE}, 2, bytes, status, 0xFFFF, fill), 0);  // the zone's last bytes
    EXPECT_EQ(bytes[1], 0xFF);
    // Invalidating first makes the next read reach the fill. A failed fill passes its status on
    // and leaves the cache invalid, so its bytes cannot serve a later read.
    cache.Invalidate();
    fail = true;
    EXPECT_EQ(cache.Read({2, 0, 0x180}, 2, bytes, status, 0xFFFF, fill), 0xffff);
    EXPECT_FALSE(cache.Valid());
}

}  // namespace
