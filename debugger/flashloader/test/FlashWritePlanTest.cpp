/*
 * Exercises PlanFlashWrites, which turns sorted records and a block layout into erase and write
 * units. Tables fix the exact units for chosen layouts and the error for unusable ones. One test
 * looks into a unit's buffer, and another replays random plans into a simulated flash and compares
 * the outcome with the records.
 */
#include "debugger/flashloader/FlashWritePlan.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace {

// The bytes follow from their address, so data placed at a wrong address shows up. Address 0x1000
// holds 0x03 and 0x1001 holds 0x0A; the pattern repeats after 256 addresses.
SimpleCodeRecord Record(std::uint32_t address, std::uint32_t size) {
    SimpleCodeRecord record;
    record.segmentType = 1;
    record.address = address;
    for (std::uint32_t i = 0; i < size; ++i) record.data.push_back(static_cast<std::uint8_t>((address + i) * 7 + 3));
    return record;
}

// The expected unit without its data. The address is the start of the block and the offset counts
// from there; blockSize is 0 in a unit that doesn't erase.
struct Unit {
    bool erase;
    std::uint32_t address, blockSize, offset, count;
};

TEST(FlashWritePlan, CutsRecordsIntoChunksWithinBlocks) {
    struct Case {
        const char* name;
        std::vector<SimpleCodeRecord> records;
        std::uint32_t usable, page;
        std::vector<FlashBlock> blocks;
        std::vector<Unit> units;
    };
    // In the crossing case the record covers 0x1080 to 0x12FF. The first block has room for 0x80
    // bytes at offset 0x80, and the remaining 0x200 fill two chunks of 0x100 in the second block,
    // of which the first chunk erases. In the partial page case, data at 0x1005 moves the start
    // down to 0x1000 and the count up to 0x10. At the top of the address space the record's end is
    // 2^32, which wraps to 0 in 32 bits and must still be planned.
    const Case cases[] = {
        {"a gap inside one chunk stays filler",
         {Record(0x1000, 0x100), Record(0x1180, 0x80)},
         0x200,
         0x80,
         {{0x1000, 0x400}},
         {{true, 0x1000, 0x400, 0, 0x200}}},
        {"crossing into a block erases it once",
         {Record(0x1080, 0x280)},
         0x100,
         0x80,
         {{0x1000, 0x100}, {0x1100, 0x400}},
         {{true, 0x1000, 0x100, 0x80, 0x80}, {true, 0x1100, 0x400, 0, 0x100}, {false, 0x1100, 0, 0x100, 0x100}}},
        {"a partial page is rounded up to the page",
         {Record(0x1005, 3)},
         0x40,
         0x10,
         {{0x1000, 0x100}},
         {{true, 0x1000, 0x100, 0, 0x10}}},
        {"the usable size is whole pages only",
         {Record(0x0, 0x50)},
         0x30,
         0x20,
         {{0x0, 0x100}},
         {{true, 0x0, 0x100, 0x0, 0x20}, {false, 0x0, 0, 0x20, 0x20}, {false, 0x0, 0, 0x40, 0x20}}},
        {"a record beyond the chunk starts a new one",
         {Record(0x1000, 0x10), Record(0x1210, 0x10), Record(0x1220, 0x8)},
         0x100,
         0x10,
         {{0x1000, 0x1000}},
         {{true, 0x1000, 0x1000, 0, 0x10}, {false, 0x1000, 0, 0x210, 0x20}}},
        {"a record in the next block ends the chunk early",
         {Record(0x10F0, 0x10), Record(0x1100, 0x10)},
         0x100,
         0x10,
         {{0x1000, 0x100}, {0x1100, 0x100}},
         {{true, 0x1000, 0x100, 0xF0, 0x10}, {true, 0x1100, 0x100, 0, 0x10}}},
        {"blocks listed out of address order",
         {Record(0x10, 0x10), Record(0x110, 0x10)},
         0x20,
         0x10,
         {{0x100, 0x100}, {0x0, 0x100}},
         {{true, 0x0, 0x100, 0x10, 0x10}, {true, 0x100, 0x100, 0x10, 0x10}}},
        {"the top of the address space",
         {Record(0xFFFFFFF0, 0x10)},
         0x20,
         0x10,
         {{0xFFFFFF00, 0x100}},
         {{true, 0xFFFFFF00, 0x100, 0xF0, 0x10}}},
        {"empty records plan nothing", {Record(0x1000, 0), SimpleCodeRecord{}}, 0x100, 0x10, {{0x1000, 0x100}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FlashWritePlan plan = PlanFlashWrites(c.records, c.usable, c.page, 0xA5, c.blocks);
        ASSERT_EQ(plan.error, FlashPlanError::kNone);
        // Stops the case on a wrong count, since the loop indexes both lists.
        ASSERT_EQ(plan.units.size(), c.units.size());
        for (std::size_t i = 0; i < c.units.size(); ++i) {
            const FlashWriteUnit& got = plan.units[i];
            const Unit& want = c.units[i];
            EXPECT_EQ(got.erase, want.erase) << i;
            EXPECT_EQ(got.address, want.address) << i;
            EXPECT_EQ(got.blockSize, want.blockSize) << i;
            EXPECT_EQ(got.offset, want.offset) << i;
            EXPECT_EQ(got.count, want.count) << i;
            // The buffer has the full usable size in whole pages, even when the unit writes less:
            // 0x30 usable bytes with pages of 0x20 give 0x20.
            EXPECT_EQ(got.data.size(), c.usable / c.page * c.page) << i;
        }
    }
}

TEST(FlashWritePlan, StagingBufferHoldsTheRecordsAndFillerBetween) {
    // Both records fit one chunk starting at 0x1000, so a buffer index is the address minus
    // 0x1000. The gap from 0x1100 to 0x117F is therefore at 0x100 to 0x17F and must hold the
    // filler 0xEE.
    const FlashWritePlan plan =
        PlanFlashWrites({Record(0x1000, 0x100), Record(0x1180, 0x80)}, 0x200, 0x80, 0xEE, {{0x1000, 0x400}});
    ASSERT_EQ(plan.units.size(), 1u);
    const auto& data = plan.units[0].data;
    const SimpleCodeRecord first = Record(0x1000, 0x100), second = Record(0x1180, 0x80);
    EXPECT_TRUE(std::equal(first.data.begin(), first.data.end(), data.begin()));
    EXPECT_TRUE(std::all_of(data.begin() + 0x100, data.begin() + 0x180, [](std::uint8_t b) { return b == 0xEE; }));
    EXPECT_TRUE(std::equal(second.data.begin(), second.data.end(), data.begin() + 0x180));
}

// Random images programmed into a simulated flash: every record byte lands at its address,
// every other byte written is filler, no page is written twice, and every unit stays within
// its block, within the buffer and on page boundaries.
TEST(FlashWritePlan, ProgrammedFlashHoldsExactlyTheImage) {
    std::mt19937 random(42);
    for (int round = 0; round < 300; ++round) {
        const std::uint32_t page = 1u << (random() % 6);
        // One to six pages plus a remainder of less than a page, so the planner often has to round
        // the buffer down.
        const std::uint32_t usable = page * (1 + random() % 6) + random() % page;
        std::vector<FlashBlock> blocks;
        std::uint32_t at = page * (random() % 4);
        // The blocks adjoin without gaps and consist of whole pages, which lets records run across
        // block borders and still be plannable.
        for (int i = 0, n = 1 + random() % 4; i < n; ++i) {
            const std::uint32_t size = page * (1 + random() % 12);
            blocks.push_back({at, size});
            at += size;
        }
        std::vector<SimpleCodeRecord> records;
        std::uint32_t next = blocks.front().start;
        while (records.size() < 6) {
            // A gap of 0 to two pages, so some records touch the previous one and others share a
            // page with it. Addresses only grow, as the planner requires.
            next += random() % (2 * page + 1);
            const std::uint32_t size = 1 + random() % (3 * page);
            // Data past the last block would make the plan fail, so the image ends here; a round
            // may even have no records.
            if (next + size > at) break;
            records.push_back(Record(next, size));
            next += size;
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        const FlashWritePlan plan = PlanFlashWrites(records, usable, page, 0x5A, blocks);
        ASSERT_EQ(plan.error, FlashPlanError::kNone);

        std::map<std::uint32_t, std::uint8_t> flash;
        std::set<std::uint32_t> erased;
        for (const FlashWriteUnit& unit : plan.units) {
            const auto block = std::find_if(blocks.begin(), blocks.end(),
                                            [&](const FlashBlock& b) { return b.start == unit.address; });
            ASSERT_NE(block, blocks.end());
            if (unit.erase) {
                // Inserting fails if the block was erased before, which would wipe data already
                // written to it.
                EXPECT_TRUE(erased.insert(unit.address).second);
                EXPECT_EQ(unit.blockSize, block->size);
            } else {
                // A unit that doesn't erase has to come after the one that erased its block.
                EXPECT_EQ(erased.count(unit.address), 1u);
            }
            EXPECT_EQ(unit.offset % page, 0u);
            EXPECT_EQ(unit.count % page, 0u);
            EXPECT_GT(unit.count, 0u);
            EXPECT_LE(unit.count, unit.data.size());
            EXPECT_LE(unit.offset + unit.count, block->size);
            // emplace leaves an existing entry alone and reports false, so a second write to an
            // address fails the test.
            for (std::uint32_t i = 0; i < unit.count; ++i)
                EXPECT_TRUE(flash.emplace(unit.address + unit.offset + i, unit.data[i]).second);
        }
        for (const SimpleCodeRecord& record : records)
            for (std::uint32_t i = 0; i < record.data.size(); ++i) {
                // Has to come before the lookup below, because operator[] would add a missing
                // address with the value 0.
                ASSERT_EQ(flash.count(record.address + i), 1u) << std::hex << record.address + i;
                EXPECT_EQ(flash[record.address + i], record.data[i]);
                // Bytes that belong to records are taken out, so whatever is left in the map was
                // written without a record and must be filler.
                flash.erase(record.address + i);
            }
        for (const auto& [address, byte] : flash) EXPECT_EQ(byte, 0x5A) << std::hex << address;
    }
}

TEST(FlashWritePlan, RefusesDescriptionsItCannotPlan) {
    struct Case {
        const char* name;
        std::vector<SimpleCodeRecord> records;
        std::uint32_t usable, page;
        std::vector<FlashBlock> blocks;
        FlashPlanError error;
    };
    // The gap from 0x1100 to 0x11FF lies between these blocks, and several cases below place data
    // in it or let it run in.
    const std::vector<FlashBlock> two = {{0x1000, 0x100}, {0x1200, 0x100}};
    // Most cases miss by little: a buffer of 0x7F for pages of 0x80, a record starting one byte
    // before the first block, or one of 0x101 bytes in a block of 0x100. The overlapping records
    // share 0x1004 to 0x1007.
    const Case cases[] = {
        {"page size 0", {Record(0x1000, 4)}, 0x100, 0, two, FlashPlanError::kPageSizeZero},
        {"buffer below one page", {Record(0x1000, 4)}, 0x7F, 0x80, two, FlashPlanError::kBufferSmallerThanPage},
        {"block start off a page",
         {Record(0x1000, 4)},
         0x100,
         0x80,
         {{0x1040, 0x100}},
         FlashPlanError::kBlockNotOnPages},
        {"block size off a page", {Record(0x1000, 4)}, 0x100, 0x80, {{0x1000, 0x90}}, FlashPlanError::kBlockNotOnPages},
        {"before every block", {Record(0xFFF, 4)}, 0x100, 0x80, two, FlashPlanError::kDataInNoBlock},
        {"between blocks", {Record(0x1100, 4)}, 0x100, 0x80, two, FlashPlanError::kDataInNoBlock},
        {"running off the last block", {Record(0x1200, 0x101)}, 0x100, 0x80, two, FlashPlanError::kDataInNoBlock},
        {"running into a gap", {Record(0x10F0, 0x20)}, 0x100, 0x80, two, FlashPlanError::kDataInNoBlock},
        {"no blocks", {Record(0x1000, 4)}, 0x100, 0x80, {}, FlashPlanError::kDataInNoBlock},
        {"past the address space",
         {Record(0xFFFFFFF0, 0x20)},
         0x100,
         0x10,
         {{0xFFFFFF00, 0x100}},
         FlashPlanError::kDataInNoBlock},
        {"descending", {Record(0x1200, 4), Record(0x1000, 4)}, 0x100, 0x80, two, FlashPlanError::kRecordsNotAscending},
        {"overlapping", {Record(0x1000, 8), Record(0x1004, 8)}, 0x100, 0x80, two, FlashPlanError::kRecordsNotAscending},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FlashWritePlan plan = PlanFlashWrites(c.records, c.usable, c.page, 0xFF, c.blocks);
        EXPECT_EQ(plan.error, c.error);
        // A refused plan carries no units, even where part of the data could be planned, as with
        // the first 0x100 bytes of the record that runs off the last block. A caller can't start
        // programming an image that won't fit.
        EXPECT_TRUE(plan.units.empty());
    }
}

}  // namespace
