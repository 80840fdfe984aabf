// The passes of the module's end that work across the graphs of a group: the inter-procedural
// cross jump, which keeps identical function tails once in a subroutine graph, and the removal
// of jumps into the graph that follows.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <queue>
#include <tuple>
#include <vector>

#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/BtBacktraceHandler.h"
#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkGraphOrder.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkInstructionHandler.h"

namespace {

// The longest tail followed back from an exit, in instructions: tails longer than this are
// rare, and the bound keeps the search linear in the module's size.
constexpr std::size_t kLongestTail = 48;

// Whether the code node may lie inside a shared tail before its exit: straight code of the
// graph's own that is no step of another factoring. (An operand naming a label of its graph
// is alike only in that graph, and labels are named for the whole module.)
bool MayShare(const EbkCodeNode& code) {
    const EbkInstruction* instruction = code.Instruction();
    if (instruction == nullptr || code.IsInterprocedural()) return false;
    if ((code.Flags() & (EbkCodeNode::kCrossCall | EbkCodeNode::kSubroutineReturn | EbkCodeNode::kNoFallThrough)) != 0)
        return false;
    return !instruction->IsBranch() && !instruction->EndsFlow() && !instruction->IsFunctionExit(&code, false);
}

// The tail of an exit: the exit and the code before it that runs straight into it, latest
// first. The walk stops at the first object node that is not code (a label, a switch table), so
// a tail is entered only at its first node. Statement steps between its instructions are passed
// over where no debug information is written, and they end the walk where it is: code that
// stands for a statement of its own function is not shared.
std::vector<EbkCodeNode*> TailOf(EbkCodeNode* exit, bool passSteps) {
    std::vector<EbkCodeNode*> tail{exit};
    EbkNode* at = exit;
    while (tail.size() < kLongestTail) {
        EbkNode* before = at->Prev();
        while (passSteps && before != nullptr && before->AsStatementSyncNode() != nullptr) before = before->Prev();
        EbkCodeNode* code = before != nullptr ? before->AsCodeNode() : nullptr;
        if (code == nullptr || !MayShare(*code)) break;
        if (at->FromCount() != 1 || at->From(0) != code) break;
        tail.push_back(code);
        at = code;
    }
    return tail;
}

// The statement steps between the first and the last node of a straight range: they go with the
// code they stood in, which runs for several functions now.
void DeleteSteps(EbkGraph& graph, EbkNode* first, EbkNode* last) {
    std::vector<EbkNode*> steps;
    for (EbkNode* n = first; n != nullptr && n != last; n = n->Next())
        if (n->AsStatementSyncNode() != nullptr) steps.push_back(n);
    for (EbkNode* n : steps) graph.DeleteNode(n);
}

EbkGraph* GraphOf(const EbkNode* node) { return node->Owner() != nullptr ? node->Owner()->AsGraph() : nullptr; }

// The exits of one group whose instructions are alike, with their tails, and the prefix tree of
// the tails read from the exit backwards: a tree node stands for one instruction at one depth,
// shared by every tail that agrees with it up to there.
class TailClass {
public:
    TailClass(EbkCrossCallHandler& handler, BtFrameRows& rows, bool passSteps)
        : handler_(handler), rows_(rows), passSteps_(passSteps) {}

    void Add(EbkCodeNode* exit) { tails_.push_back({TailOf(exit, passSteps_), {}, true}); }
    bool Empty() const { return tails_.empty(); }
    // Factors the class until no shared tail is worth a subroutine; answers whether it did.
    bool Factor(std::vector<EbkGraph*>& changed);

private:
    struct Tail {
        std::vector<EbkCodeNode*> nodes;  // exit first
        std::vector<std::size_t> path;    // the tree nodes it passes, by depth
        bool alive;
    };
    struct TreeNode {
        EbkCodeNode* representative;
        std::uint32_t bytes;  // of the tail from the exit up to this node
        std::size_t depth;
        std::vector<std::size_t> children;
        std::vector<std::size_t> tails;  // in class order
        std::uint32_t alive = 0;
    };

