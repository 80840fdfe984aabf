/*
 * Turns a function's linear statement list into basic blocks, simplifies the jumps between them
 * and writes the blocks back as one list. Build comes first and makes every block but the exit end
 * in an explicit jump, so that blocks can be moved, merged or threaded without regard to what
 * follows them. UpdateOrder links the blocks for the forward walk and removes unreachable ones,
 * and UpdateTrees rebuilds the dominator, post-dominator and loop trees. SimplifyJumps changes
 * jumps and block contents, while Linearize takes the statements out of the blocks, using the loop
 * tree if it is to reorder them.
 */
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"

#include <vector>

#include "ToolUtil/general/GeBitVector.h"
#include "core/compiler_core/src/optimizer/GoBlockLayout.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"

namespace {

GoJumpCvm* MakeGoto(GoLabelCvm* label) { return new GoJumpCvm(GoCvmConstants::kGoto, label, nullptr); }

bool IsJump(GoRootCvm* root) { return root != nullptr && root->AsJump() != nullptr; }

}  // namespace

GoCtrlFlow::~GoCtrlFlow() {
    for (GoBasicBlock* block = firstBlock_; block != nullptr;) {
        // The link to the next block lives in the block itself, so it is read before the delete.
        GoBasicBlock* next = block->LayoutNext();
        delete block;
        block = next;
    }
    delete dominatorTree_;
    delete postDominatorTree_;
    delete loopTree_;
}

GoBasicBlock* GoCtrlFlow::NewBlock(GoCvmList& roots, GoBasicBlock* after) {
    // Numbers follow the order of creation from 0 and serve as bit positions in the visited sets
    // of the walks below.
    return new GoBasicBlock(roots, after, blockCount_++);
}

// Empties the given list into the blocks and returns the exit block. The list must begin with the
// function entry statement.
GoBasicBlock* GoCtrlFlow::Build(GoCvmList& roots) {
    if (roots.IsEmpty() || roots.Head()->AsEnter() == nullptr)
        GoInternalError("GoCtrlFlow::Build", "Illegal CVM");
    firstBlock_ = exitBlock_ = nullptr;
    blockCount_ = 0;
    GoLabelCvm* exitLabel = nullptr;
    GoBasicBlock* previous = nullptr;
    while (!roots.IsEmpty()) {
        GoRootCvm* start = roots.Head();
        int op = start->Operation();
        GoRootCvm* end = start->Next(roots.Head());
        // op is the operation of the last statement taken in and end the first one left out. The
        // block closes after a jump, switch or return, before a label, or at the end of the list.
        while (end != nullptr && end->AsLabel() == nullptr && op != GoCvmConstants::kGoto &&
               op != GoCvmConstants::kJumpIfTrue && op != GoCvmConstants::kSwitch && op != GoCvmConstants::kReturn) {
            op = end->Operation();
            end = end->Next(roots.Head());
        }
        // Seen as the last statement of the block now being formed.
        GoRootCvm* last = end != nullptr ? end->RawPrevious() : roots.Last();
        switch (op) {
        case GoCvmConstants::kGoto:
        case GoCvmConstants::kSwitch:
            break;
        case GoCvmConstants::kJumpIfTrue:
            // A conditional jump is kept together with a goto for the false case, and both end the
            // same block. FoldBranch, MergeBlocks and Linearize rely on this pair.
            if (end != nullptr && end->AsJump(GoCvmConstants::kGoto) != nullptr) {
                last = end;
                end = end->Next(roots.Head());
            } else {
                GoLabelCvm* label = end != nullptr ? end->AsLabel() : nullptr;
                // The false case simply runs on into the next statement, so that statement needs a
                // label for the added goto to name.
                if (label == nullptr) {
                    label = new GoLabelCvm();
                    roots.Link(end, label);
                    end = label;
                }
                GoJumpCvm* jump = MakeGoto(label);
                roots.Link(end, jump);
                last = jump;
            }
            break;
        case GoCvmConstants::kReturn: {
            // All returns share one label, made at the first of them. Each return becomes a goto
            // to it, which leaves the exit block with the only return statement.
            if (exitLabel == nullptr)
                exitLabel = new GoLabelCvm();
            GoJumpCvm* jump = MakeGoto(exitLabel);
            roots.Link(last, jump);
            roots.Remove(last);
            delete last;
            last = jump;
            break;
        }
        default: {
            // The block runs into a label, and the fall-through is made an explicit goto. If the
            // list ends here instead, control would run off the end of the function, which is an
            // error.
            GoLabelCvm* label = end != nullptr ? end->AsLabel() : nullptr;
            if (label == nullptr) {
                GoInternalError("GoCtrlFlow::Build", "Illegal CVM");
                return nullptr;
            }
            GoJumpCvm* jump = MakeGoto(label);
            roots.Link(end, jump);
            last = jump;
            break;
        }
        }
        GoCvmList blockRoots;
        // The range is cut from the list as a chain and linked whole into the block's own list;
        // start is still its first statement.
        roots.CutRange(roots.Head(), last);
        blockRoots.Link(nullptr, start);
        previous = NewBlock(blockRoots, previous);
        if (firstBlock_ == nullptr)
            firstBlock_ = previous;
        // Statements after the terminator that no label precedes can never run.
        while (!roots.IsEmpty() && roots.Head()->AsLabel() == nullptr) {
            GoCvmList::Iterator it = roots.Begin();
            roots.Delete(it);
        }
    }
    // A function without a return, such as an endless loop, still gets an exit block, although no
    // jump leads to it.
    if (exitLabel == nullptr)
        exitLabel = new GoLabelCvm();
    GoCvmList exitRoots;
    exitRoots.AddLast(exitLabel);
    exitRoots.AddLast(new GoRootConcreteCvm(GoCvmConstants::kReturn));
    exitBlock_ = NewBlock(exitRoots, previous);
    CheckEntryBlock();
    return exitBlock_;
}

