// Analyzer rows and the thread analysis over a small layout of nodes.
#include <gtest/gtest.h>

#include <deque>

#include "core/compiler_core/src/backend/backtrace/BtThreadAnalyzerRow.h"
#include "core/compiler_core/src/backend/backtrace/test/BtTestSupport.h"

namespace {

using bttest::InternalErrors;
using bttest::Names;
using bttest::Recorder;
using Lines = std::vector<std::string>;
using Row = BtThreadAnalyzer::Impl::Row;

// Nodes in layout order; each has a code size, arcs to other nodes (by index, -1 leaves the
// layout) with the transfer list the instruction attached, and a merge mark.
class Layout : public BtThreadLayout {
public:
    struct Arc {
        int to;
        BtTransferList list;
    };
    struct NodeData {
        std::int32_t size;
        std::vector<Arc> arcs;
        bool merge = false;
    };
    // A node of `size` bytes falling through to the next one with `list`.
    int Add(std::int32_t size, BtTransferList list = {}, bool merge = false) {
        nodes.push_back({size, {{static_cast<int>(nodes.size()) + 1, std::move(list)}}, merge});
        return static_cast<int>(nodes.size()) - 1;
    }
    Node At(int i) const { return i >= 0 && i < static_cast<int>(nodes.size()) ? &nodes[i] : nullptr; }
    int Index(Node node) const { return static_cast<int>(static_cast<const NodeData*>(node) - &nodes[0]); }

    std::uint32_t ArcCount(Node node) const override { return static_cast<std::uint32_t>(Data(node).arcs.size()); }
    Node ArcTarget(Node node, std::uint32_t arc) const override { return At(Data(node).arcs[arc].to); }
    BtTransferList ArcTransfers(Node node, std::uint32_t arc) const override { return Data(node).arcs[arc].list; }
    bool IsMergePoint(Node node) const override { return Data(node).merge || Index(node) == 0; }
    Node NextWithCode(Node node) const override { return At(Index(node) + 1); }
    std::int32_t CodeSize(Node node) const override { return Data(node).size; }

