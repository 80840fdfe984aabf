#include "core/compiler_core/src/graph/BtBacktraceHandler.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "core/compiler_core/src/backend/backtrace/BtExporters.h"
#include "core/compiler_core/src/backend/backtrace/BtThreadAnalyzer.h"
#include "core/compiler_core/src/backend/backtrace/BtThreadAnalyzerRow.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkGraphOrder.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkNode.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"

namespace {

// A graph's object nodes in layout order, their flows as arcs. A node is a merge point where
// paths may meet: the entry, a label (every branch lands on one), and a node that the node
// before it does not flow into; with `everyNode` each object node is one, so that a row is
// recorded for each. A graph that enters a subroutine graph may be followed into it: the
// bridge, its jump into the subroutine's first label or its last node where it falls into the
// subroutine, then has an arc to the subroutine's first node, and the subroutine's nodes
// belong to the layout.
class GraphLayout final : public BtThreadLayout {
public:
    explicit GraphLayout(const EbkGraph& graph, bool everyNode = false) { Add(graph, everyNode); }
    GraphLayout(const EbkGraph& graph, const EbkObjectNode* bridge, const EbkGraph& subroutine) {
        Add(graph, false);
        const EbkObjectNode* first = first_;
        first_ = nullptr;
        Add(subroutine, false);
        bridgeTarget_ = first_;
        subroutineFirst_ = first_;
        first_ = first;
        bridge_ = bridge;
    }
    Node First() const { return first_; }
    Node SubroutineFirst() const { return subroutineFirst_; }
    const std::set<Node>& MergePoints() const { return merges_; }

    std::uint32_t ArcCount(Node node) const override { return node == bridge_ ? 1 : Object(node)->ToCount(); }
    Node ArcTarget(Node node, std::uint32_t arc) const override {
        return node == bridge_ ? bridgeTarget_ : Object(node)->To(arc)->AsObjectNode();
    }
    BtTransferList ArcTransfers(Node node, std::uint32_t) const override {
        const EbkCodeNode* code = Object(node)->AsCodeNode();
        return code != nullptr ? code->Transfers() : BtTransferList();
    }
    bool IsMergePoint(Node node) const override { return merges_.count(node) != 0; }
    Node NextWithCode(Node node) const override {
        return EbkNode::NextObjectNode(const_cast<EbkObjectNode*>(Object(node)));
    }
    std::int32_t CodeSize(Node node) const override { return Object(node)->ByteSize(); }

private:
    void Add(const EbkGraph& graph, bool everyNode) {
        const EbkObjectNode* previous = nullptr;
        for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next()) {
            const EbkObjectNode* object = n->AsObjectNode();
            if (object == nullptr) continue;
            if (first_ == nullptr) first_ = object;
            if (everyNode || previous == nullptr || object->AsLabelNode() != nullptr || !FlowsTo(previous, object))
                merges_.insert(object);
            previous = object;
        }
    }
    static const EbkObjectNode* Object(Node node) { return static_cast<const EbkObjectNode*>(node); }
    static bool FlowsTo(const EbkObjectNode* from, const EbkObjectNode* to) {
        for (std::uint32_t i = 0; i < from->ToCount(); ++i)
            if (from->To(i) == to) return true;
        return false;
    }
    const EbkObjectNode* first_ = nullptr;
    const EbkObjectNode* subroutineFirst_ = nullptr;
    const EbkObjectNode* bridge_ = nullptr;
    const EbkObjectNode* bridgeTarget_ = nullptr;
    std::set<Node> merges_;
};

// Whether every path from the entry reaches each node with the same stack-pointer offsets. Code
// that moves the stack pointer by a different amount on each pass (arguments pushed in a loop)
// has no frame address a row could state; the analysis would take it for an internal fault.
bool OffsetsAgree(const GraphLayout& layout, const OgCfiNamesPtr& names) {
    std::map<BtThreadLayout::Node, std::vector<std::int32_t>> seen;
    std::vector<std::pair<BtThreadLayout::Node, std::vector<std::int32_t>>> pending{
        {layout.First(), std::vector<std::int32_t>(names.FrameCount(), 0)}};
    while (!pending.empty()) {
        auto [node, offsets] = std::move(pending.back());
        pending.pop_back();
        if (node == nullptr) continue;
        const auto [at, added] = seen.emplace(node, offsets);
        if (!added) {
            if (at->second != offsets) return false;
            continue;
        }
        for (std::uint32_t arc = 0; arc < layout.ArcCount(node); ++arc) {
            std::vector<std::int32_t> next = offsets;
            const BtTransferList transfers = layout.ArcTransfers(node, arc);
            for (std::uint32_t f = 0; f < names.FrameCount(); ++f) next[f] += transfers.OffsetOf(names.Frame(f));
            pending.emplace_back(layout.ArcTarget(node, arc), std::move(next));
        }
    }
    return true;
}

