// Branch clean-up of the cross-call handler: the peephole pass over one graph's branches.
#include <memory>
#include <vector>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkInstructionHandler.h"
#include "core/compiler_core/src/graph/EbkSyncNode.h"

namespace {

// A branch of the graph's own: a conditional branch or jump, not interprocedural, no bit branch.
EbkCodeNode* AsBranch(EbkNode* node) {
    // A null node gives null, so callers pass the result of a search for the next object node
    // straight in.
    EbkCodeNode* code = node != nullptr ? node->AsCodeNode() : nullptr;
    if (code == nullptr || code->IsInterprocedural()) return nullptr;
    const EbkInstruction* instruction = code->Instruction();
    if (instruction == nullptr || instruction->IsBitBranch()) return nullptr;
    return instruction->IsConditionalBranch() || instruction->IsUnconditionalJump() ? code : nullptr;
}

EbkCodeNode* AsJump(EbkNode* node) {
    EbkCodeNode* branch = AsBranch(node);
    return branch != nullptr && branch->Instruction()->IsUnconditionalJump() ? branch : nullptr;
}

// An exit of the function: a return, or a jump that leaves as one.
bool IsExit(const EbkCodeNode& code) {
    // The flags count as well as the instruction, so a call that FinishTailJump has marked as not
    // falling through is an exit from then on.
    return (code.Instruction() != nullptr && code.Instruction()->IsFunctionExit(&code, false)) ||
           (code.Flags() & (EbkCodeNode::kSubroutineReturn | EbkCodeNode::kNoFallThrough)) != 0;
}

// The label node a branch of `graph` goes to, when it lies in that graph.
EbkLabelNode* TargetNode(const EbkCodeNode& branch, const EbkGraph& graph) {
    BeLabel* label = branch.Instruction()->Destination();
    // A label with an owning graph is a function's entry, not a place inside this graph's code,
    // and is refused.
    if (label == nullptr || label->OwningGraph() != nullptr) return nullptr;
    EbkLabelNode* node = label->GraphNode();
    return node != nullptr && node->Owner() == &graph ? node : nullptr;
}

// The span a branch needs to cover `distance`, tried on a copy so the node keeps its own.
std::int32_t SpanFor(const EbkInstruction& instruction, std::int32_t distance) {
    const std::unique_ptr<EbkInstruction> probe(instruction.Clone());
    std::int32_t span = probe->ShortestSpan();
    // Spans are tried from the shortest upwards. When the next span equals the current one there
    // is nothing longer, and that last span is returned even if the distance is still out of its
    // range.
    while (probe->IsOutOfRange(distance, span)) {
        const std::int32_t grown = probe->NextSpan(span);
        if (grown == span) break;
        span = grown;
    }
    return span;
}

// Keeps the graph's flows repaired by its deletions while the pass runs.
class FlowsInUse {
public:
    explicit FlowsInUse(EbkGraph& graph) : graph_(graph) {
        // A count rather than a switch: a nested use ends without ending the outer one.
        graph_.SetFlowsInUse(static_cast<std::int16_t>(graph_.FlowsInUse() + 1));
    }
    ~FlowsInUse() { graph_.SetFlowsInUse(static_cast<std::int16_t>(graph_.FlowsInUse() - 1)); }
    FlowsInUse(const FlowsInUse&) = delete;
    FlowsInUse& operator=(const FlowsInUse&) = delete;

private:
    EbkGraph& graph_;
};

// One run of the pass over a graph: the walk and its steps.
class BranchCleanUp {
public:
    BranchCleanUp(EbkCrossCallHandler& handler, EbkGraph& graph)
        : handler_(handler), graph_(graph), group_(handler.GroupGraphs(graph)) {}

