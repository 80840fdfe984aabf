#include <gtest/gtest.h>

#include "core/compiler_core/src/backend/forest/test/LivenessTestSupport.h"

namespace {

std::vector<int> Walk(const CgLocationSet& set) {
    std::vector<int> out;
    for (auto it = set.Begin(); it != set.End(); ++it) out.push_back(it.Number());
    return out;
}

TEST(CgLocationSet, CountsAndSingleMemberFollowEveryChange) {
    TinyFunction f;
    std::vector<CgVariableLocation*> l;
    for (int i = 0; i < 40; ++i) l.push_back(f.Local("l" + std::to_string(i)));

    CgLocationSet set(&f);
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_FALSE(set.IsSingle());
    set.Insert(l[37]);
    EXPECT_TRUE(set.IsSingle());
    EXPECT_EQ(Walk(set), std::vector<int>({37}));
    EXPECT_EQ(*set.Begin(), l[37]);

    // A union, even with an empty set, forgets the cached member; the walk scans and still
    // finds it.
    CgLocationSet empty(&f);
    set.UnionWith(empty);
    EXPECT_EQ(Walk(set), std::vector<int>({37}));
    EXPECT_TRUE(set.IsSingle());

    set.Insert(l[0]);
    set.Insert(l[0]);
    EXPECT_FALSE(set.IsSingle());
    EXPECT_EQ(Walk(set), std::vector<int>({0, 37}));
    set.Remove(l[37]);
    EXPECT_TRUE(set.IsSingle());
    EXPECT_EQ(Walk(set), std::vector<int>({0}));
    set.Remove(l[0]);
    EXPECT_FALSE(set.IsSingle());
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_TRUE(Walk(set).empty());
    set.Remove(l[5]);  // not a member: nothing changes
    EXPECT_TRUE(set.IsEmpty());

    CgLocationSet other(&f);
    other.Insert(l[3]);
    other.Insert(l[39]);
    set.UnionWith(other);
    EXPECT_TRUE(set.Contains(l[39]));
    EXPECT_FALSE(set.Contains(l[38]));
    EXPECT_EQ(Walk(set), std::vector<int>({3, 39}));
    set.AssignBits({1u << 4});
    EXPECT_TRUE(set.IsSingle());
    EXPECT_EQ(*set.Begin(), l[4]);
}

TEST(CgLocationSet, MovedCandidateCountsAsItsMemoryLocation) {
    TinyFunction f;
    CgVariableLocation* home = f.Local("home");
    CgRegisterLocation candidate(nullptr, nullptr, 0, -1, false);
    candidate.SetTableIndex(9);
    CgLocationSet set(&f);
    set.Insert(&candidate);
    EXPECT_EQ(Walk(set), std::vector<int>({9}));
    candidate.Retarget(home, [](CgCvm*) {});
    EXPECT_EQ(CgLocationSet::NumberOf(&candidate), home->AsVariableLocation()->TableIndex());
    set.Insert(&candidate);
    EXPECT_EQ(Walk(set), std::vector<int>({0, 9}));
    // Labels and functions are not variable locations and never enter a set.
    CgLabelLocation label(nullptr);
    set.Insert(&label);
    EXPECT_EQ(CgLocationSet::NumberOf(&label), -1);
    EXPECT_EQ(Walk(set), std::vector<int>({0, 9}));
}

}  // namespace
