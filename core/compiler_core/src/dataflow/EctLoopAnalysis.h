#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/compiler_core/src/dataflow/EctTree.h"
#include "core/compiler_core/src/regset/EctBitSet.h"

class EctBasicBlock;
class EctDominanceFrontiers;
class EctFlowGraph;
class EctLoopInfoConcrete;

// A loop found from a back edge, or the root region of the whole function.
class EctLoopInfo {
public:
    virtual ~EctLoopInfo() = default;
    // The next loop in post-order of the loop tree; null after the root region.
    virtual EctLoopInfo* Next() const = 0;
    virtual bool IsLoop() const = 0;
    virtual bool IsInnermost() const = 0;
    virtual EctBasicBlock* Header() const = 0;
    virtual const EctBitSet& Blocks() const = 0;
    // The blocks with a successor outside (for the root region: the exit block, when reached).
    virtual const EctBitSet& Exits() const = 0;
    // 1 for the root region, 2 for a top-level loop.
    virtual std::uint32_t Depth() const = 0;
    virtual EctLoopInfo* Parent() const = 0;
    virtual EctLoopInfo* FirstChild() const = 0;
    virtual EctLoopInfo* NextSibling() const = 0;
};

// The structure of one flow graph, computed once after its orders: the dominator tree of the
// blocks the entry reaches, the loop tree under a root region, the unreachable blocks, the
// dominance frontiers and what each block reaches. Later edits are not followed.
class EctLoopAnalysis {
public:
    explicit EctLoopAnalysis(EctFlowGraph& graph);
    // The blocks forget their dominator-tree nodes and loops, which die here.
    ~EctLoopAnalysis();
    EctLoopAnalysis(const EctLoopAnalysis&) = delete;
    EctLoopAnalysis& operator=(const EctLoopAnalysis&) = delete;

    void Compute();

    // a's tree node is b's or an ancestor of it; false for a block the entry does not reach.
    static bool Dominates(const EctBasicBlock* a, const EctBasicBlock* b);
    bool IsUnreachable(const EctBasicBlock* block) const;
    // The root for null; null for a block outside the tree.
    EctTree<EctBasicBlock*>* DominatorTreeNode(const EctBasicBlock* block) const;
    void Frontier(const EctBitSet& blocks, EctBitSet& result) const;
    const EctBitSet& ReachableFrom(const EctBasicBlock* block) const;
    EctLoopInfo* RootRegion() const;
    const EctDominanceFrontiers& Frontiers() const { return *frontiers_; }
    const EctFlowGraph& Graph() const { return graph_; }

private:
    void BuildDominatorTree();
    void FindLoops();
    void FindUnreachable();
    void BuildReachability();
    EctLoopInfoConcrete* NewLoop(EctBasicBlock* header, bool isLoop);

    EctFlowGraph& graph_;
    std::unique_ptr<EctTree<EctBasicBlock*>> dominatorTree_;
    std::unique_ptr<EctDominanceFrontiers> frontiers_;
    std::unique_ptr<EctLoopInfoConcrete> root_;
    EctBitSet unreachable_;
    std::vector<EctBitSet> reachable_;
};
