/*
 * Splits a function's statements into basic blocks, reads their control flow from label references
 * and closing jumps, and builds dominator, post-dominator and loop trees over them. The passes
 * share the links stored in each block: the tree builders walk the forward or backward order,
 * which must already be set, and the loop tree needs the dominator tree first. The two iterators
 * supply the edges for all of this. Once the loop tree stands, per-loop analysis runs from the
 * outside in, and the last nested synchronisation point is then carried from inner loops to outer
 * ones.
 */
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"

#include <vector>

#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"

// The statement list is a ring, so walks pass its head to Next to learn where to stop. Each
// statement gets this block as owner, which is how the iterators get from a jump or label back to
// a block. With a null `after`, the block stays out of the layout chain.
GoBasicBlock::GoBasicBlock(GoCvmList& roots, GoBasicBlock* after, std::int32_t index) : index_(index) {
    statements_.AppendList(roots);
    for (GoRootCvm* root = statements_.Head(); root != nullptr; root = root->Next(statements_.Head()))
        root->SetOwner(this);
    if (after != nullptr) {
        layoutNext_ = after->layoutNext_;
        after->layoutNext_ = this;
    }
}

// Null has a meaning in these fields: no forward link marks a block as unreachable, no tree node
// keeps it out of the dominance searches, and no loop means it has not been collected yet. The
// tree nodes themselves are not deleted here.
void GoBasicBlock::ClearOrder() {
    forwardNext_ = backwardNext_ = loopNext_ = nullptr;
    dominatorNode_ = postDominatorNode_ = nullptr;
    loop_ = nullptr;
}

GoLabelCvm* GoBasicBlock::LeadingLabel() {
    GoRootCvm* first = statements_.Head();
    return first != nullptr ? first->AsLabel() : nullptr;
}

// Counts references to the leading label, not distinct blocks: a block whose conditional jump and
// closing goto both name this label counts twice. A block without a leading label has no
// predecessors.
int GoBasicBlock::PredecessorCount() {
    GoLabelCvm* label = LeadingLabel();
    return label != nullptr ? label->References().Count() : 0;
}

bool GoBasicBlock::HasOnePredecessor() {
    GoLabelCvm* label = LeadingLabel();
    return label != nullptr && label->References().HasOne();
}

// Control never falls through: a block ends in a goto, a switch or a return. A goto right after a
// jump-if-true gives 2, a goto alone 1, and a switch with three cases 4, as the default is added.
// An empty block, or one with another ending, is an internal error.
int GoBasicBlock::Successors() {
    GoRootCvm* last = statements_.Last();
    if (last != nullptr && last->AsJump(GoCvmConstants::kGoto) != nullptr) {
        GoRootCvm* before = last->Previous(statements_.Head());
        return before != nullptr && before->AsJump(GoCvmConstants::kJumpIfTrue) != nullptr ? 2 : 1;
    }
    if (last != nullptr && last->AsSwitch() != nullptr)
        return last->AsSwitch()->Table().CaseCount() + 1;
    if (last != nullptr && last->Operation() == GoCvmConstants::kReturn)
        return 0;
    GoInternalError("GoBasicBlock::Successors", "Illegal CVM");
    return 0;
}

// Null stands both for the root and for a block not yet attached to the tree. BuildDominatorTree
// therefore tests for the entry separately when it decides whether a predecessor is usable.
GoBasicBlock* GoBasicBlock::ImmediateDominator() const {
    if (dominatorNode_ == nullptr || dominatorNode_->Parent() == nullptr)
        return nullptr;
    return static_cast<GoBasicBlock*>(dominatorNode_->Parent()->Item());
}

GoBasicBlock* GoBasicBlock::CommonDominator(GoBasicBlock* a, GoBasicBlock* b) {
    GoBlockTree* node = GoBlockTree::CommonAncestor(a->dominatorNode_, b->dominatorNode_);
    return node != nullptr ? static_cast<GoBasicBlock*>(node->Item()) : nullptr;
}

// BuildLoopTree counts on a block dominating itself, so that a block jumping to itself is
// recognised as a loop.
bool GoBasicBlock::Dominates(const GoBasicBlock* other) const {
    return dominatorNode_ != nullptr && dominatorNode_->IsAncestorOf(other->dominatorNode_);
}

GoBasicBlock* GoBasicBlock::ImmediatePostDominator() const {
    if (postDominatorNode_ == nullptr || postDominatorNode_->Parent() == nullptr)
        return nullptr;
    return static_cast<GoBasicBlock*>(postDominatorNode_->Parent()->Item());
}

bool GoBasicBlock::PostDominates(const GoBasicBlock* other) const {
    return postDominatorNode_ != nullptr && postDominatorNode_->IsAncestorOf(other->postDominatorNode_);
}

