// The trace view model over a provider of hand-made records and a fake target: display rows and
// their lazy expansion, incremental changes and row colours, the function-trace builder's depths,
// labels and searches, polls that are not ready yet.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/gui/trace/DbuTraceFind.h"
#include "debugger/gui/trace/DbuTraceHelper.h"
#include "ide/framework/gui/IfIdleChore.h"

using dkit::DcLocation;

namespace {

// Records are addresses; a record of address 0 is not an instruction.
class FakeProvider : public DbuTraceDataProvider {
public:
    std::vector<std::uint32_t> addresses;
    std::map<std::uint32_t, std::uint32_t> kinds;  // by address; others kDbuTraceOther
    std::vector<std::uint32_t> pollResults;        // answered in order, then "changed"
    std::uint32_t added = 0, dropped = 0;

    std::uint32_t GetRecordCount() override { return static_cast<std::uint32_t>(addresses.size()); }
    bool GetRecord(std::uint32_t index, DcLocation* location, std::vector<std::string>* cells,
                   bool* notAnInstruction) override {
        if (index >= addresses.size()) return false;
        if (location) *location = DcLocation(2, addresses[index]);
        if (cells) *cells = {std::to_string(index)};
        if (notAnInstruction) *notAnInstruction = addresses[index] == 0;
        return true;
    }
    DbuTraceTraits GetTraits() override { return {3, false}; }
    void Clear() override { addresses.clear(); }
    std::uint32_t PollChanges(std::uint32_t& a, std::uint32_t& d) override {
        std::uint32_t result = kDbuTracePollChanged;
        if (!pollResults.empty()) {
            result = pollResults.front();
            pollResults.erase(pollResults.begin());
        }
        if (result == kDbuTracePollNotReady) return result;
        a = added;
        d = dropped;
        added = dropped = 0;
        return result;
    }
    bool SupportsFunctionTrace() override { return true; }
    std::uint32_t ClassifyRecord(std::uint32_t index) override {
        const auto it = kinds.find(addresses[index]);
        return it == kinds.end() ? kDbuTraceOther : it->second;
    }
    // Appends n records, dropping from the front as a ring would.
    void Append(std::vector<std::uint32_t> more, std::uint32_t dropFront = 0) {
        addresses.erase(addresses.begin(), addresses.begin() + dropFront);
        addresses.insert(addresses.end(), more.begin(), more.end());
        added += static_cast<std::uint32_t>(more.size());
        dropped += dropFront;
    }
};

// Statements of `sourceLines` lines start at the addresses listed; every instruction
// disassembles to one line, but those at 0x300 and above fail.
class FakeTarget : public DbuTraceTarget {
public:
    std::map<std::uint64_t, std::uint32_t> statements;
    std::map<std::uint64_t, std::pair<std::string, std::uint64_t>> functions;  // by start: name, end
    bool executing = false;
    bool IsExecuting() override { return executing; }
    bool StatementLines(const DcLocation& location, std::uint32_t& count, std::string* text) override {
        const auto it = statements.find(location.GetAddress());
        if (it == statements.end()) return false;
        count = it->second;
        if (text)
            for (std::uint32_t i = 0; i < count; ++i) *text += "line " + std::to_string(i) + "\n";
        return true;
    }
    std::uint32_t Disassemble(const DcLocation& location, const DbDisassemblyLayout&, std::string& text) override {
        if (location.GetAddress() >= 0x300) return 1;
        text = "NOP " + std::to_string(location.GetAddress());
        return 0;
    }
    std::string LocationText(const DcLocation& location) override {
        return "@" + std::to_string(location.GetAddress());
    }
    bool FunctionOf(DbuTraceDataProvider&, const DcLocation& location, std::string& name,
                    std::optional<std::uint64_t>& offset) override {
        for (const auto& [start, f] : functions)
            if (location.GetAddress() >= start && location.GetAddress() < f.second) {
                name = f.first;
                if (location.GetAddress() > start) offset = location.GetAddress() - start;
                return true;
            }
        return false;
    }
    bool EnterBrowseContext(DkLocationRemapper&) override { return true; }
    void LeaveBrowseContext() override {}
};

struct Fixture {
    FakeProvider provider;
    FakeTarget* target = new FakeTarget;
    DbuTraceHelper helper{provider, std::unique_ptr<DbuTraceTarget>(target)};
    // Runs the builder until it asks for no more time.
    void Build() {
        while (helper.OnIdle()) {
        }
    }
};

std::vector<std::int32_t> Rows(const DbuTraceHelper& helper) { return helper.DisplayRows(); }

}  // namespace

