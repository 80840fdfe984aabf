#include "core/compiler_core/src/graph/EbkHandler.h"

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
    graph->SetOptimisationFlags(mask_);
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
    for (EbkGraph* graph : placement) graph->GenerateCode(*this);
    while (!graphOrder_.Placement().empty()) {
        EbkGraph* graph = graphOrder_.Placement().front();
        graphOrder_.RemoveGraph(graph);
        delete graph;
    }
    currentPart_ = nullptr;
}