bool GoBasicBlock::IsLoopHeader() const { return loop_ != nullptr && loop_->Header() == this; }

std::int32_t GoBasicBlock::DominatorNumber() const { return dominatorNode_ != nullptr ? dominatorNode_->Order() : 0; }

// Iterates to a fixed point. Each block's dominator is the common dominator of its predecessors,
// so if A branches to B and C and both go to D, then D starts with one of them and the meeting
// with the other yields A. The entry is the root and is never attached.
GoBlockTree* GoBasicBlock::BuildDominatorTree(GoBasicBlock* entry) {
    std::int32_t number = 0;
    for (GoBasicBlock* block = entry; block != nullptr; block = block->forwardNext_)
        block->dominatorNode_ = new GoBlockTree(block, number--);
    for (bool changed = true; changed;) {
        changed = false;
        for (GoBasicBlock* r = entry->forwardNext_; r != nullptr; r = r->forwardNext_) {
            GoBasicBlock* result = nullptr;
            GoPredecessorIterator predecessors(r);
            while (GoBasicBlock* s = predecessors.Next()) {
                // A predecessor that is unreachable or not yet attached says nothing so far. It is
                // skipped, and a later round takes it into account once it has a parent.
                if (s->dominatorNode_ == nullptr || (s->ImmediateDominator() == nullptr && s != entry))
                    continue;
                result = result == nullptr ? s : CommonDominator(s, result);
            }
            if (result != nullptr && result != r->ImmediateDominator()) {
                r->dominatorNode_->attach_to_parent(result->dominatorNode_);
                changed = true;
            }
        }
    }
    // Runs only after the parents have stopped changing, since the rounds above may move a node
    // several times.
    for (GoBasicBlock* block = entry->forwardNext_; block != nullptr; block = block->forwardNext_)
        block->dominatorNode_->insert(nullptr);
    for (GoBasicBlock* block = entry; block != nullptr; block = block->forwardNext_)
        block->dominatorNode_->ReverseChildren();
    return entry->dominatorNode_;
}

// Mirrors BuildDominatorTree over the backward order, with successors in place of predecessors and
// the exit as root.
GoBlockTree* GoBasicBlock::BuildPostDominatorTree(GoBasicBlock* exit) {
    std::int32_t number = 0;
    for (GoBasicBlock* block = exit; block != nullptr; block = block->backwardNext_)
        block->postDominatorNode_ = new GoBlockTree(block, number--);
    for (bool changed = true; changed;) {
        changed = false;
        for (GoBasicBlock* r = exit->backwardNext_; r != nullptr; r = r->backwardNext_) {
            // Starts from the answer of the previous round, unlike the dominator version, so a
            // block's post-dominator only moves up towards the exit from round to round.
            GoBasicBlock* result = r->ImmediatePostDominator();
            bool qualified = false;
            GoSuccessorIterator successors(r);
            while (GoBasicBlock* s = successors.Next()) {
                if (s->postDominatorNode_ == nullptr || (s->ImmediatePostDominator() == nullptr && s != exit))
                    continue;
                qualified = true;
                if (result == nullptr) {
                    result = s;
                } else {
                    GoBlockTree* node = GoBlockTree::CommonAncestor(s->postDominatorNode_, result->postDominatorNode_);
                    result = node != nullptr ? static_cast<GoBasicBlock*>(node->Item()) : exit;
                }
            }
            // With no usable successor yet, the block is hung directly below the exit, so that
            // every block in the backward order gets a parent and `result` is never null below.
            if (!qualified)
                result = exit;
            if (result != r->ImmediatePostDominator()) {
                r->postDominatorNode_->attach_to_parent(result->postDominatorNode_);
                changed = true;
            }
        }
    }
    for (GoBasicBlock* block = exit->backwardNext_; block != nullptr; block = block->backwardNext_)
        block->postDominatorNode_->insert(nullptr);
    for (GoBasicBlock* block = exit; block != nullptr; block = block->backwardNext_)
        block->postDominatorNode_->ReverseChildren();
    return exit->postDominatorNode_;
}

