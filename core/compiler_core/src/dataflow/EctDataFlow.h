#pragma once
#include <cstdint>
#include <memory>

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/dataflow/EctFlowGraph.h"
#include "core/compiler_core/src/regset/EctBitSet.h"

class EctDeadCode;
class EctEvaluator;
class EctDUChainAnalyzer;
class EctLoopAnalysis;
class EctRules;

// The analyses of one flow graph: a data-flow node for every block element (what it uses and
// defines), the pseudo elements of the function's entry, exit and unreached blocks, and the
// definition-use chains, the dead-code analysis and the value numbers, kept current through the edits the tracker
// passes on.
class EctDataFlow {
public:
    using Position = EctBasicBlock::Position;

    EctDataFlow(EctFlowGraph& graph, EctLoopAnalysis& loops, EctRules& rules);
    ~EctDataFlow();
    EctDataFlow(const EctDataFlow&) = delete;
    EctDataFlow& operator=(const EctDataFlow&) = delete;

    void Init();
    // Edits between the two form one batch.
    void BeginUpdate() { ++updates_; }
    // The last end of a batch lets the evaluator catch up.
    void EndUpdate();
    int UpdateNesting() const { return updates_; }

    EctFlowGraph& Graph() const { return graph_; }
    EctLoopAnalysis& Loops() const { return loops_; }
    EctRules& Rules() const { return rules_; }
    EctDUChainAnalyzer& Analyzer() const { return *analyzer_; }
    // Null below level 2.
    EctDeadCode* DeadCode() const { return deadCode_.get(); }
    // Null below level 3.
    EctEvaluator* Evaluator() const { return evaluator_.get(); }
    bool RemoveDeadCode();
    // Whether the resource's value at the position (the element's own definition, else the one
    // reaching it) is needed by no live use after it; false without the dead-code analysis.
    bool IsDeadAfter(const Position& position, std::uint32_t resource) const;
    const Position& EntryPosition() const { return entry_; }
    const Position& ExitPosition() const { return exit_; }

    // The edits, as the tracker's observer passes them on.
    void NodeInserted(const Position& position);
    void NodeErasing(const Position& position);
    void NodeErased(const Position& position);
    void NodeReplaced(const Position& old, const Position& added);
    void BlockRemoved(EctBasicBlock*) {}

private:
    void BuildDataFlowNodes();
    void CreateDataFlowNode(const Position& position, EctBitSet used, EctBitSet defined);

    EctFlowGraph& graph_;
    EctLoopAnalysis& loops_;
    EctRules& rules_;
    std::unique_ptr<EctDUChainAnalyzer> analyzer_;
    std::unique_ptr<EctDeadCode> deadCode_;
    std::unique_ptr<EctEvaluator> evaluator_;
    Position entry_;
    Position exit_;
    int updates_ = 0;
};
