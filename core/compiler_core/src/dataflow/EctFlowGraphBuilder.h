#pragma once
#include <memory>

class EbkGraph;
class EctFlowAnalyzerRules;
class EctFlowGraph;

// Makes the flow graph of one instruction graph in one pass over its nodes, asking the target's
// rules how each instruction passes control on. Every label starts a block; a branch, an exit or
// an instruction that does not fall through ends one. The entry block never starts with a label
// (no branch can reach it), and several returning blocks are joined in an exit block of the
// builder's own.
class EctFlowGraphBuilder {
public:
    explicit EctFlowGraphBuilder(EctFlowAnalyzerRules& rules);
    ~EctFlowGraphBuilder();
    EctFlowGraphBuilder(const EctFlowGraphBuilder&) = delete;
    EctFlowGraphBuilder& operator=(const EctFlowGraphBuilder&) = delete;

    // One builder builds one graph. A branch to a label the graph does not define ends the
    // compilation with an internal error naming the label.
    std::unique_ptr<EctFlowGraph> Build(EbkGraph& code);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};
