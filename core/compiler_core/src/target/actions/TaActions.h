/*
 * Gives the tree rewriter one signature for turning a matched pattern into operands and machine
 * instructions. Operands travel upwards: an action reads what its children left in their records
 * and, when it yields a new operand, stores it in the result record for its parent. An action that
 * leaves the result record alone works for its effect, or changes the left operand in place and
 * lets the grammar pass that on. Registers come from one shared queue, so changing how many an
 * action takes, or in which order, shifts the registers later actions receive unless the rule's
 * allocation action changes with it.
 */
#pragma once
#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"

// The code-generation actions of the SAM8 grammar, named by the grammar's `action RULE codegen`
// lines. Each takes the record of its pattern and the fresh result record.

// Operands formed from sub-trees.
void TaIndirectThrough(CgDerivation* below, CgDerivation* result);
void TaIndirectPaged(CgDerivation* below, CgDerivation* result);
void TaIndirectOffset(CgDerivation* below, CgDerivation* result);
void TaNarrowByte0(CgDerivation* below, CgDerivation* result);
void TaNarrowByte0Of2(CgDerivation* below, CgDerivation* result);
void TaNarrowWord0Of4(CgDerivation* below, CgDerivation* result);
void TaSymbolDirect(CgDerivation* below, CgDerivation* result);
void TaSymbolOffset(CgDerivation* below, CgDerivation* result);
void TaSymbolSignedOffset(CgDerivation* below, CgDerivation* result);
void TaSymbolImmediate(CgDerivation* below, CgDerivation* result);
void TaSymbolImmNode(CgDerivation* below, CgDerivation* result);
void TaSymbolImmOffset(CgDerivation* below, CgDerivation* result);
void TaIndirectFromAddress(CgDerivation* below, CgDerivation* result);
void TaIndexedFromAddress(CgDerivation* below, CgDerivation* result);

// Loads, stores and register moves.
void TaLoad1(CgDerivation* below, CgDerivation* result);
void TaLoad2(CgDerivation* below, CgDerivation* result);
void TaLoad3(CgDerivation* below, CgDerivation* result);
void TaLoad4(CgDerivation* below, CgDerivation* result);
void TaLoadVariable1(CgDerivation* below, CgDerivation* result);
void TaStore1(CgDerivation* below, CgDerivation* result);
void TaStore2(CgDerivation* below, CgDerivation* result);
void TaStore3(CgDerivation* below, CgDerivation* result);
void TaStore4(CgDerivation* below, CgDerivation* result);
void TaStoreWide4(CgDerivation* below, CgDerivation* result);
void TaStoreVariable1(CgDerivation* below, CgDerivation* result);
void TaStoreAddressLow(CgDerivation* below, CgDerivation* result);
void TaStoreRegvar1(CgDerivation* below, CgDerivation* result);
void TaStoreRegvar2(CgDerivation* below, CgDerivation* result);
void TaStoreRegvar4(CgDerivation* below, CgDerivation* result);
void TaCopyMemory1(CgDerivation* below, CgDerivation* result);
void TaCopyMemory2(CgDerivation* below, CgDerivation* result);
void TaWiden16To32(CgDerivation* below, CgDerivation* result);
void TaNarrow16To8(CgDerivation* below, CgDerivation* result);
void TaNarrow32To16(CgDerivation* below, CgDerivation* result);
void TaValueTo3(CgDerivation* below, CgDerivation* result);
void TaConstant3(CgDerivation* below, CgDerivation* result);
void TaJoin3(CgDerivation* below, CgDerivation* result);

