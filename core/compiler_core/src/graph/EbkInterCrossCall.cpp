// The inter-procedural cross call of the module's end: an instruction sequence repeated in the
// graphs of a group is kept once in a local subroutine, and every copy becomes a call of it.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkGraphOrder.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkInstrNodeTree.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"

namespace {

EbkGraph* GraphOf(const EbkNode* node) { return node->Owner() != nullptr ? node->Owner()->AsGraph() : nullptr; }

// One occurrence chosen for a rewrite: its code nodes in layout order, and how many of them come
// before its anchor.
struct Occurrence {
    EbkCodeNode* anchor;
    std::vector<EbkCodeNode*> nodes;
    std::size_t before;
};

// The anchors of one group: code nodes in list order, in classes of alike instructions, each
// class in list order. A node that a rewrite moves or deletes is no anchor any more.
class Anchors {
public:
    void Add(EbkCodeNode* node, std::string key) {
        at_[node] = nodes_.size();
        nodes_.push_back(node);
        keys_.push_back(std::move(key));
    }
    // The classes in the order of their first anchor. Only anchors printed alike are compared,
    // and only those the target calls the same share a class.
    template <typename SameFn>
    std::vector<std::vector<std::size_t>> Classes(SameFn same) const {
        std::vector<std::vector<std::size_t>> classes;
        std::unordered_map<std::string, std::vector<std::size_t>> byKey;
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            std::vector<std::size_t>& candidates = byKey[keys_[i]];
            std::size_t into = classes.size();
            for (std::size_t c : candidates)
                if (same(*nodes_[classes[c].front()], *nodes_[i])) {
                    into = c;
                    break;
                }
            if (into == classes.size()) {
                candidates.push_back(into);
                classes.emplace_back();
            }
            classes[into].push_back(i);
        }
        return classes;
    }
    EbkCodeNode* Node(std::size_t index) const { return nodes_[index]; }
    void Forget(const EbkNode* node) {
        const auto found = at_.find(node);
        if (found != at_.end()) nodes_[found->second] = nullptr;
    }
    void ForgetIndex(std::size_t index) { nodes_[index] = nullptr; }

private:
    std::vector<EbkCodeNode*> nodes_;
    std::vector<std::string> keys_;
    std::unordered_map<const EbkNode*, std::size_t> at_;
};

std::string KeyOf(const EbkInstruction& instruction) {
    std::ostringstream text;
    instruction.Print(text);
    return text.str();
}

// Everything from the first node to the last of a straight range, the nodes between included.
std::vector<EbkNode*> Span(EbkNode* first, EbkNode* last) {
    std::vector<EbkNode*> nodes;
    for (EbkNode* n = first; n != nullptr; n = n->Next()) {
        nodes.push_back(n);
        if (n == last) break;
    }
    return nodes;
}

