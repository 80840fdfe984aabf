/*
 * Checks how a module's own command and toolbar ids are mapped to ids that are unique across
 * modules, first through the process-wide functions and then on a pool built by hand. A mapping
 * belongs to a pair of module and local id, and the tests use the addresses of two string tables
 * as module identities. The process-wide pools outlive a single test, so the tests that take ids
 * from them also give them back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/resources/ResStringTable.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfIdPool.h"
#include "ide/framework/gui/IfReporter.h"

namespace {

constexpr ResStringEntry kNoTexts[] = {{0, ""}};
const ResStringTable gModuleA(kNoTexts);
const ResStringTable gModuleB(kNoTexts);

struct RecordingReporter : platform::Reporter {
    Answer Ask(const Prompt& prompt) override
    {
        texts.push_back(prompt.text);
        return Answer::Ok;
    }
    std::vector<std::string> texts;
};

// Nothing registers the log by hand: constructing it is enough to receive events, so it has to
// exist before the first acquire.
struct EventLog : IfDynamicCmdEvent::Handler {
    void HandleEvent(const IfDynamicCmdEvent& e) override { events.push_back({e.Type(), e.Command()}); }
    std::vector<std::pair<int, uint32_t>> events;
};

TEST(IfDynamicCmd, SharedPairIsFreedByItsLastReleaseAndReportedOnce)
{
    EventLog log;
    const uint32_t id = IfDynamicCmdAcquireID(&gModuleA, 0xD600);
    ASSERT_TRUE(IfIsDynamicCommandID(id));
    // The same pair again gives the same id and adds a use, which is why two releases are needed
    // below.
    EXPECT_EQ(IfDynamicCmdAcquireID(&gModuleA, 0xD600), id);
    EXPECT_EQ(IfDynamicCmdModule(id), &gModuleA);
    EXPECT_EQ(IfDynamicCmd2ModuleLocal(id), 0xD600u);
    EXPECT_EQ(IfModuleLocalCmd2Dynamic(&gModuleA, 0xD600), id);
    EXPECT_EQ(IfModuleLocalCmd2Dynamic(&gModuleB, 0xD600), 0u);

    IfDynamicCmdReleaseID(id);
    EXPECT_EQ(IfDynamicCmdModule(id), &gModuleA);
    IfDynamicCmdReleaseID(id);
    EXPECT_EQ(IfDynamicCmdModule(id), nullptr);
    EXPECT_EQ(IfDynamicCmd2ModuleLocal(id), 0u);
    IfDynamicCmdReleaseID(id);  // not in use: ignored, no second event

    const std::vector<std::pair<int, uint32_t>> expected = {{IfDynamicCmdEvent::Acquired, id}, {IfDynamicCmdEvent::Released, id}};
    EXPECT_EQ(log.events, expected);
}

TEST(IfDynamicCmd, IdsOutsideTheMappedRangeStayAsTheyAre)
{
    EventLog log;
    EXPECT_EQ(IfDynamicCmdAcquireID(&gModuleA, 0x1234), 0x1234u);
    EXPECT_EQ(IfModuleLocalCmd2Dynamic(&gModuleA, 0x1234), 0x1234u);
    // A dynamic id cannot be mapped again.
    EXPECT_EQ(IfDynamicCmdAcquireID(&gModuleA, 0xB005), 0u);
    EXPECT_TRUE(log.events.empty());
    uint32_t low = 0, high = 0;
    IfGetToolbarIdRange(low, high);
    EXPECT_EQ(low, 59472u);
    EXPECT_EQ(high, 59647u);
}

TEST(IfIdPool, LowestFreeIdFirstAndFreeIdsJoined)
{
    IfIdPool pool(false, 0xD600, 0xD7FF, 0xB000, 0xBFFF);
    EXPECT_EQ(pool.Acquire(&gModuleA, 0xD600), 0xB000u);
    EXPECT_EQ(pool.Acquire(&gModuleA, 0xD601), 0xB001u);
    EXPECT_EQ(pool.Acquire(&gModuleB, 0xD600), 0xB002u);
    pool.Release(0xB000);
    EXPECT_EQ(pool.Acquire(&gModuleB, 0xD700), 0xB000u);
    // The free part is 0xB003-0xBFFF here. Releasing 0xB001 makes a second interval, 0xB000 joins
    // 0xB001, and 0xB002 closes the gap between the two.
    pool.Release(0xB001);
    pool.Release(0xB000);
    pool.Release(0xB002);
    // Everything back in one interval.
    EXPECT_EQ(pool.FreeIntervalCount(), 1u);
    EXPECT_EQ(pool.Acquire(&gModuleA, 0xD7FF), 0xB000u);
}

TEST(IfIdPool, ExhaustedToolbarPoolAnswersZeroAndReports)
{
    RecordingReporter reporter;
    platform::Reporter* previous = IfInstallReporter(&reporter);
    std::vector<uint32_t> ids;
    // 0xE850 to 0xE8FF holds 176 ids, so this loop empties the pool without a report and request
    // 177 fails.
    for (uint32_t index = 1; index <= 176; ++index)
        ids.push_back(IfAcquireDynamicToolbarID(&gModuleA, index));
    EXPECT_EQ(ids.front(), 0xE850u);
    EXPECT_EQ(ids.back(), 0xE8FFu);
    EXPECT_TRUE(reporter.texts.empty());

    EXPECT_EQ(IfAcquireDynamicToolbarID(&gModuleA, 177), 0u);
    EXPECT_EQ(reporter.texts, std::vector<std::string>{"Out of IDs."});

    // The freed id is now the sole free one, so the other module's request must get it.
    IfReleaseDynamicToolbarID(0xE860);
    EXPECT_EQ(IfAcquireDynamicToolbarID(&gModuleB, 1), 0xE860u);
    IfReleaseDynamicToolbarID(0xE860);
    for (uint32_t id : ids)
        IfReleaseDynamicToolbarID(id);
    // The reporter is a local, so the former one is put back before it is destroyed.
    IfInstallReporter(previous);
}

}  // namespace
