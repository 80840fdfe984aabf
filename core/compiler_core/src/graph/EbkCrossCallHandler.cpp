#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"

#include <map>
#include <memory>
#include <set>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"

namespace {

// A branch whose span the graph chooses: an intraprocedural conditional branch or jump.
EbkCodeNode* AsBranch(EbkNode* node) {
    EbkCodeNode* code = node->AsCodeNode();
    if (code == nullptr || code->IsInterprocedural()) return nullptr;
    EbkInstruction* instruction = code->Instruction();
    return instruction->IsConditionalBranch() || instruction->IsUnconditionalJump() ? code : nullptr;
}

EbkLabelNode* TargetOf(const EbkCodeNode& branch) {
    BeLabel* label = branch.Instruction()->Destination();
    if (label == nullptr || label->OwningGraph() != nullptr) return nullptr;
    return label->GraphNode();
}

EbkObjectNode* NextObject(EbkNode* node) { return node->Next() != nullptr ? EbkNode::ThisOrNextObjectNode(node->Next()) : nullptr; }

void MustDefine(const char* method) { MsConsole::Instance().InternalError(method, "Must define this"); }

}  // namespace

std::int32_t EbkCrossCallHandler::MaxJumpSize() const {
    MustDefine("EbkCrossCallHandler::MaxJumpSize");
    return 0;
}

void EbkCrossCallHandler::NotifyFactoring(EbkNode* firstStart, EbkNode* firstEnd, EbkNode* secondStart,
                                          EbkNode* secondEnd) {
    NotifyRange(firstStart, firstEnd);
    NotifyRange(secondStart, secondEnd);
}

EbkGraph* EbkCrossCallHandler::ChooseGraphToFollow(const std::vector<EbkGraph*>& graphs) const {
    return graphs.empty() ? nullptr : graphs[graphs.size() / 2];
}

void EbkCrossCallHandler::NotifyFactoring2(EbkNode* firstStart, EbkNode* firstEnd, EbkNode* secondStart,
                                           EbkNode* secondEnd) {
    NotifyFactoring(firstStart, firstEnd, secondStart, secondEnd);
}

void EbkCrossCallHandler::NotifyJoin(EbkNode*, EbkNode*, EbkNode* first, EbkNode* last) { NotifyRange(first, last); }

void EbkCrossCallHandler::NotifyFactoring3(EbkNode* firstStart, EbkNode* firstEnd, EbkNode* secondStart,
                                           EbkNode* secondEnd) {
    NotifyFactoring(firstStart, firstEnd, secondStart, secondEnd);
}

bool EbkCrossCallHandler::IsCrossCallAnchor(const EbkCodeNode& node) const {
    return IsCrossCallAnchorInstruction(*node.Instruction());
}

EbkCodeNode* EbkCrossCallHandler::InsertLocalReturn(EbkGraph& graph) {
    EbkInstruction* instruction = MakeLocalReturn(graph);
    return instruction != nullptr ? graph.NewCodeNode(instruction) : nullptr;
}

EbkInstruction* EbkCrossCallHandler::MakeLocalReturn(EbkGraph&) {
    MustDefine("EbkCrossCallHandler::MakeLocalReturn");
    return nullptr;
}

std::int32_t EbkCrossCallHandler::CallSize(EbkGraph& subroutine) {
    BeLabel* entry = nullptr;
    for (EbkNode* n = subroutine.FirstNode(); n != nullptr && entry == nullptr; n = n->Next())
        if (EbkLabelNode* label = n->AsLabelNode()) entry = label->Label();
    const std::unique_ptr<EbkInstruction> call(MakeLocalCall(subroutine, subroutine, entry));
    return call != nullptr ? call->Size() : 0;
}

EbkCodeNode* EbkCrossCallHandler::InsertLocalCall(EbkGraph& caller, EbkGraph& callee, BeLabel* label) {
    EbkInstruction* instruction = MakeLocalCall(caller, callee, label);
    return instruction != nullptr ? caller.NewCodeNode(instruction) : nullptr;
}

EbkInstruction* EbkCrossCallHandler::MakeLocalCall(EbkGraph&, EbkGraph&, BeLabel*) {
    MustDefine("EbkCrossCallHandler::MakeLocalCall");
    return nullptr;
}