// Labels, jumps, conditions and conditional branches.
void TaPlaceLabel(CgDerivation* below, CgDerivation* result);
void TaJump(CgDerivation* below, CgDerivation* result);
void TaJoin1(CgDerivation* below, CgDerivation* result);
void TaJoin2(CgDerivation* below, CgDerivation* result);
void TaJoin4(CgDerivation* below, CgDerivation* result);
void TaJumpIfTrue(CgDerivation* below, CgDerivation* result);
void TaJumpIfFalse(CgDerivation* below, CgDerivation* result);
void TaCompareJump2(CgDerivation* below, CgDerivation* result);
void TaCompareJumpNot2(CgDerivation* below, CgDerivation* result);
void TaCompareJump4(CgDerivation* below, CgDerivation* result);
void TaCompareJumpNot4(CgDerivation* below, CgDerivation* result);
void TaSubtractJump2(CgDerivation* below, CgDerivation* result);
void TaSubtractJumpNot2(CgDerivation* below, CgDerivation* result);
void TaSubtractJump4(CgDerivation* below, CgDerivation* result);
void TaSubtractJumpNot4(CgDerivation* below, CgDerivation* result);
void TaZeroJump4(CgDerivation* below, CgDerivation* result);
void TaNonZeroJump4(CgDerivation* below, CgDerivation* result);
void TaZeroJumpScratch4(CgDerivation* below, CgDerivation* result);
void TaNonZeroJumpScratch4(CgDerivation* below, CgDerivation* result);
void TaZeroJump2(CgDerivation* below, CgDerivation* result);
void TaNonZeroJump2(CgDerivation* below, CgDerivation* result);
void TaCompareBytes(CgDerivation* below, CgDerivation* result);
void TaByteTruth(CgDerivation* below, CgDerivation* result);
void TaWordNegative(CgDerivation* below, CgDerivation* result);
void TaWordTruthInPlace(CgDerivation* below, CgDerivation* result);
void TaWordTruth(CgDerivation* below, CgDerivation* result);
void TaLongTruthInPlace(CgDerivation* below, CgDerivation* result);
void TaLongTruth(CgDerivation* below, CgDerivation* result);
void TaEqualCondition(CgDerivation* below, CgDerivation* result);
void TaNotEqualCondition(CgDerivation* below, CgDerivation* result);
void TaOrderedCondition(CgDerivation* below, CgDerivation* result);
void TaSwappedCondition(CgDerivation* below, CgDerivation* result);
void TaCompareCondition(CgDerivation* below, CgDerivation* result);
void TaFloatCondition(CgDerivation* below, CgDerivation* result);
void TaSymbolBit0(CgDerivation* below, CgDerivation* result);
void TaSymbolShiftedBit(CgDerivation* below, CgDerivation* result);
void TaBitsEqual(CgDerivation* below, CgDerivation* result);
void TaBitsDiffer(CgDerivation* below, CgDerivation* result);
void TaByteMaskTruth(CgDerivation* below, CgDerivation* result);
void TaBitTruth(CgDerivation* below, CgDerivation* result);
void TaJumpIfBitSet(CgDerivation* below, CgDerivation* result);
void TaJumpIfBitClear(CgDerivation* below, CgDerivation* result);
void TaDecrementJumpNonZero(CgDerivation* below, CgDerivation* result);
void TaDecrementJumpZero(CgDerivation* below, CgDerivation* result);
void TaRegvarIndirect(CgDerivation* below, CgDerivation* result);
// Compare a register with the byte at a pointer register and jump: CPIJE and CPIJNE.
void TaPointerEqualJump(CgDerivation* below, CgDerivation* result);
void TaPointerEqualJumpSwapped(CgDerivation* below, CgDerivation* result);
void TaPointerDifferJump(CgDerivation* below, CgDerivation* result);
void TaPointerDifferJumpSwapped(CgDerivation* below, CgDerivation* result);

// Function entry and exit, return values, calls and argument lists.
void TaFunctionEntry(CgDerivation* below, CgDerivation* result);
void TaFunctionExit(CgDerivation* below, CgDerivation* result);
void TaReturnValue1(CgDerivation* below, CgDerivation* result);
void TaReturnValue2(CgDerivation* below, CgDerivation* result);
void TaReturnValue3(CgDerivation* below, CgDerivation* result);
void TaReturnValue4(CgDerivation* below, CgDerivation* result);
void TaCall(CgDerivation* below, CgDerivation* result);
void TaArgumentsStart(CgDerivation* below, CgDerivation* result);
void TaRegisterArgument(CgDerivation* below, CgDerivation* result);
void TaPagedAddressArgument(CgDerivation* below, CgDerivation* result);
void TaWidePagedAddressArgument(CgDerivation* below, CgDerivation* result);
void TaPushImmediate4(CgDerivation* below, CgDerivation* result);
void TaPush1(CgDerivation* below, CgDerivation* result);
void TaPush2(CgDerivation* below, CgDerivation* result);
void TaPush4(CgDerivation* below, CgDerivation* result);