// The dominator builder assumes that no edge enters the entry block: its first statement is
// the function entry, never a label that a jump could name.
void GoCtrlFlow::CheckEntryBlock() {
    GoRootCvm* first = firstBlock_ != nullptr ? firstBlock_->Statements().Head() : nullptr;
    if (first == nullptr || first->AsEnter() == nullptr || firstBlock_ == exitBlock_)
        GoInternalError("GoCtrlFlow::Build", "Illegal block");
}

namespace {

// The walks change only the order links, never the jumps and labels the iterators read, so
// they iterate while they descend.
void VisitForward(GoBasicBlock* block, GeBitVector& visited, GoBasicBlock*& order) {
    if (!visited.Set(static_cast<std::uint32_t>(block->Index())))
        return;
    GoSuccessorIterator it(block);
    while (GoBasicBlock* s = it.Next())
        VisitForward(s, visited, order);
    // A block is put in front only after its successors, which gives reverse postorder. If A
    // branches to B and C, both go on to D, and B is visited first, the order becomes A, C, B, D.
    block->SetForwardNext(order);
    order = block;
}

// The same walk over predecessors: a block ends up ahead of those first reached through it, which
// is the order for working from the exit upwards.
void VisitBackward(GoBasicBlock* block, GeBitVector& visited, GoBasicBlock*& order) {
    if (!visited.Set(static_cast<std::uint32_t>(block->Index())))
        return;
    GoPredecessorIterator it(block);
    while (GoBasicBlock* p = it.Next())
        VisitBackward(p, visited, order);
    block->SetBackwardNext(order);
    order = block;
}

}  // namespace

bool GoCtrlFlow::UpdateOrder() {
    for (GoBasicBlock* block = firstBlock_; block != nullptr; block = block->LayoutNext())
        block->ClearOrder();
    GeBitVector visited;
    GoBasicBlock* order = nullptr;
    // The exit is visited first and so ends up last in the order, even when no path from the entry
    // reaches it.
    VisitForward(exitBlock_, visited, order);
    VisitForward(firstBlock_, visited, order);
    return GoBasicBlock::remove_unreachable_code(firstBlock_, exitBlock_);
}

void GoCtrlFlow::UpdateTrees() {
    CheckEntryBlock();
    if (firstBlock_->PredecessorCount() != 0)
        GoInternalError("GoCtrlFlow::UpdateTrees", "Illegal block");
    GeBitVector visited;
    GoBasicBlock* order = nullptr;
    // The entry has no predecessors, so this walk links it alone and it stays last in the backward
    // order.
    VisitBackward(firstBlock_, visited, order);
    // Marking the exit without linking it keeps the sweep from placing it; it is put at the head
    // afterwards. The sweep starts from each block in turn, so blocks that cannot reach the exit,
    // as in an endless loop, are ordered too.
    visited.Set(static_cast<std::uint32_t>(exitBlock_->Index()));
    for (GoBasicBlock* block = firstBlock_; block != nullptr; block = block->LayoutNext())
        VisitBackward(block, visited, order);
    exitBlock_->SetBackwardNext(order);
    delete dominatorTree_;
    dominatorTree_ = GoBasicBlock::BuildDominatorTree(firstBlock_);
    delete postDominatorTree_;
    postDominatorTree_ = GoBasicBlock::BuildPostDominatorTree(exitBlock_);
    delete loopTree_;
    loopTree_ = GoBasicBlock::BuildLoopTree(firstBlock_);
}

