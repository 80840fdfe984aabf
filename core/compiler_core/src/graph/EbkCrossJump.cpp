// Intra-procedural cross jump of the cross-call handler: identical code that ends in one place
// (before a common label, or in equal exits) is kept once, and every other copy jumps into it.
#include <algorithm>
#include <vector>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkInstructionHandler.h"
#include "core/compiler_core/src/graph/EbkSequenceMatcher.h"
#include "core/compiler_core/src/graph/EbkSyncNode.h"

namespace {

bool IsLocalJump(const EbkNode* node) {
    const EbkCodeNode* code = node != nullptr ? node->AsCodeNode() : nullptr;
    return code != nullptr && !code->IsInterprocedural() && code->Instruction()->IsUnconditionalJump();
}

// The two node flags make a node an exit even where its instruction is no function exit.
bool IsExit(const EbkCodeNode& code) {
    return code.Instruction()->IsFunctionExit(&code, false) ||
           (code.Flags() & (EbkCodeNode::kSubroutineReturn | EbkCodeNode::kNoFallThrough)) != 0;
}

bool HasFlow(const EbkNode& from, const EbkNode* to) {
    for (std::uint32_t i = 0; i < from.ToCount(); ++i)
        if (from.To(i) == to) return true;
    return false;
}

// Whether the list from `first` to `last` holds the node.
bool Holds(EbkNode* first, EbkNode* last, const EbkNode* node) {
    // Both ends count, since the node is compared before the end is. A null first node answers
    // false.
    for (EbkNode* n = first; n != nullptr; n = n->Next()) {
        if (n == node) return true;
        if (n == last) break;
    }
    return false;
}

EbkMatchRange Swapped(const EbkMatchRange& match) {
    // Just the ends trade places; the other fields of the match are copied unchanged.
    EbkMatchRange swapped = match;
    std::swap(swapped.firstStart, swapped.secondStart);
    std::swap(swapped.firstEnd, swapped.secondEnd);
    return swapped;
}

}  // namespace

bool EbkCrossCallHandler::HaveSameNodeSets(const EbkCodeNode& a, const EbkCodeNode& b) const {
    // What the two instructions do to the call frame must agree too, or the code that stays
    // describes one of them wrongly.
    return a.Transfers().IsEqual(b.Transfers());
}

// The copy named first is replaced and the second stays. The graphs come from the nodes' owners,
// so the two ranges may lie in different graphs.
void EbkCrossCallHandler::CrossJump(EbkGraph&, const EbkMatchRange& match, EbkInstructionHandler& instructions) {
    auto* label = new BeLabel;
    // Reported before the edit, while both ranges still stand in full.
    NotifyFactoring(match.firstStart, match.firstEnd, match.secondStart, match.secondEnd);
    EbkGraph* first = match.firstStart->Owner()->AsGraph();
    EbkGraph* second = match.secondStart->Owner()->AsGraph();
    // The jump goes in ahead of the first copy, so the collecting walk below, which begins at the
    // copy's old start, does not pick it up.
    first->StartPatchingAt(match.firstStart, true);
    first->NewCodeNode(instructions.MakeJump(label));
    first->EndPatching();
    second->StartPatchingAt(match.secondStart, true);
    second->NewLabelNode(label);
    second->EndPatching();
    // Collected first and deleted afterwards, because a deleted node can no longer lead to the
    // next.
    std::vector<EbkNode*> copy;
    for (EbkNode* n = match.firstStart; n != nullptr; n = n->Next()) {
        copy.push_back(n);
        if (n == match.firstEnd) break;
    }
    for (EbkNode* n : copy) first->RemoveFlowsAndDelete(n);
    // The flows follow the instructions: the jump's to the new label, the label's on.
    first->MarkStale();
    first->BuildFlow();
    if (second != first) {
        second->MarkStale();
        second->BuildFlow();
    }
}

void EbkCrossCallHandler::CrossJumpToFirst(EbkGraph& graph, const EbkMatchRange& match,
                                           EbkInstructionHandler& instructions) {
    // Because the ends are swapped, NotifyFactoring also sees the replaced sequence as its first
    // range.
    CrossJump(graph, Swapped(match), instructions);
}