// Moves the copy of the occurrences that reaches furthest before its anchor into a new local
// subroutine and replaces every copy by a call of it; answers whether the calls pay.
bool Rewrite(EbkCrossCallHandler& handler, std::vector<Occurrence>& occurrences, bool passSteps, Anchors& anchors) {
    if (occurrences.size() < 2) return false;
    EbkHandler* passes = handler.PassHandler();
    // The others call into it where their match begins.
    std::size_t model = 0;
    for (std::size_t i = 1; i < occurrences.size(); ++i)
        if (occurrences[i].before > occurrences[model].before) model = i;
    const Occurrence& kept = occurrences[model];
    std::int32_t keptBytes = 0;
    for (const EbkCodeNode* node : kept.nodes) keptBytes += node->ByteSize();
    // What the copies free must pay for the calls, the subroutine's copy and its return, counted
    // on the occurrences that really match (the cost model counts every one through the path's
    // first instruction).
    EbkGraph* first = GraphOf(kept.anchor);
    const std::int32_t callSize = handler.CallSize(*first);
    std::int64_t saving = -static_cast<std::int64_t>(keptBytes) - handler.LocalReturnSize();
    for (const Occurrence& o : occurrences) {
        std::int32_t bytes = 0;
        for (const EbkCodeNode* node : o.nodes) bytes += node->ByteSize();
        saving += bytes - callSize;
    }
    if (saving <= 0) return false;

    EbkGraph* subroutine = EbkGraph::NewSubroutineGraph(*first, 1);
    // The subroutine follows the graph whose copy it holds, behind the shared tails placed after
    // that graph, which the graph may still fall into.
    EbkGraphOrder& order = passes->GraphOrder();
    EbkGraph* after = first;
    if (const EbkGraphOrder::Group* group = order.GroupOfOrNull(first))
        for (EbkGraph* next = order.NextMember(*group, after); next != nullptr && next->SubroutineKind() == 2;
             next = order.NextMember(*group, after))
            after = next;
    order.InsertGraphAfter(subroutine, after, false);
    const auto newLabel = [](EbkGraph& graph, EbkNode* before) {
        auto* label = new BeLabel;
        label->SetFlags(label->Flags() | BeLabel::kInterproceduralEntry);
        graph.StartPatchingAt(before, true);
        graph.NewLabelNode(label);
        graph.EndPatching();
        return label;
    };
    // A copy's place becomes a call of the label.
    std::vector<EbkGraph*> callers;
    const auto call = [&](EbkGraph& graph, EbkNode* after, BeLabel* label) {
        graph.StartPatchingAt(after, false);
        EbkCodeNode* node = handler.InsertLocalCall(graph, *subroutine, label);
        graph.EndPatching();
        if (node == nullptr) return;
        node->SetFlags(node->Flags() | EbkCodeNode::kCrossCall | EbkCodeNode::kInterprocedural);
        node->SetSize(node->Instruction()->Size());
        graph.MarkStale();
        if (std::find(callers.begin(), callers.end(), &graph) == callers.end()) callers.push_back(&graph);
    };
    const auto dropSteps = [&](EbkGraph& graph, const Occurrence& o) {
        if (!passSteps) return;
        for (EbkNode* n : Span(o.nodes.front(), o.nodes.back()))
            if (n->AsStatementSyncNode() != nullptr) graph.DeleteNode(n);
    };

    // The kept copy moves into the subroutine, behind its entry label, and returns.
    dropSteps(*first, kept);
    EbkNode* place = kept.nodes.front()->Prev();
    for (EbkCodeNode* node : kept.nodes) {
        anchors.Forget(node);
        while (node->ToCount() != 0) node->RemoveFlow(node->To(0));
        while (node->FromCount() != 0) node->From(0)->RemoveFlow(node);
    }
    subroutine->MoveRangeAfter(kept.nodes.front(), kept.nodes.back(), subroutine->LastNode());
    BeLabel* entry = newLabel(*subroutine, subroutine->FirstNode());
    subroutine->StartPatchingAt(subroutine->LastNode(), false);
    EbkCodeNode* ret = handler.InsertLocalReturn(*subroutine);
    subroutine->EndPatching();
    if (ret != nullptr) ret->SetFlags(ret->Flags() | EbkCodeNode::kSubroutineReturn);
    call(*first, place, entry);

    // Every other copy calls the label where its match begins.
    std::vector<BeLabel*> labels(kept.nodes.size(), nullptr);
    labels[0] = entry;
    for (std::size_t i = 0; i < occurrences.size(); ++i) {
        if (i == model) continue;
        const Occurrence& o = occurrences[i];
        const std::size_t start = kept.before - o.before;
        if (labels[start] == nullptr) labels[start] = newLabel(*subroutine, kept.nodes[start]);
        EbkGraph* graph = GraphOf(o.anchor);
        dropSteps(*graph, o);
        EbkNode* at = o.nodes.front()->Prev();
        const std::vector<EbkNode*> span = Span(o.nodes.front(), o.nodes.back());
        for (EbkNode* n : span) {
            anchors.Forget(n);
            if (n->AsCodeNode() != nullptr)
                graph->RemoveFlowsAndDelete(n);
            else
                graph->DeleteNode(n);
        }
        call(*graph, at, labels[start]);
    }
    subroutine->MarkStale();
    subroutine->BuildFlow();
    subroutine->ComputeOffsets(0);
    for (EbkGraph* graph : callers) graph->BuildFlow();
    return true;
}

}  // namespace

bool EbkCrossCallHandler::InterProceduralCrossCall() {
    EbkHandler* passes = PassHandler();
    if (passes == nullptr || (passes->Mask() & (kCrossCall | kModuleJumps)) != (kCrossCall | kModuleJumps))
        return false;
    modulePhase_ = true;
    bool changed = false;
    std::vector<EbkGraphOrder::Group*> groups;
    for (const auto& group : passes->GraphOrder().Groups()) groups.push_back(group.get());
    for (EbkGraphOrder::Group* group : groups) changed = CrossCallRounds(*group) || changed;
    // What the calls left to clean up: a call of a subroutine right before a return becomes a
    // jump there.
    for (EbkGraphOrder::Group* group : groups)
        for (EbkGraph* graph : std::vector<EbkGraph*>(group->members))
            if (graph->SubroutineKind() == 0 && !graph->IsWritten() && !passes->WasLaidOut(*graph)) {
                graph->MarkStale();
                RemoveUnneededBranches(*graph);
            }
    return changed;
}