// The kind of subroutine graph the cross call makes.
constexpr std::int32_t kCalledSubroutine = 1;

// The first object node of the graph.
const EbkObjectNode* FirstObject(const EbkGraph& graph) {
    return graph.FirstNode() != nullptr ? EbkNode::ThisOrNextObjectNode(graph.FirstNode()) : nullptr;
}

// A function graph of the order that enters the subroutine at its first node, and the node by
// which it does: its jump to that label, or its last object node when it falls into it.
std::pair<const EbkGraph*, const EbkObjectNode*> EnteringGraph(EbkHandler& owner, const EbkGraph& subroutine) {
    const EbkObjectNode* first = FirstObject(subroutine);
    const EbkLabelNode* entry = first != nullptr ? first->AsLabelNode() : nullptr;
    if (entry == nullptr) return {nullptr, nullptr};
    EbkGraphOrder& order = owner.GraphOrder();
    for (const EbkGraph* graph : order.Placement()) {
        if (graph->SubroutineKind() != 0 || graph == &subroutine) continue;
        for (EbkNode* n = graph->FirstNode(); n != nullptr; n = n->Next())
            if (const EbkCodeNode* code = n->AsCodeNode(); code != nullptr && code->IsInterprocedural() &&
                                                           code->Instruction()->IsUnconditionalJump() &&
                                                           code->Instruction()->Destination() == entry->Label())
                return {graph, code};
        if (!graph->FallsThrough() || graph->LastNode() == nullptr) continue;
        const EbkGraphOrder::Group* group = order.GroupOfOrNull(graph);
        if (group == nullptr) continue;
        const auto at = std::find(group->members.begin(), group->members.end(), graph);
        if (at != group->members.end() && std::next(at) != group->members.end() && *std::next(at) == &subroutine) {
            EbkNode* last = graph->LastNode();
            const EbkObjectNode* object =
                last->AsObjectNode() != nullptr ? last->AsObjectNode() : EbkNode::PrevObjectNode(last);
            if (object != nullptr) return {graph, object};
        }
    }
    return {nullptr, nullptr};
}

}  // namespace

// A graph's layout with a row for each object node; empty when the frame address is not known
// on every path.
class BtFrameRows::GraphRows {
public:
    GraphRows(const EbkGraph& graph, const BtCallingConvention& convention, BtValueFactory& values)
        : layout_(graph, true) {
        if (layout_.First() != nullptr && OffsetsAgree(layout_, convention.Names()))
            analyzer_ = std::make_unique<BtThreadAnalyzer>(layout_, layout_.First(), convention, values);
    }
    const BtThreadAnalyzer::Impl::Row* RowAt(const EbkNode& node) const {
        if (!analyzer_) return nullptr;
        const auto& recorded = analyzer_->GetImpl().recorded;
        const auto found = recorded.find(node.AsObjectNode());
        return found != recorded.end() ? &found->second : nullptr;
    }

private:
    GraphLayout layout_;
    std::unique_ptr<BtThreadAnalyzer> analyzer_;
};

BtFrameRows::BtFrameRows(EbkHandler& owner) : owner_(owner) {}
BtFrameRows::~BtFrameRows() = default;

const BtFrameRows::GraphRows* BtFrameRows::RowsOf(const EbkGraph& graph) {
    std::unique_ptr<GraphRows>& rows = graphs_[&graph];
    if (!rows) rows = std::make_unique<GraphRows>(graph, *owner_.Convention(), owner_.BacktraceValues());
    return rows.get();
}

