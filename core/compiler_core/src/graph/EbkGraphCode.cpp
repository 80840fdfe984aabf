/*
 * Carries a finished graph from nodes to output bytes. RemovePaddings comes first: it replaces pad
 * nodes and label alignments with what the handler's CreatePadding makes, and EbkHandler::LayOut
 * calls it right after ComputeOffsets has fixed the start offset. GenerateCode then numbers the
 * nodes again from zero, opens a code part and writes the nodes into it in list order, followed by
 * backtrace data, references to other graphs and a note on any fall-through. ReleaseNodes comes
 * last, since nothing can be written from an emptied graph.
 */
#include <algorithm>
#include <memory>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/BtBacktraceHandler.h"
#include "core/compiler_core/src/graph/EbkDebugInfoUpdater.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"

// Writing a graph out: padding, then every node through the target's instruction handler into
// a code part, with the offsets the optimizer computed checked against the bytes written.

namespace {

// The bytes that bring `offset` up to the next multiple of `alignment`, which must not be zero:
// offset 10 with alignment 8 leaves a rest of 2 and gives 6, while offset 16 gives 0.
std::int32_t Padding(std::int32_t offset, std::int32_t alignment) {
    const std::int32_t rest = offset % alignment;
    return rest == 0 ? 0 : alignment - rest;
}

// The graph placed after `graph` in its segment.
const EbkGraph* NextInSegment(const EbkGraphOrder& order, const EbkGraph* graph) {
    const std::vector<EbkGraph*>& placement = order.Placement();
    auto it = std::find(placement.begin(), placement.end(), graph);
    if (it == placement.end()) return nullptr;
    // Graphs of other segments are stepped over, since the placement holds all segments in one
    // list: in the order A, B, C with B in another segment, the graph after A is C. The last graph
    // of a segment gets null.
    for (++it; it != placement.end(); ++it)
        if ((*it)->Segment() == graph->Segment()) return *it;
    return nullptr;
}

}  // namespace

// While a listener is registered the nodes are kept and an error is reported. Otherwise the
// insertion point is cleared along with them, because it would still point at a deleted node.
void EbkGraph::ReleaseNodes() {
    if (!listeners_.empty()) {
        MsConsole::Instance().InternalError("EbkGraph::ReleaseNodes", "Locked");
        return;
    }
    DeleteAllNodes();
    insertionPoint_.node = nullptr;
    MarkStale();
}

// The running offset begins at StartOffset, so alignment counts from where the group's layout
// began, not from this graph's first byte. Answers true when a pad of 2, 4 or 8 was met, even one
// that needed no bytes, or when a label needed some.
bool EbkGraph::RemovePaddings(EbkInstructionHandler& handler) {
    bool found = false;
    std::int32_t offset = StartOffset();
    for (EbkNode* n = FirstNode(); n != nullptr;) {
        if (EbkPadNode* pad = n->AsPadNode()) {
            const std::int32_t alignment = pad->Alignment();
            if (alignment == 2 || alignment == 4 || alignment == 8) {
                found = true;
                if (const std::int32_t bytes = Padding(offset, alignment); bytes != 0) {
                    StartPatchingAt(pad, true);
                    handler.CreatePadding(*this, bytes);
                    EndPatching();
                    offset += bytes;
                }
            } else if (alignment != 1) {
                MsConsole::Instance().InternalError("EbkGraph::RemovePaddings", "illegal padding size");
            }
            // The successor is fetched before the pad is deleted. The pad goes whatever its
            // alignment was, also after the error above, so none is left for GenerateCode to meet.
            EbkNode* next = pad->Next();
            DeleteNode(pad);
            MarkStale();
            n = next;
            continue;
        }
        if (EbkLabelNode* label = n->AsLabelNode(); label != nullptr && label->Alignment() > 1) {
            if (const std::int32_t bytes = Padding(offset, label->Alignment()); bytes != 0) {
                found = true;
                StartPatchingAt(label, true);
                handler.CreatePadding(*this, bytes);
                EndPatching();
                offset += bytes;
            }
            // The bytes just made already meet the alignment, so it drops to 1 and a second run
            // adds nothing for this label.
            label->SetAlignment(1);
            MarkStale();
        } else if (EbkObjectNode* object = n->AsObjectNode()) {
            offset += object->ByteSize();
        }
        n = n->Next();
    }
    return found;
}

