/*
 * Supplies the target-neutral side of the cross-call handler: two graph passes and the base
 * answers of the target hooks. RemoveUnreachableCode follows the flows from the graph's first node
 * and its interprocedural entry labels, then sweeps the node list once and deletes what the walk
 * did not reach. ResolveBranchSpans puts branches in their shortest span and repeats its sweep
 * until none grows. Both passes use the same helpers to pick out local branches and their targets.
 * Several hooks build on one another, so a target that overrides MakeLocalCall, MakeLocalReturn or
 * NotifyRange also changes the insert, size and notify hooks that call them.
 */
#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"

#include <map>
#include <memory>
#include <bit>
#include <cstdint>
#include <vector>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"

namespace {

// A branch whose span the graph chooses: an intraprocedural conditional branch or jump.
EbkCodeNode* AsBranch(EbkNode* node) {
    // An interprocedural branch yields null, so neither pass resizes it or deletes it as a branch
    // to the next label.
    EbkCodeNode* code = node->AsCodeNode();
    if (code == nullptr || code->IsInterprocedural()) return nullptr;
    EbkInstruction* instruction = code->Instruction();
    return instruction->IsConditionalBranch() || instruction->IsUnconditionalJump() ? code : nullptr;
}

// Null means there is no target to measure: the branch has no destination, or its label carries an
// owning graph. RemoveUnreachableCode then keeps a reached branch, and ResolveBranchSpans leaves
// it at its shortest span.
EbkLabelNode* TargetOf(const EbkCodeNode& branch) {
    BeLabel* label = branch.Instruction()->Destination();
    if (label == nullptr || label->OwningGraph() != nullptr) return nullptr;
    return label->GraphNode();
}

EbkObjectNode* NextObject(EbkNode* node) { return node->Next() != nullptr ? EbkNode::ThisOrNextObjectNode(node->Next()) : nullptr; }

// The nodes a walk has reached: an open-addressed table kept at most half full, so a search
// ends at an empty slot after a step or two and an insertion allocates only when it doubles.
class ReachedNodes {
public:
    explicit ReachedNodes(std::size_t expected) {
        // The size stays a power of two, which the mask and shift in Find rely on. For 20 expected
        // nodes it goes 16, 32, 64 and stops, since 64 is at least 40.
        std::size_t size = 16;
        while (size < 2 * expected) size *= 2;
        slots_.assign(size, nullptr);
    }
    // Answers whether the node is new.
    bool Insert(const EbkNode* node) {
        // Growing comes before the search, because a slot index is good only for the table size it
        // was found in. With 16 slots and 8 nodes held, 2 * 9 exceeds 16, so the table doubles to
        // 32 first, even if the node turns out to be a duplicate.
        if (2 * (count_ + 1) > slots_.size()) Grow();
        const std::size_t i = Find(slots_, node);
        if (slots_[i] == node) return false;
        slots_[i] = node;
        ++count_;
        return true;
    }
    bool Contains(const EbkNode* node) const { return slots_[Find(slots_, node)] == node; }

private:
    // The node's slot, or the empty slot where it would go.
    static std::size_t Find(const std::vector<const EbkNode*>& slots, const EbkNode* node) {
        const std::size_t mask = slots.size() - 1;
        const auto hash = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node)) * 0x9E3779B97F4A7C15u;
        // The top bits of the product pick the first slot: with 64 slots the shift is 58, which
        // leaves 6 bits, 0 to 63. The minimum of 16 slots keeps the shift at 60 or less.
        std::size_t i = static_cast<std::size_t>(hash >> (64 - std::countr_zero(slots.size())));
        while (slots[i] != nullptr && slots[i] != node) i = (i + 1) & mask;
        return i;
    }
    void Grow() {
        std::vector<const EbkNode*> old(2 * slots_.size(), nullptr);
        // After the swap the local vector holds the former slots and slots_ the larger empty
        // table, so each node is placed by the new size. The count stays, since the nodes are the
        // same.
        old.swap(slots_);
        for (const EbkNode* node : old)
            if (node != nullptr) slots_[Find(slots_, node)] = node;
    }
    std::vector<const EbkNode*> slots_;
    std::size_t count_ = 0;
};

void MustDefine(const char* method) { MsConsole::Instance().InternalError(method, "Must define this"); }

}  // namespace

std::int32_t EbkCrossCallHandler::MaxJumpSize() const {
    MustDefine("EbkCrossCallHandler::MaxJumpSize");
    return 0;
}

void EbkCrossCallHandler::NotifyFactoring(EbkNode* firstStart, EbkNode* firstEnd, EbkNode* secondStart,
                                          EbkNode* secondEnd) {
    NotifyRange(firstStart, firstEnd);
    NotifyRange(secondStart, secondEnd);
}