    bool Same(const EbkCodeNode& a, const EbkCodeNode& b) const {
        const EbkGraph* ga = GraphOf(&a);
        const EbkGraph* gb = GraphOf(&b);
        return ga != nullptr && gb != nullptr &&
               handler_.IsSameInstruction(*ga, *gb, a, b, *a.Instruction(), *b.Instruction()) &&
               handler_.HaveSameNodeSets(a, b);
    }
    void BuildTree();
    std::uint32_t BytesOf(const Tail& tail, std::size_t depth) const {
        std::uint32_t bytes = 0;
        for (std::size_t d = 0; d < depth; ++d) bytes += static_cast<std::uint32_t>(tail.nodes[d]->ByteSize());
        return bytes;
    }
    // How many instructions the two tails share, from the exit back.
    std::size_t Common(const Tail& a, const Tail& b) const {
        std::size_t n = 0;
        while (n < a.nodes.size() && n < b.nodes.size() && Same(*a.nodes[n], *b.nodes[n])) ++n;
        return n;
    }
    bool Worthwhile(std::uint32_t bytes) const {
        return bytes > handler_.MatchThreshold() && bytes >= handler_.MinFactoringBytes();
    }
    void Kill(std::size_t t) {
        tails_[t].alive = false;
        for (std::size_t node : tails_[t].path) --tree_[node].alive;
    }

    EbkCrossCallHandler& handler_;
    BtFrameRows& rows_;
    bool passSteps_;
    std::vector<Tail> tails_;
    std::vector<TreeNode> tree_;
    std::vector<std::size_t> roots_;
};

void TailClass::BuildTree() {
    for (std::size_t t = 0; t < tails_.size(); ++t) {
        Tail& tail = tails_[t];
        // The level is the roots or the children of `parent` (indices: the tree grows).
        std::size_t parent = tree_.size();
        std::uint32_t bytes = 0;
        for (std::size_t d = 0; d < tail.nodes.size(); ++d) {
            EbkCodeNode* node = tail.nodes[d];
            bytes += static_cast<std::uint32_t>(node->ByteSize());
            const std::vector<std::size_t>& level = parent == tree_.size() ? roots_ : tree_[parent].children;
            std::size_t found = tree_.size();
            for (std::size_t child : level)
                if (Same(*tree_[child].representative, *node)) {
                    found = child;
                    break;
                }
            if (found == tree_.size()) {
                (parent == tree_.size() ? roots_ : tree_[parent].children).push_back(found);
                tree_.push_back({node, bytes, d + 1, {}, {}, 0});
            }
            tree_[found].tails.push_back(t);
            ++tree_[found].alive;
            tail.path.push_back(found);
            parent = found;
        }
    }
}

bool TailClass::Factor(std::vector<EbkGraph*>& changed) {
    BuildTree();
    // The tree nodes that two tails or more pass, the most bytes first, then the most tails,
    // then the first made: the order is the class's, never an address's.
    using Key = std::tuple<std::uint32_t, std::uint32_t, std::size_t>;
    const auto lower = [](const Key& a, const Key& b) {
        if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
        if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
        return std::get<2>(a) > std::get<2>(b);
    };
    std::priority_queue<Key, std::vector<Key>, decltype(lower)> best(lower);
    for (std::size_t n = 0; n < tree_.size(); ++n)
        if (tree_[n].alive >= 2 && Worthwhile(tree_[n].bytes)) best.emplace(tree_[n].bytes, tree_[n].alive, n);
    bool any = false;
    while (!best.empty()) {
        const auto [bytes, count, n] = best.top();
        best.pop();
        if (tree_[n].alive < 2) continue;
        if (tree_[n].alive != count) {
            best.emplace(bytes, tree_[n].alive, n);
            continue;
        }
        // The first tail that is left keeps its copy; every other that shares enough of it
        // with the same call frame jumps into the copy where the sharing begins.
        std::size_t u = 0;
        for (std::size_t t : tree_[n].tails)
            if (tails_[t].alive) {
                u = t;
                break;
            }
        const std::size_t depth = tree_[n].depth;
        const Tail& kept = tails_[u];
        // Only tails that pass the shallowest node of the kept tail's path that is worth a
        // subroutine can share enough of it.
        std::size_t shallowest = n;
        for (std::size_t node : kept.path)
            if (Worthwhile(tree_[node].bytes)) {
                shallowest = node;
                break;
            }
        std::vector<std::pair<std::size_t, std::size_t>> joins;  // tail, shared instructions
        for (std::size_t t : tree_[shallowest].tails) {
            if (t == u || !tails_[t].alive) continue;
            std::size_t shared = std::min(Common(kept, tails_[t]), depth);
            while (shared > 0 && !rows_.Agree(*kept.nodes[shared - 1], *tails_[t].nodes[shared - 1])) --shared;
            if (shared > 0 && Worthwhile(BytesOf(tails_[t], shared))) joins.emplace_back(t, shared);
        }
        if (joins.empty()) {
            // No tail may share it (the call frames differ): the node stays unfactored.
            continue;
        }
        std::vector<EbkCodeNode*> range(kept.nodes.begin(), kept.nodes.begin() + static_cast<std::ptrdiff_t>(depth));
        std::reverse(range.begin(), range.end());
        std::vector<std::pair<std::vector<EbkCodeNode*>, std::size_t>> copies;
        for (const auto& [t, shared] : joins) {
            std::vector<EbkCodeNode*> copy(tails_[t].nodes.begin(),
                                           tails_[t].nodes.begin() + static_cast<std::ptrdiff_t>(shared));
            std::reverse(copy.begin(), copy.end());
            copies.emplace_back(std::move(copy), depth - shared);
        }
        Kill(u);
        for (const auto& join : joins) Kill(join.first);
        EbkGraph* subroutine = handler_.MoveTailIntoSubroutine(range, copies, changed);
        for (EbkGraph* graph : changed) rows_.Forget(*graph);
        if (subroutine != nullptr) any = true;
    }
    return any;
}

}  // namespace

