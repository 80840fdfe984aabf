// The disassembly block cache over a made-up instruction set: every instruction is three bytes
// long wherever decoding starts, so a guessed start stays misaligned until a known boundary or the
// cached blocks set it right.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "debugger/gui/codeview/DgDisasmBlockCache.h"

namespace {

// Drives the block cache with a decoder whose output can be worked out by hand. A test sets up
// boundaries, labels, source lines or unreadable addresses in the fake source, moves the cache
// with GoTo or the scroll calls, and compares the blocks and lines it then holds. The cache gets
// its text and next addresses through the source's overrides and tells a listener, where the test
// passes one, which address ranges it dropped. Source settings have to be in place before the call
// whose decoding should see them.
class FakeSource : public DgDisasmSource {
public:
    explicit FakeSource(std::uint64_t size) : last_(size - 1) {}
    std::uint64_t ZoneStart() const override { return 0; }
    std::uint64_t ZoneLast() const override { return last_; }
    // Returns 0 on success. On failure it returns 1 and leaves `text` and `next` as they were.
    std::uint16_t Disassemble(std::uint64_t address, const Request& request, std::string& text,
                              std::uint64_t& next) override {
        ++requests;
        // Looks at the start address alone, so an instruction that begins at 8 still decodes when
        // 9 is unreadable.
        if (unreadable.count(address)) return 1;
        char line[64];
        text.clear();
        // A count asks for data instead of an instruction: one DC8 line per byte, joined by line
        // breaks with none at the end. Two bytes at 6 give lines for 0006 and 0007 and set `next`
        // to 8.
        if (request.count > 0) {
            for (std::uint64_t a = address; a < address + request.count; ++a) {
                std::snprintf(line, sizeof line, "%s%04llX DC8", a == address ? "" : "\n",
                              static_cast<unsigned long long>(a));
                text += line;
            }
            next = address + request.count;
            return 0;
        }
        // Cut off one past the last address, so in a zone of 100 bytes the instruction at 99 ends
        // at 100 and not at 102.
        next = std::min(address + 3, last_ + 1);
        std::snprintf(line, sizeof line, "%04llX OP", static_cast<unsigned long long>(address));
        // The label is an extra line in the same text, so one block can hold more than one
        // instruction line.
        text = (labels.count(address) ? "label:\n" : "") + std::string(line);
        return 0;
    }
    std::optional<std::uint64_t> ProgramCounter() override { return pc; }
    bool HasStatementAt(std::uint64_t address) override { return boundaries.count(address) != 0; }
    std::uint32_t SourceLineCount(std::uint64_t address) override {
        const auto found = sources.find(address);
        return found == sources.end() ? 0 : found->second;
    }
    void GetStatementLine(std::uint64_t address, std::uint32_t index, std::string& text, int& start,
                          int& end) override {
        text = "source " + std::to_string(address) + "." + std::to_string(index);
        start = 1;
        end = -1;
    }

    std::uint64_t last_;
    std::optional<std::uint64_t> pc;
    std::set<std::uint64_t> boundaries, unreadable, labels;
    std::map<std::uint64_t, std::uint32_t> sources;
    int requests = 0;
};

// Keeps the dropped ranges in the order they were reported, which the far scrolling test depends
// on.
struct Ranges : DgDisasmBlockCache::Listener {
    void OnRangeRemoved(std::uint64_t from, std::optional<std::uint64_t> to) override {
        removed.emplace_back(from, to);
    }
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> removed;
};

// The blocks follow each other without gaps or overlaps.
void ExpectContiguous(const DgDisasmBlockCache& cache) {
    const DgDisasmBlockList& blocks = cache.Blocks();
    // The check against end() comes before std::next, so an empty list is not stepped past its
    // end.
    for (auto it = blocks.begin(); it != blocks.end() && std::next(it) != blocks.end(); ++it)
        EXPECT_EQ(it->end, std::next(it)->start) << it->start;
}

}  // namespace