EbkGraph* EbkCrossCallHandler::ChooseGraphToFollow(const std::vector<EbkGraph*>& graphs) const {
    // With an even count this is the later of the two middle graphs: index 1 of 3, index 2 of 4.
    return graphs.empty() ? nullptr : graphs[graphs.size() / 2];
}

void EbkCrossCallHandler::NotifyFactoring2(EbkNode* firstStart, EbkNode* firstEnd, EbkNode* secondStart,
                                           EbkNode* secondEnd) {
    NotifyFactoring(firstStart, firstEnd, secondStart, secondEnd);
}

void EbkCrossCallHandler::NotifyJoin(EbkNode*, EbkNode*, EbkNode* first, EbkNode* last) { NotifyRange(first, last); }

void EbkCrossCallHandler::NotifyFactoring3(EbkNode* firstStart, EbkNode* firstEnd, EbkNode* secondStart,
                                           EbkNode* secondEnd) {
    NotifyFactoring(firstStart, firstEnd, secondStart, secondEnd);
}

bool EbkCrossCallHandler::IsCrossCallAnchor(const EbkCodeNode& node) const {
    return IsCrossCallAnchorInstruction(*node.Instruction());
}

bool EbkCrossCallHandler::IsSameAnchor(const EbkCodeNode& a, const EbkCodeNode& b) const {
    // A node without an owner, or whose owner is no graph, matches nothing, not even itself.
    const EbkGraph* ga = a.Owner() != nullptr ? a.Owner()->AsGraph() : nullptr;
    const EbkGraph* gb = b.Owner() != nullptr ? b.Owner()->AsGraph() : nullptr;
    return ga != nullptr && gb != nullptr && a.Instruction() != nullptr && b.Instruction() != nullptr &&
           IsSameInstruction(*ga, *gb, a, b, *a.Instruction(), *b.Instruction());
}

EbkCodeNode* EbkCrossCallHandler::InsertLocalReturn(EbkGraph& graph) {
    // A null from the target's hook adds no node and is passed on as null.
    EbkInstruction* instruction = MakeLocalReturn(graph);
    return instruction != nullptr ? graph.NewCodeNode(instruction) : nullptr;
}

EbkInstruction* EbkCrossCallHandler::MakeLocalReturn(EbkGraph&) {
    MustDefine("EbkCrossCallHandler::MakeLocalReturn");
    return nullptr;
}

std::int32_t EbkCrossCallHandler::CallSize(EbkGraph& subroutine) {
    BeLabel* entry = nullptr;
    // The first label in list order is the entry. A graph without labels leaves it null, and the
    // hook is still asked.
    for (EbkNode* n = subroutine.FirstNode(); n != nullptr && entry == nullptr; n = n->Next())
        if (EbkLabelNode* label = n->AsLabelNode()) entry = label->Label();
    // The call is built just to be measured, with the subroutine as its own caller, and enters no
    // graph. It is therefore owned here, while InsertLocalCall hands its instruction to a new
    // node.
    const std::unique_ptr<EbkInstruction> call(MakeLocalCall(subroutine, subroutine, entry));
    return call != nullptr ? call->Size() : 0;
}

EbkCodeNode* EbkCrossCallHandler::InsertLocalCall(EbkGraph& caller, EbkGraph& callee, BeLabel* label) {
    EbkInstruction* instruction = MakeLocalCall(caller, callee, label);
    return instruction != nullptr ? caller.NewCodeNode(instruction) : nullptr;
}

EbkInstruction* EbkCrossCallHandler::MakeLocalCall(EbkGraph&, EbkGraph&, BeLabel*) {
    MustDefine("EbkCrossCallHandler::MakeLocalCall");
    return nullptr;
}

BeLabel* EbkCrossCallHandler::FcnJumpToSwitchTable(EbkSwitchNode&, EbkCodeNode&) {
    MustDefine("EbkCrossCallHandler::FcnJumpToSwitchTable");
    return nullptr;
}

bool EbkCrossCallHandler::IsSameInstruction(const EbkGraph&, const EbkGraph&, const EbkNode&, const EbkNode&,
                                            const EbkInstruction& instructionA,
                                            const EbkInstruction& instructionB) const {
    return instructionA.IsSame(instructionB);
}