bool EbkCrossCallHandler::CrossCallRounds(EbkGraphOrder::Group& group) {
    const std::int32_t limit = MaxCrossCallRounds();
    bool changed = false;
    for (std::int32_t round = 0; limit < 0 || round < limit; ++round) {
        if (!CrossCallGroup(group)) break;
        changed = true;
    }
    return changed;
}

bool EbkCrossCallHandler::CrossCallGroup(EbkGraphOrder::Group& group) {
    EbkHandler* passes = PassHandler();
    if (passes == nullptr) return false;
    const bool passSteps = passes->Convention() == nullptr;
    const auto eligible = [this](const EbkCodeNode* node) {
        return node != nullptr && InstrNodeTree::Eligible(*node, *this);
    };
    // 1. The anchors: code the sequences start from, whose neighbour may join it.
    Anchors anchors;
    for (EbkGraph* graph : std::vector<EbkGraph*>(group.members)) {
        if ((graph->OptimisationFlags() & kCrossCall) == 0 || graph->SubroutineKind() != 0 || graph->IsWritten() ||
            passes->WasLaidOut(*graph))
            continue;
        graph->BuildFlow();
        for (EbkNode* n = graph->FirstNode(); n != nullptr; n = n->Next()) {
            EbkCodeNode* x = n->AsCodeNode();
            if (x == nullptr || x->Instruction() == nullptr || !eligible(x) || !IsCrossCallAnchor(*x)) continue;
            if (!eligible(InstrNodeTree::Step(x, true, passSteps)) &&
                !eligible(InstrNodeTree::Step(x, false, passSteps)))
                continue;
            anchors.Add(x, KeyOf(*x->Instruction()));
        }
    }
    // 2. Chains of alike anchors.
    const std::vector<std::vector<std::size_t>> chains =
        anchors.Classes([this](const EbkCodeNode& a, const EbkCodeNode& b) { return IsSameAnchor(a, b); });
    // 3. Each chain of two or more: forward passes until none pays.
    bool changed = false;
    for (const std::vector<std::size_t>& chain : chains) {
        if (chain.size() < 2) continue;
        for (;;) {
            InstrNodeTree forward(*this, true);
            forward.SetPassSteps(passSteps);
            for (std::size_t index : chain) {
                EbkCodeNode* anchor = anchors.Node(index);
                if (!eligible(anchor)) continue;
                EbkCodeNode* next = InstrNodeTree::Step(anchor, true, passSteps);
                if (next != nullptr && !IsSameAnchor(*next, *anchor)) forward.Insert(next, anchor);
            }
            InstrNodeVector g;
            if (forward.FindBest(g) <= 0) break;
            forward.Refine(g);
            forward.Protect(g);
            InstrNodeTree backward(*this, false);
            backward.SetPassSteps(passSteps);
            for (EbkCodeNode* occurrence : forward.Occurrences()) {
                if (!g.MatchesAfter(occurrence, *this)) continue;
                EbkCodeNode* previous = InstrNodeTree::Step(occurrence, false, passSteps);
                if (eligible(previous) && !IsSameAnchor(*previous, *occurrence)) backward.Insert(previous, occurrence);
            }
            InstrNodeVector h;
            if (backward.FindBestBackward(h, true) <= 0) h.entries.clear();
            // The occurrences and how far each matches before its anchor, while the sequences
            // after the anchors are protected.
            std::vector<Occurrence> occurrences;
            for (EbkCodeNode* occurrence : forward.Occurrences()) {
                if (!g.MatchesAfter(occurrence, *this)) continue;
                Occurrence o{occurrence, {}, 0};
                const std::int32_t matched = h.Empty() ? 0 : h.MatchLengthBefore(occurrence, *this) + 1;
                EbkNode* at = occurrence;
                for (std::int32_t k = 0; k < matched; ++k) {
                    EbkCodeNode* code = InstrNodeTree::Step(at, false, passSteps);
                    o.nodes.insert(o.nodes.begin(), code);
                    at = code;
                }
                o.before = o.nodes.size();
                o.nodes.push_back(occurrence);
                at = occurrence;
                for (std::size_t k = 0; k < g.entries.size(); ++k) {
                    EbkCodeNode* code = InstrNodeTree::Step(at, true, passSteps);
                    o.nodes.push_back(code);
                    at = code;
                }
                occurrences.push_back(std::move(o));
            }
            forward.Unprotect(g);
            const bool rewritten = Rewrite(*this, occurrences, passSteps, anchors);
            for (const Occurrence& o : occurrences) anchors.Forget(o.anchor);
            if (!rewritten) break;
            changed = true;
        }
        for (std::size_t index : chain) anchors.ForgetIndex(index);
    }
    return changed;
}
