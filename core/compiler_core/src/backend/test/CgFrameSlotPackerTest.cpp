// The frame slot packer on variables given by hand: sharing by lifetime, the pairing that
// closes alignment gaps, the order by density, and the offsets handed out.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/compiler_core/src/backend/forest/CgFrameSlotPacker.h"

namespace {

struct Variable final : CgFrameVariable {
    Variable(std::uint32_t size, std::uint32_t alignment, std::uint32_t weight, std::uint32_t first, std::uint32_t last,
             bool fixed = false)
        : size(size), alignment(alignment), weight(weight), first(first), last(last), fixed(fixed) {}
    std::uint32_t Size() const override { return size; }
    std::uint32_t Alignment() const override { return alignment; }
    std::uint32_t Weight() const override { return weight; }
    std::uint32_t FirstUse() const override { return first; }
    std::uint32_t LastUse() const override { return last; }
    bool IsFixed() const override { return fixed; }
    bool KeepsOwnSlot() const override { return fixed; }
    void SetOffsets(std::int32_t a, std::int32_t b) override {
        offset = a;
        second = b;
    }

    std::uint32_t size, alignment, weight, first, last;
    bool fixed;
    std::int32_t offset = -1000, second = -1000;
};

// Packs the variables and answers each one's offset (first displacement 0).
std::vector<std::int32_t> Pack(std::deque<Variable>& variables, bool densestFirst, std::uint32_t* total = nullptr,
                               std::int32_t base = 0) {
    CgFrameSlotPacker packer(base, 1, false);
    for (Variable& v : variables) packer.Add(v);
    packer.Pack(densestFirst);
    if (total != nullptr) *total = packer.TotalSize();
    packer.ApplyOffsets(0, 100);
    std::vector<std::int32_t> offsets;
    for (const Variable& v : variables) {
        EXPECT_EQ(v.second, v.offset + 100);
        offsets.push_back(v.offset);
    }
    return offsets;
}

TEST(CgFrameSlotPacker, VariablesWhoseLifetimesDoNotMeetShare) {
    struct Case {
        const char* what;
        std::uint32_t sizeA, firstA, lastA, sizeB, firstB, lastB;
        std::uint32_t total;
    };
    const Case cases[] = {
        {"disjoint lifetimes", 2, 1, 4, 2, 5, 9, 2},
        {"lifetimes that share their end point", 2, 1, 5, 2, 5, 9, 4},
        {"one lifetime inside the other", 2, 1, 9, 2, 3, 4, 4},
        {"a lifetime that ends before it starts", 2, 4, 1, 2, 5, 9, 4},
        {"disjoint lifetimes of different sizes", 2, 1, 4, 3, 5, 9, 5},
    };
    for (const Case& c : cases) {
        std::deque<Variable> variables{{c.sizeA, 1, 1, c.firstA, c.lastA}, {c.sizeB, 1, 1, c.firstB, c.lastB}};
        std::uint32_t total = 0;
        const std::vector<std::int32_t> offsets = Pack(variables, true, &total);
        EXPECT_EQ(total, c.total) << c.what;
        if (c.total == c.sizeA)
            EXPECT_EQ(offsets[0], offsets[1]) << c.what;
        else
            EXPECT_NE(offsets[0], offsets[1]) << c.what;
    }
    // Three in a row: the third absorbs the group of the first two.
    std::deque<Variable> chain{{4, 1, 1, 1, 2}, {4, 1, 1, 3, 4}, {4, 1, 1, 5, 6}};
    std::uint32_t total = 0;
    EXPECT_EQ(Pack(chain, true, &total), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(total, 4u);
    // A fixed variable never shares, whatever its lifetime.
    std::deque<Variable> fixed{{2, 1, 1, 1, 4, true}, {2, 1, 1, 5, 9}};
    Pack(fixed, true, &total);
    EXPECT_EQ(total, 4u);
}

TEST(CgFrameSlotPacker, GroupsArePairedToCloseAlignmentGaps) {
    // Two single bytes pair into one 2-byte group before joining the words.
    std::deque<Variable> pair{{1, 1, 1, 1, 0, true}, {2, 2, 1, 1, 0, true}, {1, 1, 1, 1, 0, true}};
    std::uint32_t total = 0;
    std::vector<std::int32_t> offsets = Pack(pair, true, &total);
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(offsets[2], offsets[0] + 1) << "the second byte is placed behind the first";
    EXPECT_EQ(offsets[1] % 2, 0);
    // A single byte is padded to the next alignment.
    std::deque<Variable> single{{1, 1, 1, 1, 0, true}, {2, 2, 1, 1, 0, true}};
    offsets = Pack(single, true, &total);
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(offsets[1] % 2, 0);
    // Alignment is reckoned from the base: a word at base 1 starts at offset 1.
    std::deque<Variable> based{{2, 2, 1, 1, 0, true}};
    EXPECT_EQ(Pack(based, true, &total, 1), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(total, 3u);
}

TEST(CgFrameSlotPacker, GroupsArePlacedByDensity) {
    // Densities 8 / 2 = 4, 8 * 3 / 1 = 24 and 0: the densest first or last; equal densities keep
    // their order of addition, or its reverse.
    std::deque<Variable> variables{{2, 1, 1, 1, 0, true}, {1, 1, 3, 1, 0, true}, {1, 1, 0, 1, 0, true}};
    EXPECT_EQ(Pack(variables, true), (std::vector<std::int32_t>{1, 0, 3}));
    EXPECT_EQ(Pack(variables, false), (std::vector<std::int32_t>{1, 3, 0}));
    std::deque<Variable> equal{{1, 1, 0, 1, 0, true}, {2, 1, 0, 1, 0, true}, {1, 1, 0, 1, 0, true}};
    EXPECT_EQ(Pack(equal, true), (std::vector<std::int32_t>{0, 1, 3}));
    EXPECT_EQ(Pack(equal, false), (std::vector<std::int32_t>{3, 1, 0}));
}

TEST(CgFrameSlotPacker, EmptyAndSizeZeroVariables) {
    CgFrameSlotPacker empty(0, 1, false);
    empty.Pack(true);
    EXPECT_EQ(empty.TotalSize(), 0u);
    EXPECT_EQ(empty.LargestAlignment(), 1u);
    // A variable of no bytes takes one, so two of them have distinct addresses.
    std::deque<Variable> nothing{{0, 1, 1, 1, 0, true}, {0, 1, 1, 1, 0, true}};
    std::uint32_t total = 0;
    EXPECT_EQ(Pack(nothing, true, &total), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(total, 2u);
}

}  // namespace
