/*
 * Drives a trace provider through the process-wide trace store. Start builds the provider over a
 * byte map kept in the fixture, hands it to the store and brings the counters to zero. The tests
 * then add instruction addresses with DbuAddTraceRecord and read them back by index, by poll or by
 * class. TearDown empties the expressions and shuts the trace down, since the store outlives each
 * test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/driverlib/DbuTraceStore.h"
#include "debugger/simulator/TdTraceDataProvider.h"
#include "common/shellkit/IfPersistentStorage.h"

// The simulator's instruction trace as the trace windows read it: the store's rings and
// counters, the record numbers, polling, the trace expressions and their settings, and the
// classification of records into calls and returns. No kernel is loaded, so an expression
// cannot be evaluated and shows "--".
namespace {

using dkit::DcLocation;

constexpr std::uint32_t kCode = 2;

// The provider's memory callback captures the fixture and reads `memory_`, so the provider must be
// gone before the fixture is destroyed. TearDown sees to that by shutting the trace down.
class TdTrace : public ::testing::Test {
protected:
    // A provider of `capacity` slots over memory that holds `bytes` at their addresses, enabled
    // and registered.
    TdTraceDataProvider& Start(std::size_t capacity, std::map<std::uint64_t, std::uint8_t> bytes = {}) {
        memory_ = std::move(bytes);
        // An address that is not in the map reads as 0, so a test lists just the bytes it cares
        // about.
        auto provider = std::make_unique<TdTraceDataProvider>(kCode, capacity, [this](const DcLocation& at) {
            const auto found = memory_.find(at.GetAddress());
            return found != memory_.end() ? found->second : std::uint8_t{0};
        });
        // The reference is taken before the move, which leaves `provider` empty. It must not be
        // used after DbuShutdownTrace, which leaves the store without a provider.
        TdTraceDataProvider& made = *provider;
        DbuRegisterTraceProvider(std::move(provider));
        made.SetEnabled(true);
        DbuClearTrace();
        // This poll takes up whatever the clear left pending, so the first poll in a test reports
        // just that test's own records.
        std::uint32_t added = 0, dropped = 0;
        made.PollChanges(added, dropped);
        return made;
    }
    void TearDown() override {
        // Expressions left in the store could give the next test's records extra cells.
        DbuTraceStore::Instance().SetExpressions({});
        DbuShutdownTrace();
    }
    std::vector<std::string> Cells(DbuTraceDataProvider& provider, std::uint32_t index) {
        std::vector<std::string> cells;
        EXPECT_TRUE(provider.GetRecord(index, nullptr, &cells, nullptr));
        return cells;
    }

    std::map<std::uint64_t, std::uint8_t> memory_;
};

// A ring of 5 slots holds at most 4 records. Five are added, from 0x100 to 0x104, so the first is
// lost and index 0 is now 0x101. The number in the first cell belongs to the record and not to its
// index: index 0 shows "1" and index 3 shows "4".
TEST_F(TdTrace, AFullRingDropsTheOldestAndKeepsTheRecordsNumbers) {
    TdTraceDataProvider& trace = Start(5);
    for (std::uint32_t a = 0x100; a < 0x105; ++a) DbuAddTraceRecord(a);
    ASSERT_EQ(trace.GetRecordCount(), 4u);
    DcLocation location;
    bool notAnInstruction = true;
    ASSERT_TRUE(trace.GetRecord(0, &location, nullptr, &notAnInstruction));
    EXPECT_EQ(location, DcLocation(kCode, 0x101));
    EXPECT_FALSE(notAnInstruction);
    EXPECT_EQ(Cells(trace, 0), std::vector<std::string>{"1"});
    EXPECT_EQ(Cells(trace, 3), std::vector<std::string>{"4"});
    // After a clear the numbering starts at 0 again.
    DbuClearTrace();
    EXPECT_EQ(trace.GetRecordCount(), 0u);
    DbuAddTraceRecord(0x200);
    EXPECT_EQ(Cells(trace, 0), std::vector<std::string>{"0"});

    // While disabled nothing is recorded and no counter moves.
    std::uint32_t added = 9, dropped = 9;
    // Takes up the changes made so far, so that the zeros expected below speak for the disabled
    // period alone.
    trace.PollChanges(added, dropped);
    trace.SetEnabled(false);
    DbuAddTraceRecord(0x300);
    EXPECT_EQ(trace.GetRecordCount(), 1u);
    EXPECT_EQ(trace.PollChanges(added, dropped), kDbuTracePollChanged);
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(dropped, 0u);
}

// A poll reports what changed since the poll before it and starts counting anew: three records
// give 3 added, and a second poll right after gives 0.
TEST_F(TdTrace, PollsReportWhatChangedOrAskForAReload) {
    TdTraceDataProvider& trace = Start(100);
    for (std::uint32_t a = 0; a < 3; ++a) DbuAddTraceRecord(a);
    std::uint32_t added = 0, dropped = 0;
    EXPECT_EQ(trace.PollChanges(added, dropped), kDbuTracePollChanged);
    EXPECT_EQ(added, 3u);
    EXPECT_EQ(dropped, 0u);
    EXPECT_EQ(trace.PollChanges(added, dropped), kDbuTracePollChanged);
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(dropped, 0u);

    for (std::uint32_t a = 3; a < 10; ++a) DbuAddTraceRecord(a);
    trace.PollChanges(added, dropped);  // the windows have seen 10 records
    trace.Clear();
    // All 10 dropped records were known from the last poll, so the windows can simply remove them
    // and a plain change is enough.
    EXPECT_EQ(trace.PollChanges(added, dropped), kDbuTracePollChanged);
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(dropped, 10u);

    for (std::uint32_t a = 0; a < 10; ++a) DbuAddTraceRecord(a);
    trace.PollChanges(added, dropped);
    // These three are never polled before the clear, so 13 records are dropped while the windows
    // know of 10. Such a count cannot be applied to what they show, hence the reload. The 77s
    // prove that a reload leaves both outputs untouched.
    for (std::uint32_t a = 0; a < 3; ++a) DbuAddTraceRecord(a);
    trace.Clear();
    added = dropped = 77;
    EXPECT_EQ(trace.PollChanges(added, dropped), kDbuTracePollReload);  // 13 dropped, 10 seen
    EXPECT_EQ(added, 77u);
    EXPECT_EQ(dropped, 77u);
}

TEST_F(TdTrace, ExpressionsGiveColumnsAndCellsAndAFailureShowsDashes) {
    TdTraceDataProvider& trace = Start(10);
    // Each expression adds one column after the record number, titled with its text, so two of
    // them make three columns and three cells.
    DbuTraceStore::Instance().SetExpressions({{"R4", 4}, {"counter", 3}});
    DbuAddTraceRecord(0x40);
    EXPECT_EQ(Cells(trace, 0), (std::vector<std::string>{"0", "--", "--"}));
    std::vector<DbuTraceColumn> columns;
    ASSERT_EQ(trace.GetColumns(columns), 3u);
    EXPECT_EQ(columns[0].title, "#");
    EXPECT_EQ(columns[0].width, 80);
    EXPECT_FALSE(columns[0].proportional);
    EXPECT_EQ(columns[2].title, "counter");
    EXPECT_EQ(columns[2].width, 100);
    EXPECT_TRUE(columns[2].proportional);
    DbuTraceLayout layout;
    // An arbitrary width set beforehand shows that GetLayout chooses the trace column but keeps
    // the caller's width.
    layout.traceWidth = 55;
    trace.GetLayout(layout);
    EXPECT_EQ(layout.traceColumn, 1);
    EXPECT_EQ(layout.traceWidth, 55);
    EXPECT_EQ(trace.GetTraits().functionTraceBatch, 100u);
    EXPECT_FALSE(trace.GetTraits().hasSettings);
}

TEST_F(TdTrace, CallsReturnsAndTheNeighboursOfARecord) {
    // The class follows from the byte in memory at the recorded address: here 0xAF and 0xBF are
    // returns, 0xF6 and 0x1F calls, and 0x00 neither. Five records fit in the ring of 10, so index
    // i stands for address 0x10 + i.
    TdTraceDataProvider& trace = Start(10, {{0x10, 0xAF}, {0x11, 0xF6}, {0x12, 0x00}, {0x13, 0x1F}, {0x14, 0xBF}});
    for (std::uint32_t a = 0x10; a <= 0x14; ++a) DbuAddTraceRecord(a);
    const std::uint32_t expected[] = {kDbuTraceReturn, kDbuTraceCall, kDbuTraceOther, kDbuTraceCall, kDbuTraceReturn};
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(trace.ClassifyRecord(i), expected[i]) << i;
    EXPECT_TRUE(trace.SupportsFunctionTrace());
    // Stepping stops at the ends: the last record is its own successor and the first its own
    // predecessor.
    EXPECT_EQ(trace.NextRecord(4), 4u);
    EXPECT_EQ(trace.NextRecord(1), 2u);
    EXPECT_EQ(trace.PreviousRecord(0), 0u);
    EXPECT_EQ(trace.PreviousRecord(3), 2u);
}

// The expressions come from the session's settings when a provider registers, up to the first
// index that lacks a key, and go back whole when the trace shuts down.
TEST_F(TdTrace, ExpressionsAreLoadedAndSavedWithTheSession) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/trace-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string ini = std::string(dir) + "/session.ini";
    // Index 1 is absent, so loading ends after Exp0, and the complete pairs at 2 and 3 are
    // ignored.
    std::ofstream(ini) << "[TraceExpressions]\nExp0=R4\nFmt0=4\nExp2=R6\nFmt2=3\nExp3=stale\nFmt3=1\n";
    // The storage must exist before Start, because registering the provider is what loads the
    // expressions.
    auto storage = std::make_unique<IfPersistentStorage>("Debug", ini.c_str());
    Start(10);
    ASSERT_EQ(DbuTraceStore::Instance().Expressions().size(), 1u);
    EXPECT_EQ(DbuTraceStore::Instance().Expressions()[0].text, "R4");
    EXPECT_EQ(DbuTraceStore::Instance().Expressions()[0].format, 4u);

    DbuTraceStore::Instance().SetExpressions({{"a", 1}, {"b", 5}});
    DbuShutdownTrace();
    EXPECT_EQ(DbuTraceStore::Instance().Provider(), nullptr);
    std::string text;
    unsigned long format = 0;
    EXPECT_TRUE(storage->Load("TraceExpressions", "Exp1", text));
    EXPECT_EQ(text, "b");
    EXPECT_TRUE(storage->Load("TraceExpressions", "Fmt1", format));
    EXPECT_EQ(format, 5u);
    // Saving has to remove the old keys as well. With 0 and 1 now filled, a leftover Exp2 and Exp3
    // would continue the sequence and be loaded as expressions in the next session.
    EXPECT_FALSE(storage->Load("TraceExpressions", "Exp3", text));
    EXPECT_FALSE(storage->Load("TraceExpressions", "Exp2", text));
    std::filesystem::remove_all(dir);
}

}  // namespace
