/*
 * Keeps the instructions and labels of one basic block as a doubly linked list of pooled elements,
 * in step with the nodes of the code graph. InsertBefore, Replace and Erase patch the code graph,
 * link or unlink the element and tell the observers through the flow graph. Order numbers that
 * rise along the list let two positions in a block be compared without walking it. A position
 * without an element stands for the end of the block.
 */
#include "core/compiler_core/src/dataflow/EctBasicBlock.h"

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/dataflow/EctFlowGraph.h"
#include "core/compiler_core/src/dataflow/EctLoopAnalysis.h"
#include "core/compiler_core/src/dataflow/EctRecordPool.h"
#include "core/compiler_core/src/graph/EbkGraph.h"

using ElementPool = EctRecordPool<EctBlockElement>;

EctBasicBlock::Position& EctBasicBlock::Position::operator--() {
    // From the end this goes to the last element. From the first element it goes to null, which is
    // the end position again, so a backward loop has to stop at the first element itself.
    element_ = element_ != nullptr ? element_->previous : (block_ != nullptr ? block_->Last() : nullptr);
    return *this;
}

bool EctBasicBlock::Position::operator<(const Position& other) const {
    // An end position comes after every element, whatever the block, and two end positions are not
    // less than each other, as a strict order requires.
    if (element_ == nullptr) return false;
    if (other.element_ == nullptr) return true;
    if (element_->block == other.element_->block) return element_->order < other.element_->order;
    return element_->block->Number() < other.element_->block->Number();
}

EctBasicBlock::~EctBasicBlock() {
    // Both are released while the elements still exist, so nothing they hold can outlast the list.
    dataFlow_.reset();
    treeEntry_.reset();
    for (EctBlockElement* element = first_; element != nullptr;) {
        EctBlockElement* next = element->next;
        ElementPool::Delete(element);
        element = next;
    }
}

// Sets the links alone; a null before appends. The order number is not valid until Renumber has
// run.
void EctBasicBlock::Link(EctBlockElement* element, EctBlockElement* before) {
    element->next = before;
    element->previous = before != nullptr ? before->previous : last_;
    if (element->previous != nullptr)
        element->previous->next = element;
    else
        first_ = element;
    if (before != nullptr)
        before->previous = element;
    else
        last_ = element;
}

// The element keeps its own links and its memory, so the caller still has to free it.
void EctBasicBlock::Unlink(EctBlockElement* element) {
    if (element->previous != nullptr)
        element->previous->next = element->next;
    else
        first_ = element->next;
    if (element->next != nullptr)
        element->next->previous = element->previous;
    else
        last_ = element->previous;
}

// New numbers leave gaps of 10 and take midpoints, so most insertions touch no other element;
// where there is no gap, the following elements move up in steps of 5 until the numbers
// increase again.
void EctBasicBlock::Renumber(EctBlockElement* element) {
    // At the front the new element gets 0, and an old first element with 0 moves to 5. Between 10
    // and 20 it gets 15. Between 10 and 11 there is no midpoint, so it gets 20 and the old 11
    // becomes 25.
    std::uint32_t value = 0;
    if (element->previous != nullptr) {
        const std::uint32_t a = element->previous->order;
        if (element->next == nullptr) {
            value = a + 10;
        } else {
            const std::uint32_t b = element->next->order;
            value = b == a + 1 ? a + 10 : (a + b) / 2;
        }
    }
    // Makes the loop condition hold for the element itself, whatever number it had before.
    element->order = 0;
    for (EctBlockElement* e = element; e != nullptr && e->order <= value; e = e->next, value += 5) e->order = value;
}

EctBasicBlock::Position EctBasicBlock::Insert(const Position& at, EbkNode* node, EctBlockElementKind kind) {
    EctBlockElement* element = ElementPool::New();
    element->kind = kind;
    element->node = node;
    element->block = this;
    // Must be read before Link, which may make the new element the first one.
    const bool behindOthers = at.Element() != first_;
    Link(element, at.Element());
    Renumber(element);
    const Position added(element, this);
    if (kind == EctBlockElementKind::Instruction) {
        graph_.NotifyInserted(at, added);
    } else if (kind == EctBlockElementKind::Label && behindOthers) {
        // A label starts a block; the analyses put labels only into new, empty blocks, and a
        // block split in the middle would move positions under the observers.
        MsConsole::Instance().InternalError("EctBasicBlock::Insert", "Label inserted behind the start of a block");
    }
    return added;
}

EctBasicBlock::Position EctBasicBlock::InsertBefore(const Position& at, EbkInstruction* instruction) {
    EbkGraph& code = graph_.Code();
    // At the end there is no element to patch in front of, so the block's last node serves as the
    // anchor instead.
    if (at.Element() != nullptr)
        code.StartPatchingAt(at.Element()->node, true);
    else
        code.StartPatchingAt(LastNode(), false);
    EbkNode* node = code.NewCodeNode(instruction);
    code.MarkStale();
    code.EndPatching();
    return Insert(at, node, EctBlockElementKind::Instruction);
}

EctBasicBlock::Position EctBasicBlock::Replace(const Position& position, EbkInstruction* instruction) {
    // A copy: the caller's position may live in what the observers delete.
    const Position at = position;
    EbkGraph& code = graph_.Code();
    EctBlockElement* old = at.Element();
    code.StartPatchingAt(old->node, true);
    EbkNode* node = code.NewCodeNode(instruction);
    code.MarkStale();
    code.EndPatching();

    EctBlockElement* element = ElementPool::New();
    element->kind = EctBlockElementKind::Instruction;
    element->node = node;
    element->block = this;
    // The new element goes in front of the old one, so both are in the list while the observers
    // switch from one to the other.
    Link(element, old);
    Renumber(element);
    const Position added(element, this);
    graph_.NotifyReplaced(at, added);
    if (old->node != nullptr && old->node->AsCodeNode() != nullptr) code.RemoveFlowsAndDelete(old->node);
    // NotifyErased still gets a linked element, but observers must not expect a node in it.
    old->node = nullptr;
    graph_.NotifyErased(at);
    code.MarkStale();
    Unlink(old);
    ElementPool::Delete(old);
    return added;
}

EctBasicBlock::Position EctBasicBlock::Erase(const Position& position) {
    const Position at = position;
    EbkGraph& code = graph_.Code();
    EctBlockElement* element = at.Element();
    code.MarkStale();
    // Observers hear twice: here the node still exists, and at NotifyErased it is gone while the
    // element is still linked.
    graph_.NotifyErasing(at);
    if (element->node != nullptr) {
        code.RemoveFlowsAndDelete(element->node);
        element->node = nullptr;
    }
    graph_.NotifyErased(at);
    // Has to be read before the element goes back to the pool. After the last element this is the
    // end position.
    const Position next(element->next, this);
    Unlink(element);
    ElementPool::Delete(element);
    return next;
}
