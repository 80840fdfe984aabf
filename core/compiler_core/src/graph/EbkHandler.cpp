#include "core/compiler_core/src/graph/EbkHandler.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkDebugInfoUpdater.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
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

const BtCallingConvention* EbkHandler::CalledSubroutineConvention(const EbkGraph& subroutine) {
    if (convention_ == nullptr || calledConvention_ != nullptr)
        return calledConvention_ ? calledConvention_.get() : nullptr;
    calledConvention_ = std::make_unique<BtCallingConvention>(convention_->Description());
    convention_->Replay(*calledConvention_);
    const std::optional<EbkSubroutineConvention> local = crossCallHandler_->SubroutineConvention(subroutine);
    if (local.has_value() && local->allRegistersKept) {
        // A register the functions' entry leaves undefined holds the caller's value throughout.
        const OgCfiNamesPtr names = convention_->Names();
        const std::vector<BtResourceRule>& rules = convention_->EntryRow().ResourceRules();
        for (std::uint32_t r = 0; r < names.ResourceCount() && r < rules.size(); ++r)
            if (rules[r].kind == BtResourceRule::kUndefined)
                calledConvention_->SetValue(names.Resource(r), backtraceValues_.ResourceCell(names.Resource(r)));
    }
    return calledConvention_.get();
}

std::int32_t EbkHandler::LayOut(EbkGraph& graph, std::int32_t start) {
    crossCallHandler_->RemoveUnreachableCode(graph, true);
    const std::int32_t end = graph.ComputeOffsets(start);
    graph.RemovePaddings(*instructionHandler_);
    return end;
}

void EbkHandler::FinishGraph(EbkGraph& graph) {
    // Without passes across graphs no graph refers to the nodes of another, so none is read
    // after it is written.
    const EbkOutputLink* link = EbkOutputLink::Connected();
    if (keepGraphs_ || graph.SubroutineKind() != 0 || link == nullptr || !link->PlacesCodeParts()) return;
    // The module's passes work across the graphs of a group and keep them to the module's end;
    // a public function's graph is a group of its own, which they leave as its function's
    // passes made it.
    if ((mask_ & kModulePasses) != 0 && !EbkGraphOrder::IsPublic(graph)) return;
    EbkGraphOrder::Group* group = graphOrder_.GroupOfOrNull(&graph);
    if (group == nullptr) return;
    if (CrossCallAtOnce(graph, *group)) return;
    // The graph starts where the member before it in its group ends, once that one is laid out.
    std::int32_t start = 0;
    const auto at = std::find(group->members.begin(), group->members.end(), &graph);
    if (at != group->members.begin()) {
        const auto before = laidOut_.find(*std::prev(at));
        if (before == laidOut_.end()) return;
        start = before->second;
    }
    laidOut_[&graph] = LayOut(graph, start);
    if (ReadsOtherGraphs(graph)) {
        keepGraphs_ = true;
        return;
    }
    if (graph.FallsThrough()) return;
    EbkDebugInfoUpdater::UpdateAfterFactoring({&graph}, graphOrder_);
    graph.GenerateCode(*this);
    graph.ReleaseNodes();
    writtenEarly_ = true;
    currentPart_ = nullptr;
}

bool EbkHandler::CrossCallAtOnce(EbkGraph& graph, EbkGraphOrder::Group& group) {
    // A public function's graph is a group of its own: the module's cross call would find the
    // same sequences in it as now, so it runs now and the graph and its subroutines are written
    // and freed at once. A graph that reads others waits for the module's end.
    constexpr std::uint32_t kCrossCallBits = EbkCrossCallHandler::kCrossCall | kModuleCleanUp;
    if ((mask_ & kCrossCallBits) != kCrossCallBits || group.members.size() != 1 || group.members.front() != &graph ||
        (graph.OptimisationFlags() & EbkCrossCallHandler::kCrossCall) == 0 || ReadsOtherGraphs(graph) ||
        graph.FallsThrough())
        return false;
    if (!crossCallHandler_->CrossCallRounds(group)) return false;
    graph.MarkStale();
    crossCallHandler_->RemoveUnneededBranches(graph);
    crossCallHandler_->ResolveBranchSpans(graph);
    const std::vector<EbkGraph*> members = group.members;
    std::int32_t offset = 0;
    for (EbkGraph* member : members) {
        offset = LayOut(*member, offset);
        laidOut_[member] = offset;
    }
    for (EbkGraph* member : members) NameEntryLabels(*member);
    EbkDebugInfoUpdater::UpdateAfterFactoring(members, graphOrder_);
    for (EbkGraph* member : members) member->GenerateCode(*this);
    for (EbkGraph* member : members) member->ReleaseNodes();
    writtenEarly_ = true;
    currentPart_ = nullptr;
    return true;
}