// Operations, compound assignments, read-modify-write sequences, post-increments, multiply.
void TaOperateInPlace1(CgDerivation* below, CgDerivation* result);
// A node of kind 27 whose second operand is a constant has its right operand passed through
// TaWidenAndMask first; other nodes use the right operand as it stands. The operation then changes
// the left operand in place. No register is taken and the result record is not set, because the
// copy action yields the left value. The 1, 2 and 4 byte forms differ only in the size they hand
// to BinOp.
void TaMaskedOperation1(CgDerivation* below, CgDerivation* result);
void TaMaskedOperation2(CgDerivation* below, CgDerivation* result);
void TaMaskedOperation4(CgDerivation* below, CgDerivation* result);
// The right child's record can hold either a bare constant's node or an operand made by an action.
// The two are told apart by comparing the record's pointer with the node's second operand: if they
// are equal, the constant's word 0 becomes an unsigned char immediate. Without that test a tree
// node would be used as an operand. The byte is updated in memory, with no register and no result.
void TaStepMemory(CgDerivation* below, CgDerivation* result);
// The operation runs on the memory byte first and the load follows, so the register receives the
// new value. The left operand keeps its own kind and only gains the node's access flags, unlike
// the TaUpdateMemory actions, which view it with the kind of the node's first operand.
void TaUpdateDirect1Value(CgDerivation* below, CgDerivation* result);
// Does the same in-place update as TaUpdateDirect1Value but takes no register and sets no result,
// so it fits only a rule whose value nobody reads.
void TaUpdateDirect1(CgDerivation* below, CgDerivation* result);
// Unlike the byte form, the word is loaded, changed in the register and stored back, so the
// register already holds the new value and no second load is needed. The right operand is read
// after the load, so it must not share the fresh register.
void TaUpdateDirect2Value(CgDerivation* below, CgDerivation* result);
// Picks INCW when exactly one of "the operation is an addition" and "the constant is -1" holds,
// otherwise DECW. Adding 1 and subtracting -1 give INCW; adding -1 and subtracting 1 give DECW.
// The constant is cut to 16 bits before the test, so 0xFFFFFFFF counts as -1 just as 0xFFFF does.
// Any other constant is treated as 1, so the rule must match only 1 and -1. The right child must
// be a bare constant, since its record is read as a node.
void TaWordStep(CgDerivation* below, CgDerivation* result);
// Hands the memory operand itself to BinOp as the destination. The action takes no register from
// the queue and yields no value, which is what separates it from TaReadModifyWrite1.
void TaUpdateMemory1(CgDerivation* below, CgDerivation* result);
void TaUpdateMemory2(CgDerivation* below, CgDerivation* result);
void TaUpdateMemory4(CgDerivation* below, CgDerivation* result);
// The left child is a bare register variable, so its record starts out holding a node. The action
// looks up the variable's register through the node's register handle and overwrites the record
// with that register operand. This can be done only once per record, because a second lookup would
// read the operand as a node. The access flags go on a copy, so the register left in the record
// does not carry them.
void TaUpdateRegvar1(CgDerivation* below, CgDerivation* result);
void TaUpdateRegvar2(CgDerivation* below, CgDerivation* result);
void TaUpdateRegvar4(CgDerivation* below, CgDerivation* result);
// Loads the memory into a fresh register, operates there, stores the register back and yields it,
// so the result is the new value. The load and the store each get their own memory view. The right
// operand is used after the load and the address again after the operation, so neither may share
// the fresh register.
void TaReadModifyWrite1(CgDerivation* below, CgDerivation* result);
void TaReadModifyWrite2(CgDerivation* below, CgDerivation* result);
// One entry of the queue covers all four bytes. The width comes from the size given to the moves
// and to BinOp, not from the number of registers taken.
void TaReadModifyWrite4(CgDerivation* below, CgDerivation* result);
// Yields the old value with a single register: load, apply the step, store, then apply the negated
// step to the register only. With 5 in memory and an added step of 1, the register goes 5, 6, 6 is
// stored, and adding -1 brings the register back to 5. The store must come before the undo, or
// memory would keep the old value. A byte that wraps still comes back: 255 becomes 0, and adding
// -1 gives 255 again.
void TaPostIncrementMemory1(CgDerivation* below, CgDerivation* result);
// The step is passed as an unsigned char immediate, but its negation as a signed char, because
// undoing a step of 1 needs -1. The operation type stays the same for both, so a subtraction is
// undone by subtracting the negated step.
void TaPostIncrementMemory2(CgDerivation* below, CgDerivation* result);
// Follows the same path as TaPostIncrementMemory2 but gives both the step and its negation the
// kind int. An int can hold steps that a char cannot, such as 300 and its undo value -300.
void TaPostIncrementMemoryWord(CgDerivation* below, CgDerivation* result);
void TaPostIncrementMemory4(CgDerivation* below, CgDerivation* result);
// Copies the old value to a fresh register first and then steps the left operand itself, so
// nothing has to be undone as in the memory forms. Swapping the two would yield the new value. The
// step lands on the child's own operand, not on a copy, because the variable must change.
void TaPostIncrementRegister1(CgDerivation* below, CgDerivation* result);
// For 2 and 4 bytes the copy reads through a flagged clone brought to the right size by TaSized,
// while the byte form reads the left operand directly. The clone serves only the read; the step is
// still applied to the original operand.
void TaPostIncrementRegister2(CgDerivation* below, CgDerivation* result);
void TaPostIncrementRegister4(CgDerivation* below, CgDerivation* result);
// Takes two queue entries, the pair first and the result register second, and the allocation must
// request them in that order. Only byte 0 of the product is kept: 20 times 13 is 260, or 0x0104,
// so the pair holds 1 and 4 and the result is 4. That low byte is the same for signed and unsigned
// factors. The right operand is read after the pair's high register is loaded, so it must not lie
// there.
void TaMultiply8(CgDerivation* below, CgDerivation* result);
// Multiply, divide and remainder of 1, 2 and 4 bytes by a runtime routine.
void TaLibraryOperation1(CgDerivation* below, CgDerivation* result);
// Takes one register and leaves it unused, where the 1-byte form takes three and the 4-byte form
// none. These counts mirror the allocation actions; with one take fewer, the next action would
// receive a register meant for this call. The takes come before the target link is requested, so
// the queue stays in step even when no link is returned and no call is generated.
void TaLibraryOperation2(CgDerivation* below, CgDerivation* result);
void TaLibraryOperation4(CgDerivation* below, CgDerivation* result);
// Shares its body with the arithmetic forms because the routine is chosen from the node by
// get_libcall_type_P03, not by the action. Like the 2-byte operation, it uses up one queue entry.
void TaLibraryConversion(CgDerivation* below, CgDerivation* result);
// The fresh register is taken first but written last: the variable is changed in its own register,
// then its new value is copied out. The copy reads a clone that carries the variable's access
// flags and the kind of the node's first operand. The variable and the result end up in separate
// registers, so a later change to the variable does not alter the yielded value.
void TaUpdateRegvarValue1(CgDerivation* below, CgDerivation* result);
void TaUpdateRegvarValue2(CgDerivation* below, CgDerivation* result);
void TaUpdateRegvarValue4(CgDerivation* below, CgDerivation* result);
// An immediate of exactly 1 is applied to the memory byte directly and the new value loaded
// afterwards. Any other right operand, including an immediate such as 5 or one that is no
// immediate at all, goes through the register: load, operate, store. Both paths use the one
// register taken at the start, so the allocation need not know which will run, and both yield the
// new value.
void TaUpdateByteInMemoryValue(CgDerivation* below, CgDerivation* result);
// Loads both bytes of the address but operates on byte 0 alone, so a carry does not reach the
// page: 0x12FF plus 1 becomes 0x1200, not 0x1300. Both bytes are then stored back, and the
// register yields the complete new address.
void TaUpdateOffsetByte(CgDerivation* below, CgDerivation* result);
// Emits a single ADD on byte 0 of the left operand, seen as two bytes, with no follow-up for the
// carry: 0x12F0 plus 0x20 gives 0x1210. The left operand changes in place, and no register is
// taken. BinOp is bypassed, so the right operand must already be one that ADD can take.
void TaAddToOffsetByte(CgDerivation* below, CgDerivation* result);
// Mirrors TaAddToOffsetByte with SUB, and a borrow is likewise dropped: 0x1205 minus 0x10 gives
// 0x12F5, still in page 0x12.
void TaSubtractFromOffsetByte(CgDerivation* below, CgDerivation* result);