    bool Run() {
        // Each call stands before the "||", so it runs even when an earlier one has already
        // changed something. The flows are built last because the steps read them and both
        // removals can alter the code.
        bool changed = handler_.ForceRemoveLabels(graph_);
        changed = handler_.RemoveUnreachableCode(graph_, false) || changed;
        graph_.BuildFlow();
        EbkNode* node = graph_.FirstNode();
        while (node != nullptr) {
            current_ = node;
            restart_ = false;
            Steps();
            changed = changed || changed_;
            changed_ = false;
            // A restart differs from fromStart_ below: a step has left code that may no longer be
            // reached, so that code is removed and the flows are rebuilt before the walk begins
            // again.
            if (restart_) {
                changed = handler_.RemoveUnreachableCode(graph_, false) || changed;
                graph_.BuildFlow();
                node = graph_.FirstNode();
                continue;
            }
            if (fromStart_) {
                fromStart_ = false;
                node = graph_.FirstNode();
                continue;
            }
            // The walk goes on from current_, which a step may have moved. With nodes A, B, C,
            // deleting A in step 2 makes B current, the later steps run on B, and the walk
            // continues at C. B gets the earlier steps only in another walk.
            node = current_ != nullptr ? current_->Next() : nullptr;
        }
        return changed;
    }

private:
    // The steps at the current node; a step that deletes it hands the rest to the next node.
    void Steps() {
        if (UnusedLabel()) return;
        RedundantConditional();
        if (Valid()) BranchToNextLabel();
        if (Valid() && ThreadJump()) return;
        if (Valid() && SwitchEntries()) return;
        if (Valid()) InvertAroundJump();
        if (Valid() && JumpToExit()) return;
        if (Valid()) TailJump();
        if (Valid()) ExitBeforeEqualExit();
    }
    // Asked before each later step, since the one before may have deleted the graph's last node,
    // which leaves current_ null.
    bool Valid() const { return current_ != nullptr && !fromStart_ && !restart_; }

    void Delete(EbkNode* node) {
        // The successor is read before the deletion, while the node's links can still be followed.
        if (node == current_) current_ = node->Next();
        graph_.DeleteNode(node);
        changed_ = true;
    }
    void Flows() {
        // Steps call this before they rely on flow counts, as an earlier step may have left the
        // graph stale.
        if (graph_.IsStale()) graph_.BuildFlow();
    }

    // 1: a label nothing enters goes with the code it starts.
    bool UnusedLabel() {
        EbkLabelNode* label = current_->AsLabelNode();
        if (label == nullptr || label->FromCount() != 0 || label->Label()->HasFlag(BeLabel::kInterproceduralEntry))
            return false;
        // The graph's first object node is where its code starts, so having no flow into it does
        // not make it unused.
        if (graph_.FirstNode() != nullptr && EbkNode::ThisOrNextObjectNode(graph_.FirstNode()) == label) return false;
        // Only a walk that removes something starts again, so the pass always ends.
        if (!handler_.RemoveUnreachableCode(graph_, false)) return false;
        changed_ = true;
        graph_.BuildFlow();
        // The removal may have taken the current node too, so the walk cannot go on from it.
        fromStart_ = true;
        return true;
    }

    // 2: a conditional branch that the branch after it to the same label implies.
    void RedundantConditional() {
        EbkCodeNode* branch = AsBranch(current_);
        if (branch == nullptr || !branch->Instruction()->IsConditionalBranch()) return;
        EbkCodeNode* next = AsBranch(EbkNode::NextObjectNode(branch));
        if (next == nullptr || next->Instruction()->Destination() != branch->Instruction()->Destination()) return;
        // If the first branch is taken, the second would be taken as well, and to the same place.
        // Without the first, that case simply reaches the second, so the outcome is unchanged.
        if (branch->Instruction()->Implies(&graph_, &graph_, next->Instruction())) Delete(branch);
    }

    // 3: a branch to the label right after it.
    bool BranchToNextLabel() {
        EbkCodeNode* branch = AsBranch(current_);
        if (branch == nullptr) return false;
        EbkLabelNode* target = TargetNode(*branch, graph_);
        // A conditional branch may go as well, since taken or not it arrives at the label. Only
        // the very next object node is compared: with two labels in a row, a branch to the second
        // one is not matched here.
        if (target == nullptr || EbkNode::NextObjectNode(branch) != target) return false;
        Delete(branch);
        return true;
    }

