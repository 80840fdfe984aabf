#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"
#include "core/compiler_core/src/target/regalloc/RegalC01.h"
#include "core/compiler_core/src/target/regalloc/RegalState.h"
#include "core/compiler_core/src/target/regalloc/Sam8Registers.h"

namespace {

using namespace sam8regs;

// A live range of a value: made at `start`, last used at `end`.
struct Interval {
    int start;
    int end;
    int regClass;
    bool variable;
    regal_node* node = nullptr;
};

// Runs the register-allocation pass over the intervals as the actions would: a temporary
// becomes active when made, a variable at its first use; each leaves at its end.
bool Allocate(std::vector<Interval>& intervals) {
    begin_regal_C01(static_cast<int>(intervals.size()));
    int last = 0;
    for (const Interval& i : intervals) last = std::max(last, i.end);
    for (Interval& i : intervals)
        if (i.variable) {
            i.node = new_regvar_C01(i.regClass);
            add_regvar_weight_C01(i.node, 10);
        }
    for (int time = 0; time <= last; ++time) {
        // Ends before starts: a value last used at t frees its register for one made at t.
        for (Interval& i : intervals) {
            if (i.end != time) continue;
            release_C01(i.node);
            if (i.variable) kill_regvar_C01(i.node);
        }
        for (Interval& i : intervals) {
            if (i.start != time) continue;
            if (i.variable) use_reg_C01(i.node, nullptr, 0);
            else i.node = new_reg_C01(i.regClass, true);
        }
    }
    return assign_colors_C01();
}

// No two values live at once share a byte of the register file.
void ExpectValid(const std::vector<Interval>& intervals) {
    for (std::size_t a = 0; a < intervals.size(); ++a) {
        const int ra = find_reg_C01(intervals[a].node);
        if (ra < 0) {
            EXPECT_TRUE(intervals[a].variable) << "temporary " << a << " without register";
            continue;
        }
        bool inClass = false;
        for (int i = 0; i < ClassSizes()[intervals[a].regClass]; ++i)
            inClass |= NumberOf(ClassRegisters()[intervals[a].regClass][i]) == ra;
        EXPECT_TRUE(inClass) << a;
        for (std::size_t b = a + 1; b < intervals.size(); ++b) {
            const int rb = find_reg_C01(intervals[b].node);
            if (rb < 0) continue;
            const bool overlap = intervals[a].start < intervals[b].end && intervals[b].start < intervals[a].end;
            if (overlap) {
                EXPECT_EQ(*RegisterTree()[ra].mask & *RegisterTree()[rb].mask, 0u) << a << " and " << b;
            }
        }
    }
}

int MaxOverlap(const std::vector<Interval>& intervals) {
    int most = 0;
    for (const Interval& i : intervals) {
        int live = 0;
        for (const Interval& j : intervals) live += j.start <= i.start && i.start < j.end;
        most = std::max(most, live);
    }
    return most;
}

// Random interval graphs of one class whose largest clique is at most `bound` values.
std::vector<Interval> RandomIntervals(std::mt19937& random, int count, int bound, int regClass, bool variables) {
    std::vector<Interval> out;
    while (static_cast<int>(out.size()) < count) {
        const int start = static_cast<int>(random() % 60);
        Interval i{start, start + 1 + static_cast<int>(random() % 12), regClass, variables};
        out.push_back(i);
        if (MaxOverlap(out) > bound) out.pop_back();
    }
    return out;
}

// Interval graphs are perfect: as many registers as the largest clique always suffice, so
// the allocator must colour every one of them without leaving a value out.
TEST(RegalColoring, ColoursIntervalGraphsWithinTheirClique) {
    std::mt19937 random(1217);
    struct Case {
        int regClass;
        int registers;
    };
    for (const Case c : {Case{0, 13}, Case{1, 6}, Case{2, 3}}) {
        for (int round = 0; round < 20; ++round) {
            for (bool variables : {false, true}) {
                auto intervals = RandomIntervals(random, 40, c.registers, c.regClass, variables);
                ASSERT_TRUE(Allocate(intervals)) << "class " << c.regClass << " round " << round;
                ExpectValid(intervals);
                for (const Interval& i : intervals) EXPECT_GE(find_reg_C01(i.node), 0);
            }
        }
    }
}

// One value more than there are registers: some variable must stay in memory, and the
// colouring of the others is still valid.
TEST(RegalColoring, LeavesVariablesOutOnlyWhenTheCliqueIsTooLarge) {
    std::vector<Interval> intervals;
    for (int i = 0; i < 14; ++i) intervals.push_back({i, 20 + i, 0, true});
    EXPECT_FALSE(Allocate(intervals));
    ExpectValid(intervals);
    int without = 0;
    for (const Interval& i : intervals) without += find_reg_C01(i.node) < 0;
    EXPECT_EQ(without, 1);

    intervals.pop_back();
    EXPECT_TRUE(Allocate(intervals));
    ExpectValid(intervals);
}

TEST(RegalColoring, MixedWidthsNeverOverlap) {
    std::mt19937 random(42);
    for (int round = 0; round < 30; ++round) {
        std::vector<Interval> intervals;
        for (int n = 0; n < 30; ++n) {
            const int start = static_cast<int>(random() % 50);
            const int cls = static_cast<int>(random() % 3);
            intervals.push_back({start, start + 1 + static_cast<int>(random() % 8), cls, true});
        }
        Allocate(intervals);
        ExpectValid(intervals);
    }
}

TEST(RegalColoring, CopiesOfByteValuesMayShareARegister) {
    begin_regal_C01(4);
    regal_node* a = new_reg_C01(0, true);
    regal_node* b = new_reg_C01(0, false);
    use_reg_C01(b, a, 1);  // b is a copy of a: soft weight 0, no edge
    EXPECT_FALSE(find_hard_interference(a, b));
    EXPECT_FALSE(find_soft_interference(a, b));
    release_C01(a);
    release_C01(b);
    EXPECT_TRUE(assign_colors_C01());
    EXPECT_EQ(find_reg_C01(a), find_reg_C01(b));
}

TEST(RegalColoring, TwoVariablesCopiedIntoEachOtherInterfereHard) {
    begin_regal_C01(4);
    regal_node* a = new_regvar_C01(0);
    regal_node* b = new_regvar_C01(0);
    use_reg_C01(a, nullptr, 0);
    use_reg_C01(b, a, 1);
    EXPECT_TRUE(find_hard_interference(a, b));
}

TEST(RegalColoring, APreferredHalfPullsAByteToIt) {
    begin_regal_C01(4);
    regal_node* pair = new_regvar_C01(1);
    add_regvar_weight_C01(pair, 10);
    pref_class_C01(pair, 26, 10);  // RR12
    use_reg_C01(pair, nullptr, 0);
    release_C01(pair);
    kill_regvar_C01(pair);
    regal_node* byte = new_reg_C01(0, true);
    pref_C01(byte, kPrefLowHalf, pair, 5);
    release_C01(byte);
    EXPECT_TRUE(assign_colors_C01());
    EXPECT_EQ(find_reg_C01(pair), Pair(12));
    EXPECT_EQ(find_reg_C01(byte), Byte(13));
}

TEST(RegalColoring, SingleRegisterClassesAreOneNode) {
    begin_regal_C01(4);
    regal_node* a = new_reg_C01(3, true);  // R0
    release_C01(a);
    regal_node* b = new_reg_C01(3, true);
    release_C01(b);
    EXPECT_TRUE(assign_colors_C01());
    EXPECT_EQ(find_reg_C01(a), Byte(0));
    EXPECT_EQ(find_reg_C01(b), Byte(0));
    EXPECT_EQ(regal_representative(b), a);
    EXPECT_TRUE(reg_used_C01(Byte(0)));
    EXPECT_TRUE(reg_used_C01(Pair(0)));
    EXPECT_FALSE(reg_used_C01(Byte(15)));

    CheckCapture capture;
    begin_regal_C01(4);
    new_reg_C01(3, true);
    new_reg_C01(3, true);
    EXPECT_THROW(assign_colors_C01(), MsConsoleException);
    EXPECT_TRUE(CheckCapture::Saw("cannot coalesce physical regs"));
}

TEST(RegalColoring, ColoursComeBackInCreationOrder) {
    begin_regal_C01(4);
    regal_node* a = new_reg_C01(9, true);  // R15
    regal_node* b = new_reg_C01(0, true);
    regal_node* c = new_reg_C01(1, true);
    for (regal_node* n : {a, b, c}) release_C01(n);
    EXPECT_TRUE(assign_colors_C01());
    EXPECT_EQ(get_next_reg_C01(), Byte(15));
    EXPECT_EQ(get_next_reg_C01(), find_reg_C01(b));
    EXPECT_NE(find_reg_C01(b), Byte(15));
    EXPECT_EQ(get_next_reg_C01(), find_reg_C01(c));
    exit_regal_C01();

    CheckCapture capture;
    begin_regal_C01(4);
    for (int i = 0; i < 3; ++i) new_reg_C01(0, false);
    EXPECT_THROW(exit_regal_C01(), MsConsoleException);
    EXPECT_TRUE(CheckCapture::Saw("Registers left in queue (3)"));
}

TEST(RegalColoring, ARestoreReplacesItsHomeInTheOperandList) {
    begin_regal_C01(8);
    regal_node* home = new_reg_C01(0, true);
    regal_node* other = new_reg_C01(0, true);
    regal_node* list = join_regs_C01(other, home);
    spill_record* records = spill_regs_C01(&list, 1, nullptr);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->home, home);  // both are spilled, the last one first in the chain
    ASSERT_NE(records->next, nullptr);
    for (spill_record* r = records; r; r = r->next) unspill_C01(r, 1);
    EXPECT_EQ(list->list_next, records->next->restore);
    EXPECT_EQ(list->queue_next, records->restore);
}

