#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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

// A set keeps bits only from the word of its lowest member on; members far from zero, added
// below the lowest one, and unions of sets that start at other words must behave as any set.
TEST(CgLocationSet, MembersFarFromZeroBehaveAsAnySet) {
    TinyFunction f;
    std::vector<CgVariableLocation*> l;
    for (int i = 0; i < 200; ++i) l.push_back(f.Local("l" + std::to_string(i)));
    auto expect = [&](const CgLocationSet& set, const std::set<int>& model, const std::string& step) {
        EXPECT_EQ(Walk(set), std::vector<int>(model.begin(), model.end())) << step;
        EXPECT_EQ(set.IsEmpty(), model.empty()) << step;
        EXPECT_EQ(set.IsSingle(), model.size() == 1) << step;
        for (int n : {0, 31, 32, 63, 64, 150, 160, 199})
            EXPECT_EQ(set.Contains(l[n]), model.count(n) != 0) << step << " " << n;
    };

    CgLocationSet set(&f);
    std::set<int> model;
    for (int n : {160, 161, 199, 64, 3, 130}) {
        set.Insert(l[n]);
        model.insert(n);
        expect(set, model, "insert " + std::to_string(n));
    }
    for (int n : {3, 199, 120}) {
        set.Remove(l[n]);
        model.erase(n);
        expect(set, model, "remove " + std::to_string(n));
    }

    // Unions where either side starts lower, ends higher, or is empty.
    const std::vector<std::vector<int>> others = {{100}, {31, 190}, {}, {5, 6, 7}, {199}};
    for (const std::vector<int>& members : others) {
        CgLocationSet other(&f);
        for (int n : members) other.Insert(l[n]);
        CgLocationSet high(&f);
        high.Insert(l[170]);
        high.UnionWith(other);
        std::set<int> highModel(members.begin(), members.end());
        highModel.insert(170);
        expect(high, highModel, "union into a set of 170");
        set.UnionWith(other);
        model.insert(members.begin(), members.end());
        expect(set, model, "union");
    }
    CgLocationSet copy(&f);
    copy.UnionWith(set);
    expect(copy, model, "union into an empty set");
    copy.AssignBits({0u, 1u << 2});
    expect(copy, {34}, "bits from number 0 on");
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
