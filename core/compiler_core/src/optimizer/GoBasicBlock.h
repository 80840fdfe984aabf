#pragma once
#include <cstdint>

#include "core/compiler_core/src/optimizer/GoBlockTree.h"
#include "core/compiler_core/src/optimizer/GoCvmList.h"
#include "core/compiler_core/src/ir/PooledObject.h"

class GoBasicBlock;
class GoFunctionOptimizer;
class GoLabelCvm;
class GoLink;
class GoLoopAnalysis;
class GoLoopInfo;

// A natural loop of the loop tree; the outermost one stands for the whole function and has no
// loop information of its own.
class GoLoop : public GoBlockTree {
public:
    GoLoop(GoBasicBlock* header, std::int32_t number) : GoBlockTree(header, number) {}
    ~GoLoop() override;
    GoBasicBlock* Header() const { return static_cast<GoBasicBlock*>(Item()); }

    // What the loop transformations know of the loop; null until built, and again once the
    // loop optimizer has finished with the loop.
    GoLoopInfo* LoopInfo() const { return loopInfo_; }
    void DeleteLoopInfo();
    // Replaces the loop's information by a new record analysed over the function's loop scan
    // (null once the function changed under it), then builds its nested loops' records and
    // takes the latest synchronisation point of the loops nested directly in it.
    void BuildLoopInfo(const GoLoopAnalysis* scan, GoFunctionOptimizer& function);
    // Builds the records of the loops nested directly in this one, in sibling order.
    void BuildChildLoopInfos(const GoLoopAnalysis* scan, GoFunctionOptimizer& function);

private:
    GoLoopInfo* loopInfo_ = nullptr;
};

// One basic block: its label first (the entry block: the function entry), its jump or switch
// last, and its places in the layout chain, the orders and the trees.
class GoBasicBlock : public quillc::PooledObject {
public:
    // Takes over the roots of `roots` and links itself after `after` in the layout chain.
    GoBasicBlock(GoCvmList& roots, GoBasicBlock* after, std::int32_t index);
    GoBasicBlock(const GoBasicBlock&) = delete;
    GoBasicBlock& operator=(const GoBasicBlock&) = delete;
    ~GoBasicBlock() = default;

    GoCvmList& Statements() { return statements_; }
    std::int32_t Index() const { return index_; }
    GoBasicBlock* LayoutNext() const { return layoutNext_; }
    void SetLayoutNext(GoBasicBlock* next) { layoutNext_ = next; }
    GoBasicBlock* ForwardNext() const { return forwardNext_; }
    void SetForwardNext(GoBasicBlock* next) { forwardNext_ = next; }
    GoBasicBlock* BackwardNext() const { return backwardNext_; }
    void SetBackwardNext(GoBasicBlock* next) { backwardNext_ = next; }
    GoBasicBlock* LoopNext() const { return loopNext_; }
    void SetLoopNext(GoBasicBlock* next) { loopNext_ = next; }
    GoBlockTree* DominatorNode() const { return dominatorNode_; }
    GoBlockTree* PostDominatorNode() const { return postDominatorNode_; }
    GoLoop* Loop() const { return loop_; }
    bool Keep() const { return keep_; }
    void SetKeep(bool keep) { keep_ = keep; }

    void ClearOrder();
    // The label that begins the block; null for the entry block.
    GoLabelCvm* LeadingLabel();
    int PredecessorCount();
    bool HasOnePredecessor();
    int Successors();
    GoBasicBlock* ImmediateDominator() const;
    static GoBasicBlock* CommonDominator(GoBasicBlock* a, GoBasicBlock* b);
    bool Dominates(const GoBasicBlock* other) const;
    GoBasicBlock* ImmediatePostDominator() const;
    bool PostDominates(const GoBasicBlock* other) const;
    bool IsLoopHeader() const;
    std::int32_t DominatorNumber() const;

    static GoBlockTree* BuildDominatorTree(GoBasicBlock* entry);
    static GoBlockTree* BuildPostDominatorTree(GoBasicBlock* exit);
    static GoLoop* BuildLoopTree(GoBasicBlock* entry);
    static bool remove_unreachable_code(GoBasicBlock* first, GoBasicBlock* exit);

private:
    static void CollectLoopBlocks(GoBasicBlock* header, GoBasicBlock* block);

    GoCvmList statements_;
    GoBasicBlock* layoutNext_ = nullptr;
    GoBasicBlock* forwardNext_ = nullptr;
    GoBasicBlock* backwardNext_ = nullptr;
    GoBasicBlock* loopNext_ = nullptr;
    GoBlockTree* dominatorNode_ = nullptr;
    GoBlockTree* postDominatorNode_ = nullptr;
    GoLoop* loop_ = nullptr;
    std::int32_t index_;
    bool keep_ = false;
};

// The blocks that lead to a block: the owners of the references on its leading label's ring.
class GoPredecessorIterator {
public:
    explicit GoPredecessorIterator(GoBasicBlock* block);
    GoBasicBlock* Next();

private:
    GoLink* head_ = nullptr;
    GoLink* current_ = nullptr;
};

// The blocks a block leads to: the goto's target then a preceding conditional jump's target;
// for a switch the default then the cases in insertion order; none for the exit block.
class GoSuccessorIterator {
public:
    explicit GoSuccessorIterator(GoBasicBlock* block);
    GoBasicBlock* Next();

private:
    GoBasicBlock* targets_[2] = {};
    int count_ = 0;
    int position_ = 0;
    class GoCaseLabel* case_ = nullptr;
    bool switchDefault_ = false;
    class GoSwitchCvm* switch_ = nullptr;
};