    // 4: a branch to a label that only jumps on goes where that jump goes.
    bool ThreadJump() {
        EbkCodeNode* branch = AsBranch(current_);
        if (branch == nullptr) return false;
        EbkLabelNode* target = TargetNode(*branch, graph_);
        if (target == nullptr) return false;
        Flows();
        EbkCodeNode* on = AsBranch(handler_.SkipLabels(target));
        if (on == nullptr || on == branch) return false;
        EbkLabelNode* further = TargetNode(*on, graph_);
        if (further == nullptr || further == target) return false;
        const EbkInstruction& mine = *branch->Instruction();
        // A jump at the label is followed whatever the first branch is. A conditional branch there
        // is followed only if the first one implies it or is of the same kind, because otherwise
        // the path might have fallen through at the label.
        const bool allowed = on->Instruction()->IsUnconditionalJump() ||
                             mine.Implies(&graph_, &graph_, on->Instruction()) ||
                             mine.IsSameKindOfBranch(*on->Instruction());
        if (!allowed) return false;
        // The shortcut must not need a longer span than the branch needs now; an equal span is
        // accepted. The unsigned comparison makes a negative span count as larger than any
        // non-negative one.
        if (!handler_.IgnoreSpanGrowth() &&
            static_cast<std::uint32_t>(SpanFor(mine, EbkNode::Distance(branch, further))) >
                static_cast<std::uint32_t>(SpanFor(mine, EbkNode::Distance(branch, target))))
            return false;
        // The flow is moved by hand together with the destination, so the count read below already
        // shows whether the old label has lost its last entry.
        branch->RemoveFlow(target);
        branch->AddFlow(further);
        handler_.RetargetBranch(*branch, graph_, further->Label());
        changed_ = true;
        if (target->FromCount() == 0) restart_ = true;
        return restart_;
    }

    // 5: switch entries go through labels that only jump on; a switch of one label may jump.
    bool SwitchEntries() {
        EbkSwitchNode* table = current_->AsSwitchNode();
        if (table == nullptr) return false;
        bool lost = false;
        for (std::size_t i = 0; i < table->Labels().size(); ++i) {
            BeLabel* entry = table->Labels()[i];
            EbkLabelNode* entryNode = entry != nullptr ? entry->GraphNode() : nullptr;
            // Entries without a label node, or with one in another graph, stay as they are.
            if (entryNode == nullptr || entryNode->Owner() != &graph_) continue;
            Flows();
            EbkNode* skipped = handler_.SkipLabels(entryNode);
            EbkCodeNode* code = skipped != nullptr ? skipped->AsCodeNode() : nullptr;
            if (code == nullptr || code->IsInterprocedural()) continue;
            BeLabel* replacement = nullptr;
            EbkLabelNode* replacementNode = nullptr;
            if (EbkCodeNode* jump = AsJump(code)) {
                replacementNode = TargetNode(*jump, graph_);
                if (replacementNode == nullptr || replacementNode == entryNode) continue;
                replacement = replacementNode->Label();
            } else if (!code->Instruction()->IsConditionalBranch() && !code->Instruction()->IsUnconditionalJump()) {
                // The entry's code is no branch at all; the handler may still offer a label to use
                // in its place, and null leaves the entry alone.
                replacement = handler_.FcnJumpToSwitchTable(*table, *code);
                if (replacement == nullptr) continue;
            } else {
                // A conditional branch may or may not be taken, so the entry cannot be sent past
                // it.
                continue;
            }
            // All entries with this label change together, since the flow to its node is removed
            // just once below. Labels A, B, A with A jumping on to C become C, B, C while the
            // first entry is handled.
            for (std::size_t j = 0; j < table->Labels().size(); ++j)
                if (table->Labels()[j] == entry) table->SetLabel(j, replacement);
            table->RemoveFlow(entryNode);
            if (replacementNode != nullptr) table->AddFlow(replacementNode);
            changed_ = true;
            if (entryNode->FromCount() == 0) lost = true;
        }
        const std::vector<BeLabel*>& labels = table->Labels();
        // An empty table does not count as a table of one label, which also keeps front() from
        // being called on it.
        bool one = !labels.empty();
        for (BeLabel* label : labels) one = one && label == labels.front();
        if (one && handler_.PassHandler() != nullptr &&
            handler_.CanReplaceSwitchByJump(*table, nullptr, labels.front())) {
            // The label is copied out first because the list belongs to the table, which is
            // deleted below. The new jump is inserted while the table still marks the place.
            BeLabel* label = labels.front();
            graph_.StartPatchingAt(table, true);
            graph_.NewCodeNode(handler_.PassHandler()->InstructionHandler().MakeJump(label));
            graph_.EndPatching();
            Delete(table);
            // The restart rebuilds the flows with the jump in the table's place and removes code
            // that no longer has a way in.
            restart_ = true;
        } else if (lost) {
            restart_ = true;
        }
        return restart_;
    }