    std::deque<NodeData> nodes;

private:
    static const NodeData& Data(Node node) { return *static_cast<const NodeData*>(node); }
};

struct Fixture : Names {
    Fixture() : convention(Description()) { Fill(convention); }
    BtTransferList Push(const OgCfiResourceRef& r, std::int32_t offset) {
        BtTransferList l;
        l.AddOffset(stack, 1);
        l.Append({factory.ResourceCell(r), factory.FrameCell(stack, offset, 8)});
        return l;
    }
    BtTransferList Pop(const OgCfiResourceRef& r, std::int32_t offset) {
        BtTransferList l;
        l.Append({factory.FrameCell(stack, offset, 8), factory.ResourceCell(r)});
        l.AddOffset(stack, -1);
        return l;
    }
    BtTransferList Offset(std::int32_t delta) {
        BtTransferList l;
        l.AddOffset(stack, delta);
        return l;
    }
    BtCallingConvention convention;
};

TEST(BtAnalyzerRow, ConventionsAndTransfers) {
    Fixture f;
    InternalErrors unsetRegisters;  // the first conventions give the CFA alone
    for (const std::int32_t align : {1, -1}) {
        BtCallingConvention c(f.Description(align));
        c.SetCfa(f.stack, f.sp, 2);
        const Row row = Row::FromConvention(c, f.factory);
        const Row::FrameState& state = row.GetFrames().at(f.stack);
        EXPECT_EQ(state.offset, align * 2);
        EXPECT_EQ(state.Has(Row::FrameState::kPositive), align > 0);
        EXPECT_EQ(row.FrameOffset(f.stack), 2);
    }
    {
        // Against another register: the frame offset stays, the register holds the address.
        BtCallingConvention c(f.Description());
        c.SetCfa(f.stack, f.r0, 4);
        const Row row = Row::FromConvention(c, f.factory);
        EXPECT_EQ(row.FrameOffset(f.stack), 0);
        EXPECT_EQ(row.GetCells().at(f.factory.ResourceCell(f.r0)), f.factory.CfaAddress(f.stack, -4));
    }
    Row row = Row::FromConvention(f.convention, f.factory);
    Recorder r;
    const BtTransferList push = f.Push(f.r1, -3);
    row.EmitTransfer(push, r);
    EXPECT_EQ(r.lines, (Lines{"R1 in [-3]:8", "CFA = SPL+3"}));
    row.Transfer(push);
    EXPECT_EQ(row.GetCells().count(f.factory.ResourceCell(f.r1)), 0u);
    EXPECT_EQ(row.GetCells().at(f.factory.FrameCell(f.stack, -3, 8)), f.factory.ResourceCell(f.r1));

    BtTransferList kill;
    kill.Append({f.factory.Void(), f.factory.FrameCell(f.stack, -3, 8)});
    Row killed = row;
    killed.Transfer(kill);
    EXPECT_EQ(killed.GetCells().count(f.factory.FrameCell(f.stack, -3, 8)), 0u);

    r.lines.clear();
    row.EmitTransfer(f.Offset(1), r);
    EXPECT_EQ(r.lines, Lines{"CFA = SPL+4"});

    // Rows that differ only in whether a frame is in use are equal.
    BtCallingConvention notUsed(f.Description()), used(f.Description());
    for (BtCallingConvention* c : {&notUsed, &used}) {
        f.Fill(*c);
        c->SetValue(f.sp, f.factory.ResourceCell(f.sp));
        c->SetCfaOffset(f.stack, 2);
    }
    notUsed.CfaNotUsed(f.stack);
    used.CfaUsed(f.stack);
    const Row a = Row::FromConvention(notUsed, f.factory);
    const Row b = Row::FromConvention(used, f.factory);
    EXPECT_FALSE(a.InUse(f.stack));
    EXPECT_TRUE(b.InUse(f.stack));
    EXPECT_TRUE(a == b);
}

TEST(BtThreadAnalyzer, StraightLineEmitsChangesAtTransfers) {
    Fixture f;
    Layout l;
    l.Add(2, f.Push(f.r1, -3));  // PUSH R1
    l.Add(3);                    // LD
    l.Add(0, BtTransferList());  // a transfer list that only saw an offset of 0 is empty
    l.Add(2, f.Pop(f.r1, -3));   // POP R1
    l.Add(1);                    // RET
    l.nodes.back().arcs.clear();
    BtThreadAnalyzer analyzer(l, l.At(0), f.convention, f.factory);
    Recorder r;
    analyzer.Walk(l.At(0), nullptr, r);
    EXPECT_EQ(r.lines, (Lines{"advance 2", "R1 in [-3]:8", "CFA = SPL+3", "advance 5", "R1 in R1", "CFA = SPL+2"}));
}

TEST(BtThreadAnalyzer, PathsMeetingWithDifferentRowsAreReported) {
    for (const std::int32_t popped : {1, 0}) {
        Fixture f;
        Layout l;
        l.Add(1);
        const int header = l.Add(2, f.Offset(1), true);                      // loop header: PUSH
        const int pop = l.Add(2, f.Offset(-popped));                         // POP (or not)
        l.nodes[pop].arcs.push_back({header, f.Offset(-popped)});            // branch back
        l.nodes[pop].arcs.front().list = f.Offset(-popped);
        l.Add(1);
        l.nodes.back().arcs.clear();
        InternalErrors errors;
        BtThreadAnalyzer analyzer(l, l.At(0), f.convention, f.factory);
        EXPECT_EQ(errors.texts(), popped == 1 ? Lines{} : Lines{"Different paths give different backtrace info"});
    }
}

TEST(BtThreadAnalyzer, ConditionalArcsCarryTheirOwnLists) {
    Fixture f;
    Layout l;
    l.Add(2);
    l.nodes[0].arcs = {{1, f.Offset(1)}, {2, f.Offset(2)}};
    l.Add(1, {}, true);
    l.nodes[1].arcs.clear();
    l.Add(1, {}, true);
    l.nodes[2].arcs.clear();
    BtThreadAnalyzer analyzer(l, l.At(0), f.convention, f.factory);
    const auto& recorded = analyzer.GetImpl().recorded;
    EXPECT_EQ(recorded.at(l.At(1)).FrameOffset(f.stack), 3);
    EXPECT_EQ(recorded.at(l.At(2)).FrameOffset(f.stack), 4);
}

// A merge point the propagation never reached (code after a return that nothing jumps to) has
// no row: the walk reports it instead of making a table from a row that does not exist.
TEST(BtThreadAnalyzer, UnrecordedMergePointIsAnInternalError) {
    Fixture f;
    Layout l;
    l.Add(1);
    l.nodes.back().arcs.clear();
    l.Add(1, {}, true);
    l.nodes.back().arcs.clear();
    BtThreadAnalyzer analyzer(l, l.At(0), f.convention, f.factory);
    InternalErrors errors;
    Recorder r;
    analyzer.Walk(l.At(0), nullptr, r);
    EXPECT_EQ(errors.texts(), Lines{"BtThreadAnalyzer: no backtrace row recorded for a merge point of the thread"});
    EXPECT_TRUE(r.lines.empty());
}

TEST(BtThreadAnalyzer, PickerConventionFollowsTheStackAtItsEnd) {
    Fixture f;
    BtCallingConvention entry(f.Description());
    f.Fill(entry, 0);
    Layout l;
    l.Add(1, f.Offset(2));
    l.Add(1);
    l.nodes.back().arcs.clear();
    const auto holder = BtThreadHolder::Picker(l, l.At(0), entry, f.factory);
    Recorder adjusted;
    holder->Analyzer().GetImpl().convention.ReplayRow(adjusted);
    EXPECT_EQ(adjusted.lines.front(), "CFA = SPL+-2");
    EXPECT_EQ(&holder->EntryConvention(), &entry);

    // A stack frame whose entry offset is not 0 keeps the convention's rule.
    const auto kept = BtThreadHolder::Picker(l, l.At(0), f.convention, f.factory);
    Recorder same;
    kept->Analyzer().GetImpl().convention.ReplayRow(same);
    EXPECT_EQ(same.lines.front(), "CFA = SPL+2");
}

}  // namespace
