#include "core/compiler_core/src/graph/EbkHandler.h"

#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"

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
    for (EbkGraph* graph : placement) graph->GenerateCode(*this);
    while (!graphOrder_.Placement().empty()) {
        EbkGraph* graph = graphOrder_.Placement().front();
        graphOrder_.RemoveGraph(graph);
        delete graph;
    }
    currentPart_ = nullptr;
}
