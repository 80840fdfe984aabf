#pragma once
#include <cstdint>
#include <vector>

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/regset/EctBitSet.h"

class EctDataFlow;
class EctDUChain;
class EctFlowGraph;
class EctLoopAnalysis;
class EctPhiNode;

// Builds the definition-use chains of a function once and keeps them exact while the code is
// edited: every use is linked to the one chain that reaches it, every block knows the chain it
// defines last and the chain that leaves it, and phi nodes stand exactly where definitions meet.
class EctDUChainAnalyzer {
public:
    using Position = EctBasicBlock::Position;

    EctDUChainAnalyzer(EctFlowGraph& graph, EctLoopAnalysis& loops, EctDataFlow& owner);
    ~EctDUChainAnalyzer();
    EctDUChainAnalyzer(const EctDUChainAnalyzer&) = delete;
    EctDUChainAnalyzer& operator=(const EctDUChainAnalyzer&) = delete;

    void Build();

    // The chain whose value reaches the point just before the position's element.
    EctDUChain* FindChain(const Position& position, std::uint32_t resource) const;
    // The same for a set of resources, indexed by resource.
    std::vector<EctDUChain*> FindChains(const Position& position, const EctBitSet& resources) const;
    // Whether the position is where the chain's value is next used or replaced, and no other use
    // of the chain lies beyond it.
    bool ReachesOnly(EctDUChain* chain, std::uint32_t resource, const Position& position) const;

    // Edits; the new element's data-flow node exists, the old element is still in place.
    void NodeInserted(const Position& position, const EctBitSet& used, const EctBitSet& defined);
    void NodeErasing(const Position& position);
    void NodeReplaced(const Position& old, const Position& added, const EctBitSet& used, const EctBitSet& defined);

    EctPhiNode* CreatePhi(EctBasicBlock* block, std::uint32_t resource);
    bool PhiBlocks(std::uint32_t resource, EctBitSet& blocks) const;
    const EctBitSet& Resources() const { return resources_; }

private:
    void InitChains();
    // The blocks whose phi nodes of the resource come from their iterated frontier: those that
    // define it last by an instruction, and the successors of unreached blocks.
    EctBitSet PhiStart(std::uint32_t resource) const;
    // The blocks that take a phi node of every resource from an unreached block.
    EctBitSet UnreachableJoins() const;
    void PlaceAllPhis();
    void PlacePhis(std::uint32_t resource, const EctBitSet& phiBlocks, const EctBitSet& unreachable);
    void PropagateOutChains(std::uint32_t resource);
    void LinkUses(std::uint32_t resource);
    void DefinitionAdded(const Position& position, std::uint32_t resource, EctDUChain* old, EctDUChain* added);
    void DefinitionRemoved(std::uint32_t resource, EctDUChain* removed, EctDUChain* replacement);
    void MoveLaterUses(const Position& position, std::uint32_t resource, EctDUChain* old, EctDUChain* added);
    EctDUChain* PhiReplacement(std::uint32_t resource, EctPhiNode* phi, const EctBitSet& removed) const;
    void RemovePhi(std::uint32_t resource, EctPhiNode* phi, EctDUChain* replacement);
    // The blocks whose first element carries a phi node of the resource.
    EctBitSet BlocksWithPhi(std::uint32_t resource) const;
    EctPhiNode* PhiOf(const EctBasicBlock* block, std::uint32_t resource) const;
    void ReplaceOutChain(std::uint32_t resource, EctDUChain* old, EctDUChain* replacement);
    EctDUChain* FirstPredecessorOut(const EctBasicBlock* block, std::uint32_t resource) const;

    EctFlowGraph& graph_;
    EctLoopAnalysis& loops_;
    EctDataFlow& owner_;
    EctBitSet resources_;
};