TEST(DbuTraceHelper, RowsExpandLazilyWithTheirSourceLines) {
    Fixture f;
    for (std::uint32_t i = 0; i < 20; ++i) f.provider.addresses.push_back(0x100 + i);
    f.target->statements[0x101] = 2;  // a two-line statement starts at record 1
    f.helper.Reset(true);
    ASSERT_EQ(f.helper.TraceRowCount(), 20);
    EXPECT_EQ(Rows(f.helper)[0], -1);
    EXPECT_EQ(Rows(f.helper)[19], -20);

    // Row 0 expands records 0 to 15: record 1 takes three rows.
    std::int32_t added = 0, line = -1;
    EXPECT_EQ(f.helper.RecordOfRow(0, &added, &line), 0u);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(f.helper.TraceRowCount(), 22);
    EXPECT_EQ(Rows(f.helper)[17], 15);
    EXPECT_EQ(Rows(f.helper)[18], -17);
    EXPECT_EQ(f.helper.RecordOfRow(3, nullptr, &line), 1u);
    EXPECT_EQ(line, 2);
    std::uint32_t source = 0;
    std::vector<std::string> lines;
    EXPECT_EQ(f.helper.BuildLines(DcLocation(2, 0x101), &lines, &source), 3u);
    EXPECT_EQ(source, 2u);
    EXPECT_EQ(lines, (std::vector<std::string>{"line 0", "line 1", "NOP 257"}));
    // A failed disassembly shows the location; source off drops the statement lines.
    EXPECT_EQ(f.helper.BuildLines(DcLocation(2, 0x300), &lines, &source), 1u);
    EXPECT_EQ(lines, std::vector<std::string>{"@768"});
    f.helper.SetShowSource(false);
    EXPECT_EQ(f.helper.CountLines(DcLocation(2, 0x101), &source), 1u);
    EXPECT_EQ(source, 0u);
    // A row beyond the last is the last.
    EXPECT_EQ(f.helper.RecordOfRow(1000), 19u);
    EXPECT_EQ(f.helper.LastRowOfRecord(1), 3);
}

TEST(DbuTraceHelper, ChangesDropAndAppendKeepingEachRecordsColour) {
    Fixture f;
    f.provider.Append({0x100, 0x101, 0x102, 0x103, 0x104});
    EXPECT_TRUE(f.helper.Update());
    ASSERT_EQ(f.helper.TraceRowCount(), 5);
    f.helper.RecordOfRow(0);
    EXPECT_TRUE(f.helper.TraceParity());

    // Three dropped: the rows of records 0..2 go, the others renumber, the parity flips.
    f.provider.Append({0x105, 0x106}, 3);
    EXPECT_TRUE(f.helper.Update());
    EXPECT_EQ(Rows(f.helper), (std::vector<std::int32_t>{0, 1, -3, -4}));
    EXPECT_FALSE(f.helper.TraceParity());
    // Two more dropped leave the parity.
    f.provider.Append({}, 2);
    EXPECT_TRUE(f.helper.Update());
    EXPECT_EQ(Rows(f.helper), (std::vector<std::int32_t>{-1, -2}));
    EXPECT_FALSE(f.helper.TraceParity());
    // Nothing new: no change.
    EXPECT_FALSE(f.helper.Update());
    // A reload answer starts every row and the function trace again.
    f.provider.pollResults = {kDbuTracePollReload};
    EXPECT_TRUE(f.helper.Update());
    EXPECT_EQ(Rows(f.helper), (std::vector<std::int32_t>{-1, -2}));
    EXPECT_TRUE(f.helper.FunctionTraceBuilding());
}

TEST(DbuTraceHelper, APollNotReadyIsFinishedInIdleTime) {
    Fixture f;
    f.provider.Append({0x100, 0x101});
    f.provider.pollResults = {kDbuTracePollNotReady, kDbuTracePollNotReady, kDbuTracePollChanged};
    EXPECT_TRUE(f.helper.Update());
    EXPECT_TRUE(f.helper.FetchPending());
    EXPECT_EQ(f.helper.TraceRowCount(), 1);  // the placeholder
    EXPECT_FALSE(f.helper.Update());
    EXPECT_TRUE(f.helper.OnIdle());   // still not ready
    EXPECT_FALSE(f.helper.OnIdle());  // fetched
    EXPECT_FALSE(f.helper.FetchPending());
    EXPECT_TRUE(f.helper.RefreshWhenFetched());
    // The counts the fetch took are applied by the next update.
    EXPECT_TRUE(f.helper.Update());
    EXPECT_EQ(f.helper.TraceRowCount(), 2);
}

