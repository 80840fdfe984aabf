/*
 * Works out which backtrace row holds at each point of a thread and writes the changes as a table.
 * Construction pushes rows along the arcs and records one per merge point; a walk then visits the
 * nodes in layout order, taking the recorded row at a merge point and applying the arc's transfers
 * elsewhere. A picker is analyzed twice, first to measure its stack at the end, then with an entry
 * convention shifted by that amount. Layout, convention and factory are held by reference and must
 * outlive the analyzer.
 */
#include "core/compiler_core/src/backend/backtrace/BtThreadAnalyzer.h"

#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/backend/backtrace/BtThreadAnalyzerRow.h"

using Row = BtThreadAnalyzer::Impl::Row;

namespace {

// A path waiting to be followed: the node's arcs from `arc` on, with the row on entry to them.
struct Pending {
    BtThreadLayout::Node node;
    // The next arc to take; resume drops the entry once the last arc is handed out.
    std::uint32_t arc;
    Row row;
};

// Follows every arc from the start, carrying a row; records the row on entry to each merge
// point and ends a path at a merge point already recorded, which ends every loop.
void Propagate(BtThreadAnalyzer::Impl& impl, BtThreadLayout::Node start, Row row) {
    const BtThreadLayout& layout = impl.layout;
    std::vector<Pending> pending;
    BtThreadLayout::Node node = start;
    std::uint32_t arc = 0;
    // Continues with the newest path waiting; false when none is left.
    auto resume = [&]() {
        if (pending.empty()) return false;
        Pending& top = pending.back();
        node = top.node;
        arc = top.arc;
        row = top.row;
        // The fields are copied out first because pop_back destroys top. For a node with three
        // arcs, arc 0 is followed at once, the entry waits with 1, then 2, and goes when the count
        // reaches 3.
        if (++top.arc >= layout.ArcCount(top.node)) pending.pop_back();
        return true;
    };
    while (true) {
        // An arc that leaves the layout ends its path like a recorded merge point.
        bool ended = node == nullptr;
        if (!ended && layout.IsMergePoint(node)) {
            const auto found = impl.recorded.find(node);
            if (found == impl.recorded.end()) {
                impl.recorded.emplace(node, row);
            } else {
                if (found->second != row) GeInternalError("Different paths give different backtrace info");
                ended = true;
            }
        }
        if (ended || layout.ArcCount(node) == 0) {
            if (!resume()) return;
        } else {
            arc = 0;
            // Saved before Transfer changes the row below, so the remaining arcs start from the
            // same row on entry to the node.
            if (layout.ArcCount(node) > 1) pending.push_back({node, 1, row});
        }
        row.Transfer(layout.ArcTransfers(node, arc));
        node = layout.ArcTarget(node, arc);
    }
}

// The pointer reaches into the map, which is filled during construction and not changed later, so
// WalkTo can keep it across its loop.
const Row* Recorded(const BtThreadAnalyzer::Impl& impl, BtThreadLayout::Node node) {
    const auto found = impl.recorded.find(node);
    if (found != impl.recorded.end()) return &found->second;
    // The walk covers the thread the propagation covered: a node it never recorded is a fault
    // of the layout, and a table made past it would be wrong.
    GeInternalError("BtThreadAnalyzer: no backtrace row recorded for a merge point of the thread");
    return nullptr;
}


void WalkTo(const BtThreadAnalyzer& analyzer, BtThreadLayout::Node start, BtThreadLayout::Node end,
            const BtCallingConvention& convention, BtTableBuilder& builder, Row* result) {
    const BtThreadAnalyzer::Impl& impl = analyzer.GetImpl();
    const BtThreadLayout& layout = impl.layout;
    const Row* recorded = Recorded(impl, start);
    if (recorded == nullptr) return;
    Row working = Row::FromConvention(convention, impl.factory);
    // No Advance comes before this, so the change from the convention to the start's row stands at
    // position zero of the table.
    if (*recorded != working) recorded->EmitDiff(working, builder);
    const Row* current = recorded;
    // Counts the bytes since the last Advance: if nodes of 4 and 8 bytes pass without a change, a
    // change at the third node is preceded by Advance(12).
    std::int32_t distance = layout.CodeSize(start);
    BtThreadLayout::Node previous = start;
    for (BtThreadLayout::Node node = layout.NextWithCode(start); node != end && node != nullptr; node = layout.NextWithCode(node)) {
        if (layout.IsMergePoint(node)) {
            const Row* merged = Recorded(impl, node);
            if (merged == nullptr) return;
            // Code placed after a jump may be entered with another row than the code before it
            // left, so the recorded row replaces the running one.
            if (*merged != *current) {
                builder.Advance(distance);
                distance = 0;
                merged->EmitDiff(*current, builder);
            }
            current = merged;
        } else {
            std::uint32_t arc = 0;
            // A node that is not a merge point must be reached from previous by a direct arc;
            // otherwise FindArc raises an internal error and the row is kept as it was.
            const BtTransferList list = analyzer.FindArc(previous, node, arc) ? layout.ArcTransfers(previous, arc) : BtTransferList();
            if (!list.IsEmpty()) {
                builder.Advance(distance);
                distance = 0;
                current->EmitTransfer(list, builder);
                // When current is a recorded row it must stay intact, so the change is made on a
                // copy. EmitTransfer has to run first because it needs the row before the change.
                if (current != &working) working = *current;
                working.Transfer(list);
                current = &working;
            }
        }
        distance += layout.CodeSize(node);
        previous = node;
    }
    if (result != nullptr && *result != *current) *result = *current;
}

}  // namespace

