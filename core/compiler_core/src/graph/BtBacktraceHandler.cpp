#include "core/compiler_core/src/graph/BtBacktraceHandler.h"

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
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkNode.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"

namespace {

// A graph's object nodes in layout order, their flows as arcs. A node is a merge point where
// paths may meet: the entry, a label (every branch lands on one), and a node that the node
// before it does not flow into.
class GraphLayout final : public BtThreadLayout {
public:
    explicit GraphLayout(const EbkGraph& graph) {
        const EbkObjectNode* previous = nullptr;
        for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next()) {
            const EbkObjectNode* object = n->AsObjectNode();
            if (object == nullptr) continue;
            if (first_ == nullptr) first_ = object;
            if (previous == nullptr || object->AsLabelNode() != nullptr || !FlowsTo(previous, object))
                merges_.insert(object);
            previous = object;
        }
    }
    Node First() const { return first_; }
    const std::set<Node>& MergePoints() const { return merges_; }

    std::uint32_t ArcCount(Node node) const override { return Object(node)->ToCount(); }
    Node ArcTarget(Node node, std::uint32_t arc) const override { return Object(node)->To(arc)->AsObjectNode(); }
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
    static const EbkObjectNode* Object(Node node) { return static_cast<const EbkObjectNode*>(node); }
    static bool FlowsTo(const EbkObjectNode* from, const EbkObjectNode* to) {
        for (std::uint32_t i = 0; i < from->ToCount(); ++i)
            if (from->To(i) == to) return true;
        return false;
    }
    const EbkObjectNode* first_ = nullptr;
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

}  // namespace

void BtBacktraceHandler::Write(const EbkGraph& graph, OgSegmentPart& part) const {
    const BtCallingConvention* convention = owner_.Convention();
    if (convention == nullptr || graph.SubroutineKind() != 0 || graph.EntryLabel() == nullptr) return;
    const GraphLayout layout(graph);
    if (layout.First() == nullptr || graph.EndOffset() <= 0) return;
    // Without a frame address for all of its code the function gets no block: the debugger then
    // stops the call stack there rather than show callers from a wrong frame.
    if (!OffsetsAgree(layout, convention->Names())) return;
    const OgAsmLabel* label = graph.EntryLabel()->NameSymbol();
    OgCallFrameInfo info(convention->ExportedCommon(), static_cast<std::uint32_t>(graph.EndOffset()),
                         label != nullptr ? std::optional<std::string>(label->Name()) : std::nullopt);
    const BtThreadAnalyzer analyzer(layout, layout.First(), *convention, owner_.BacktraceValues());
    // Code no path from the entry reaches (a loop the function never leaves, with the code
    // after it) has no rows: its block then holds the entry's rules only.
    bool reached = true;
    for (BtThreadLayout::Node merge : layout.MergePoints())
        if (analyzer.GetImpl().recorded.count(merge) == 0) reached = false;
    if (reached) {
        BtTableExporter exporter(info.GetCommon()->DataAlign() > 0, info);
        analyzer.Walk(layout.First(), nullptr, exporter);
    }
    part.AddCallFrameInfo(0, info);
}
