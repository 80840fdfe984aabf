#pragma once
#include <memory>

#include "core/compiler_core/src/dataflow/EctFlowGraph.h"

class EbkGraph;
class EctContextPair;
class EctDataFlow;
class EctFlowAnalyzerRules;
class EctLoopAnalysis;
class EctRules;
class EctTracker;

// What the target gives the analyses of one function: its flow rules and its resource rules.
class EctHandler {
public:
    virtual ~EctHandler() = default;
    virtual EctFlowAnalyzerRules& GetFlowAnalyzerRules(EbkGraph& code) = 0;
    virtual std::unique_ptr<EctRules> CreateRules(EbkGraph& code, EctTracker& tracker) = 0;
};

// The analyses of one function: builds the flow graph and the loops and, as far as the rules'
// level asks, the chains, dead code and value numbers; tells them of every edit of the code and
// deletes them all at the end, the rules last.
class EctTracker {
public:
    using Position = EctBasicBlock::Position;

    EctTracker(EbkGraph& code, EctHandler& handler);
    ~EctTracker();
    EctTracker(const EctTracker&) = delete;
    EctTracker& operator=(const EctTracker&) = delete;

    bool RemoveDeadCode();
    // Empties the blocks the entry does not reach; true when one was removed.
    bool RemoveUnreachableBlocks();
    // The values before and after the element at the position; needs level 1.
    EctContextPair MakeContextPair(const Position& position) const;

    EbkGraph& Code() const { return code_; }
    EctFlowGraph& Graph() const { return *graph_; }
    EctLoopAnalysis& Loops() const { return *loops_; }
    EctRules& Rules() const { return *rules_; }
    // Null below level 1.
    EctDataFlow* DataFlow() const { return dataFlow_.get(); }

private:
    class Callback : public EctFlowGraph::Callback {
    public:
        Callback(EctFlowGraph& graph, EctTracker& tracker) : EctFlowGraph::Callback(graph), tracker_(tracker) {}
        void Inserted(const Position& at, const Position& added) override;
        void Erasing(const Position& at) override;
        void Erased(const Position& at) override;
        void Replaced(const Position& old, const Position& added) override;
        void BlockRemoved(EctBasicBlock* block) override;

    private:
        EctTracker& tracker_;
    };

    EctHandler& handler_;
    EctFlowAnalyzerRules& flowRules_;
    std::unique_ptr<EctRules> rules_;
    EbkGraph& code_;
    std::unique_ptr<EctFlowGraph> graph_;
    std::unique_ptr<EctLoopAnalysis> loops_;
    std::unique_ptr<EctDataFlow> dataFlow_;
    std::unique_ptr<Callback> callback_;
};
