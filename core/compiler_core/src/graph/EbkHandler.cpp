#include "core/compiler_core/src/graph/EbkHandler.h"

#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkSyncNode.h"

namespace {

// Whether writing the graph's code reads another graph of the module: a subroutine graph or a
// graph it references, a call or jump into another graph, an outline kept by another container,
// a label defined in another graph (which that graph's label node owns).
bool ReadsOtherGraphs(const EbkGraph& graph) {
    if (graph.SubroutineKind() != 0 || !graph.ReferencedGraphs().empty()) return true;
    const auto elsewhere = [&graph](const BeLabel* label) {
        return label != nullptr && label->GraphNode() != nullptr && label->GraphNode()->Owner() != &graph;
    };
    for (const EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next()) {
        if (const EbkCodeNode* code = n->AsCodeNode()) {
            if (code->IsInterprocedural()) return true;
            const EbkInstruction* instruction = code->Instruction();
            if (instruction != nullptr && instruction->IsBranch() && elsewhere(instruction->Destination())) return true;
        } else if (const EbkLabelNode* label = n->AsLabelNode()) {
            if (label->Label() != nullptr && label->Label()->HasFlag(BeLabel::kInterproceduralEntry)) return true;
        } else if (const EbkSwitchNode* table = n->AsSwitchNode()) {
            for (const BeLabel* target : table->Labels())
                if (elsewhere(target)) return true;
        } else if (const EbkSyncWithOutlineNode* sync = n->AsSyncWithOutlineNode()) {
            if (sync->Outline() != nullptr && sync->Outline()->container != &graph) return true;
        }
    }
    return false;
}

}  // namespace

EbkHandler::EbkHandler()
    : instructionHandler_(std::make_unique<EbkInstructionHandler>()), crossCallHandler_(std::make_unique<EbkCrossCallHandler>()) {
    crossCallHandler_->SetPassHandler(this);
}

EbkHandler::~EbkHandler() {
    while (!graphOrder_.Graphs().empty()) {
        EbkGraph* graph = graphOrder_.Graphs().front();
        graphOrder_.RemoveGraph(graph);
        delete graph;
    }
}

void EbkHandler::SetCrossCallHandler(std::unique_ptr<EbkCrossCallHandler> handler) {
    crossCallHandler_ = std::move(handler);
    crossCallHandler_->SetPassHandler(this);
}

EbkGraph* EbkHandler::NewGraph(const EbkGraphSetup& setup) {
    auto* graph = new EbkGraph(this, setup);
    std::uint32_t flags = mask_;
    // Branch clean-up and cross jumping need label merging; the clean-up also removes
    // unreachable code on its own.
    if ((flags & 0x88) != 0) flags |= 0x200;
    if ((flags & 0x80) != 0) flags |= 0x100;
    graph->SetOptimisationFlags(flags);
    return graph;
}

void EbkHandler::GenerateModule() {
    // The optimisations across graphs come with their passes; the mask bit that asks for them
    // is used up by the first module all the same.
    mask_ &= ~kModuleCleanUp;
    for (const auto& group : graphOrder_.Groups()) {
        std::int32_t offset = 0;
        for (EbkGraph* graph : group->members) {
            crossCallHandler_->RemoveUnreachableCode(*graph, true);
            offset = graph->ComputeOffsets(offset);
            graph->RemovePaddings(*instructionHandler_);
        }
    }
    const std::vector<EbkGraph*> placement = graphOrder_.Placement();
    // Labels entered from other graphs are named after their subroutine graph.
    for (EbkGraph* graph : placement)
        if (graph->SubroutineKind() != 0)
            for (EbkNode* n = graph->FirstNode(); n != nullptr; n = n->Next())
                if (EbkLabelNode* label = n->AsLabelNode(); label != nullptr && label->Label()->HasFlag(BeLabel::kInterproceduralEntry))
                    label->Label()->Name(graph);
    // When no graph reads another while its code is written, each graph is deleted as soon as
    // its code is: the lines of the graphs after it then reuse its memory instead of fresh pages.
    bool keepAll = false;
    for (const EbkGraph* graph : placement) keepAll = keepAll || ReadsOtherGraphs(*graph);
    for (EbkGraph* graph : placement) {
        graph->GenerateCode(*this);
        if (!keepAll) {
            graphOrder_.RemoveGraph(graph);
            delete graph;
        }
    }
    while (!graphOrder_.Placement().empty()) {
        EbkGraph* graph = graphOrder_.Placement().front();
        graphOrder_.RemoveGraph(graph);
        delete graph;
    }
    currentPart_ = nullptr;
}
