#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/regset/EctBitSet.h"

class BeLabel;
class EbkGraph;
class EbkNode;
class EctFlowAnalyzerRules;

// The skeleton of every analysis of one function: the basic blocks of its instruction graph, the
// edges between them as successor and predecessor sets, the entry and exit blocks, and two
// propagation orders (reverse post-orders from the entry over successors and from the exit over
// predecessors). Edits of the blocks come back here and go on to every registered observer, in
// the order the observers were made.
class EctFlowGraph {
public:
    using Position = EctBasicBlock::Position;

    // An analysis that follows the edits of the code. It registers itself on construction and
    // leaves on destruction.
    class Callback {
    public:
        explicit Callback(EctFlowGraph& graph);
        virtual ~Callback();
        Callback(const Callback&) = delete;
        Callback& operator=(const Callback&) = delete;
        virtual void Inserted(const Position& at, const Position& added) = 0;
        // The element is still in place.
        virtual void Erasing(const Position& at) = 0;
        virtual void Erased(const Position& at) = 0;
        virtual void Replaced(const Position& old, const Position& added) = 0;
        // The block is about to be emptied.
        virtual void BlockRemoved(EctBasicBlock* block) = 0;
        EctFlowGraph& Graph() const { return graph_; }

    private:
        EctFlowGraph& graph_;
        std::uint64_t serial_;
    };

    // Visits the blocks of a successor or predecessor set in ascending number.
    class BlockIterator {
    public:
        BlockIterator(const EctFlowGraph& graph, EctBitSet::Iterator bit) : graph_(&graph), bit_(bit) {}
        EctBasicBlock* operator*() const { return graph_->Block(*bit_); }
        BlockIterator& operator++() {
            ++bit_;
            return *this;
        }
        bool operator==(const BlockIterator& other) const { return graph_ == other.graph_ && bit_ == other.bit_; }
        bool operator!=(const BlockIterator& other) const { return !(*this == other); }

    private:
        const EctFlowGraph* graph_;
        EctBitSet::Iterator bit_;
    };

    EctFlowGraph(EbkGraph& code, EctFlowAnalyzerRules& rules);
    ~EctFlowGraph();
    EctFlowGraph(const EctFlowGraph&) = delete;
    EctFlowGraph& operator=(const EctFlowGraph&) = delete;

    EbkGraph& Code() const { return code_; }
    EctFlowAnalyzerRules& Rules() const { return rules_; }

    // A new block numbered by creation; a label maps to it.
    EctBasicBlock* NewBlock(BeLabel* label);
    void AddEdge(EctBasicBlock* from, EctBasicBlock* to);
    // Once only ("Called multiple times.").
    void SetEntryExit(EctBasicBlock* entry, EctBasicBlock* exit, bool artificialExit);
    void ComputeOrders();
    // Empties a block the entry cannot reach and takes it out of the edges and orders; answers
    // whether an element was erased.
    bool RemoveBlock(EctBasicBlock* block);

    std::uint32_t BlockCount() const { return static_cast<std::uint32_t>(blocks_.size()); }
    EctBasicBlock* Block(std::uint32_t number) const { return blocks_[number].get(); }
    EctBasicBlock* FindBlock(const BeLabel* label) const;
    // The block whose list holds the instruction's node, or null.
    EctBasicBlock* BlockOf(const EbkNode* node) const;
    const EctBitSet& Successors(const EctBasicBlock* block) const { return successors_[block->Number()]; }
    const EctBitSet& Predecessors(const EctBasicBlock* block) const { return predecessors_[block->Number()]; }
    BlockIterator SuccessorsBegin(const EctBasicBlock* block) const { return {*this, Successors(block).begin()}; }
    BlockIterator SuccessorsEnd(const EctBasicBlock* block) const { return {*this, Successors(block).end()}; }
    BlockIterator PredecessorsBegin(const EctBasicBlock* block) const { return {*this, Predecessors(block).begin()}; }
    BlockIterator PredecessorsEnd(const EctBasicBlock* block) const { return {*this, Predecessors(block).end()}; }
    EctBasicBlock* Entry() const { return entry_; }
    EctBasicBlock* Exit() const { return exit_; }
    bool HasArtificialExit() const { return artificialExit_; }

    // The builder's tests of a block made so far.
    bool FallsThrough(const EctBasicBlock* block) const;
    bool EndsWithExit(const EctBasicBlock* block) const;
    bool EndsWithBranch(const EctBasicBlock* block) const;

    // The blocks' edit notices.
    void NotifyInserted(const Position& at, const Position& added);
    void NotifyErasing(const Position& at);
    void NotifyErased(const Position& at);
    void NotifyReplaced(const Position& old, const Position& added);

    // While the builder runs, the block tests see the first block and the exit found so far.
    void SetBuilding(EctBasicBlock* entry, EctBasicBlock* exit, bool artificialExit) {
        entry_ = entry;
        exit_ = exit;
        artificialExit_ = artificialExit;
    }

private:
    void Register(Callback* observer, std::uint64_t serial) { observers_.emplace(serial, observer); }
    void Unregister(std::uint64_t serial) { observers_.erase(serial); }
    static void Unlink(EctBasicBlock* first, EctBasicBlock* block, EctBasicBlock* EctBasicBlock::*link);

    EbkGraph& code_;
    EctFlowAnalyzerRules& rules_;
    std::vector<std::unique_ptr<EctBasicBlock>> blocks_;
    std::vector<EctBitSet> successors_;
    std::vector<EctBitSet> predecessors_;
    std::unordered_map<const BeLabel*, EctBasicBlock*> labels_;
    std::unordered_map<const EbkNode*, EctBasicBlock*> nodes_;
    // By creation number: no address decides the order of the notices.
    std::map<std::uint64_t, Callback*> observers_;
    EctBasicBlock* entry_ = nullptr;
    EctBasicBlock* exit_ = nullptr;
    bool artificialExit_ = false;
    bool entryExitSet_ = false;
};
