#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assembler/AsmPool.h"

// The record pool: records keep their address, recycling hands the same memory out again as
// fresh records, and pinned records survive a recycling untouched.

namespace quilla {
namespace {

struct Rec {
    int value = 0;
    std::string text;
};

TEST(AsmPool, RecyclesAllButThePinnedRecords) {
    AsmPool<Rec> pool;
    std::vector<Rec*> first;
    for (int i = 0; i < 3000; ++i) {  // several blocks
        Rec& r = pool.Make();
        r.value = i;
        r.text = "record number " + std::to_string(i) + " with a text longer than a short string";
        first.push_back(&r);
    }
    EXPECT_EQ(pool.size(), 3000u);
    const std::set<Rec*> old(first.begin(), first.end());

    Rec* kept = first[1234];
    pool.ClearPins();
    EXPECT_TRUE(pool.Pin(kept));
    EXPECT_FALSE(pool.Pin(kept));  // pinned already
    Rec outside;
    EXPECT_FALSE(pool.Pin(&outside));
    pool.Recycle();
    EXPECT_EQ(pool.size(), 0u);

    std::set<Rec*> second;
    for (int i = 0; i < 3000; ++i) {
        Rec& r = pool.Make();
        EXPECT_EQ(r.value, 0);
        EXPECT_TRUE(r.text.empty());
        EXPECT_NE(&r, kept);
        second.insert(&r);
    }
    // The old memory came back, except for the pinned record; one more record needs a new block.
    EXPECT_EQ(second.size(), 3000u);
    size_t reused = 0;
    for (Rec* r : second) reused += old.count(r);
    EXPECT_EQ(reused, 2999u);
    EXPECT_EQ(kept->value, 1234);
    EXPECT_EQ(kept->text.substr(0, 18), "record number 1234");

    // Pins are given anew for each recycling: unpinned, the record is handed out again.
    pool.ClearPins();
    pool.Recycle();
    bool handedOut = false;
    for (int i = 0; i < 3000 && !handedOut; ++i) handedOut = &pool.Make() == kept;
    EXPECT_TRUE(handedOut);
}

}  // namespace
}  // namespace quilla
