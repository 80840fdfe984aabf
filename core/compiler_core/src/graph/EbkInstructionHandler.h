#pragma once
#include <cstdint>

class BeLabel;
class EbkCodeNode;
class EbkCommentNode;
class EbkGraph;
class EbkInstruction;
class EbkLabelNode;
class EbkPartWriter;
class EbkSwitchNode;

// The target's side of writing graphs out and of the few instructions the passes make. The
// base writes instructions, comments and labels generically; what only the target knows
// reports "Must define this".
class EbkInstructionHandler {
public:
    virtual ~EbkInstructionHandler() = default;

    // A new unconditional jump to a label.
    virtual EbkInstruction* MakeJump(BeLabel* label);
    // The node's instruction writes itself into the part.
    virtual void GenerateInstruction(EbkPartWriter& part, EbkCodeNode& node);
    // "; " and the comment text, as a listing line.
    virtual void GenerateComment(EbkPartWriter& part, const EbkCommentNode& node);
    // Names the node's label after its graph when it has no symbol and defines it here.
    virtual void GenerateLabel(EbkPartWriter& part, EbkLabelNode& node);
    // The table of a switch node, as many bytes as the node occupies.
    virtual void GenerateSwitch(EbkPartWriter& part, EbkSwitchNode& node);
    // Inserts padding of `bytes` at the graph's insertion point.
    virtual void CreatePadding(EbkGraph& graph, std::int32_t bytes);
    // The start of a function graph's code: the base defines the function's entry label; the
    // target adds its entry information.
    virtual void GenerateFunctionHeader(EbkPartWriter& part, EbkGraph& graph);
    // An instruction that can replace two identical ones, or null.
    virtual EbkInstruction* CombineInstructions(const EbkInstruction&, const EbkInstruction&) { return nullptr; }
};