bool EbkCrossCallHandler::RemoveUnreachableCode(EbkGraph& graph, bool force) {
    if (!force && (graph.OptimisationFlags() & (kRemoveUnreachable | kBranchCleanUp)) == 0) return false;
    graph.BuildFlow();
    EbkObjectNode* first = graph.FirstNode() != nullptr ? EbkNode::ThisOrNextObjectNode(graph.FirstNode()) : nullptr;
    if (first == nullptr) return false;
    // What the first node and the labels entered from other graphs reach, along the flows
    // inside the graph: one visit per node and flow.
    ReachedNodes reached(static_cast<std::size_t>(graph.NodeCount()));
    reached.Insert(first);
    std::vector<EbkObjectNode*> work{first};
    for (EbkObjectNode* n = NextObject(first); n != nullptr; n = NextObject(n))
        if (const EbkLabelNode* label = n->AsLabelNode();
            label != nullptr && label->Label()->HasFlag(BeLabel::kInterproceduralEntry) && reached.Insert(n))
            work.push_back(n);
    MsConsole::Instance().PollStopRequest();
    while (!work.empty()) {
        EbkObjectNode* n = work.back();
        work.pop_back();
        for (std::uint32_t i = 0; i < n->ToCount(); ++i) {
            // Flows into another graph are not followed, because the sweep below looks at this
            // graph's nodes alone.
            EbkObjectNode* to = n->To(i)->AsObjectNode();
            if (to != nullptr && to->Owner() == &graph && reached.Insert(to)) work.push_back(to);
        }
    }

    bool deleted = false;
    for (EbkObjectNode* n = first; n != nullptr;) {
        if (!reached.Contains(n)) {
            // The unreached run goes with the sync and comment nodes between its object nodes.
            EbkNode* node = n;
            EbkObjectNode* lastOfRun = n;
            for (EbkObjectNode* m = NextObject(n); m != nullptr && !reached.Contains(m); m = NextObject(m)) lastOfRun = m;
            // Fetched before the run is deleted, because afterwards its last node can no longer
            // lead on.
            EbkObjectNode* resume = NextObject(lastOfRun);
            for (;;) {
                // The successor and the end test are both taken before the deletion destroys the
                // node.
                EbkNode* next = node->Next();
                const bool last = node == lastOfRun;
                graph.RemoveFlowsAndDelete(node);
                if (last) break;
                node = next;
            }
            deleted = true;
            n = resume;
            continue;
        }
        EbkObjectNode* next = NextObject(n);
        EbkCodeNode* branch = AsBranch(n);
        // Only the object node directly behind counts. Given a jump to L, dead code and then L,
        // the jump is tested while the dead code still stands between, so this call deletes the
        // dead code and keeps the jump; a further call finds the two adjacent.
        if (branch != nullptr && !branch->Instruction()->IsBitBranch() && next != nullptr && TargetOf(*branch) == next) {
            graph.DeleteNode(branch);
            deleted = true;
        }
        n = next;
    }
    return deleted;
}

void EbkCrossCallHandler::ResolveBranchSpans(EbkGraph& graph) {
    // Spans left by an earlier run are dropped, so a repeated call does not inherit long branches
    // that are no longer needed.
    for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next())
        if (EbkCodeNode* branch = AsBranch(n)) branch->SetSize(branch->Instruction()->ShortestSpan());
    graph.MarkStale();
    graph.BuildFlow();
    for (bool grew = true; grew;) {
        grew = false;
        // Offsets stay those of the start of the sweep while sizes change; this map holds the
        // difference.
        std::map<std::int32_t, std::int32_t> growth;  // by the address of each branch that grew
        for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next()) {
            EbkCodeNode* branch = AsBranch(n);
            EbkLabelNode* target = branch != nullptr ? TargetOf(*branch) : nullptr;
            if (target == nullptr) continue;
            std::int32_t distance = EbkNode::Distance(branch, target);
            // A backward branch spans code that may have grown in this sweep: the recorded
            // branches at or past the target's offset lie in between. With a distance of -120 and
            // one of them grown from 2 to 4 bytes, the test uses -122. A forward branch needs no
            // correction, because the branches recorded so far lie before it; growth ahead of it
            // shows in the next sweep.
            if (distance < 0)
                for (const auto& [address, bytes] : growth)
                    if (address >= target->Offset()) distance -= bytes;
            const std::int32_t size = branch->ByteSize();
            if (!branch->Instruction()->IsOutOfRange(distance, size)) continue;
            const std::int32_t grown = branch->Instruction()->NextSpan(size);
            // An unchanged size means there is no other span to move to. Counting it as growth
            // would keep the loop running forever.
            if (grown == size) continue;
            branch->SetSize(grown);
            growth[branch->Offset()] += grown - size;
            grew = true;
        }
        if (grew) {
            // The next sweep measures with these new offsets. The last sweep grows nothing, so the
            // offsets on return fit the final sizes.
            graph.MarkStale();
            graph.ComputeOffsets(0);
        }
    }
}
