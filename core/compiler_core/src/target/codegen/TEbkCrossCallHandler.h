#pragma once
#include <cstdint>

#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"

class BeLabel;
class EbkCodeNode;
class EbkInstruction;
class EbkNode;
class EbkSwitchNode;

// The SAM8 answers to the instruction-graph optimizer's factoring passes: which sequences may
// become local subroutines or be merged by cross-jumping, and how the calls, returns and jumps
// of such subroutines are made.
class TEbkCrossCallHandler : public EbkCrossCallHandler {
public:
    // How a local subroutine made by cross-calling is entered and left: the stack pointer is
    // its frame base, every register keeps its value across the call, and the return address
    // lies 2 bytes below the frame address, 16 bits wide.
    struct LocalCallConvention {
        const char* frameBase = "SP";
        bool allRegistersKept = true;
        std::int32_t returnAddressOffset = -2;
        std::int32_t returnAddressBits = 16;
    };

    std::int32_t MaxJumpSize() const override { return 3; }
    // The inter-procedural cross jump factors tails of more than four bytes.
    std::uint16_t MinFactoringBytes() const override { return 4; }
    std::uint16_t MatchThreshold() const override { return 4; }
    // The sequence matcher's shortest sequence and its second threshold.
    std::int32_t MinimumSequence() const { return 4; }
    std::int32_t SecondThreshold() const { return 4; }
    // Bytes of a local call and of a local return.
    std::int32_t CallSize() const { return 3; }
    std::int32_t ReturnSize() const { return 1; }

    // Whether `b` may follow `a` inside a matched sequence.
    bool PairAllowed(const EbkInstruction& a, const EbkInstruction& b) const;
    // Whether the node may be moved into a local subroutine: calls and returns stay.
    bool IsMovable(const EbkNode& node) const;
    // Whether the node keeps a sequence out of a local subroutine.
    bool BlocksCall(const EbkNode& node, bool flag) const;
    EbkInstruction* MakeLocalReturn() const;
    EbkInstruction* MakeLocalCall(BeLabel* label) const;
    LocalCallConvention LocalCallFrame() const { return {}; }

    // The cross call's hooks: a local subroutine is entered by CALL and left by RET; its
    // sequences hold no branch, return, stack operation, call or inline assembler.
    EbkInstruction* MakeLocalReturn(EbkGraph&) override { return MakeLocalReturn(); }
    EbkInstruction* MakeLocalCall(EbkGraph&, EbkGraph&, BeLabel* label) override { return MakeLocalCall(label); }
    bool CanCrossCall(const EbkCodeNode& node, bool asLast) const override;
    bool IsCrossCallAnchorInstruction(const EbkInstruction& instruction) const override;
    std::int32_t CrossCallOverhead() const override { return 3; }
    std::int32_t LocalReturnSize() const override { return ReturnSize(); }
    std::optional<EbkSubroutineConvention> SubroutineConvention(const EbkGraph&) const override;
    // The SAM8 makes no jumps into switch tables.
    EbkInstruction* FcnJumpToSwitchTable() const { return nullptr; }
    BeLabel* FcnJumpToSwitchTable(EbkSwitchNode&, EbkCodeNode&) override { return nullptr; }
    // An instruction moves above a conditional branch only when neither changes what the
    // other reads or writes, it has no side effects and it does not move the stack.
    bool CannotHoist(const EbkCodeNode& branch, const EbkCodeNode& code) const override;
    // The branch clean-up's tail jump: the call-return test.
    bool ConvertCallBeforeExit(EbkCodeNode& call, EbkCodeNode& exit) override;
    // A call of a label right before a return becomes a jump to the label; answers whether the
    // call node's instruction was replaced.
    bool CallBeforeReturn(EbkCodeNode& call, const EbkNode* following) const;
    // A jump to the call's target, or null (after an internal error) for anything but a call.
    EbkInstruction* CallToJump(const EbkNode& node) const;
};