bool EbkCrossCallHandler::IntraCrossJump(EbkGraph& graph) {
    const std::uint32_t flags = graph.OptimisationFlags();
    // The pass needs its own bit and one of the two clean-up bits. The pass handler is required as
    // well, since it supplies the instruction handler that makes the jumps.
    if ((flags & kIntraCrossJump) == 0 || (flags & (kRemoveUnreachable | kBranchCleanUp)) == 0 ||
        passHandler_ == nullptr)
        return false;
    // The module's passes read the graphs as the functions left them.
    if (modulePhase_) {
        MsConsole::Instance().InternalError("EbkCrossCallHandler::IntraCrossJump",
                                            "Trying to run intracrossjump after module optimizations");
        return false;
    }
    EbkInstructionHandler& instructions = passHandler_->InstructionHandler();
    // Merging adjacent labels first gathers the branches to them on one label, so the search below
    // can pair more of them.
    bool changed = ForceRemoveLabels(graph);
    // The call stands left of the || so that it runs even when label merging already changed the
    // graph.
    changed = RemoveUnreachableCode(graph, false) || changed;
    graph.BuildFlow();

    // The copy that goes must not hold the label both copies lead to.
    const auto factor = [&](const EbkMatchRange& range, bool toFirst, const EbkNode* label) {
        // CrossJump deletes the first range, so a match whose first copy is to stay is swapped. A
        // refusal for the label's sake leaves the graph as it was. It also protects the outer
        // walk, which still stands on that label and goes on from it.
        const EbkMatchRange replaced = toFirst ? Swapped(range) : range;
        if (label != nullptr && Holds(replaced.firstStart, replaced.firstEnd, label)) return false;
        CrossJump(graph, replaced, instructions);
        changed = true;
        return true;
    };

    // Tails before a common label.
    for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next()) {
        EbkLabelNode* label = n->AsLabelNode();
        // With fewer than two flows in, there is no pair of tails to compare.
        if (label == nullptr || label->FromCount() < 2) continue;
        // Each factoring rebuilds the flows, so the search starts over with the label's new list
        // of sources and ends after a full pass without a factoring.
        for (bool again = true; again;) {
            again = false;
            EbkNode* fallIn = EbkNode::PrevObjectNode(label);
            // A fall-in is the object node right before the label that runs into it. A jump
            // standing there is treated like the other sources, and a node without a flow to the
            // label is no source at all.
            if (fallIn != nullptr && (IsLocalJump(fallIn) || !HasFlow(*fallIn, label))) fallIn = nullptr;
            if (fallIn != nullptr)
                for (std::uint32_t i = 0; i < label->FromCount() && !again; ++i) {
                    EbkNode* source = label->From(i);
                    if (source == fallIn) continue;
                    const IntraSequenceMatcher match(fallIn, source, *this);
                    // The fall-in tail is the copy that stays, as it reaches the label without a
                    // jump; the other source's tail becomes the jump.
                    if (match.IsWorthwhile(false, 0)) again = factor(match.Range(), true, label);
                }
            for (std::uint32_t i = 0; i < label->FromCount() && !again; ++i)
                for (std::uint32_t k = i + 1; k < label->FromCount() && !again; ++k) {
                    EbkNode* a = label->From(i);
                    EbkNode* b = label->From(k);
                    // Pairs with the fall-in were tried above, and one node may have two flows to
                    // the same label.
                    if (a == fallIn || b == fallIn || a == b) continue;
                    const IntraSequenceMatcher match(a, b, *this);
                    if (!match.IsWorthwhile(false, 0)) continue;
                    // The copy with the larger signed distance to the label stays. With a at 40
                    // and b at 10 the test holds, so a stays and b is replaced; with a at -20 and
                    // b at 30 it fails, so b stays. On a tie b stays.
                    again = factor(match.Range(), EbkNode::Distance(b, label) < EbkNode::Distance(a, label), label);
                }
        }
    }

    // Equal function exits.
    std::vector<EbkCodeNode*> candidates;
    for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next())
        if (EbkCodeNode* code = n->AsCodeNode(); code != nullptr && code->FromCount() == 1 && IsExit(*code))
            candidates.push_back(code);
    // Exits need a target that overrides MaxJumpSize: the base version reports an internal error
    // and answers 0.
    const auto threshold = static_cast<std::uint32_t>(MaxJumpSize());
    while (candidates.size() > 1) {
        // Each round takes the first candidate and moves every later one with the same instruction
        // into its group. Every candidate is thus in one group at most, and groups keep the list
        // order.
        std::vector<EbkCodeNode*> group{candidates.front()};
        candidates.erase(candidates.begin());
        for (auto it = candidates.begin(); it != candidates.end();) {
            if (IsSameInstruction(graph, graph, *group.front(), **it, *group.front()->Instruction(),
                                  *(*it)->Instruction())) {
                group.push_back(*it);
                it = candidates.erase(it);
            } else {
                ++it;
            }
        }
        while (group.size() >= 2) {
            std::size_t bestP = 0, bestQ = 0;
            std::uint32_t bestTotal = 0, bestCount = 0;
            bool found = false;
            for (std::size_t p = 0; p < group.size(); ++p)
                for (std::size_t q = p + 1; q < group.size(); ++q) {
                    const IntraSequenceMatcher match(group[p], group[q], *this);
                    if (!match.IsWorthwhile(true, threshold)) continue;
                    const EbkMatchRange& r = match.Range();
                    // The larger total wins, then the larger count; on a full tie the pair found
                    // first stays. Totals of 12 and 12 with counts 3 and 4 choose the second pair.
                    if (!found || r.total > bestTotal || (r.total == bestTotal && r.count > bestCount)) {
                        found = true;
                        bestP = p;
                        bestQ = q;
                        bestTotal = r.total;
                        bestCount = r.count;
                    }
                }
            if (!found) break;
            EbkCodeNode* kept = group[bestQ];
            {
                // The match is built again because those of the search ended with their loop
                // steps. The exit at bestP is replaced and the one at bestQ kept; without a label
                // to guard, the factoring is not refused.
                const IntraSequenceMatcher match(group[bestP], kept, *this);
                if (!factor(match.Range(), false, nullptr)) break;
            }
            // The higher index goes first. With bestP 1 and bestQ 3, erasing 1 first would move
            // the other exit to index 2.
            group.erase(group.begin() + static_cast<std::ptrdiff_t>(bestQ));
            group.erase(group.begin() + static_cast<std::ptrdiff_t>(bestP));
            // The others that match the kept copy jump into it too, in the order they were made.
            std::vector<EbkCodeNode*> joining;
            for (auto it = group.begin(); it != group.end();) {
                // Partners are chosen before any of them is factored, and they leave the group
                // here. Each round thus removes at least two exits, which bounds the outer loop.
                const IntraSequenceMatcher match(*it, kept, *this);
                if (match.IsWorthwhile(true, threshold)) {
                    joining.push_back(*it);
                    it = group.erase(it);
                } else {
                    ++it;
                }
            }
            std::sort(joining.begin(), joining.end(), EbkNodeSerialLess());
            for (EbkCodeNode* other : joining) {
                // Matched anew, because each factoring before it put a label into the kept copy's
                // code and rebuilt the flows. An exit that no longer matches well enough keeps its
                // own code.
                const IntraSequenceMatcher match(other, kept, *this);
                if (match.IsWorthwhile(true, threshold)) factor(match.Range(), false, nullptr);
            }
        }
    }
    return changed;
}