std::int32_t EbkGraph::GenerateCode(EbkHandler& passHandler) {
    EbkInstructionHandler& handler = passHandler.InstructionHandler();
    EbkOutputLink* link = EbkOutputLink::Get();
    const int linkage = SubroutineKind() == 0 && EbkGraphOrder::IsPublic(*this) ? 1 : 0;
    // The checks below compare each offset with this part's own byte count, so numbering restarts
    // at zero. The offsets from the layout may continue from earlier members of the group.
    ComputeOffsets(0);
    EbkPartWriter* part = link != nullptr ? link->NewCodePart(Segment(), Alignment(), linkage, IsPinned()) : nullptr;
    // With no link or no part nothing is written, yet the caller still gets the graph's end
    // offset.
    if (part == nullptr) return EndOffset();
    codePart_ = part;
    OgSegmentPart* segmentPart = part->SegmentPart();
    if (SubroutineKind() == 0) {
        handler.GenerateFunctionHeader(*part, *this);
        if (segmentPart != nullptr && HasOutlines()) segmentPart->SetPrimaryOutline(static_cast<std::int32_t>(OwnOutline()->number));
    }
    passHandler.SetCurrentPart(part);
    EbkDebugInfoUpdater::LinearizeStatements(*this);
    if (segmentPart != nullptr) EbkDebugInfoUpdater::ExportStatementFlow(*this, *segmentPart);
    const void* baseLocation = SubroutineKind() == 0 ? FunctionSymbol() : nullptr;

    for (EbkNode* n = FirstNode(); n != nullptr; n = n->Next()) {
        if (EbkCodeNode* code = n->AsCodeNode()) {
            // Tested before each instruction, so a wrong size shows at the next code or switch
            // node and not just at the end of the graph.
            GeAssert(code->Offset() == static_cast<std::int32_t>(part->ByteCount()), "1: bad byte count for graph (%d vs. %d)",
                     code->Offset(), static_cast<int>(part->ByteCount()));
            handler.GenerateInstruction(*part, *code);
        } else if (EbkSwitchNode* table = n->AsSwitchNode()) {
            GeAssert(table->Offset() == static_cast<std::int32_t>(part->ByteCount()),
                     "bad byte count for switch table");
            handler.GenerateSwitch(*part, *table);
        } else if (n->AsPadNode() != nullptr) {
            MsConsole::Instance().InternalError("EbkGraph::GenerateCode", "no pads should be left here");
        } else if (EbkLabelNode* label = n->AsLabelNode()) {
            handler.GenerateLabel(*part, *label);
        } else if (const EbkCommentNode* comment = n->AsCommentNode()) {
            handler.GenerateComment(*part, *comment);
        } else if (const EbkSyncWithOutlineNode* sync = n->AsSyncWithOutlineNode()) {
            const EbkOutline* outline = sync->Outline();
            // The outline may be kept by another graph. Its statements are then reported through
            // that graph's offset remap; this graph's own remap serves when no owning graph is
            // found.
            const EbkGraph* owner = outline != nullptr && outline->container != nullptr ? outline->container->AsGraph() : nullptr;
            // Shared code runs for several callers, each its own outline, told apart by the gates
            // of their outline points; the object's statement programs cannot carry a gate's
            // label, and a debugger shown every caller's statement there could not pick the one
            // running. Shared code lists no statement: it is seen through its callers' frames.
            if (segmentPart != nullptr && sync->DebugInfo() != nullptr && outline != nullptr && SubroutineKind() == 0)
                EbkDebugInfoUpdater::ReportSyncNode(*segmentPart, *sync->DebugInfo(), passHandler.LocationMaker(), baseLocation,
                                                    nullptr, static_cast<std::int32_t>(outline->number),
                                                    owner != nullptr ? owner->OffsetRemap() : OffsetRemap());
        }
    }
    // Catches a wrong size in the last instruction or table, which no later node's check would
    // see.
    GeAssert(EndOffset() == static_cast<std::int32_t>(part->ByteCount()), "bad byte count for graph (%d vs. %d)", EndOffset(),
             static_cast<int>(part->ByteCount()));
    if (segmentPart != nullptr) {
        BtBacktraceHandler(passHandler).Write(*this, *segmentPart);
        for (const FrameVariable& variable : FrameVariables())
            segmentPart->AddFrameVariable(variable.variable, variable.cfaOffset);
    }
    if (EndLabel() != nullptr) part->ReferenceLabel(EndLabel()->NameSymbol());
    for (EbkGraph* referenced : ReferencedGraphs()) {
        BeLabel* entry = referenced->EntryLabel();
        // A graph without an entry label is referenced through its first label node; one with no
        // label at all adds no reference.
        if (entry == nullptr)
            for (EbkNode* m = referenced->FirstNode(); m != nullptr && entry == nullptr; m = m->Next())
                if (EbkLabelNode* label = m->AsLabelNode()) entry = label->Label();
        if (entry != nullptr) {
            entry->Name(this);
            part->ReferenceLabel(entry->NameSymbol());
        }
    }

    if (FallsThrough()) {
        // Control runs into the graph that follows in the segment: name it in the listing.
        EbkGraphOrder& order = passHandler.GraphOrder();
        // Follows the chain until a graph yields a name. If this graph runs into B, which has no
        // labels, and B runs into function `foo`, the listing names `foo`. Each unnamed graph
        // passed on the way must itself fall through, which the assertion checks.
        const EbkGraph* current = this;
        std::string name;
        while (name.empty()) {
            GeAssert(current->FallsThrough(), "Next graph wasn't fallthrough");
            const EbkGraph* next = NextInSegment(order, current);
            GeAssert(next != nullptr, "Didn't find to what graph we fallthrough");
            // Ends the loop here, because `next` is dereferenced below.
            if (next == nullptr) break;
            BeLabel* entry = nullptr;
            if (next->SubroutineKind() == 0) {
                name = next->FunctionSymbol()->Name();
                entry = next->EntryLabel();
            } else {
                // A subroutine graph has no function symbol to name it, so its first label with a
                // nonempty name is taken.
                for (EbkNode* m = next->FirstNode(); m != nullptr && name.empty(); m = m->Next())
                    if (EbkLabelNode* label = m->AsLabelNode()) {
                        entry = label->Label();
                        name = entry->Name(next);
                    }
            }
            // The part control runs into is kept wherever this one is: its other callers may all
            // be left out of the link.
            if (segmentPart != nullptr && entry != nullptr && entry->NameSymbol() != nullptr)
                segmentPart->Require(entry->NameSymbol());
            current = next;
        }
        if (!name.empty()) handler.GenerateComment(*part, EbkCommentNode("// Fall through to label " + name));
    }
    return EndOffset();
}
