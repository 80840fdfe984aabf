/*
 * Gives a label its printable name on demand: the first request creates a symbol through the
 * output link, named after a graph, and the link turns that symbol into text. Clearing a label
 * keeps its symbol and word, so a name once made stays. A node's graph is found through its owner,
 * which the check requires to be a graph.
 */
#include "core/compiler_core/src/graph/BeLabel.h"

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"

namespace {

const EbkGraph* GraphOf(const EbkNode* node) {
    if (node == nullptr) return nullptr;
    const EbkGraph* graph = node->Owner() != nullptr ? node->Owner()->AsGraph() : nullptr;
    GeAssert(graph != nullptr, "NodeContainer should be graph.");
    return graph;
}

}  // namespace

void BeLabel::Clear() {
    flags_ = 0;
    graphNode_ = nullptr;
    owningGraph_ = nullptr;
}

OgAsmLabel* BeLabel::Symbol(const std::string& name) {
    // A symbol already made is returned as it is, whatever name is passed.
    if (symbol_ == nullptr) {
        EbkOutputLink* link = EbkOutputLink::Get();
        if (link != nullptr) symbol_ = link->LocalLabel(name);
    }
    return symbol_;
}

std::string BeLabel::Name(const EbkGraph* graph) {
    // A jump-table label is named even without a graph, as an unnamed table.
    GeAssert(symbol_ != nullptr || graph != nullptr || HasFlag(kJumpTable), "Can't find label name.");
    if (symbol_ == nullptr) {
        if (graph == nullptr) return HasFlag(kJumpTable) ? "***<Unnamed jumptable>***" : std::string();
        Symbol(HasFlag(kJumpTable) ? "<Jumptable for " + graph->Name() + ">" : graph->Name());
    }
    EbkOutputLink* link = EbkOutputLink::Get();
    return symbol_ != nullptr && link != nullptr ? link->LabelName(symbol_) : std::string();
}

std::string BeLabel::GraphName() { return Name(GraphOf(graphNode_)); }

void BeLabel::MarkJumpTable(EbkLabelNode* node) {
    GraphOf(node);
    flags_ |= kJumpTable;
}