// Calls (0x10), returns (0x20) and an entry address (0x30) over plain instructions.
TEST(DbuTraceHelper, TheFunctionTraceFollowsCallsAndReturns) {
    Fixture f;
    f.provider.kinds = {{0x10, kDbuTraceCall}, {0x20, kDbuTraceReturn}, {0x30, kDbuTraceEntry}};
    // Starts inside a function, returns twice: depths 0, -1, -2 while building, 2, 1, 0 after.
    f.provider.Append({0x100, 0x101, 0x20, 0x102, 0x103, 0x20, 0x104});
    f.helper.Update();
    ASSERT_TRUE(f.helper.FunctionTraceBuilding());
    EXPECT_EQ(f.helper.FunctionRowCount(), 1);
    EXPECT_TRUE(f.helper.OnIdle());  // batch of 3
    EXPECT_EQ(f.helper.RemainingRecords(), 4u);
    f.target->executing = true;
    EXPECT_FALSE(f.helper.OnIdle());  // nothing while the target runs
    EXPECT_EQ(f.helper.RemainingRecords(), 4u);
    f.target->executing = false;
    f.Build();
    EXPECT_FALSE(f.helper.FunctionTraceBuilding());
    ASSERT_EQ(f.helper.FunctionRowCount(), 3);
    std::vector<std::pair<std::uint32_t, std::int32_t>> entries;
    for (const auto& e : f.helper.FunctionEntries()) entries.emplace_back(e.record, e.depth);
    EXPECT_EQ(entries, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{0, 2}, {3, 1}, {6, 0}}));
    EXPECT_EQ(f.helper.FunctionRowOfRecord(4), 1);
    EXPECT_EQ(f.helper.FunctionRowOfRecord(6), 2);

    // A call followed at once by an entry address goes two levels deeper; plain instructions
    // after the first add nothing.
    Fixture g;
    g.provider.kinds = f.provider.kinds;
    g.provider.Append({0x100, 0x101, 0x10, 0x30, 0x102, 0x103});
    g.helper.Update();
    g.Build();
    entries.clear();
    for (const auto& e : g.helper.FunctionEntries()) entries.emplace_back(e.record, e.depth);
    EXPECT_EQ(entries, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{0, 0}, {3, 2}}));
    // A record before the first entry has no function row.
    g.provider.Append({}, 1);
    g.helper.Update();
    EXPECT_EQ(g.helper.FunctionRowOfRecord(0), -1);
    EXPECT_TRUE(g.helper.FunctionParity() == false);
}

TEST(DbuTraceHelper, FunctionLabelsShowNameOffsetAndDepth) {
    Fixture f;
    f.target->functions[0x200] = {"main", 0x240};
    EXPECT_EQ(f.helper.FunctionLabel(DcLocation(2, 0x20C), 2), "@524:  main + 12");
    EXPECT_EQ(f.helper.FunctionLabel(DcLocation(2, 0x200), 0), "@512:main");
    EXPECT_EQ(f.helper.FunctionLabel(DcLocation(2, 0x100), 3), "   <unknown>");
}

TEST(DbuTraceHelper, BrowsingSkipsRecordsThatAreNoInstructions) {
    Fixture f;
    f.provider.Append({0x100, 0, 0x102});
    f.helper.Update();
    EXPECT_TRUE(f.helper.BrowseTo(1));
    EXPECT_EQ(f.provider.PreviousRecord(1), 0u);
    EXPECT_EQ(f.provider.NextRecord(2), 2u);
    f.helper.RecordOfRow(0);
    EXPECT_EQ(f.helper.RowOfNextRecord(0), 2);
    EXPECT_EQ(f.helper.RowOfPreviousRecord(0), 0);
}

TEST(DbuTraceFind, TextsMatchLiterallyAndRangeEditsReadHexadecimal) {
    struct Case {
        const char* text;
        bool matchCase, wholeWord;
        const char* subject;
        bool found;
    };
    const Case cases[] = {
        {"R1.", false, false, "LD R1,R2", false},  // a dot is a dot
        {"R1,", false, false, "LD R1,R2", true},
        {"ld", false, false, "LD R1,R2", true},
        {"ld", true, false, "LD R1,R2", false},
        {"LD", false, true, "LDW RR2,RR4", false},
        {"LD", false, true, "LD R1,R2", true},
        {"a\\Eb", false, false, "xa\\Ebx", true},  // a quote's end inside the text stays text
        {"a\\Eb", false, false, "xab", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(boost::regex_search(std::string(c.subject), DbuTraceSearchPattern(c.text, c.matchCase, c.wholeWord)),
                  c.found)
            << c.text << " in " << c.subject;
    EXPECT_EQ(DbuParseTraceHex("0x1A"), 26u);
    EXPECT_EQ(DbuParseTraceHex("1a"), 26u);
    EXPECT_EQ(DbuParseTraceHex("123456789"), 0x23456789u);  // the low 32 bits
    EXPECT_FALSE(DbuParseTraceHex("zz"));
    EXPECT_FALSE(DbuParseTraceHex(""));
    EXPECT_EQ(DbuFormatTraceHex(0x1ff), "1ff");
}
