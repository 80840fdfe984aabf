#pragma once
#include <cstdint>
#include <memory>

#include "core/compiler_core/src/backend/forest/CgCvm.h"

class EbkSyncDebugInfo;
class TaOp;

// The SAM8 answers to the generic code generator: the grammar terminal of every tree node, the
// order in which a node's operands are reduced, how a register is spilled and restored, which
// variables may live in registers, and how a type conversion is split into steps.
//
// The generic code generator reads terminals through CgTerminalSource until its full
// interface joins; the other answers are the operations of that interface.
class TCgInterface : public CgTerminalSource {
public:
    // The grammar terminal (0 to 269) of the node, or -1 after an internal error.
    std::int32_t Terminal(const CgCvm& node) override;
    // The grammar's evaluation-order byte of the terminal: 1 reduces the right child first.
    int OperandOrder(std::int32_t terminal, const CgCvm& node) override;

    // 267, 268 or 269 (a register variable of 1, 2 or 4 bytes), or 0 when the variable must
    // stay in memory: aggregates, variables that ask to, and `__bank0`/`__bank1` ones.
    std::int32_t RegisterVariableTerminal(std::int32_t typeCode, bool mustStayInMemory, bool inBankMemory) const;
    // Pushes the register (answer 0) or copies it into `target` (answer 1).
    std::int32_t SpillRegister(std::int32_t registerClass, std::int32_t reg, std::int32_t target);
    // Restores a spilled register into `newRegister`, rewriting the operand in `slot` when the
    // register changed: from `savedIn` (spill code 1) or from the stack (spill code 0).
    void UnSpillRegister(std::int32_t registerClass, std::int32_t spillCode, std::int32_t oldRegister,
                         std::int32_t savedIn, std::int32_t newRegister, TaOp*& slot);
    // The intermediate type of one step of a conversion from `from` to `final`; sets `emit`
    // when the step needs a conversion node of its own.
    std::int32_t CastStep(std::int32_t from, std::int32_t step, std::int32_t final, bool& emit) const;
    // A source statement begins: its synchronisation node goes into the current graph, and the
    // calls of its code mark their call and return points with it.
    void StatementSync(std::unique_ptr<EbkSyncDebugInfo> statement);
    // The generic interface's second function-level decision: no, on this target.
    bool SecondFunctionDecision() const { return false; }
    double FinalWeight() const { return 0.0; }

    // Bytes of a register class.
    static std::int32_t SizeOfClass(std::int32_t registerClass);
    // The pointer class of a type code: 1 tiny, 2 near, 4 code, 8 tinyp, 16 generic, 32 a
    // numbered page; 0 after an internal error.
    static std::int32_t ClassifyPointer(std::int32_t typeCode);
};