// Leaves and address trees, memory operands, loads and register variables.
void TaImm8(CgDerivation* below, CgDerivation* result);
void TaConst8(CgDerivation* below, CgDerivation* result);
void TaConstWhole(CgDerivation* below, CgDerivation* result);
void TaConstSum(CgDerivation* below, CgDerivation* result);
void TaSymbolPlusConstant(CgDerivation* below, CgDerivation* result);
void TaImm16(CgDerivation* below, CgDerivation* result);
void TaImm32(CgDerivation* below, CgDerivation* result);
void TaImmediateOf(CgDerivation* below, CgDerivation* result);
void TaAbsInd8(CgDerivation* below, CgDerivation* result);
void TaCallTargetImm(CgDerivation* below, CgDerivation* result);
void TaCallTargetDirect(CgDerivation* below, CgDerivation* result);
void TaPointerFromSymbol(CgDerivation* below, CgDerivation* result);
void TaIndexedBySymbol(CgDerivation* below, CgDerivation* result);
void TaFrameElementSmall(CgDerivation* below, CgDerivation* result);
void TaFrameElementLarge(CgDerivation* below, CgDerivation* result);
void TaIndexedTiny(CgDerivation* below, CgDerivation* result);
void TaIndexedByOperand(CgDerivation* below, CgDerivation* result);
void TaSymbolAddressInRegister(CgDerivation* below, CgDerivation* result);
void TaPagedIndexed(CgDerivation* below, CgDerivation* result);
void TaPagedIndexedSum(CgDerivation* below, CgDerivation* result);
void TaSymbolPlusRegister(CgDerivation* below, CgDerivation* result);
void TaAddBytes(CgDerivation* below, CgDerivation* result);
void TaWordOperation(CgDerivation* below, CgDerivation* result);
void TaMemoryOperand(CgDerivation* below, CgDerivation* result);
void TaFrameAddress(CgDerivation* below, CgDerivation* result);
void TaChainLoad1(CgDerivation* below, CgDerivation* result);
void TaChainLoad2(CgDerivation* below, CgDerivation* result);
void TaChainLoad4(CgDerivation* below, CgDerivation* result);
void TaRegvarLeaf(CgDerivation* below, CgDerivation* result);
void TaRegvarRead(CgDerivation* below, CgDerivation* result);

