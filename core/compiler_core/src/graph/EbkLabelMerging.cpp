// Label merging of the cross-call handler, and the retargeting helpers the branch passes share.
#include <algorithm>
#include <memory>
#include <vector>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkGraphOrder.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkSyncNode.h"

namespace {

constexpr const char* kMergeMethod = "EbkCrossCallHandler::ForceRemoveLabels()";
constexpr const char* kFlowsMethod = "EbkCrossCallHandler()->ForceRemoveLabels()";

void Internal(const char* method, const char* text) { MsConsole::Instance().InternalError(method, text); }

bool IsBranchInstruction(const EbkInstruction* instruction) {
    return instruction != nullptr && (instruction->IsConditionalBranch() || instruction->IsUnconditionalJump());
}

// Returns null when the next object node is something other than a label. Nodes that are not
// object nodes do not separate two labels, so such labels still count as neighbours.
EbkLabelNode* NextLabelNode(EbkNode* node) {
    EbkObjectNode* next = EbkNode::NextObjectNode(node);
    return next != nullptr ? next->AsLabelNode() : nullptr;
}

bool HasFlow(const EbkNode& from, const EbkNode* to) {
    for (std::uint32_t i = 0; i < from.ToCount(); ++i)
        if (from.To(i) == to) return true;
    return false;
}

}  // namespace

// Without a pass handler, or for a graph that belongs to no group, the answer is a list holding
// just the graph itself, so callers can loop over it without a special case. The list is a copy of
// the group's members.
std::vector<EbkGraph*> EbkCrossCallHandler::GroupGraphs(const EbkGraph& graph) const {
    if (passHandler_ != nullptr)
        if (const EbkGraphOrder::Group* group = passHandler_->GraphOrder().GroupOfOrNull(&graph)) return group->members;
    return {const_cast<EbkGraph*>(&graph)};
}

// The branch gets a changed clone instead of having its instruction edited in place, so whatever
// else refers to the old instruction keeps its destination. Flow edges are not touched: the caller
// moves them.
void EbkCrossCallHandler::RetargetBranch(EbkCodeNode& node, EbkGraph&, BeLabel* label) {
    EbkInstruction* copy = node.Instruction()->Clone();
    copy->SetDestination(label);
    node.SetInstruction(copy);
}

// Walks every node of the given graphs and answers whether it changed one. Branches inside a graph
// are passed over here, because moveInFlows retargets those along with their flow edges.
bool EbkCrossCallHandler::RetargetOutsideReferences(const std::vector<EbkGraph*>& graphs,
                                                    const std::vector<BeLabel*>& oldLabels, BeLabel* newLabel) {
    const auto isOld = [&oldLabels](const BeLabel* label) {
        return label != nullptr && std::find(oldLabels.begin(), oldLabels.end(), label) != oldLabels.end();
    };
    bool changed = false;
    for (EbkGraph* graph : graphs)
        for (EbkNode* n = graph->FirstNode(); n != nullptr; n = n->Next()) {
            if (EbkCodeNode* code = n->AsCodeNode()) {
                if (code->IsInterprocedural() && IsBranchInstruction(code->Instruction()) &&
                    isOld(code->Instruction()->Destination())) {
                    RetargetBranch(*code, *graph, newLabel);
                    changed = true;
                }
            } else if (EbkBacktraceReturnPointSyncNode* point = n->AsBacktraceReturnPointSyncNode()) {
                if (isOld(point->ReturnLabel())) {
                    // The point's own cross-call setting is handed back, so that only the label
                    // changes.
                    point->SetReturnLabel(newLabel, point->HasCrossCallReturnLabel());
                    changed = true;
                }
            }
        }
    return changed;
}

// Follows the single out-flow of each label to the first node that is not a label. A null node
// gives null, and so does a label whose out-flows are not exactly one, after an internal error.
EbkNode* EbkCrossCallHandler::SkipLabels(EbkNode* node) {
    while (node != nullptr && node->AsLabelNode() != nullptr) {
        if (node->ToCount() != 1) {
            Internal("CrossCallHandler()->SkipLabels()", "bad lab fc 1");
            return nullptr;
        }
        node = node->To(0);
    }
    return node;
}

