/*
 * Turns a linear run of nodes into blocks and edges in a single walk. The current block collects
 * instructions until a label, a branch, an exit or an instruction that does not fall through
 * closes it. Edges to labels already met are made at once; the others wait in a table until their
 * label gets a block. Finish then fixes the entry and exit, which the graph's orders need, and
 * labels still waiting at the end are reported.
 */
#include "core/compiler_core/src/dataflow/EctFlowGraphBuilder.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/dataflow/EctFlowAnalyzerRules.h"
#include "core/compiler_core/src/dataflow/EctFlowGraph.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"

class EctFlowGraphBuilder::Impl {
public:
    explicit Impl(EctFlowAnalyzerRules& rules) : rules_(rules) {}

    std::unique_ptr<EctFlowGraph> Build(EbkGraph& code) {
        code_ = &code;
        graph_ = std::make_unique<EctFlowGraph>(code, rules_);
        for (EbkNode* node = code.FirstNode(); node != nullptr; node = node->Next()) {
            if (EbkLabelNode* label = node->AsLabelNode())
                LabelNode(label);
            else if (node->AsCodeNode() != nullptr)
                CodeNode(node);
        }
        Finish();
        graph_->ComputeOrders();
        ReportUnsolved();
        // The graph is a member, so it has to be moved out explicitly.
        return std::move(graph_);
    }

private:
    // The graph's FallsThrough reads its own copy of these three, so each change here must be
    // passed on before the next test.
    void Update() { graph_->SetBuilding(first_, exit_, artificialExit_); }

    EctBasicBlock* NewBlock(BeLabel* label) {
        EctBasicBlock* block = graph_->NewBlock(label);
        if (first_ == nullptr) first_ = block;
        Update();
        const bool fromArtificialExit = artificialExit_ && current_ == exit_;
        // The fall-through edge is made here, while current_ is still the block before the new
        // one.
        if (!fromArtificialExit && current_ != nullptr &&
            ((current_ == first_ && current_->IsEmpty()) || graph_->FallsThrough(current_)))
            graph_->AddEdge(current_, block);
        if (label != nullptr) ResolvePending(label);
        current_ = block;
        return block;
    }

    void ResolvePending(BeLabel* label) {
        const auto found = pending_.find(label);
        if (found == pending_.end()) return;
        EctBasicBlock* target = graph_->FindBlock(label);
        for (EctBasicBlock* from : found->second) graph_->AddEdge(from, target);
        pending_.erase(found);
    }

    void LabelNode(EbkLabelNode* node) {
        // A function that starts with label L gets an empty block 0, block 1 for L and the edge
        // 0-1.
        if (first_ == nullptr) NewBlock(nullptr);
        EctBasicBlock* block = NewBlock(node->Label());
        block->Insert(block->End(), node, EctBlockElementKind::Label);
    }

    void CodeNode(EbkNode* node) {
        EctBasicBlock* q = current_;
        // A conditional branch falls through and still ends its block, so falling through alone
        // does not let the block take another instruction.
        if (q == nullptr || q == exit_ || !graph_->FallsThrough(q) || graph_->EndsWithExit(q) ||
            graph_->EndsWithBranch(q))
            q = NewBlock(nullptr);
        q->Insert(q->End(), node, EctBlockElementKind::Instruction);
        const std::uint32_t targets = rules_.TargetCount(node);
        if (rules_.IsExit(node)) {
            // The first returning block serves as the exit itself, unless it is the entry. A
            // second one brings in the joined block: with exits in blocks 1 and 2, block 3 is made
            // with edges 1-3 and 2-3, and a later returning block only adds its own edge to 3.
            if (exit_ == nullptr && q != first_) {
                exit_ = q;
                Update();
            } else {
                if (!artificialExit_) {
                    EctBasicBlock* previous = exit_;
                    EctBasicBlock* joined = NewBlock(nullptr);
                    joined->Insert(joined->End(), nullptr, EctBlockElementKind::Label);
                    exit_ = joined;
                    artificialExit_ = true;
                    Update();
                    if (previous != nullptr) graph_->AddEdge(previous, joined);
                }
                graph_->AddEdge(q, exit_);
            }
        }
        for (std::uint32_t i = 0; i < targets; ++i) {
            BeLabel* target = rules_.Target(node, i);
            if (target == nullptr)
                MsConsole::Instance().InternalError("EctFlowGraphBuilder::Impl::CodeNode", "NULL-flow from node");
            AddEdgeToLabel(q, target);
        }
    }

    void AddEdgeToLabel(EctBasicBlock* from, BeLabel* label) {
        if (EctBasicBlock* to = graph_->FindBlock(label)) {
            graph_->AddEdge(from, to);
            return;
        }
        auto& blocks = pending_[label];
        // The list is empty only on the label's first forward branch, so pendingOrder_ names each
        // label once.
        if (blocks.empty()) pendingOrder_.push_back(label);
        blocks.push_back(from);
    }

    void Finish() {
        // Without an exit instruction, as in an endless loop, an empty block becomes the exit,
        // perhaps with no predecessor. For a graph without code or labels it is the entry too.
        if (exit_ == nullptr) {
            exit_ = NewBlock(nullptr);
            Update();
        }
        graph_->SetEntryExit(first_, exit_, artificialExit_);
    }

    // A branch to a label the function does not define is the code generator's fault; it is
    // named by the label, in the order the branches were met, never by an address.
    void ReportUnsolved() {
        // pendingOrder_ also keeps labels resolved since, so pending_ decides which are still
        // open.
        for (BeLabel* label : pendingOrder_)
            if (pending_.count(label) != 0)
                MsConsole::Instance().InternalError("EctFlowGraphBuilder::Build",
                                                    "Unsolved references to label " + label->Name(code_));
    }

    EctFlowAnalyzerRules& rules_;
    EbkGraph* code_ = nullptr;
    std::unique_ptr<EctFlowGraph> graph_;
    std::unordered_map<BeLabel*, std::vector<EctBasicBlock*>> pending_;
    std::vector<BeLabel*> pendingOrder_;
    // Takes the next instruction, and is the source of the next fall-through edge.
    EctBasicBlock* current_ = nullptr;
    EctBasicBlock* first_ = nullptr;
    EctBasicBlock* exit_ = nullptr;
    bool artificialExit_ = false;
};

EctFlowGraphBuilder::EctFlowGraphBuilder(EctFlowAnalyzerRules& rules) : impl_(std::make_unique<Impl>(rules)) {}

EctFlowGraphBuilder::~EctFlowGraphBuilder() = default;

// The graph keeps references to the code and the rules, so both must outlive it.
std::unique_ptr<EctFlowGraph> EctFlowGraphBuilder::Build(EbkGraph& code) { return impl_->Build(code); }