EbkGraph* EbkCrossCallHandler::MoveTailIntoSubroutine(
    const std::vector<EbkCodeNode*>& range,
    const std::vector<std::pair<std::vector<EbkCodeNode*>, std::size_t>>& copies, std::vector<EbkGraph*>& changed) {
    EbkHandler* passes = PassHandler();
    EbkGraph* model = GraphOf(range.front());
    if (passes == nullptr || model == nullptr) return nullptr;
    EbkInstructionHandler& instructions = passes->InstructionHandler();
    const auto note = [&changed](EbkGraph* graph) {
        if (std::find(changed.begin(), changed.end(), graph) == changed.end()) changed.push_back(graph);
    };
    EbkGraph* subroutine = EbkGraph::NewSubroutineGraph(*model, 2);
    // Each place that enters the subroutine gets a label of its own there, entered from
    // another graph; the copy that moves is entered at its first node.
    const auto entryLabel = [](EbkGraph& graph, EbkNode* before) {
        auto* label = new BeLabel;
        label->SetFlags(label->Flags() | BeLabel::kInterproceduralEntry);
        graph.StartPatchingAt(before, true);
        graph.NewLabelNode(label);
        graph.EndPatching();
        return label;
    };
    // The copy's place becomes a jump into the subroutine.
    const auto replace = [&](EbkGraph& graph, EbkNode* after, BeLabel* label) {
        graph.StartPatchingAt(after, false);
        EbkCodeNode* jump = graph.NewCodeNode(instructions.MakeJump(label));
        graph.EndPatching();
        jump->SetFlags(jump->Flags() | EbkCodeNode::kInterprocedural);
        // The group's layout is not known yet: the jump takes its longest form.
        jump->SetSize(jump->Instruction()->LongestSpan());
        graph.MarkStale();
        note(&graph);
    };

    NotifyFactoring2(range.front(), range.back(), copies.front().first.front(), copies.front().first.back());
    DeleteSteps(*model, range.front(), range.back());
    EbkNode* before = range.front()->Prev();
    for (EbkCodeNode* node : range) {
        while (node->ToCount() != 0) node->RemoveFlow(node->To(0));
        while (node->FromCount() != 0) node->From(0)->RemoveFlow(node);
    }
    subroutine->MoveRangeAfter(range.front(), range.back(), subroutine->LastNode());
    BeLabel* entry = entryLabel(*subroutine, subroutine->FirstNode());
    replace(*model, before, entry);
    std::vector<EbkGraph*> entering{model};
    for (const auto& [copy, offset] : copies) {
        EbkGraph* graph = GraphOf(copy.front());
        NotifyJoin(range.front(), range.back(), copy.front(), copy.back());
        // The label where the shared part of this copy begins in the subroutine.
        EbkNode* at = subroutine->FirstNode();
        for (std::size_t skipped = 0; at != nullptr; at = at->Next()) {
            if (at->AsCodeNode() == nullptr) continue;
            if (skipped++ == offset) break;
        }
        BeLabel* label = at == range.front() ? entry : nullptr;
        if (label == nullptr) {
            EbkNode* previous = at->Prev();
            EbkLabelNode* existing = previous != nullptr ? previous->AsLabelNode() : nullptr;
            label = existing != nullptr ? existing->Label() : entryLabel(*subroutine, at);
        }
        DeleteSteps(*graph, copy.front(), copy.back());
        EbkNode* place = copy.front()->Prev();
        for (EbkCodeNode* node : copy) graph->RemoveFlowsAndDelete(node);
        replace(*graph, place, label);
        if (std::find(entering.begin(), entering.end(), graph) == entering.end()) entering.push_back(graph);
    }
    subroutine->MarkStale();
    subroutine->BuildFlow();
    subroutine->ComputeOffsets(0);
    for (EbkGraph* graph : entering) graph->BuildFlow();
    // Where one copy ends its graph, the subroutine follows that graph, so that the graph may
    // later fall into it instead of jumping.
    EbkGraph* follow = nullptr;
    for (EbkGraph* graph : entering)
        if (follow == nullptr && EbkNode::NextObjectNode(graph->LastNode()) == nullptr &&
            graph->LastNode() != nullptr && graph->LastNode()->AsCodeNode() != nullptr &&
            graph->LastNode()->AsCodeNode()->IsInterprocedural())
            follow = graph;
    if (follow == nullptr) follow = ChooseGraphToFollow(entering);
    passes->GraphOrder().InsertGraphAfter(subroutine, follow, false);
    note(subroutine);
    return subroutine;
}