// With keepMarks the marks set beforehand stay, and marked blocks are neither merged nor threaded.
// Returns whether anything changed.
bool GoCtrlFlow::SimplifyJumps(bool keepMarks) {
    if (!keepMarks) {
        for (GoBasicBlock* block = firstBlock_; block != nullptr; block = block->LayoutNext())
            block->SetKeep(false);
    }
    bool any = false;
    for (bool stable = false; !stable;) {
        stable = true;
        // Merging runs before each of the two sweeps, because folding a branch can leave a block
        // with one predecessor. It does not ask for another round by itself; only folding and
        // threading do.
        any |= MergeBlocks();
        for (GoBasicBlock* block = firstBlock_; block != nullptr; block = block->LayoutNext()) {
            if (FoldBranch(block))
                stable = false;
        }
        any |= MergeBlocks();
        for (GoBasicBlock* block = firstBlock_; block != nullptr; block = block->LayoutNext()) {
            if (ThreadJump(block))
                stable = false;
        }
        any |= !stable;
    }
    return any;
}

bool GoCtrlFlow::MergeBlocks() {
    bool merged = false;
    for (GoBasicBlock* p = firstBlock_; p != nullptr && p != exitBlock_;) {
        GoCvmList& list = p->Statements();
        GoRootCvm* last = list.Last();
        GoJumpCvm* j = last != nullptr ? last->AsJump() : nullptr;
        GoRootCvm* before = last != nullptr ? last->Previous(list.Head()) : nullptr;
        GoBasicBlock* q = j != nullptr && j->Target() != nullptr ? j->Target()->Owner() : nullptr;
        // The block may be absorbed only if p ends in one jump to it and nothing else enters it.
        // The exit block is left alone so that it remains a block of its own.
        if (j == nullptr || IsJump(before) || q == nullptr || !q->HasOnePredecessor() || q == p ||
            q == exitBlock_ || q->Keep() || p->Keep()) {
            p = p->LayoutNext();
            continue;
        }
        list.Remove(j);
        GoCvmList& other = q->Statements();
        GoRootCvm* label = other.Head();
        // The label of q stays behind, since its only reference was the jump just taken out of p.
        // The other statements form a ring, hence the loop until the first one comes round again.
        if (GoRootCvm* firstMoved = label->Next(label)) {
            other.CutRange(firstMoved, other.Last());
            GoRootCvm* r = firstMoved;
            do {
                r->SetOwner(p);
                r = r->RawNext();
            } while (r != firstMoved);
            list.Link(nullptr, firstMoved);
        }
        // The jump still names the label of q, so q becomes an empty block that jumps to itself
        // and is entered from nowhere else. p is not advanced: it now ends with q's old jump and
        // may absorb the next block as well.
        other.AddLast(j);
        j->SetOwner(q);
        merged = true;
    }
    return merged;
}

// Relies on the cases being sorted by ascending value. With cases 1, 4 and 9, the value 5 passes 1
// and 4, stops at 9 and gets the default label.
GoLabelCvm* FindCaseTarget(GoSwitchTable& table, const SsValue& value) {
    for (GoCaseLabel* c = table.FirstCase(); c != nullptr; c = table.NextCase(c)) {
        SsValue v(c->Value().Type());
        // The value is converted to the type of the case so that both sides compare in one type.
        v.CastAssign(value);
        if (v > c->Value())
            continue;
        if (v == c->Value())
            return c->Label();
        break;
    }
    return table.DefaultLabel();
}

