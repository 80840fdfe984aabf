/*
 * Sorts operands by their form (prefix, symbol, constant, register) together with the memory kind
 * they address, and cuts operands into bytes and words. The splitting helpers work on what
 * GetIndex returns, so a caller sizes the operand with TaSized first and then takes its parts.
 */
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"

#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"

bool TaIsDirect8(const TaOp& op) {
    // A prefix is judged by its immediate flag alone; its memory kind is not looked at.
    if (op.AsPrefix() != nullptr) return !op.IsImmediate();
    return (op.AsSymbol() != nullptr || op.AsConstant() != nullptr) && TaIsPagedKind(op.GetMemoryKind());
}

bool TaIsDirect16(const TaOp& op) {
    return (op.AsSymbol() != nullptr || op.AsConstant() != nullptr) && TaIsExternalKind(op.GetMemoryKind());
}

bool TaIsIndirect8(const TaOp& op) { return op.AsRegisterIndirect() != nullptr && TaIsPagedKind(op.GetMemoryKind()); }

bool TaIsAbs8Ind8(const TaOp& op) {
    return (op.AsSymbolIndirect() != nullptr || op.AsConstantIndirect() != nullptr) && TaIsPagedKind(op.GetMemoryKind());
}

bool TaIsIndirect16(const TaOp& op) {
    return op.AsRegisterIndirect() != nullptr && TaIsExternalKind(op.GetMemoryKind());
}

TaOp* TaSized(const TaOp& op, std::int32_t size) {
    TaOp* copy = op.Clone();
    // A symbol's clone starts without the memory kind the operand was seen with; the sized
    // operand is the same access and keeps it.
    if (copy->GetMemoryKind() != op.GetMemoryKind()) copy = copy->WithKind(op.GetMemoryKind());
    // The size is set last because WithKind may hand back a different operand, which must carry
    // it.
    copy->SetSize(static_cast<std::uint8_t>(size));
    return copy;
}

TaOp* TaByteOf(const TaOp& op, int index) {
    // Null from GetIndex is passed on, so callers must expect it for operands that cannot be
    // split.
    TaOp* part = op.GetIndex(TaByte{index});
    if (part != nullptr) part->SetSize(1);
    return part;
}

TaOp* TaWordOf(const TaOp& op, int index) {
    TaOp* part = op.GetIndex(TaWord{index});
    if (part != nullptr) part->SetSize(2);
    return part;
}