TEST(DgDisasmBlockCache, ASmallZoneIsDecodedToItsLastAddress) {
    FakeSource source(100);
    Ranges ranges;
    DgDisasmBlockCache cache(source, &ranges);
    cache.SetMixed(false);
    cache.GoTo(0, true);
    ExpectContiguous(cache);
    ASSERT_FALSE(cache.Empty());
    EXPECT_EQ(cache.Blocks().front().start, 0u);
    EXPECT_TRUE(cache.Blocks().back().endsZone);
    EXPECT_EQ(cache.Blocks().back().start, 99u);
    std::uint32_t lines = 0;
    DgDisasmBlockCache::Line line;
    while (cache.GetLine(lines, line)) ++lines;
    EXPECT_EQ(lines, 34u);  // 33 instructions of three bytes, and the last byte's
    // The failing call for index 34 must leave `line` as the last good call filled it.
    EXPECT_EQ(line.start, 99u);
    // At the first line nothing scrolls up; down stops at the last line.
    EXPECT_EQ(cache.ScrollUp(3), 0u);
    // 34 lines leave 33 steps from the first line to the last; the anchor stops on the last line
    // itself.
    EXPECT_EQ(cache.ScrollDown(1000), 33u);
    EXPECT_EQ(cache.ScrollDown(1), 0u);
}

TEST(DgDisasmBlockCache, MixedModeShowsSourceLinesFirstAndScrollsThroughThem) {
    FakeSource source(90);
    source.sources[0] = 2;
    source.sources[6] = 1;
    source.labels.insert(3);
    DgDisasmBlockCache cache(source, nullptr);
    // SetMixed is not called before this, so the test also holds the cache to starting in mixed
    // mode.
    cache.GoTo(0, true);
    const std::vector<std::string> expected = {
        "source 0.0", "source 0.1", "0000 OP", "label:", "0003 OP", "source 6.0", "0006 OP"};
    for (std::uint32_t i = 0; i < expected.size(); ++i) {
        DgDisasmBlockCache::Line line;
        ASSERT_TRUE(cache.GetLine(i, line));
        EXPECT_EQ(line.text, expected[i]) << i;
        EXPECT_EQ(line.isSource, expected[i].rfind("source", 0) == 0) << i;
    }
    // From the second source line of the first block, up moves one line to the first.
    EXPECT_EQ(cache.ScrollDown(1), 1u);
    EXPECT_EQ(cache.ScrollUp(5), 1u);
    std::uint64_t at = 0;
    std::uint32_t before = 0, blockLines = 0;
    // The block at 0 has two source lines and one instruction line, hence three; the anchor is
    // back on the first of them, hence none before it.
    cache.AnchorInfo(at, before, blockLines);
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(blockLines, 3u);
    // Without mixed mode the same blocks show their instruction lines only.
    cache.SetMixed(false);
    DgDisasmBlockCache::Line line;
    ASSERT_TRUE(cache.GetLine(0, line));
    EXPECT_EQ(line.text, "0000 OP");
}

TEST(DgDisasmBlockCache, AGuessedStartThatSplitsAnInstructionEndsInData) {
    FakeSource source(4096);
    DgDisasmBlockCache cache(source, nullptr);
    cache.SetMixed(false);
    cache.GoTo(1500, true);
    ExpectContiguous(cache);
    // Decoding backwards from 1244 (1500 - 256) is misaligned; the cached instructions win.
    ASSERT_LT(cache.Blocks().front().start, 1500u);
    bool sawData = false;
    for (const DgDisasmBlock& block : cache.Blocks()) {
        // 1500 is a multiple of three, so a misaligned block that replaced a cached one would show
        // here as a remainder.
        if (block.start >= 1500) {
            EXPECT_EQ(block.start % 3, 0u) << block.start;
        }
        if (block.end == 1500 && block.lines.front().find("DC8") != std::string::npos) sawData = true;
    }
    // 1244 plus 85 instructions of three bytes is 1499, whose instruction would run to 1502 and
    // across the cached start at 1500. The byte left over has to be shown as data that ends at
    // 1500.
    EXPECT_TRUE(sawData);
}