bool GoCtrlFlow::FoldBranch(GoBasicBlock* block) {
    GoCvmList& list = block->Statements();
    GoRootCvm* s = list.Last();
    if (s == nullptr)
        return false;
    if (s->AsJump(GoCvmConstants::kGoto) != nullptr) {
        // For a conditional pair the work starts at the conditional jump, not at the goto behind
        // it.
        GoRootCvm* before = s->Previous(list.Head());
        if (before != nullptr && before->AsJump(GoCvmConstants::kJumpIfTrue) != nullptr)
            s = before;
    }
    bool changed = false;
    for (;;) {
        if (GoJumpCvm* conditional = s->AsJump(GoCvmConstants::kJumpIfTrue)) {
            GoRootCvm* next = s->Next(list.Head());
            GoJumpCvm* g = next != nullptr ? next->AsJump(GoCvmConstants::kGoto) : nullptr;
            if (g == nullptr)
                return changed;
            GoConstCvm* constant = conditional->Expression() != nullptr ? conditional->Expression()->AsConst() : nullptr;
            // For "if (c) goto A; goto B", a nonzero constant c sends the goto to A and zero
            // leaves it at B; either way the conditional jump goes. With no constant it goes only
            // when both jumps name the same label.
            if (constant != nullptr) {
                if (constant->Constant().IsNonZero())
                    g->SetTarget(conditional->Target());
            } else if (conditional->Target() != g->Target()) {
                return changed;
            }
            list.Remove(conditional);
            delete conditional;
            changed = true;
            s = g;
            continue;
        }
        if (GoSwitchCvm* sw = s->AsSwitch()) {
            GoLabelCvm* target = nullptr;
            GoConstCvm* constant = sw->Expression() != nullptr ? sw->Expression()->AsConst() : nullptr;
            if (constant != nullptr) {
                target = FindCaseTarget(sw->Table(), constant->Constant());
            } else {
                // Cases that lead to the default label anyway are dropped. If none is left, the
                // switch amounts to a goto to the default label.
                changed |= sw->Table().RemoveCasesToDefault();
                if (sw->Table().CaseCount() != 0)
                    return changed;
                target = sw->Table().DefaultLabel();
            }
            GoJumpCvm* jump = MakeGoto(target);
            list.Link(sw, jump);
            jump->SetOwner(block);
            list.Remove(sw);
            delete sw;
            changed = true;
            s = jump;
            continue;
        }
        return changed;
    }
}

// Answers kThread for a block that only forwards: a label with references, perhaps some sync
// statements, and a goto. kMerge means that MergeBlocks can deal with it in the next round, and
// kNone that it stays. The label and jump are set only for kThread.
GoCtrlFlow::ThreadStep GoCtrlFlow::ClassifyThread(GoBasicBlock* b, bool severalPredecessors, GoLabelCvm** label,
                                                  GoJumpCvm** jump) {
    GoCvmList& list = b->Statements();
    GoRootCvm* last = list.Last();
    GoJumpCvm* j = last != nullptr ? last->AsJump(GoCvmConstants::kGoto) : nullptr;
    if (b->Keep() || j == nullptr)
        return ThreadStep::kNone;
    GoRootCvm* before = j->Previous(list.Head());
    if (before != nullptr && before->AsJump(GoCvmConstants::kJumpIfTrue) != nullptr)
        return ThreadStep::kNone;
    while (before != nullptr && before->AsSync() != nullptr)
        before = before->Previous(list.Head());
    GoLabelCvm* l = before != nullptr ? before->AsLabel() : nullptr;
    if (l == nullptr || l->References().IsEmpty())
        return ThreadStep::kNone;
    GoSuccessorIterator successors(b);
    GoBasicBlock* c = successors.Next();
    // A successor entered only from here can be absorbed, which is better than redirecting jumps
    // around this block. The exit gives kNone because MergeBlocks does not absorb it.
    if (c != nullptr && c != b && c->HasOnePredecessor() && !c->Keep())
        return c != exitBlock_ ? ThreadStep::kMerge : ThreadStep::kNone;
    // The caller passes true when earlier blocks of a run will have added references to this
    // label, since the present count would then mislead.
    if (!severalPredecessors && b->HasOnePredecessor()) {
        GoPredecessorIterator predecessors(b);
        GoBasicBlock* r = predecessors.Next();
        if (r != nullptr && r != b && !r->Keep() && r->Successors() == 1)
            return ThreadStep::kMerge;
    }
    // A block that jumps to itself has no further target to pass its references to.
    if (j->Target() == l)
        return ThreadStep::kNone;
    *label = l;
    *jump = j;
    return ThreadStep::kThread;
}

