/*
 * Links nodes into a tree through parent, first-child and next-sibling pointers and walks it
 * without a stack. A node can be given its parent first and be put into the child chain later, and
 * only chained nodes are reached by the walks down and by the destructor. The ancestor queries
 * rely on a parent having a higher order number than its children.
 */
#include "core/compiler_core/src/optimizer/GoBlockTree.h"

#include "core/compiler_core/src/optimizer/GoCvm.h"

GoBlockTree::~GoBlockTree() {
    for (GoBlockTree* child = firstChild_; child != nullptr;) {
        // The sibling has to be read before the child that holds the link is deleted.
        GoBlockTree* next = child->nextSibling_;
        delete child;
        child = next;
    }
}

// A node counts as linked once it was put into a child chain; the last child of a chain has
// no sibling but is linked all the same.
bool GoBlockTree::InSiblingChain() const { return linked_; }

void GoBlockTree::attach_to_parent(GoBlockTree* parent) {
    if (InSiblingChain())
        GoInternalError("GoBlockTree::attach_to_parent", "Already inserted");
    parent_ = parent;
}

void GoBlockTree::insert(GoBlockTree* parent) {
    if (InSiblingChain()) {
        GoInternalError("GoBlockTree::insert child", "Already inserted");
        return;
    }
    // Null keeps the parent set by attach_to_parent; with no parent from either source the node
    // stays unlinked.
    if (parent != nullptr)
        parent_ = parent;
    if (parent_ != nullptr) {
        // New children go in at the front, so they stand in reverse order of insertion until
        // ReverseChildren is called.
        nextSibling_ = parent_->firstChild_;
        parent_->firstChild_ = this;
        linked_ = true;
    }
}

void GoBlockTree::ReverseChildren() {
    GoBlockTree* reversed = nullptr;
    for (GoBlockTree* child = firstChild_; child != nullptr;) {
        GoBlockTree* next = child->nextSibling_;
        child->nextSibling_ = reversed;
        reversed = child;
        child = next;
    }
    firstChild_ = reversed;
}

int GoBlockTree::AncestorCount() const {
    int count = 0;
    for (const GoBlockTree* node = parent_; node != nullptr; node = node->parent_)
        ++count;
    return count;
}

GoBlockTree* GoBlockTree::CommonAncestor(GoBlockTree* a, GoBlockTree* b) {
    while (a != nullptr && b != nullptr && a != b) {
        // Different nodes with equal numbers cannot be ancestors of each other, so both step up.
        // Otherwise the lower number climbs: for 7 and 3 under 9, with 5 between 3 and 9, 3 goes
        // to 5 and 9, then 7 goes to 9.
        if (a->order_ == b->order_) {
            a = a->parent_;
            b = b->parent_;
            continue;
        }
        while (b != nullptr && b->order_ < a->order_)
            b = b->parent_;
        while (a != nullptr && b != nullptr && a->order_ < b->order_)
            a = a->parent_;
    }
    return a != nullptr && b != nullptr ? a : nullptr;
}

bool GoBlockTree::IsAncestorOf(const GoBlockTree* other) const {
    const GoBlockTree* x = other;
    // The climb can stop at the first number above this node's own, since numbers only grow
    // upwards. A node counts as its own ancestor, and null gives false.
    while (x != nullptr && x != this && x->order_ <= order_)
        x = x->parent_;
    return x == this;
}

GoBlockTree* GoBlockTree::FirstLeaf() {
    GoBlockTree* node = this;
    while (node->firstChild_ != nullptr)
        node = node->firstChild_;
    return node;
}

GoBlockTree* GoBlockTree::NextPostOrder() {
    // Starting from FirstLeaf, this yields children before their parent. It does not stop at the
    // top of a subtree, so the caller must test for that node.
    return nextSibling_ != nullptr ? nextSibling_->FirstLeaf() : parent_;
}

GoBlockTree* GoBlockTree::NextPreOrder() {
    if (firstChild_ != nullptr)
        return firstChild_;
    // Climbing also leaves the subtree where the walk began; null comes only after the last node
    // of the whole tree.
    for (GoBlockTree* node = this; node != nullptr; node = node->parent_) {
        if (node->nextSibling_ != nullptr)
            return node->nextSibling_;
    }
    return nullptr;
}