TEST(DgDisasmBlockCache, AKnownBoundaryInsideAnInstructionResynchronises) {
    FakeSource source(64);
    source.boundaries.insert(8);
    Ranges ranges;
    DgDisasmBlockCache cache(source, &ranges);
    cache.SetMixed(false);
    cache.GoTo(0, false);
    ExpectContiguous(cache);
    // Gives a copy of the block, or records a failure and gives a default one, so that the checks
    // after it still run.
    auto find = [&](std::uint64_t start) {
        for (const DgDisasmBlock& block : cache.Blocks())
            if (block.start == start) return block;
        ADD_FAILURE() << "no block at " << start;
        return DgDisasmBlock{};
    };
    // The instruction at 6 would take 6 to 8 and swallow the known boundary at 8. Its first two
    // bytes become data, and decoding starts again at 8 and goes on to 11.
    const DgDisasmBlock data = find(6);
    EXPECT_EQ(data.end, 8u);
    EXPECT_EQ(data.lines.size(), 2u);
    EXPECT_FALSE(data.synchronised);
    EXPECT_TRUE(find(8).synchronised);
    EXPECT_TRUE(find(11).synchronised);

    // The program counter inside that data block: it splits, the instruction there is decoded.
    ranges.removed.clear();
    cache.GoTo(7, true);
    ExpectContiguous(cache);
    EXPECT_EQ(find(6).end, 7u);
    // The instruction at 7 is kept whole although it runs over the boundary at 8: the address gone
    // to wins.
    EXPECT_EQ(find(7).end, 10u);
    EXPECT_TRUE(find(7).synchronised);
    ASSERT_FALSE(ranges.removed.empty());
    // The whole old data block is reported as dropped, from its start at 6 and not from the split
    // at 7.
    EXPECT_EQ(ranges.removed.front().first, 6u);
    bool synchronised = false;
    EXPECT_EQ(cache.AnchorLocation(synchronised), 7u);
    EXPECT_TRUE(synchronised);
}

TEST(DgDisasmBlockCache, FarScrollingDropsTheOtherEndOnce) {
    FakeSource source(65536);
    Ranges ranges;
    DgDisasmBlockCache cache(source, &ranges);
    cache.SetMixed(false);
    cache.SetPageLines(20);
    cache.GoTo(0, true);
    std::uint32_t moved = 0;
    // No step may be cut short: 100 scrolls of 19 lines must add up to 1900.
    for (int i = 0; i < 100; ++i) moved += cache.ScrollDown(19);
    EXPECT_EQ(moved, 1900u);
    ExpectContiguous(cache);
    ASSERT_FALSE(ranges.removed.empty());
    // Each dropped stretch once, in address order, up to where the cache now starts.
    for (std::size_t i = 0; i < ranges.removed.size(); ++i) {
        ASSERT_TRUE(ranges.removed[i].second);
        EXPECT_LT(ranges.removed[i].first, *ranges.removed[i].second);
        if (i > 0) {
            // Each range starts where the one before it ended, so no address is reported twice or
            // left out.
            EXPECT_EQ(ranges.removed[i].first, *ranges.removed[i - 1].second);
        }
    }
    EXPECT_EQ(*ranges.removed.back().second, cache.Blocks().front().start);
    // Only a few pages are held around the anchor.
    EXPECT_LT(cache.Blocks().size(), 20u * 10);
    bool synchronised = false;
    // Without source lines or labels a line is one instruction, so 1900 lines are 5700 bytes.
    EXPECT_EQ(cache.AnchorLocation(synchronised), 1900u * 3);
}

TEST(DgDisasmBlockCache, UnreadableMemoryIsRetriedOnceStopped) {
    FakeSource source(64);
    // 9 is where the fourth instruction starts. It fails and takes one byte, so decoding goes on
    // at 10, which fails too, and then at 11, which can be read. That makes the two unavailable
    // blocks counted below.
    source.unreadable = {9, 10};
    DgDisasmBlockCache cache(source, nullptr);
    cache.SetMixed(false);
    cache.GoTo(0, true);
    ExpectContiguous(cache);
    int unavailable = 0;
    for (const DgDisasmBlock& block : cache.Blocks())
        if (block.unavailable) {
            ++unavailable;
            EXPECT_EQ(block.end, block.start + 1);
            EXPECT_EQ(block.lines, std::vector<std::string>{" "});
        }
    EXPECT_EQ(unavailable, 2);
    EXPECT_FALSE(cache.RetryUnavailable(true));
    source.unreadable.clear();
    // Returns true when blocks were decoded anew; the last call below finds none left to retry and
    // returns false.
    EXPECT_TRUE(cache.RetryUnavailable(false));
    for (const DgDisasmBlock& block : cache.Blocks()) EXPECT_FALSE(block.unavailable);
    EXPECT_FALSE(cache.RetryUnavailable(false));
}