bool EbkCrossCallHandler::InterProceduralCrossJump() {
    EbkHandler* passes = PassHandler();
    if (passes == nullptr || (passes->Mask() & kInterCrossJump) == 0) return false;
    modulePhase_ = true;
    const std::uint32_t saved = passes->Mask();
    passes->SetMask(saved & kInterCrossJumpMask);
    BtFrameRows rows(*passes);
    bool changed = false;
    std::vector<EbkGraph*> touched;
    for (const auto& group : passes->GraphOrder().Groups()) {
        // The exits of the group's graphs, in classes of alike instructions.
        std::vector<EbkCodeNode*> exits;
        const std::vector<EbkGraph*> members = group->members;
        for (EbkGraph* graph : members) {
            if ((graph->OptimisationFlags() & kInterCrossJump) == 0 || graph->IsWritten() || passes->WasLaidOut(*graph))
                continue;
            graph->MarkStale();
            graph->BuildFlow();
            for (EbkNode* n = graph->FirstNode(); n != nullptr; n = n->Next())
                if (EbkCodeNode* code = n->AsCodeNode();
                    code != nullptr && code->Instruction() != nullptr &&
                    code->Instruction()->IsFunctionExit(code, false) &&
                    (code->Flags() & (EbkCodeNode::kCrossCall | EbkCodeNode::kSubroutineReturn)) == 0)
                    exits.push_back(code);
        }
        std::vector<bool> taken(exits.size(), false);
        for (std::size_t first = 0; first < exits.size(); ++first) {
            if (taken[first]) continue;
            TailClass tails(*this, rows, passes->Convention() == nullptr);
            const EbkCodeNode& e = *exits[first];
            for (std::size_t x = first; x < exits.size(); ++x) {
                const EbkCodeNode& other = *exits[x];
                if (taken[x] || !IsSameInstruction(*GraphOf(&e), *GraphOf(&other), e, other, *e.Instruction(),
                                                   *other.Instruction()))
                    continue;
                taken[x] = true;
                tails.Add(exits[x]);
            }
            changed = tails.Factor(touched) || changed;
        }
    }
    // What the factoring left to clean up: jumps that now go to the next instruction, labels
    // nothing enters.
    for (EbkGraph* graph : touched) {
        const std::uint32_t flags = graph->OptimisationFlags();
        graph->SetOptimisationFlags(flags & kInterCrossJumpMask);
        graph->MarkStale();
        RepeatRemoveUnneededBranches(*graph);
        graph->SetOptimisationFlags(flags);
    }
    passes->SetMask(saved);
    return changed;
}