BtThreadAnalyzer::BtThreadAnalyzer(const BtThreadLayout& layout, Node start, const BtCallingConvention& convention,
                                   BtValueFactory& factory)
    : impl_(std::make_unique<Impl>(layout, convention, factory)) {
    Propagate(*impl_, start, Row::FromConvention(convention, factory));
}

BtThreadAnalyzer::~BtThreadAnalyzer() = default;

bool BtThreadAnalyzer::FindArc(Node node, Node successor, std::uint32_t& arc) const {
    for (arc = 0; arc < impl_->layout.ArcCount(node); ++arc)
        if (impl_->layout.ArcTarget(node, arc) == successor) return true;
    GeInternalError("BtThreadAnalyzer: No direct arc from node to successor");
    return false;
}

void BtThreadAnalyzer::Walk(Node start, Node end, BtTableBuilder& builder) const {
    WalkFrom(start, end, impl_->convention, builder);
}

void BtThreadAnalyzer::WalkFrom(Node start, Node end, const BtCallingConvention& convention, BtTableBuilder& builder) const {
    WalkTo(*this, start, end, convention, builder, nullptr);
}

// ---- BtThreadHolder

BtThreadHolder::BtThreadHolder(const BtThreadLayout& layout, BtThreadAnalyzer::Node start,
                               const BtCallingConvention& convention, BtValueFactory& factory)
    : entry_(convention), analyzer_(std::make_unique<BtThreadAnalyzer>(layout, start, convention, factory)) {}

// The parameter is already moved from when the analyzer is built, so the analyzer takes
// *adjusted_, and adjusted_ must stay declared before analyzer_.
BtThreadHolder::BtThreadHolder(std::unique_ptr<BtCallingConvention> adjusted, const BtThreadLayout& layout,
                               BtThreadAnalyzer::Node start, const BtCallingConvention& entry, BtValueFactory& factory)
    : adjusted_(std::move(adjusted)),
      entry_(entry),
      analyzer_(std::make_unique<BtThreadAnalyzer>(layout, start, *adjusted_, factory)) {}

std::unique_ptr<BtThreadHolder> BtThreadHolder::Picker(const BtThreadLayout& layout, BtThreadAnalyzer::Node start,
                                                       const BtCallingConvention& convention, BtValueFactory& factory) {
    const Row entry = Row::FromConvention(convention, factory);
    const BtThreadAnalyzer first(layout, start, convention, factory);
    BtNullTableBuilder discard;
    // Starts as the entry row because WalkTo leaves the result untouched if it stops early or
    // finds no difference.
    Row end = entry;
    WalkTo(first, start, nullptr, convention, discard, &end);
    auto adjusted = std::make_unique<BtCallingConvention>(convention.Description());
    convention.Replay(*adjusted);
    // A subroutine entered by a call finds its caller's CFA where the stack stands at its end.
    const OgCfiNamesPtr names = convention.Names();
    for (std::uint32_t f = 0; f < names.FrameCount(); ++f) {
        const OgCfiFrameRef frame = names.Frame(f);
        const std::int32_t atEnd = end.FrameOffset(frame);
        // For a CFA kept on the base resource, an offset of 0 at entry and 8 at the end gives an
        // adjusted entry offset of -8, so the same transfers end at 0 in the second analysis.
        if (frame.IsStackFrame() && end.InUse(frame) && entry.FrameOffset(frame) == 0 && atEnd != 0)
            adjusted->SetCfa(frame, frame.Resource(), -atEnd);
    }
    return std::unique_ptr<BtThreadHolder>(new BtThreadHolder(std::move(adjusted), layout, start, convention, factory));
}

void BtThreadHolder::Walk(BtThreadAnalyzer::Node start, BtThreadAnalyzer::Node end, BtTableBuilder& builder) const {
    // The analyzer's rows start from the adjusted convention but the table from entry_, so the
    // shift between them appears as the first change of the table.
    if (adjusted_)
        analyzer_->WalkFrom(start, end, entry_, builder);
    else
        analyzer_->Walk(start, end, builder);
}