    // 7: a conditional branch around a jump is inverted and goes where the jump went.
    void InvertAroundJump() {
        EbkCodeNode* branch = AsBranch(current_);
        if (branch == nullptr || !branch->Instruction()->IsConditionalBranch()) return;
        EbkCodeNode* jump = AsJump(EbkNode::NextObjectNode(branch));
        if (jump == nullptr) return;
        EbkObjectNode* after = EbkNode::NextObjectNode(jump);
        EbkLabelNode* label = after != nullptr ? after->AsLabelNode() : nullptr;
        // The shape wanted is "if c goto L; goto M; L:", which becomes "if not c goto M; L:". The
        // label must directly follow the jump, or the inverted branch would fall into other code.
        if (label == nullptr || label->Label() != branch->Instruction()->Destination()) return;
        EbkLabelNode* jumpTarget = TargetNode(*jump, graph_);
        if (jumpTarget == nullptr) return;
        Flows();
        bool flowToLabel = false;
        for (std::uint32_t i = 0; i < branch->ToCount(); ++i) flowToLabel = flowToLabel || branch->To(i) == label;
        if (!flowToLabel) return;
        std::unique_ptr<EbkInstruction> inverted(branch->Instruction()->Inverted());
        // An instruction that yields no inverse leaves both branches as they were.
        if (inverted == nullptr) return;
        if (jump->ToCount() != 1) {
            MsConsole::Instance().InternalError("CrossCallHandler()->RemoveUnneededBranches()",
                                                "bad count uncond jump");
            return;
        }
        inverted->SetDestination(jumpTarget->Label());
        // The node takes over the inverted instruction, whose destination is already set. Up to
        // this point an early return frees it and leaves the branch untouched.
        branch->SetInstruction(inverted.release());
        // The jump's target is read before the jump goes. The branch's existing flow to the label
        // then stands for falling through, and the flow to this target is added unless both are
        // the same node.
        EbkNode* target = jump->To(0);
        Delete(jump);
        Flows();
        if (target != label) branch->AddFlow(target);
    }

