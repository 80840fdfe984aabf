/*
 * Writes the nodes of a graph into an output part, handing each to the instruction, label or part
 * that knows its form. Jumps, switch tables and padding have no generic form, so their base
 * versions only report an internal error.
 */
#include "core/compiler_core/src/graph/EbkInstructionHandler.h"

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkInstruction.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/output/OgFrameTable.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"

EbkInstruction* EbkInstructionHandler::MakeJump(BeLabel*) {
    MsConsole::Instance().InternalError("EbkInstructionHandler::MakeJump", "Must define this");
    return nullptr;
}

void EbkInstructionHandler::GenerateInstruction(EbkPartWriter& part, EbkCodeNode& node) {
    // An unowned node is written with a null graph, but it must have an instruction, which is used
    // unchecked.
    EbkGraph* graph = node.Owner() != nullptr ? node.Owner()->AsGraph() : nullptr;
    node.Instruction()->Output(part, graph, &node);
}

void EbkInstructionHandler::GenerateComment(EbkPartWriter& part, const EbkCommentNode& node) { part.AddComment("; " + node.Text()); }

void EbkInstructionHandler::GenerateLabel(EbkPartWriter& part, EbkLabelNode& node) {
    BeLabel* label = node.Label();
    // Called for its effect, before the symbol is read: it gives an unnamed label its name.
    label->GraphName();
    part.DefineLabel(label->NameSymbol());
}

void EbkInstructionHandler::GenerateSwitch(EbkPartWriter&, EbkSwitchNode&) {
    MsConsole::Instance().InternalError("EbkInstructionHandler::GenerateSwitch", "Must define this");
}

void EbkInstructionHandler::CreatePadding(EbkGraph&, std::int32_t) {
    MsConsole::Instance().InternalError("EbkInstructionHandler::CreatePadding", "Must define this");
}

void EbkInstructionHandler::GenerateFunctionHeader(EbkPartWriter& part, EbkGraph& graph) {
    if (graph.EntryLabel() == nullptr) return;
    OgAsmLabel* label = graph.EntryLabel()->NameSymbol();
    OgSegmentPart* segmentPart = part.SegmentPart();
    // Without a segment part or a function symbol there is no function to open, so the label alone
    // is defined.
    if (segmentPart == nullptr || graph.FunctionSymbol() == nullptr) {
        part.DefineLabel(label);
        return;
    }
    // The function begins in its part, which defines its label there and makes it known, with
    // the frames the target measured, to the module's function table.
    const std::uint8_t* flags = graph.FrameFlags();
    // The first three flags are read below, so the array must hold at least that many.
    const EbkFunctionFrames& frames = graph.FunctionFrames();
    segmentPart->BeginFunction(label, 0, frames.argumentFrame, frames.enter, frames.localMaximum, flags[0] != 0,
                               flags[1] != 0, flags[2] != 0, 0);
}
