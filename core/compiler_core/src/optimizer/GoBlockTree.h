#pragma once
#include <cstdint>
#include "core/compiler_core/src/ir/PooledObject.h"

// A node of a tree over basic blocks: the dominator and post-dominator trees, and through
// GoLoop the loop tree. Order numbers decrease downwards, so ancestor queries need no tables.
class GoBlockTree : public quillc::PooledObject {
public:
    GoBlockTree(void* item, std::int32_t order) : item_(item), order_(order) {}
    GoBlockTree(const GoBlockTree&) = delete;
    GoBlockTree& operator=(const GoBlockTree&) = delete;
    virtual ~GoBlockTree();

    void* Item() const { return item_; }
    GoBlockTree* Parent() const { return parent_; }
    GoBlockTree* FirstChild() const { return firstChild_; }
    GoBlockTree* NextSibling() const { return nextSibling_; }
    std::int32_t Order() const { return order_; }

    void attach_to_parent(GoBlockTree* parent);
    void insert(GoBlockTree* parent);
    void ReverseChildren();
    int AncestorCount() const;
    static GoBlockTree* CommonAncestor(GoBlockTree* a, GoBlockTree* b);
    bool IsAncestorOf(const GoBlockTree* other) const;
    GoBlockTree* FirstLeaf();
    GoBlockTree* NextPostOrder();
    GoBlockTree* NextPreOrder();

private:
    bool InSiblingChain() const;

    void* item_;
    GoBlockTree* parent_ = nullptr;
    GoBlockTree* firstChild_ = nullptr;
    GoBlockTree* nextSibling_ = nullptr;
    std::int32_t order_;
    bool linked_ = false;
};