void EbkHandler::NameEntryLabels(EbkGraph& graph) {
    if (graph.SubroutineKind() == 0) return;
    for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next())
        if (EbkLabelNode* label = n->AsLabelNode();
            label != nullptr && label->Label()->HasFlag(BeLabel::kInterproceduralEntry))
            label->Label()->Name(&graph);
}

void EbkHandler::GenerateModule() {
    // The module's clean-up across graphs runs at the first module's end only: its mask bit is
    // used up there.
    const bool cleanUp = (mask_ & kModuleCleanUp) != 0;
    const bool modulePasses = (mask_ & kModulePasses) != 0;
    mask_ &= ~kModuleCleanUp;
    if (cleanUp) {
        crossCallHandler_->FallIntoNextGraph();
        // What the passes across graphs changed gets its spans again; graphs laid out as they
        // were completed keep theirs.
        for (EbkGraph* graph : graphOrder_.Placement())
            if (laidOut_.count(graph) == 0 && !graph->IsWritten()) crossCallHandler_->ResolveBranchSpans(*graph);
    }
    for (const auto& group : graphOrder_.Groups()) {
        std::int32_t offset = 0;
        for (EbkGraph* graph : group->members) {
            const auto laid = laidOut_.find(graph);
            offset = laid != laidOut_.end() ? laid->second : LayOut(*graph, offset);
        }
    }
    const std::vector<EbkGraph*> placement = graphOrder_.Placement();
    // Labels entered from other graphs are named after their subroutine graph.
    for (EbkGraph* graph : placement) NameEntryLabels(*graph);
    std::vector<EbkGraph*> unwritten;
    for (EbkGraph* graph : placement)
        if (!graph->IsWritten()) unwritten.push_back(graph);
    EbkDebugInfoUpdater::UpdateAfterFactoring(unwritten, graphOrder_);
    // When no graph reads another while its code is written, each graph is deleted as soon as
    // its code is: the lines of the graphs after it then reuse its memory instead of fresh pages.
    // With the module's passes the graphs were kept to here, and a graph written as it was
    // completed may own the entry label that a later one calls: none goes before all are
    // written.
    bool keepAll = modulePasses;
    for (const EbkGraph* graph : placement) keepAll = keepAll || ReadsOtherGraphs(*graph);
    std::vector<EbkPartWriter*> parts;
    for (EbkGraph* graph : placement) {
        if (!graph->IsWritten())
            graph->GenerateCode(*this);
        else if (graph->FirstNode() != nullptr)
            MsConsole::Instance().InternalError("EbkHandler::GenerateModule", "Code added to a graph after it was written");
        if (graph->CodePart() != nullptr) parts.push_back(graph->CodePart());
        if (!keepAll) {
            graphOrder_.RemoveGraph(graph);
            delete graph;
        }
    }
    // Graphs written as they were completed wrote their parts in the order the functions came.
    if (writtenEarly_)
        if (EbkOutputLink* link = EbkOutputLink::Connected()) link->PlaceCodeParts(parts);
    while (!graphOrder_.Placement().empty()) {
        EbkGraph* graph = graphOrder_.Placement().front();
        graphOrder_.RemoveGraph(graph);
        delete graph;
    }
    laidOut_.clear();
    writtenEarly_ = false;
    keepGraphs_ = false;
    currentPart_ = nullptr;
}