BeLabel* EbkCrossCallHandler::FcnJumpToSwitchTable(EbkSwitchNode&, EbkCodeNode&) {
    MustDefine("EbkCrossCallHandler::FcnJumpToSwitchTable");
    return nullptr;
}

bool EbkCrossCallHandler::IsSameInstruction(const EbkGraph&, const EbkGraph&, const EbkNode&, const EbkNode&,
                                            const EbkInstruction& instructionA,
                                            const EbkInstruction& instructionB) const {
    return instructionA.IsSame(instructionB);
}

bool EbkCrossCallHandler::RemoveUnreachableCode(EbkGraph& graph, bool force) {
    if (!force && (graph.OptimisationFlags() & (kRemoveUnreachable | kBranchCleanUp)) == 0) return false;
    graph.BuildFlow();
    EbkObjectNode* first = graph.FirstNode() != nullptr ? EbkNode::ThisOrNextObjectNode(graph.FirstNode()) : nullptr;
    if (first == nullptr) return false;
    std::set<const EbkNode*> reached{first};
    for (bool grew = true; grew;) {
        MsConsole::Instance().PollStopRequest();
        grew = false;
        for (EbkObjectNode* n = NextObject(first); n != nullptr; n = NextObject(n)) {
            if (reached.count(n) != 0) continue;
            bool enters = false;
            for (std::uint32_t i = 0; i < n->FromCount() && !enters; ++i) enters = reached.count(n->From(i)) != 0;
            if (const EbkLabelNode* label = n->AsLabelNode())
                enters = enters || label->Label()->HasFlag(BeLabel::kInterproceduralEntry);
            if (enters) {
                reached.insert(n);
                grew = true;
            }
        }
    }

    bool deleted = false;
    for (EbkObjectNode* n = first; n != nullptr;) {
        if (reached.count(n) == 0) {
            // The unreached run goes with the sync and comment nodes between its object nodes.
            EbkNode* node = n;
            EbkObjectNode* lastOfRun = n;
            for (EbkObjectNode* m = NextObject(n); m != nullptr && reached.count(m) == 0; m = NextObject(m)) lastOfRun = m;
            EbkObjectNode* resume = NextObject(lastOfRun);
            for (;;) {
                EbkNode* next = node->Next();
                const bool last = node == lastOfRun;
                graph.RemoveFlowsAndDelete(node);
                if (last) break;
                node = next;
            }
            deleted = true;
            n = resume;
            continue;
        }
        EbkObjectNode* next = NextObject(n);
        EbkCodeNode* branch = AsBranch(n);
        if (branch != nullptr && !branch->Instruction()->IsBitBranch() && next != nullptr && TargetOf(*branch) == next) {
            graph.DeleteNode(branch);
            deleted = true;
        }
        n = next;
    }
    return deleted;
}

void EbkCrossCallHandler::ResolveBranchSpans(EbkGraph& graph) {
    for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next())
        if (EbkCodeNode* branch = AsBranch(n)) branch->SetSize(branch->Instruction()->ShortestSpan());
    graph.MarkStale();
    graph.BuildFlow();
    for (bool grew = true; grew;) {
        grew = false;
        std::map<std::int32_t, std::int32_t> growth;  // by the address of each branch that grew
        for (EbkNode* n = graph.FirstNode(); n != nullptr; n = n->Next()) {
            EbkCodeNode* branch = AsBranch(n);
            EbkLabelNode* target = branch != nullptr ? TargetOf(*branch) : nullptr;
            if (target == nullptr) continue;
            std::int32_t distance = EbkNode::Distance(branch, target);
            if (distance < 0)
                for (const auto& [address, bytes] : growth)
                    if (address >= target->Offset()) distance -= bytes;
            const std::int32_t size = branch->ByteSize();
            if (!branch->Instruction()->IsOutOfRange(distance, size)) continue;
            const std::int32_t grown = branch->Instruction()->NextSpan(size);
            if (grown == size) continue;
            branch->SetSize(grown);
            growth[branch->Offset()] += grown - size;
            grew = true;
        }
        if (grew) {
            graph.MarkStale();
            graph.ComputeOffsets(0);
        }
    }
}