// Works in two sweeps: the first folds neighbouring labels into the first of them, the second
// drops labels that are only fallen into. Answers whether the graph changed.
bool EbkCrossCallHandler::ForceRemoveLabels(EbkGraph& graph) {
    if ((graph.OptimisationFlags() & (kLabelMerging | kBranchCleanUp)) == 0) return false;
    // Both sweeps decide by flow counts and edges, so these must be current before either starts.
    graph.BuildFlow();
    bool changed = false;

    // Every in-flow of `from` (a label about to go) that does not come from `into` or from one
    // of `skip` comes to `into` instead; branches and switch entries name `into`'s label.
    const auto moveInFlows = [&](EbkLabelNode& from, EbkLabelNode& into, const std::vector<EbkLabelNode*>& skip) {
        while (from.FromCount() != 0) {
            EbkNode* source = from.From(0);
            source->RemoveFlow(&from);
            // Flows from `into` or between labels of the run vanish with the run. Moving them
            // would make `into` flow to itself.
            if (source == &into || std::find(skip.begin(), skip.end(), source) != skip.end()) continue;
            source->AddFlow(&into);
            if (EbkCodeNode* code = source->AsCodeNode()) {
                // A conditional branch may reach the label by falling through while it jumps
                // elsewhere. Then just its flow moves and its destination stays.
                if (IsBranchInstruction(code->Instruction()) && code->Instruction()->Destination() == from.Label())
                    RetargetBranch(*code, graph, into.Label());
            } else if (EbkSwitchNode* table = source->AsSwitchNode()) {
                bool named = false;
                for (std::size_t i = 0; i < table->Labels().size(); ++i)
                    if (table->Labels()[i] == from.Label()) {
                        table->SetLabel(i, into.Label());
                        named = true;
                    }
                if (!named) Internal(kMergeMethod, "label not in switch table");
            }
        }
    };

    for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next()) {
        EbkLabelNode* into = n->AsLabelNode();
        // A fixed label takes nothing in, as it is never merged.
        if (into == nullptr || into->Label()->HasFlag(BeLabel::kFixed)) continue;
        // The next label is looked up afresh each round, since the run before it has been deleted.
        // With plain labels L1, L2, L3, the first round folds L2 into L1 and the second folds L3
        // into L1.
        for (EbkLabelNode* merged = NextLabelNode(into);
             merged != nullptr && !merged->Label()->HasFlag(BeLabel::kFixed); merged = NextLabelNode(into)) {
            // The labels that go: the next one and, when other graphs enter it, the run of
            // entered labels after it. Each one's branches of this graph come to `into` too.
            std::vector<EbkLabelNode*> run{merged};
            // Gathering the entered labels first lets one walk over the group's graphs retarget
            // the references to all of them.
            if (merged->Label()->HasFlag(BeLabel::kInterproceduralEntry))
                for (EbkLabelNode* k = NextLabelNode(merged);
                     k != nullptr && k->Label()->HasFlag(BeLabel::kInterproceduralEntry) &&
                     !k->Label()->HasFlag(BeLabel::kFixed);
                     k = NextLabelNode(k))
                    run.push_back(k);
            std::vector<BeLabel*> oldLabels;
            for (EbkLabelNode* k : run) {
                moveInFlows(*k, *into, run);
                if (k->Label()->HasFlag(BeLabel::kInterproceduralEntry)) {
                    oldLabels.push_back(k->Label());
                    // Other graphs will now enter `into`, and the flag also keeps the second sweep
                    // from deleting it.
                    into->Label()->SetFlags(into->Label()->Flags() | BeLabel::kInterproceduralEntry);
                }
                into->MergeFrom(*k);
            }
            // This has to come before the run is deleted, while the old labels can still be
            // matched against the references.
            if (!oldLabels.empty()) RetargetOutsideReferences(GroupGraphs(graph), oldLabels, into->Label());
            EbkLabelNode* last = run.back();
            if (last->ToCount() > 1) {
                Internal(kFlowsMethod, "too many flows");
                return changed;
            }
            // The run's last label leads on to what follows, and `into` inherits that flow. For
            // L1, L2, L3 and then code X, with L2 and L3 in the run, the edge from L3 to X becomes
            // one from L1 to X.
            if (last->ToCount() == 1) {
                EbkNode* target = last->To(0);
                last->RemoveFlow(target);
                into->AddFlow(target);
            }
            for (EbkLabelNode* k : run) graph.RemoveFlowsAndDelete(k);
            changed = true;
        }
        if (into->ToCount() > 1) {
            Internal(kFlowsMethod, "too many flows from label");
            return changed;
        }
    }

    // A label that only the code before it falls into goes; that code falls on into what
    // followed the label.
    for (EbkNode* n = graph.FirstNode(); n != nullptr;) {
        // Taken first, because the label may be deleted below.
        EbkNode* next = n->Next();
        EbkLabelNode* label = n->AsLabelNode();
        if (label != nullptr && !label->Label()->HasFlag(BeLabel::kInterproceduralEntry) &&
            !label->Label()->HasFlag(BeLabel::kFixed) && label->FromCount() == 1) {
            EbkObjectNode* before = EbkNode::PrevObjectNode(label);
            EbkCodeNode* code = before != nullptr ? before->AsCodeNode() : nullptr;
            // With one in-flow in all, this flow is the label's only source. A local branch that
            // names the label as its destination still needs it, so that label stays.
            if (code != nullptr && HasFlow(*code, label) &&
                (code->IsInterprocedural() || !IsBranchInstruction(code->Instruction()) ||
                 code->Instruction()->Destination() != label->Label())) {
                // Read before the deletion, which removes the label's flows. Code A, label, code B
                // ends up as A flowing straight to B; a label without exactly one out-flow leaves
                // A with no new flow.
                EbkNode* after = label->ToCount() == 1 ? label->To(0) : nullptr;
                graph.RemoveFlowsAndDelete(label);
                if (after != nullptr) code->AddFlow(after);
                changed = true;
            }
        }
        n = next;
    }
    return changed;
}