// Walks predecessors backwards from the source of a back edge until it meets the header, whose
// loop is set beforehand. Only blocks not already in an inner loop are put on the header's chain;
// nested loops keep their own chains and are attached as a whole.
void GoBasicBlock::CollectLoopBlocks(GoBasicBlock* header, GoBasicBlock* block) {
    GoLoop* loop = header->loop_;
    if (block->loop_ != nullptr) {
        GoBlockTree* t = block->loop_;
        if (t == loop)
            return;
        // Climbs to the outermost loop found so far around this block. If that is the loop being
        // built, the block has been covered; otherwise it is a finished inner loop, and the search
        // goes on from the predecessors of its header.
        while (t->Parent() != nullptr)
            t = t->Parent();
        if (t == loop)
            return;
        auto* inner = static_cast<GoLoop*>(t);
        inner->attach_to_parent(loop);
        GoPredecessorIterator predecessors(inner->Header());
        while (GoBasicBlock* p = predecessors.Next())
            CollectLoopBlocks(header, p);
        return;
    }
    // Marked before the recursion, so that a cycle leading back to this block ends there.
    block->loop_ = loop;
    GoPredecessorIterator predecessors(block);
    while (GoBasicBlock* p = predecessors.Next())
        CollectLoopBlocks(header, p);
    block->loopNext_ = header->loopNext_;
    header->loopNext_ = block;
}

GoLoop* GoBasicBlock::BuildLoopTree(GoBasicBlock* entry) {
    std::int32_t number = 1;
    std::vector<GoBasicBlock*> headers;
    // Post-order visits dominated blocks first, so an inner loop is complete before the header of
    // a loop around it is reached. CollectLoopBlocks relies on this to treat a loop it runs into
    // as nested.
    for (GoBlockTree* node = entry->dominatorNode_->FirstLeaf(); node != nullptr; node = node->NextPostOrder()) {
        auto* h = static_cast<GoBasicBlock*>(node->Item());
        GoPredecessorIterator predecessors(h);
        while (GoBasicBlock* s = predecessors.Next()) {
            // Only an edge whose target dominates its source closes a loop; other edges into this
            // block are entries.
            if (!h->Dominates(s))
                continue;
            if (h->loop_ == nullptr) {
                h->loop_ = new GoLoop(h, number++);
                headers.push_back(h);
            }
            // The header belongs to its own loop; its predecessors inside the loop are gathered.
            if (s != h)
                CollectLoopBlocks(h, s);
            // Collecting puts a block in front of its predecessors. For one back edge in h, a, b,
            // back to h, the chain is b, a, and reversing it in place gives a, b.
            GoBasicBlock* reversed = nullptr;
            for (GoBasicBlock* b = h->loopNext_; b != nullptr;) {
                GoBasicBlock* next = b->loopNext_;
                b->loopNext_ = reversed;
                reversed = b;
                b = next;
            }
            h->loopNext_ = reversed;
        }
        if (node == entry->dominatorNode_)
            break;
    }
    // The whole function counts as the outermost loop, headed by the entry. It takes the blocks
    // that no loop has claimed and becomes the parent of loops that have none.
    auto* outermost = new GoLoop(entry, number);
    if (entry->loop_ != nullptr && entry->loop_->Header() == entry) {
        // The entry block has no predecessors, so it never heads a loop of its own.
        GoInternalError("GoBasicBlock::BuildLoopTree", "Illegal block");
    }
    entry->loop_ = outermost;
    for (GoBasicBlock* block = entry->forwardNext_; block != nullptr; block = block->forwardNext_) {
        if (block->loop_ == nullptr) {
            block->loop_ = outermost;
            block->loopNext_ = entry->loopNext_;
            entry->loopNext_ = block;
        } else if (block->IsLoopHeader() && block->loop_->Parent() == nullptr) {
            block->loop_->attach_to_parent(outermost);
        }
    }
    for (GoBasicBlock* h : headers)
        h->loop_->insert(nullptr);
    return outermost;
}

// Relies on the forward order: a block without a forward link is unreachable, except the exit,
// which may simply be last in that order. The first block is always kept, and it must have a
// forward link itself, or nothing is removed.
bool GoBasicBlock::remove_unreachable_code(GoBasicBlock* first, GoBasicBlock* exit) {
    if (first->forwardNext_ == nullptr) {
        GoInternalError("GoBasicBlock::remove_unreachable_code", "Illegal block");
        return false;
    }
    bool removed = false;
    GoBasicBlock* last = first;
    for (GoBasicBlock* block = first->layoutNext_; block != nullptr;) {
        // Read before the block may be deleted.
        GoBasicBlock* next = block->layoutNext_;
        if (block->forwardNext_ != nullptr || block == exit) {
            last->layoutNext_ = block;
            last = block;
        } else {
            block->statements_.RemoveInlineSyncs();
            delete block;
            removed = true;
        }
        block = next;
    }
    last->layoutNext_ = nullptr;
    return removed;
}

GoPredecessorIterator::GoPredecessorIterator(GoBasicBlock* block) {
    if (GoLabelCvm* label = block->LeadingLabel()) {
        head_ = &label->References();
        current_ = head_;
    }
}

