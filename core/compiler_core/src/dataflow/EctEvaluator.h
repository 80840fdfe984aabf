#pragma once
#include <memory>
#include <set>

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/dataflow/EctDUChain.h"

class EctDataFlow;
class EctFlowGraph;
class EctRules;

// Gives every chain a value number by evaluating the instructions symbolically: one pass over
// the blocks in forward order, then a worklist of exactly the positions whose inputs changed,
// pass after pass until nothing changes. Phi operands not known yet start as the optimistic Top.
class EctEvaluator {
public:
    using Position = EctBasicBlock::Position;

    explicit EctEvaluator(EctDataFlow& owner);
    ~EctEvaluator();
    EctEvaluator(const EctEvaluator&) = delete;
    EctEvaluator& operator=(const EctEvaluator&) = delete;

    bool EvaluateAll();
    // True when the values settled.
    bool Iterate();
    void Evaluate(const Position& position);
    void Queue(const Position& position);
    // The element is about to go: it leaves the worklist.
    void Forget(const Position& position);
    bool IsQueued(const Position& position) const;

private:
    class Callback : public EctDUChain::Callback {
    public:
        void ValueChanged(EctDUChain* chain) override;
        void UseMoved(const Position& use, EctDUChain* from, EctDUChain* to) override;
        void Add(const Position& position) {
            if (worklist.insert(position).second) changed = true;
        }
        bool changed = false;
        std::set<Position> worklist;
    };

    EctFlowGraph& graph_;
    EctDataFlow& owner_;
    EctRules& rules_;
    std::unique_ptr<Callback> callback_;
};