// Accesses through a pointer stepped with them, and stores of a paged address's low byte.
void TaPushIncrement(CgDerivation* below, CgDerivation* result);
void TaPushDecrement(CgDerivation* below, CgDerivation* result);
void TaPopIncrement1(CgDerivation* below, CgDerivation* result);
void TaPopIncrement2(CgDerivation* below, CgDerivation* result);
void TaPopDecrement1(CgDerivation* below, CgDerivation* result);
void TaCopyPopIncrement1(CgDerivation* below, CgDerivation* result);
void TaCopyPopIncrement2(CgDerivation* below, CgDerivation* result);
void TaCopyPopDecrement1(CgDerivation* below, CgDerivation* result);
void TaCopyPopDecrementRegvar2(CgDerivation* below, CgDerivation* result);
void TaLoadIncrementRegvar(CgDerivation* below, CgDerivation* result);
void TaLoadPostIncrementMemory(CgDerivation* below, CgDerivation* result);
void TaStoreAddressLowValue(CgDerivation* below, CgDerivation* result);
void TaStoreAddressLowEffect(CgDerivation* below, CgDerivation* result);

// Short shifts, negation and complement, widening conversions.
void TaShiftByteByOne(CgDerivation* below, CgDerivation* result);
void TaShiftPairByOne(CgDerivation* below, CgDerivation* result);
void TaShiftRightByEight(CgDerivation* below, CgDerivation* result);
void TaUnary1(CgDerivation* below, CgDerivation* result);
void TaUnary2(CgDerivation* below, CgDerivation* result);
void TaUnary4(CgDerivation* below, CgDerivation* result);
void TaWidenUnsigned8To16(CgDerivation* below, CgDerivation* result);
void TaWidenSigned8To16(CgDerivation* below, CgDerivation* result);
void TaWidenPagedAddress(CgDerivation* below, CgDerivation* result);
void TaWiden16To32Unsigned(CgDerivation* below, CgDerivation* result);
void TaWiden24To32(CgDerivation* below, CgDerivation* result);
void TaShiftRoutine1(CgDerivation* below, CgDerivation* result);
void TaShiftRoutine2(CgDerivation* below, CgDerivation* result);
void TaShiftRoutine4(CgDerivation* below, CgDerivation* result);
void TaShiftByMultiply(CgDerivation* below, CgDerivation* result);