// The references form a ring with the label's own link as sentinel, so coming back to it ends the
// walk. Calling again after that would start over. A block that jumps here twice is returned
// twice.
GoBasicBlock* GoPredecessorIterator::Next() {
    if (head_ == nullptr)
        return nullptr;
    current_ = current_->NextLink();
    if (current_ == head_)
        return nullptr;
    GoCvm* owner = static_cast<GoUseDef*>(current_)->Owner();
    return owner->AsRoot() != nullptr ? owner->AsRoot()->Owner() : nullptr;
}

// The closing goto's target comes before that of the conditional jump ahead of it; a switch gives
// its default first and then its cases. A block ending in a return has no targets.
GoSuccessorIterator::GoSuccessorIterator(GoBasicBlock* block) {
    GoRootCvm* last = block->Statements().Last();
    if (last == nullptr)
        return;
    if (GoJumpCvm* jump = last->AsJump(GoCvmConstants::kGoto)) {
        if (jump->Target() != nullptr)
            targets_[count_++] = jump->Target()->Owner();
        GoRootCvm* before = last->Previous(block->Statements().Head());
        GoJumpCvm* conditional = before != nullptr ? before->AsJump(GoCvmConstants::kJumpIfTrue) : nullptr;
        if (conditional != nullptr && conditional->Target() != nullptr)
            targets_[count_++] = conditional->Target()->Owner();
    } else if (GoSwitchCvm* s = last->AsSwitch()) {
        switch_ = s;
        switchDefault_ = true;
        case_ = s->Table().FirstInserted();
    }
}

GoBasicBlock* GoSuccessorIterator::Next() {
    if (switch_ != nullptr) {
        if (switchDefault_) {
            switchDefault_ = false;
            return switch_->Table().DefaultLabel() != nullptr ? switch_->Table().DefaultLabel()->Owner() : nullptr;
        }
        if (case_ == nullptr)
            return nullptr;
        GoBasicBlock* block = case_->Label() != nullptr ? case_->Label()->Owner() : nullptr;
        case_ = case_->NextCase();
        return block;
    }
    return position_ < count_ ? targets_[position_++] : nullptr;
}

namespace {

// The later of two synchronisation points in the function's layout: by their blocks' order,
// within one block by the statements' order. Never by address, so that the answer is the same
// in every run.
GoSyncCvm* LaterSync(GoSyncCvm* a, GoSyncCvm* b) {
    if (a == nullptr || b == nullptr) return a != nullptr ? a : b;
    GoBasicBlock* blockA = a->Owner();
    GoBasicBlock* blockB = b->Owner();
    if (blockA != blockB) return blockA->Index() > blockB->Index() ? a : b;
    GoCvmList& list = blockA->Statements();
    // Searches forward from `a`: meeting `b` means `b` comes later, while running off the end of
    // the list means `b` lies before `a`.
    for (GoRootCvm* root = a; root != nullptr; root = root->Next(list.Head())) {
        if (root == b) return b;
    }
    return a;
}

}  // namespace

GoLoop::~GoLoop() { DeleteLoopInfo(); }

// Clears the pointer as well, because both a rebuild and the destructor come through here.
void GoLoop::DeleteLoopInfo() {
    delete loopInfo_;
    loopInfo_ = nullptr;
}

// Goes from the outside in, because each loop's info is constructed with its parent's, which must
// already exist. Rebuilding a loop also rebuilds all loops below it.
void GoLoop::BuildLoopInfo(const GoLoopAnalysis* scan, GoFunctionOptimizer& function) {
    DeleteLoopInfo();
    GoLoop* parent = static_cast<GoLoop*>(Parent());
    loopInfo_ = new GoLoopInfo(function, this, parent != nullptr ? parent->LoopInfo() : nullptr);
    loopInfo_->SetAnalysis(scan);
    loopInfo_->Analyze();
    BuildChildLoopInfos(scan, function);
    // A loop without children keeps the nested sync that its own analysis left; for others it is
    // replaced by the latest among the children.
    if (FirstChild() == nullptr) return;
    GoSyncCvm* latest = nullptr;
    for (GoBlockTree* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
        // The child's value already covers the loops below it, since its build has finished. With
        // children reporting syncs in blocks of index 4 and 7, this loop gets the one in block 7.
        if (GoLoopInfo* info = static_cast<GoLoop*>(child)->LoopInfo()) latest = LaterSync(latest, info->NestedSync());
    }
    loopInfo_->SetNestedSync(latest);
}

void GoLoop::BuildChildLoopInfos(const GoLoopAnalysis* scan, GoFunctionOptimizer& function) {
    for (GoBlockTree* child = FirstChild(); child != nullptr; child = child->NextSibling())
        static_cast<GoLoop*>(child)->BuildLoopInfo(scan, function);
}
