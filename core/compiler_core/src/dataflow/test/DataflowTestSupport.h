#pragma once
// Instruction graphs for the data-flow tests: the graph tests' instructions, flow rules that read
// their branch nature, and a builder that names labels and nodes.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/dataflow/EctFlowAnalyzerRules.h"
#include "core/compiler_core/src/dataflow/EctFlowGraph.h"
#include "core/compiler_core/src/dataflow/EctFlowGraphBuilder.h"
#include "core/compiler_core/src/graph/test/GraphTestSupport.h"

namespace dataflowtest {

using graphtest::TestInstr;

// Jumps and returns end the flow; a jump followed by a switch table goes to the table's labels.
class TestFlowRules : public EctFlowAnalyzerRules {
public:
    bool FallsThrough(EbkNode* node) override {
        const TestInstr* instr = Instr(node);
        return instr == nullptr || !(instr->IsUnconditionalJump() || instr->IsReturn(false));
    }
    std::uint32_t TargetCount(EbkNode* node) override {
        if (IsSwitchJump(node)) return SwitchTargetCount(node);
        const TestInstr* instr = Instr(node);
        return instr != nullptr && instr->IsBranch() ? 1 : 0;
    }
    BeLabel* Target(EbkNode* node, std::uint32_t i) override {
        return IsSwitchJump(node) ? SwitchTarget(node, i) : Instr(node)->Destination();
    }
    bool IsExit(EbkNode* node) override {
        const TestInstr* instr = Instr(node);
        return instr != nullptr && instr->IsReturn(false);
    }

private:
    static const TestInstr* Instr(EbkNode* node) {
        EbkCodeNode* code = node->AsCodeNode();
        return code != nullptr ? dynamic_cast<const TestInstr*>(code->Instruction()) : nullptr;
    }
};

class DataflowTest : public graphtest::GraphTest {
protected:
    // Labels by name, made on first use; a label is defined where Define puts its node.
    BeLabel* Label(const std::string& name) {
        auto& label = labels_[name];
        if (label == nullptr) label = new BeLabel;  // the label node defining it owns it
        return label;
    }
    void Define(EbkGraph& g, const std::string& name) { g.NewLabelNode(Label(name)); }
    EbkNode* Plain(EbkGraph& g) { return g.NewCodeNode(graphtest::Op(1)); }
    EbkNode* Cond(EbkGraph& g, const std::string& to) { return g.NewCodeNode(graphtest::Branch(Label(to), true)); }
    EbkNode* Jump(EbkGraph& g, const std::string& to) { return g.NewCodeNode(graphtest::Branch(Label(to), false)); }
    EbkNode* Return(EbkGraph& g) { return g.NewCodeNode(graphtest::Exit()); }

    std::unique_ptr<EctFlowGraph> Build(EbkGraph& g) {
        EctFlowGraphBuilder builder(rules_);
        return builder.Build(g);
    }
    // Block numbers along the creation, forward or backward links.
    static std::vector<std::uint32_t> Walk(EctBasicBlock* from, EctBasicBlock* (EctBasicBlock::*link)() const) {
        std::vector<std::uint32_t> numbers;
        for (EctBasicBlock* b = from; b != nullptr && numbers.size() < 100; b = (b->*link)())
            numbers.push_back(b->Number());
        return numbers;
    }

public:
    static std::vector<std::uint32_t> Numbers(const EctBitSet& set) {
        std::vector<std::uint32_t> numbers;
        for (const std::uint32_t n : set) numbers.push_back(n);
        return numbers;
    }

protected:
    TestFlowRules rules_;
    std::map<std::string, BeLabel*> labels_;
};

}  // namespace dataflowtest