bool BtFrameRows::Agree(const EbkNode& a, const EbkNode& b) {
    if (owner_.Convention() == nullptr) return true;
    const EbkGraph* ga = a.Owner() != nullptr ? a.Owner()->AsGraph() : nullptr;
    const EbkGraph* gb = b.Owner() != nullptr ? b.Owner()->AsGraph() : nullptr;
    if (ga == nullptr || gb == nullptr || ga->SubroutineKind() != 0 || gb->SubroutineKind() != 0) return false;
    const auto* ra = RowsOf(*ga)->RowAt(a);
    const auto* rb = RowsOf(*gb)->RowAt(b);
    return ra != nullptr && rb != nullptr && *ra == *rb;
}

void BtFrameRows::Forget(const EbkGraph& graph) { graphs_.erase(&graph); }

void BtBacktraceHandler::Write(const EbkGraph& graph, OgSegmentPart& part) const {
    const BtCallingConvention* convention = owner_.Convention();
    if (convention == nullptr) return;
    // A subroutine that code factoring made is entered by jumps from its callers' frames; one
    // made by cross-calling is called, and is entered like a function: its block starts from
    // the calling convention's entry rules.
    const bool called = graph.SubroutineKind() == kCalledSubroutine;
    if (graph.SubroutineKind() != 0 && !called) {
        WriteSubroutine(graph, part);
        return;
    }
    if (!called && graph.EntryLabel() == nullptr) return;
    // A called subroutine's rows start from its own convention's, stated in its block against
    // the module's common block.
    const BtCallingConvention* rules = called ? owner_.CalledSubroutineConvention(graph) : convention;
    const GraphLayout layout(graph);
    if (layout.First() == nullptr || graph.EndOffset() <= 0) return;
    // Without a frame address for all of its code the function gets no block: the debugger then
    // stops the call stack there rather than show callers from a wrong frame.
    if (!OffsetsAgree(layout, convention->Names())) return;
    // The block of a called subroutine names no function: it is none.
    const OgAsmLabel* label = called ? nullptr : graph.EntryLabel()->NameSymbol();
    OgCallFrameInfo info(convention->ExportedCommon(), static_cast<std::uint32_t>(graph.EndOffset()),
                         label != nullptr ? std::optional<std::string>(label->Name()) : std::nullopt);
    const BtThreadAnalyzer analyzer(layout, layout.First(), *rules, owner_.BacktraceValues());
    // Code no path from the entry reaches (a loop the function never leaves, with the code
    // after it) has no rows: its block then holds the entry's rules only.
    bool reached = true;
    for (BtThreadLayout::Node merge : layout.MergePoints())
        if (analyzer.GetImpl().recorded.count(merge) == 0) reached = false;
    if (reached) {
        BtTableExporter exporter(info.GetCommon()->DataAlign() > 0, info);
        if (rules != convention) rules->EntryRow().EmitChanges(convention->EntryRow(), exporter);
        analyzer.Walk(layout.First(), nullptr, exporter);
    }
    part.AddCallFrameInfo(0, info);
}

void BtBacktraceHandler::WriteSubroutine(const EbkGraph& graph, OgSegmentPart& part) const {
    const BtCallingConvention& convention = *owner_.Convention();
    const auto [entering, bridge] = EnteringGraph(owner_, graph);
    if (entering == nullptr || graph.EndOffset() <= 0) return;
    const GraphLayout layout(*entering, bridge, graph);
    if (layout.First() == nullptr || layout.SubroutineFirst() == nullptr || !OffsetsAgree(layout, convention.Names()))
        return;
    const BtThreadAnalyzer analyzer(layout, layout.First(), convention, owner_.BacktraceValues());
    // Every merge point of the subroutine must have its row from the entering path.
    for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next())
        if (const EbkObjectNode* object = n->AsObjectNode();
            object != nullptr && layout.IsMergePoint(object) && analyzer.GetImpl().recorded.count(object) == 0)
            return;
    // The block names no function: the subroutine is none, its code runs for each graph that
    // enters it.
    OgCallFrameInfo info(convention.ExportedCommon(), static_cast<std::uint32_t>(graph.EndOffset()), std::nullopt);
    BtTableExporter exporter(info.GetCommon()->DataAlign() > 0, info);
    analyzer.Walk(layout.SubroutineFirst(), nullptr, exporter);
    part.AddCallFrameInfo(0, info);
}