// Walks both sides of each two-way branch in step and collects the leading pairs that agree.
// Clones of the first side go in front of the branch and the originals on both sides are deleted.
// Sides A B X and A B Y leave A B before the branch, X on one side and Y on the other.
bool EbkCrossCallHandler::Hoisting(EbkGraph& graph) {
    if ((graph.OptimisationFlags() & kHoisting) == 0) return false;
    if (modulePhase_) {
        MsConsole::Instance().InternalError("EbkCrossCallHandler::Hoisting",
                                            "Trying to run hoisting after module optimizations");
        return false;
    }
    bool changed = ForceRemoveLabels(graph);
    graph.BuildFlow();
    bool exitHoisted = false;
    // Where one side of the branch starts: the node itself, or the code after the labels only
    // this branch enters.
    const auto start = [&graph](EbkNode* node) -> EbkNode* {
        if (node->AsLabelNode() == nullptr) return node;
        // A label with other sources is refused: code arriving from there would miss the
        // instructions moved above the branch.
        if (node->FromCount() != 1) return nullptr;
        if (EbkNode::PrevObjectNode(node) == nullptr && graph.SubroutineKind() == 0) return nullptr;
        while (node != nullptr && node->AsLabelNode() != nullptr) {
            if (node->ToCount() != 1) {
                MsConsole::Instance().InternalError("EbkCrossCallhandler::Hoisting", "bad lab fc 1");
                return nullptr;
            }
            node = node->To(0);
        }
        return node;
    };
    // The next node, stepping over sync nodes; `bound` tells that one of them belongs to its
    // neighbour, where hoisting ends.
    const auto advance = [](EbkNode* node, bool& bound) -> EbkNode* {
        for (EbkNode* n = node->Next(); n != nullptr; n = n->Next()) {
            const EbkSyncNode* sync = n->AsSyncNode();
            if (sync == nullptr) return n;
            // The search still goes on to the next node; the flag makes the caller stop after the
            // pair it has just collected.
            if (sync->BindsToNext() || sync->BindsToPrevious()) bound = true;
        }
        return nullptr;
    };
    for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next()) {
        EbkCodeNode* branch = n->AsCodeNode();
        // Both successors must differ, or the two sides would be the same code and be collected
        // twice.
        if (branch == nullptr || branch->IsInterprocedural() || !branch->Instruction()->IsConditionalBranch() ||
            branch->ToCount() != 2 || branch->To(0) == branch->To(1))
            continue;
        EbkNode* c = start(branch->To(0));
        EbkNode* d = start(branch->To(1));
        if (c == nullptr || d == nullptr || c->AsCodeNode() == nullptr) continue;
        std::vector<EbkCodeNode*> first, second;
        bool stop = false;
        while (!stop && c != nullptr && d != nullptr && c->AsCodeNode() != nullptr && d->AsCodeNode() != nullptr) {
            EbkCodeNode* cc = c->AsCodeNode();
            EbkCodeNode* dc = d->AsCodeNode();
            if (!IsSameInstruction(graph, graph, *cc, *dc, *cc->Instruction(), *dc->Instruction()) ||
                !HaveSameNodeSets(*cc, *dc))
                break;
            // Branches and jumps end the run, because moved above the branch they would divert
            // control before it is reached.
            if (cc->Instruction()->IsConditionalBranch() || cc->Instruction()->IsUnconditionalJump()) break;
            // The base answer is true, so nothing is hoisted until the target overrides this hook.
            if (CannotHoist(*branch, *cc)) break;
            // An exit ends the run where the graph's flags ask for unreachable-code removal.
            // Elsewhere it may be hoisted, which cuts off the branch behind it, and the clean-up
            // at the end is then requested.
            if (IsExit(*cc)) {
                if ((graph.OptimisationFlags() & kRemoveUnreachable) != 0) break;
                exitHoisted = true;
            }
            first.push_back(cc);
            second.push_back(dc);
            bool bound = false;
            c = advance(cc, bound);
            d = advance(dc, bound);
            stop = bound;
        }
        if (first.empty()) continue;
        // Reported while the originals on both sides still exist.
        NotifyFactoring3(first.front(), first.back(), second.front(), second.back());
        // The clones go in front of the branch in their old order. The outer walk stands on the
        // branch, which stays, so it continues behind it and does not meet the clones.
        graph.StartPatchingAt(branch, true);
        for (EbkCodeNode* code : first) graph.Insert(code->Clone());
        graph.EndPatching();
        for (const std::vector<EbkCodeNode*>* side : {&first, &second})
            for (EbkCodeNode* code : *side) {
                // Sync nodes directly in front of a hoisted node go with it; the clones are
                // inserted without them.
                while (code->Prev() != nullptr && code->Prev()->AsSyncNode() != nullptr)
                    graph.RemoveFlowsAndDelete(code->Prev());
                graph.RemoveFlowsAndDelete(code);
            }
        // Later branches are judged by their successors and label sources, so the flows must be
        // rebuilt before the walk moves on.
        graph.MarkStale();
        graph.BuildFlow();
        changed = true;
    }
    if (exitHoisted) changed = RemoveUnreachableCode(graph, false) || changed;
    return changed;
}