    // 8: a jump to a label followed by an exit no larger than the jump becomes that exit.
    bool JumpToExit() {
        EbkCodeNode* jump = AsJump(current_);
        if (jump == nullptr) return false;
        Flows();
        if (jump->ToCount() != 1) return false;
        EbkLabelNode* target = jump->To(0)->AsLabelNode();
        if (target == nullptr) return false;
        EbkObjectNode* after = EbkNode::NextObjectNode(target);
        EbkCodeNode* exit = after != nullptr ? after->AsCodeNode() : nullptr;
        // Code must not grow: a 2-byte exit may replace a 2-byte or longer jump, but a 4-byte exit
        // may not replace a 2-byte one.
        if (exit == nullptr || !IsExit(*exit) || exit->ByteSize() > jump->ByteSize()) return false;
        if (exit->IsInterprocedural() && exit->Instruction()->IsUnconditionalJump()) return false;
        graph_.StartPatchingAt(jump, true);
        // A clone is inserted because the exit itself must stay for the other paths that reach its
        // label.
        auto* copy = static_cast<EbkCodeNode*>(graph_.Insert(exit->Clone()));
        if (copy->Instruction()->IsConditionalBranch() || copy->Instruction()->IsUnconditionalJump()) {
            // A copied branch leaves the function, so it is marked to keep AsBranch from treating
            // it as one of the graph's own. Its size is taken from the instruction, and a
            // difference makes the graph stale.
            copy->SetFlags(copy->Flags() | EbkCodeNode::kInterprocedural);
            const std::int32_t size = copy->Instruction()->Size();
            if (size != copy->ByteSize()) graph_.MarkStale();
            copy->SetSize(size);
        }
        graph_.EndPatching();
        Delete(jump);
        // The deletion moved current_ past the copy. Setting it back lets steps 9 and 10 look at
        // the new exit when no restart is due.
        current_ = copy;
        Flows();
        if (target->FromCount() == 0) restart_ = true;
        return restart_;
    }

    // 9: a call right before an exit becomes a jump where the target allows it.
    void TailJump() {
        EbkCodeNode* call = current_->AsCodeNode();
        if (call == nullptr || call->Instruction() == nullptr) return;
        // A cross call that is already an unconditional jump is not taken, so a converted one is
        // not converted again.
        const bool crossCall = (call->Flags() & EbkCodeNode::kCrossCall) != 0 && call->IsInterprocedural() &&
                               !call->Instruction()->IsUnconditionalJump();
        if (!call->Instruction()->EndsFlow() && !crossCall) return;
        EbkObjectNode* after = EbkNode::NextObjectNode(call);
        EbkCodeNode* exit = after != nullptr ? after->AsCodeNode() : nullptr;
        if (exit == nullptr || !exit->Instruction()->IsFunctionExit(exit, true)) return;
        if (!handler_.ConvertCallBeforeExit(*call, *exit)) return;
        // The exit is deleted only after this, because its flags and the return points before it
        // are still needed.
        handler_.FinishTailJump(*call, *exit, group_);
        Delete(exit);
    }

    // 10: an exit that falls into an equal exit goes.
    void ExitBeforeEqualExit() {
        EbkCodeNode* exit = current_->AsCodeNode();
        if (exit == nullptr || exit->Instruction() == nullptr || !IsExit(*exit)) return;
        Flows();
        EbkObjectNode* after = EbkNode::NextObjectNode(exit);
        EbkNode* skipped = after != nullptr ? handler_.SkipLabels(after) : nullptr;
        EbkCodeNode* other = skipped != nullptr ? skipped->AsCodeNode() : nullptr;
        // In "return; L: return" the first return goes and its paths run into the second. Labels
        // between the two are skipped, and both must be exits with the same instruction.
        if (other == nullptr || other == exit || !IsExit(*other) ||
            !handler_.IsSameInstruction(graph_, graph_, *exit, *other, *exit->Instruction(), *other->Instruction()))
            return;
        // The outline return points standing for one outline point before both are kept once,
        // at the exit that stays.
        std::vector<EbkOutlineReturnPointSyncNode*> kept;
        // Only the unbroken run of sync nodes directly before the exit is searched; a label or an
        // instruction ends it.
        for (EbkNode* n = other->Prev(); n != nullptr && n->AsSyncNode() != nullptr; n = n->Prev())
            if (EbkOutlineReturnPointSyncNode* point = n->AsOutlineReturnPointSyncNode()) kept.push_back(point);
        for (EbkNode* n = exit->Prev(); n != nullptr && n->AsSyncNode() != nullptr;) {
            // The predecessor is saved first, since the point may be disposed of before the loop
            // moves on.
            EbkNode* before = n->Prev();
            if (EbkOutlineReturnPointSyncNode* point = n->AsOutlineReturnPointSyncNode())
                for (EbkOutlineReturnPointSyncNode* k : kept)
                    if (point->SameOutlinePoint(*k)) {
                        graph_.DisposeNode(point);
                        break;
                    }
            n = before;
        }
        // Read after the loop above, which may have disposed of the exit's former predecessor. The
        // flow to the following node is added before the deletion so that paths into the exit are
        // carried on to that node.
        EbkNode* before = exit->Prev();
        exit->AddFlow(after);
        graph_.DeleteNode(exit);
        changed_ = true;
        // Stepping back lets the walk's move to the next node land on what followed the deleted
        // exit, with no node passed over.
        current_ = before;
        fromStart_ = before == nullptr;
    }