// Generic pointers.
void TaGenericAddress(CgDerivation* below, CgDerivation* result);
void TaTinyToGeneric(CgDerivation* below, CgDerivation* result);
void TaPagedToGeneric(CgDerivation* below, CgDerivation* result);
void TaNearToGeneric(CgDerivation* below, CgDerivation* result);
void TaCodeToGeneric(CgDerivation* below, CgDerivation* result);
void TaGenericToByte(CgDerivation* below, CgDerivation* result);
void TaGenericToWord(CgDerivation* below, CgDerivation* result);
void TaLongToGeneric(CgDerivation* below, CgDerivation* result);
void TaGenericAddOffset(CgDerivation* below, CgDerivation* result);
void TaGenericSubtractOffset(CgDerivation* below, CgDerivation* result);
void TaGenericLoad1(CgDerivation* below, CgDerivation* result);
void TaGenericLoad2(CgDerivation* below, CgDerivation* result);
void TaGenericLoad3(CgDerivation* below, CgDerivation* result);
void TaGenericLoad4(CgDerivation* below, CgDerivation* result);
void TaGenericStore1(CgDerivation* below, CgDerivation* result);
void TaGenericStore2(CgDerivation* below, CgDerivation* result);
void TaGenericStore3(CgDerivation* below, CgDerivation* result);
void TaGenericStore4(CgDerivation* below, CgDerivation* result);
void TaGenericPush(CgDerivation* below, CgDerivation* result);
void TaGenericEqual(CgDerivation* below, CgDerivation* result);
void TaGenericNotEqual(CgDerivation* below, CgDerivation* result);
void TaGenericLess(CgDerivation* below, CgDerivation* result);
void TaGenericGreaterEqual(CgDerivation* below, CgDerivation* result);
void TaGenericLessEqual(CgDerivation* below, CgDerivation* result);
void TaGenericGreater(CgDerivation* below, CgDerivation* result);
void TaGenericNullJump(CgDerivation* below, CgDerivation* result);
void TaGenericNonNullJump(CgDerivation* below, CgDerivation* result);
void TaGenericFalseJump(CgDerivation* below, CgDerivation* result);
void TaGenericTrueJump(CgDerivation* below, CgDerivation* result);
// Bit fields: sign extension of a field's value; one-bit fields' loads, tests, stores and
// comparison.
void TaSignExtend1(CgDerivation* below, CgDerivation* result);
void TaSignExtend2(CgDerivation* below, CgDerivation* result);
void TaSignExtend4(CgDerivation* below, CgDerivation* result);
void TaLoadBitToBit0(CgDerivation* below, CgDerivation* result);
void TaLoadBitValue(CgDerivation* below, CgDerivation* result);
void TaLoadBitGeneral(CgDerivation* below, CgDerivation* result);
void TaJumpOnRegvarBit(CgDerivation* below, CgDerivation* result);
void TaJumpOnByteBit(CgDerivation* below, CgDerivation* result);
void TaJumpOnMemoryBit(CgDerivation* below, CgDerivation* result);
void TaStoreBit0(CgDerivation* below, CgDerivation* result);
void TaStoreBitLogic(CgDerivation* below, CgDerivation* result);
void TaStoreBitConstant(CgDerivation* below, CgDerivation* result);
void TaStoreBitConstantIndirect(CgDerivation* below, CgDerivation* result);
void TaStoreBitValue(CgDerivation* below, CgDerivation* result);
void TaStoreBitValueUsed(CgDerivation* below, CgDerivation* result);
void TaCopyBit(CgDerivation* below, CgDerivation* result);
void TaCopyBitNegated(CgDerivation* below, CgDerivation* result);
void TaCompareBits(CgDerivation* below, CgDerivation* result);
// Structure copies and structure arguments.
void TaMoveTinyToTiny(CgDerivation* below, CgDerivation* result);
void TaMoveFarToTiny(CgDerivation* below, CgDerivation* result);
void TaMoveTinyToNear(CgDerivation* below, CgDerivation* result);
void TaMoveFarToNear(CgDerivation* below, CgDerivation* result);
void TaMoveTinyToPaged(CgDerivation* below, CgDerivation* result);
void TaMoveTinyToTypedPage(CgDerivation* below, CgDerivation* result);
void TaMoveFarToPaged(CgDerivation* below, CgDerivation* result);
void TaMoveFarToTypedPage(CgDerivation* below, CgDerivation* result);
void TaMovePagedToTiny(CgDerivation* below, CgDerivation* result);
void TaMoveTypedPageToTiny(CgDerivation* below, CgDerivation* result);
void TaMovePagedToNear(CgDerivation* below, CgDerivation* result);
void TaMoveTypedPageToNear(CgDerivation* below, CgDerivation* result);
void TaMovePagedToPaged(CgDerivation* below, CgDerivation* result);
void TaMovePagedToTypedPage(CgDerivation* below, CgDerivation* result);
void TaMoveTypedPageToTypedPage(CgDerivation* below, CgDerivation* result);
void TaMoveTypedPageToPaged(CgDerivation* below, CgDerivation* result);
void TaMoveGenericToTiny(CgDerivation* below, CgDerivation* result);
void TaMoveGenericToNear(CgDerivation* below, CgDerivation* result);
void TaMoveGenericToPaged(CgDerivation* below, CgDerivation* result);
void TaMoveGenericToTypedPage(CgDerivation* below, CgDerivation* result);
void TaMoveTinyToGeneric(CgDerivation* below, CgDerivation* result);
void TaMoveNearToGeneric(CgDerivation* below, CgDerivation* result);
void TaMoveCodeToGeneric(CgDerivation* below, CgDerivation* result);
void TaMovePagedToGeneric(CgDerivation* below, CgDerivation* result);
void TaMoveTypedPageToGeneric(CgDerivation* below, CgDerivation* result);
void TaMoveGenericToGeneric(CgDerivation* below, CgDerivation* result);
void TaPushBlock(CgDerivation* below, CgDerivation* result);
void TaPushBlockFromNear(CgDerivation* below, CgDerivation* result);
void TaPushBlockFromPage(CgDerivation* below, CgDerivation* result);
// Intrinsic functions and inline assembler.
void TaIntrinsicStatement(CgDerivation* below, CgDerivation* result);
void TaGetInterruptState(CgDerivation* below, CgDerivation* result);
void TaSetInterruptState(CgDerivation* below, CgDerivation* result);
void TaFabs(CgDerivation* below, CgDerivation* result);
void TaDoubleNormalizeExponent(CgDerivation* below, CgDerivation* result);
void TaDoubleAddExponent(CgDerivation* below, CgDerivation* result);
void TaDoubleGetExponent(CgDerivation* below, CgDerivation* result);
void TaDelay(CgDerivation* below, CgDerivation* result);
void TaLongDelay(CgDerivation* below, CgDerivation* result);
void TaInlineAssembler(CgDerivation* below, CgDerivation* result);

// Switches: the form chosen for the node, with the registers its rule allocated.
void TaSwitchPlain(CgDerivation* below, CgDerivation* result);
void TaSwitchTwoPairs(CgDerivation* below, CgDerivation* result);
void TaSwitchScratchByte(CgDerivation* below, CgDerivation* result);
void TaSwitchTargetPair(CgDerivation* below, CgDerivation* result);

// Constructs of later steps reached by the selection anyway: refused by name.
void TaRefuseIntrinsic(CgDerivation* below, CgDerivation* result);