bool EbkCrossCallHandler::FallIntoNextGraph() {
    EbkHandler* passes = PassHandler();
    if (passes == nullptr) return false;
    bool changed = false;
    for (const auto& group : passes->GraphOrder().Groups()) {
        const std::vector<EbkGraph*>& members = group->members;
        for (std::size_t i = 0; i + 1 < members.size(); ++i) {
            EbkGraph* graph = members[i];
            EbkGraph* next = members[i + 1];
            if (graph->IsWritten() || next->IsWritten() || passes->WasLaidOut(*graph) || passes->WasLaidOut(*next) ||
                graph->LastNode() == nullptr)
                continue;
            EbkNode* last = graph->LastNode();
            if (last->AsObjectNode() == nullptr) last = EbkNode::PrevObjectNode(last);
            EbkCodeNode* jump = last != nullptr ? last->AsCodeNode() : nullptr;
            if (jump == nullptr || !jump->IsInterprocedural() || !jump->Instruction()->IsUnconditionalJump() ||
                jump->Instruction()->IsBitBranch())
                continue;
            // Only a jump to where the next graph starts: its first label when it is a
            // subroutine, the function's entry otherwise.
            const BeLabel* destination = jump->Instruction()->Destination();
            if (next->SubroutineKind() != 0) {
                EbkNode* first =
                    next->FirstNode() != nullptr ? EbkNode::ThisOrNextObjectNode(next->FirstNode()) : nullptr;
                const EbkLabelNode* label = first != nullptr ? first->AsLabelNode() : nullptr;
                if (label == nullptr || !label->Label()->HasFlag(BeLabel::kInterproceduralEntry) ||
                    label->Label() != destination)
                    continue;
            } else if ((jump->Flags() & EbkCodeNode::kSubroutineReturn) != 0 || destination != next->EntryLabel()) {
                continue;
            }
            // Nothing but sync and comment nodes may stand between the jump and the graph's end:
            // they would be written after the code that now runs on into the next graph.
            bool alone = true;
            for (EbkNode* n = jump->Next(); n != nullptr; n = n->Next()) alone = alone && n->AsSyncNode() == nullptr;
            if (!alone) continue;
            graph->AddGraphReference(next);
            graph->StartPatchingAt(jump, true);
            graph->NewPadNode(next->Alignment());
            graph->EndPatching();
            graph->SetPinned(true);
            graph->DeleteNode(jump);
            graph->MarkStale();
            graph->BuildFlow();
            changed = true;
        }
    }
    return changed;
}
