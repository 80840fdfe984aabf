/*
 * Holds the nodes that loop transformations detach, in one static vector, and redirects the jump
 * into a loop past a header that only tests. GoLoopOptimizerState::CleanUp empties the vector once
 * the loop records are deleted. The redirection checks the shape of header and entry block before
 * it changes a single jump target, so a refusal leaves the function as it was.
 */
#include "core/compiler_core/src/optimizer/GoLoopOptimizer.h"

#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizerState.h"

namespace {

using C = GoCvmConstants;

}  // namespace

std::vector<GoCvm*>& GoLoopTempList::Nodes() {
    static std::vector<GoCvm*> nodes;
    return nodes;
}

void GoLoopTempList::Push(GoCvm* node) { Nodes().push_back(node); }

void GoLoopTempList::Clear() {
    std::vector<GoCvm*>& nodes = Nodes();
    // The list owns its nodes: each must be out of every live tree and pushed only once, or it
    // would be deleted twice.
    for (GoCvm* node : nodes) delete node;
    nodes.clear();
}

std::size_t GoLoopTempList::Size() { return Nodes().size(); }

bool GoLoopOptimizer::ForwardEntryJump(GoLoopInfo& info, GoLoopOptimizerState& state) {
    GoBasicBlock* header = info.Header();
    // Two predecessors mean one entry and one latch, so a single jump carries the whole entry.
    if (!info.IsAnalyzable() || !info.Entered() || header == nullptr || header->PredecessorCount() != 2) return false;
    GoBasicBlock* outside = nullptr;
    GoPredecessorIterator predecessors(header);
    while (GoBasicBlock* predecessor = predecessors.Next()) {
        if (!info.Contains(predecessor)) outside = predecessor;
    }
    GoLabelCvm* label = header->LeadingLabel();
    if (outside == nullptr || label == nullptr) return false;
    // The header holds nothing but debug steps before its test and the test's two jumps.
    GoCvmList& list = header->Statements();
    GoRootCvm* root = label->Next(list.Head());
    while (root != nullptr && root->AsSync() != nullptr && root->AsSyncInlineCall() == nullptr)
        root = root->Next(list.Head());
    GoJumpCvm* test = root != nullptr ? root->AsJump(C::kJumpIfTrue) : nullptr;
    GoJumpCvm* other =
        test != nullptr && test->Next(list.Head()) != nullptr ? test->Next(list.Head())->AsJump(C::kGoto) : nullptr;
    if (other == nullptr || other != list.Last()) return false;
    const bool testLeaves = info.BranchLeavesLoop(test);
    // Exactly one of the two jumps must leave the loop; the other one's target is where the first
    // round begins.
    if (testLeaves == info.BranchLeavesLoop(other)) return false;
    GoLabelCvm* inside = testLeaves ? other->Target() : test->Target();
    // The entry's own jump to the header: its closing goto, or the conditional jump before it.
    GoCvmList& entryList = outside->Statements();
    GoRootCvm* last = entryList.Last();
    GoJumpCvm* entry = last != nullptr ? last->AsJump(C::kGoto) : nullptr;
    if (entry == nullptr) return false;
    // A closing goto that leads elsewhere may be the other half of a conditional jump, so the jump
    // before it is tried.
    if (entry->Target() != label) {
        GoRootCvm* before = last != entryList.Head() ? last->RawPrevious() : nullptr;
        entry = before != nullptr ? before->AsJump(C::kJumpIfTrue) : nullptr;
        if (entry == nullptr || entry->Target() != label) return false;
    }
    entry->SetTarget(inside);
    // Comes last, since it drops the analysis behind `info`.
    state.MarkChanged();
    return true;
}
