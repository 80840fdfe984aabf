#pragma once
#include <cstdint>

// A node of a tree of values (the dominator tree of blocks, the loop tree). A child goes to the
// head of its parent's child list; deleting a node unlinks it from its parent and deletes its
// subtree, so deleting the root deletes the tree.
template <class T>
class EctTree {
public:
    explicit EctTree(T value) : value_(value) {}
    virtual ~EctTree() {
        Unlink();
        while (firstChild_ != nullptr) delete firstChild_;
    }
    EctTree(const EctTree&) = delete;
    EctTree& operator=(const EctTree&) = delete;

    T Value() const { return value_; }
    EctTree* Parent() const { return parent_; }
    EctTree* FirstChild() const { return firstChild_; }
    EctTree* NextSibling() const { return nextSibling_; }

    void AddChild(EctTree* child) {
        child->Unlink();
        child->parent_ = this;
        child->nextSibling_ = firstChild_;
        firstChild_ = child;
    }
    void Unlink() {
        if (parent_ == nullptr) return;
        EctTree** link = &parent_->firstChild_;
        while (*link != this) link = &(*link)->nextSibling_;
        *link = nextSibling_;
        parent_ = nullptr;
        nextSibling_ = nullptr;
    }
    std::uint32_t Depth() const {
        std::uint32_t depth = 1;
        for (const EctTree* t = parent_; t != nullptr; t = t->parent_) ++depth;
        return depth;
    }

    // Post-order: the end of the first-child chain below a node comes first.
    static EctTree* LeftmostLeaf(EctTree* node) {
        while (node->firstChild_ != nullptr) node = node->firstChild_;
        return node;
    }
    EctTree* PostOrderNext() const { return nextSibling_ != nullptr ? LeftmostLeaf(nextSibling_) : parent_; }

private:
    T value_;
    EctTree* parent_ = nullptr;
    EctTree* firstChild_ = nullptr;
    EctTree* nextSibling_ = nullptr;
};
