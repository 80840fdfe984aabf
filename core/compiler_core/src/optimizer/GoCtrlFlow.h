#pragma once
#include <cstdint>

#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"

class GoFunctionOptimizer;
class GoMakerBase;
class GoSwitchTable;
class GoJumpCvm;
class GoLabelCvm;

// The control-flow graph of one function: its basic blocks in layout order, the forward and
// backward orders and the dominator, post-dominator and loop trees, kept current while the
// passes rewrite the blocks. The entry block starts with the function entry and has no label,
// so nothing can jump back into it; the exit block holds the function's only return.
class GoCtrlFlow {
public:
    explicit GoCtrlFlow(GoMakerBase* maker) : maker_(maker) {}
    GoCtrlFlow(const GoCtrlFlow&) = delete;
    GoCtrlFlow& operator=(const GoCtrlFlow&) = delete;
    ~GoCtrlFlow();

    // Splits the statement list into blocks (the list is left empty); answers the exit block.
    GoBasicBlock* Build(GoCvmList& roots);
    bool UpdateOrder();
    void UpdateTrees();
    bool SimplifyJumps(bool keepMarks);
    bool MergeBlocks();
    bool FoldBranch(GoBasicBlock* block);
    bool ThreadJump(GoBasicBlock* block);
    // Appends the statements of the reachable blocks to `roots` in final order.
    void Linearize(GoCvmList& roots, bool reorderLoops);
    GoBasicBlock* NewBlock(GoCvmList& roots, GoBasicBlock* after);

    GoBasicBlock* FirstBlock() const { return firstBlock_; }
    GoBasicBlock* ExitBlock() const { return exitBlock_; }
    std::int32_t BlockCount() const { return blockCount_; }
    GoBlockTree* DominatorTree() const { return dominatorTree_; }
    GoBlockTree* PostDominatorTree() const { return postDominatorTree_; }
    GoLoop* LoopTree() const { return loopTree_; }

private:
    // What ThreadJump does with a block: nothing, leave it to the next merge, or move the
    // references of its label onto its jump's target.
    enum class ThreadStep { kNone, kMerge, kThread };
    ThreadStep ClassifyThread(GoBasicBlock* block, bool severalPredecessors, GoLabelCvm** label, GoJumpCvm** jump);
    void CheckEntryBlock();

    GoBasicBlock* firstBlock_ = nullptr;
    GoBasicBlock* exitBlock_ = nullptr;
    std::int32_t blockCount_ = 0;
    GoBlockTree* dominatorTree_ = nullptr;
    GoBlockTree* postDominatorTree_ = nullptr;
    GoLoop* loopTree_ = nullptr;
    GoMakerBase* maker_;
};

// The label a switch jumps to for a constant value.
GoLabelCvm* FindCaseTarget(GoSwitchTable& table, const SsValue& value);
