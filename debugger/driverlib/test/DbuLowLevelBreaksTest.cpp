/*
 * Tests the registry that shares the driver's low-level breaks among several owners. The fixture
 * installs a fake driver that records which breaks are set; the tests add registrations, report
 * hits, and compare the driver's set, the owners' call counts and the stop decision. A driver
 * break is identified by zone, address and kind, and stays set while a registration covers it.
 * Hits add up from one DbuResetBreakHandlers to the next, so each simulated stop starts with a
 * reset.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "debugger/driverlib/DbuLowLevelBreaks.h"

namespace {

using Set = std::set<std::tuple<std::uint32_t, std::uint64_t, std::uint32_t>>;

// A driver that keeps the breaks it was asked for and fails at one chosen address.
class FakeDriver : public DbuLowLevelBreakTarget {
public:
    // Refuses at failAt before recording anything, so set and sets count successful breaks only.
    // The insert check catches a registry that asks for a break it already holds.
    std::uint16_t SetLowLevelBreak(const DbuLowLevelBreak& b, std::uint32_t word) override {
        EXPECT_EQ(word, 1u);
        if (b.location.GetAddress() == failAt) return 7;
        const bool fresh = set.insert({b.location.GetZone().GetId(), b.location.GetAddress(), b.kind}).second;
        EXPECT_TRUE(fresh) << "the registry set one break twice";
        ++sets;
        return 0;
    }
    std::uint16_t ClearLowLevelBreak(const DbuLowLevelBreak& b, std::uint32_t) override {
        if (b.location.GetAddress() == failClearAt) return 10;
        // Clearing a break that is not set answers 0xffff, so an unbalanced clear surfaces as an
        // error.
        return set.erase({b.location.GetZone().GetId(), b.location.GetAddress(), b.kind}) == 1 ? 0 : 0xffff;
    }
    std::uint16_t GetLowLevelBreaks(std::vector<DbuLowLevelBreakInUse>& out) override {
        // The set is ordered by zone, address and kind, which puts the fetch break at 0x10 ahead
        // of the read break there in the usage test.
        for (const auto& [zone, address, kind] : set)
            out.push_back({DcLocation(zone, address), kind, kind == 0 ? "Fetch" : "Read", "detail"});
        return 0;
    }
    Set set;
    int sets = 0;
    // All bits set matches no address used in these tests, so by default neither call fails.
    std::uint64_t failAt = ~0ull, failClearAt = ~0ull;
};

// An owner that answers what it is told and counts its calls.
class Owner : public DbuLowLevelBreakHandler {
public:
    explicit Owner(std::int32_t answer) : answer_(answer) {}
    std::int32_t OnHit(DbuBreakRegistration) override {
        ++calls;
        return answer_;
    }
    int calls = 0;

private:
    std::int32_t answer_;
};

DbuLowLevelBreak Break(std::uint64_t address, std::uint32_t kind, std::uint32_t zone = 1) {
    DbuLowLevelBreak b;
    b.location = DcLocation(zone, address);
    b.kind = kind;
    b.text = "owner " + std::to_string(address);
    return b;
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override { DbuSetLowLevelBreakTarget(&driver_); }
    void TearDown() override {
        // Registrations are removed while the driver is still installed, since removal clears
        // breaks through it; the empty set then shows that no clear was left out.
        for (DbuBreakRegistration r : added_) DbuLowLevelBreakHandler::RemoveBreakpoint(r);
        EXPECT_TRUE(driver_.set.empty());
        DbuSetLowLevelBreakTarget(nullptr);
    }
    DbuBreakRegistration Add(Owner& owner, const DbuLowLevelBreak& b, std::uint32_t count = 1) {
        DbuBreakRegistration r = 0;
        EXPECT_EQ(DbuLowLevelBreakHandler::AddBreakpoint(&owner, b, count, r), 0);
        EXPECT_NE(r, 0u);
        added_.push_back(r);
        return r;
    }
    FakeDriver driver_;
    std::vector<DbuBreakRegistration> added_;
};

TEST_F(Registry, ADriverBreakStaysWhileARegistrationOfItsKindCoversIt) {
    Owner a(0), b(0);
    const DbuBreakRegistration first = Add(a, Break(0x100, 0));
    Add(b, Break(0x100, 0));
    Add(b, Break(0x100, 1));  // another kind at the same address: a break of its own
    EXPECT_EQ(driver_.set, (Set{{1, 0x100, 0}, {1, 0x100, 1}}));
    EXPECT_EQ(DbuLowLevelBreakHandler::RemoveBreakpoint(first), 0);
    EXPECT_EQ(driver_.set, (Set{{1, 0x100, 0}, {1, 0x100, 1}}));
    EXPECT_EQ(DbuLowLevelBreakHandler::RemoveBreakpoint(first), 0xffff);  // twice
    added_.erase(added_.begin());
}

TEST_F(Registry, ARangeIsAllOrNothingAndOverlapsShareTheirBreaks) {
    Owner a(0);
    driver_.failAt = 0x202;
    DbuBreakRegistration r = 0;
    // 0x200 and 0x201 are set before 0x202 fails; both are taken back, and the driver's own code 7
    // is returned.
    EXPECT_EQ(DbuLowLevelBreakHandler::AddBreakpoint(&a, Break(0x200, 2), 4, r), 7);
    EXPECT_TRUE(driver_.set.empty());
    driver_.failAt = ~0ull;
    Add(a, Break(0x200, 2), 4);
    Add(a, Break(0x202, 2), 4);  // 0x202 and 0x203 are covered already
    // The total is 2 from the failed try, 4 for 0x200 to 0x203, and 2 for 0x204 and 0x205.
    EXPECT_EQ(driver_.sets, 8);  // two taken back by the failed registration
    EXPECT_EQ(driver_.set.size(), 6u);
    // A failing clear keeps the registration with all its breaks; after a partial clear the
    // answer is 0xfffe.
    driver_.failClearAt = 0x205;
    // Only 0x204 and 0x205 need clearing, as the first registration still covers the other two.
    // 0x204 is cleared, 0x205 fails, and 0x204 is set again, which keeps the count at 6. When the
    // failure moves to 0x204, nothing has been cleared yet and the driver's code 10 comes back
    // unchanged.
    EXPECT_EQ(DbuLowLevelBreakHandler::RemoveBreakpoint(added_[1]), 0xfffe);
    EXPECT_EQ(driver_.set.size(), 6u);
    driver_.failClearAt = 0x204;
    EXPECT_EQ(DbuLowLevelBreakHandler::RemoveBreakpoint(added_[1]), 10);
    EXPECT_EQ(driver_.set.size(), 6u);
    driver_.failClearAt = ~0ull;
}

TEST_F(Registry, AStopAsksEachOwnerOnceAndTakesTheLargestAnswer) {
    Owner go(0), stop(2), imm(0);
    const DbuBreakRegistration system = [&] {
        DbuBreakRegistration r = 0;
        EXPECT_EQ(DbuAddSystemBreak(Break(0x300, 0), r), 0);
        added_.push_back(r);
        return r;
    }();
    Add(go, Break(0x300, 0));
    // Covers 0x2FE to 0x301, so hits of kind 1 at 0x300 and 0x301 belong to one registration and
    // cost one call.
    Add(stop, Break(0x2FE, 1), 4);
    Add(imm, Break(0x301, 4));

    struct Case {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> hits;
        std::int32_t decision;
        std::uint32_t systemBreaks;
        int goCalls, stopCalls;
    };
    // A system break weighs in with 1: go answers 0 at 0x300, yet the decision there is 1. In the
    // fourth row the 2 from stop outweighs it.
    const Case cases[] = {
        {{}, 0, 0, 0, 0},
        {{{0x300, 0}}, 1, 1, 1, 0},
        {{{0x300, 0}, {0x300, 0}}, 1, 1, 1, 0},  // one record, one call
        {{{0x300, 1}, {0x301, 1}, {0x300, 0}}, 2, 1, 1, 1},
        {{{0x302, 0}}, 0, 0, 0, 0},  // a kind with no registration there
    };
    for (const Case& c : cases) {
        go.calls = stop.calls = 0;
        DbuResetBreakHandlers();
        for (const auto& [address, kind] : c.hits) DbuLowLevelBreakHandler::FindBreakpointsAt(DcLocation(1, address), kind);
        EXPECT_EQ(DbuGetBreakDecision(), c.decision);
        EXPECT_EQ(DbuGetSystemBreakCount(), c.systemBreaks);
        EXPECT_EQ(go.calls, c.goCalls);
        EXPECT_EQ(stop.calls, c.stopCalls);
    }
    DbuResetBreakHandlers();
    DbuLowLevelBreakHandler::FindBreakpointsAt(DcLocation(1, 0x300), 0);
    std::vector<std::uint32_t> handles;
    DbuCopySystemBreaks(handles);
    EXPECT_EQ(handles, std::vector<std::uint32_t>{system});

    // Immediate kinds call their owner at every hit and leave the decision alone.
    DbuResetBreakHandlers();
    for (int i = 0; i < 3; ++i) DbuLowLevelBreakHandler::FindBreakpointsAt(DcLocation(1, 0x301), 4);
    EXPECT_EQ(imm.calls, 3);
    EXPECT_EQ(DbuGetBreakDecision(), 0);
}

TEST_F(Registry, UsageLinesNameTheDriverBreaksARegistrationCovers) {
    Owner a(0);
    const DbuBreakRegistration r = Add(a, Break(0x10, 1), 2);
    // Same address but kind 0, so it is absent from the lines of r and forms a driver break of its
    // own in the usage list.
    Add(a, Break(0x10, 0));
    std::vector<std::string> lines;
    DbuLowLevelBreakHandler::DescribeUses(r, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"0x10                 [Read            ] detail",
                                               "0x11                 [Read            ] detail"}));
    std::vector<DbuBreakUsageEntry> usage;
    ASSERT_EQ(DbuListLowLevelBreakUsage(usage), 0);
    ASSERT_EQ(usage.size(), 3u);
    EXPECT_EQ(usage[0].line, "0x10                 [Fetch           ] detail");
    // The owner text holds the address in decimal, so 0x10 gives 16.
    EXPECT_EQ(usage[0].users, std::vector<std::string>{"owner 16"});
}

}  // namespace