bool GoCtrlFlow::ThreadJump(GoBasicBlock* b) {
    GoLabelCvm* l = nullptr;
    GoJumpCvm* j = nullptr;
    const ThreadStep step = ClassifyThread(b, false, &l, &j);
    // kMerge also answers true, although nothing has changed yet, so that SimplifyJumps goes round
    // again and merges.
    if (step != ThreadStep::kThread)
        return step == ThreadStep::kMerge;
    // A run of forwarding blocks, each jumping to the next in layout order, would move a ring
    // that grows by each block's references onto the next label (a switch with thousands of
    // case labels before one statement makes such a run). The layout sweep would thread each
    // of them next, in order, and the state it would see there is known: each label of the run
    // then holds the references of the run before it, so it has several predecessors. Moving
    // the rings from the end of the run back to its start gives every reference the same target
    // and the same place in the last label's ring, and moves each reference once.
    std::vector<std::pair<GoLabelCvm*, GoJumpCvm*>> run{{l, j}};
    for (GoBasicBlock* block = b;;) {
        GoBasicBlock* next = block->LayoutNext();
        GoLabelCvm* nextLabel = nullptr;
        GoJumpCvm* nextJump = nullptr;
        // The run ends at the first block in layout order that does not merely forward or is not
        // the target of the jump before it.
        if (next == nullptr || ClassifyThread(next, true, &nextLabel, &nextJump) != ThreadStep::kThread ||
            nextLabel != run.back().second->Target())
            break;
        run.emplace_back(nextLabel, nextJump);
        block = next;
    }
    // Each jump of the run is a reference of the next label, so it follows that label's move.
    for (auto step = run.rbegin(); step != run.rend(); ++step)
        step->first->References().MoveReferences(step->second->Target());
    return true;
}

// Moves the statements of the blocks back into one list. Reordering needs the loop tree, so
// UpdateTrees must have run.
void GoCtrlFlow::Linearize(GoCvmList& roots, bool reorderLoops) {
    std::vector<GoBasicBlock*> order;
    if (reorderLoops) {
        GoBlockLayout layout(firstBlock_, blockCount_);
        layout.Optimize(loopTree_);
        order = layout.Order();
    } else {
        for (GoBasicBlock* block = firstBlock_; block != nullptr; block = block->LayoutNext()) order.push_back(block);
    }
    roots.AppendList(order.front()->Statements());
    for (std::size_t i = 1; i < order.size(); ++i) {
        GoBasicBlock* b = order[i];
        GoRootCvm* lastRoot = roots.Last();
        GoJumpCvm* last = lastRoot != nullptr ? lastRoot->AsJump() : nullptr;
        GoLabelCvm* l = b->Statements().Head() != nullptr ? b->Statements().Head()->AsLabel() : nullptr;
        // Nothing jumps to this block, so its statements are not appended; this applies to an
        // unreferenced exit block too.
        if (l == nullptr || l->References().IsEmpty())
            continue;
        // The target comes next, so the goto is not needed. Clearing its target first takes it out
        // of the label's references, which are tested again below.
        if (last != nullptr && last->Operation() == GoCvmConstants::kGoto && last->Target() == l) {
            roots.Remove(last);
            last->SetTarget(nullptr);
            delete last;
        } else if (last != nullptr && last->Operation() == GoCvmConstants::kGoto) {
            GoRootCvm* prior = last->Previous(roots.Head());
            GoJumpCvm* conditional = prior != nullptr ? prior->AsJump(GoCvmConstants::kJumpIfTrue) : nullptr;
            if (conditional != nullptr && conditional->Target() == l && conditional->Expression() != nullptr &&
                conditional->Expression()->AsCmp() != nullptr) {
                // Turns "if (c) goto L; goto X; L:" into "if (!c) goto X; L:". This is done only
                // for comparisons, which can be negated in place.
                conditional->Expression()->AsCmp()->Negate();
                conditional->SetTarget(last->Target());
                roots.Remove(last);
                last->SetTarget(nullptr);
                delete last;
            }
        }
        roots.AppendList(b->Statements());
        // If the removed or redirected jump was the last reference, the label goes too.
        if (l->References().IsEmpty()) {
            roots.Remove(l);
            delete l;
        }
    }
    // The blocks are deleted by the destructor, so no statement in the list may go on pointing to
    // its former block.
    for (GoRootCvm* r = roots.Head(); r != nullptr; r = r->Next(roots.Head()))
        r->SetOwner(nullptr);
}