    EbkCrossCallHandler& handler_;
    EbkGraph& graph_;
    const std::vector<EbkGraph*> group_;
    EbkNode* current_ = nullptr;
    bool restart_ = false;
    // The walk goes on at the first node (after a removal of unreached code, or when the exit
    // that went was the first node).
    bool fromStart_ = false;
    bool changed_ = false;
};

}  // namespace

bool EbkCrossCallHandler::RemoveUnneededBranches(EbkGraph& graph) {
    // Answering false here also ends RepeatRemoveUnneededBranches at once for a graph without this
    // optimisation.
    if ((graph.OptimisationFlags() & kBranchCleanUp) == 0) return false;
    // Declared before the run so that it outlives it: the count drops only when the whole pass is
    // over.
    FlowsInUse inUse(graph);
    return BranchCleanUp(*this, graph).Run();
}

void EbkCrossCallHandler::RepeatRemoveUnneededBranches(EbkGraph& graph) {
    while (RemoveUnneededBranches(graph)) {
    }
}

void EbkCrossCallHandler::CleanUpFunction(EbkGraph& graph) {
    // One pass can open work for another, so the round is repeated until all four report no change
    // in the same round. Each call precedes "|| again", so none is skipped.
    for (bool again = true; again;) {
        again = ForceRemoveLabels(graph);
        again = IntraCrossJump(graph) || again;
        again = Hoisting(graph) || again;
        again = RemoveUnneededBranches(graph) || again;
    }
}

void EbkCrossCallHandler::FinishTailJump(EbkCodeNode& call, EbkCodeNode& exit, const std::vector<EbkGraph*>&) {
    // The call now counts as an exit, so step 10, which comes next on the same node, can already
    // compare it with an exit behind it. The exit's subroutine-return flag is carried over because
    // the exit is about to go.
    call.SetFlags(call.Flags() | EbkCodeNode::kNoFallThrough | (exit.Flags() & EbkCodeNode::kSubroutineReturn));
    EbkInstruction* instruction = call.Instruction();
    // A branch within the graph starts from its shortest span; an interprocedural one, or an
    // instruction that is no branch, takes the instruction's full size.
    const std::int32_t size =
        !call.IsInterprocedural() && (instruction->IsConditionalBranch() || instruction->IsUnconditionalJump())
            ? instruction->ShortestSpan()
            : instruction->Size();
    if (size != call.ByteSize()) {
        call.SetSize(size);
        if (call.Owner() != nullptr) call.Owner()->MarkStale();
    }
    // The outline return points of the exit now follow the jump, which returns in its place.
    EbkNodeContainer* owner = call.Owner();
    if (owner == nullptr) return;
    std::vector<EbkNode*> points;
    // The points are collected first and moved afterwards, because moving a node changes the links
    // this walk follows. The walk ends at the call or at any object node.
    for (EbkNode* n = exit.Prev(); n != nullptr && n != &call && n->AsObjectNode() == nullptr; n = n->Prev())
        if (n->AsOutlineReturnPointSyncNode() != nullptr) points.push_back(n);
    // Each point is placed after the node that then precedes the call, so it ends up directly
    // before the call, where step 10 looks for an exit's return points.
    for (EbkNode* point : points) owner->MoveNodeAfter(point, call.Prev());
}