// The preference order has always been made by inserting each arc into a list kept strongest
// first (before the first arc not stronger than it, or at the end when it is not stronger than
// the last): the colours chosen, and so the code, depend on the order among equal weights. The
// ordering by keys must give that order exactly, for lists of every shape.
TEST(RegalColoring, PreferencesAreOrderedAsByInsertionIntoAStrongestFirstList) {
    auto byInsertion = [](const std::vector<pref_arc*>& arcs) {
        std::vector<pref_arc*> sorted;
        for (pref_arc* arc : arcs) {
            auto at = sorted.end();
            if (!sorted.empty() && sorted.back()->weight < arc->weight) {
                at = sorted.begin();
                while ((*at)->weight > arc->weight) ++at;
            }
            sorted.insert(at, arc);
        }
        return sorted;
    };
    std::mt19937 random(4711);
    for (int round = 0; round < 400; ++round) {
        const int count = static_cast<int>(random() % 40);
        const int spread = 1 + static_cast<int>(random() % (round % 2 == 0 ? 4 : 100));
        std::vector<pref_arc> storage(static_cast<std::size_t>(count));
        std::vector<pref_arc*> arcs;
        for (pref_arc& arc : storage) {
            arc.weight = static_cast<int>(random() % spread) - spread / 3;
            arcs.push_back(&arc);
        }
        const std::vector<pref_arc*> expected = byInsertion(arcs);
        order_prefs_by_weight(arcs);
        ASSERT_EQ(arcs, expected) << "round " << round;
    }
    pref_arc a{}, b{}, c{}, d{};
    a.weight = 1, b.weight = 2, c.weight = 2, d.weight = 1;
    std::vector<pref_arc*> ties{&a, &b, &c, &d};
    order_prefs_by_weight(ties);
    EXPECT_EQ(ties, (std::vector<pref_arc*>{&c, &b, &a, &d}));
}

}  // namespace
