/*
 * Declares the actions that turn matched patterns into operands and instructions. They share one
 * signature, so a table of function pointers can hold them. A record has a left, a right and a
 * value: for an operator the value is the tree node, and left and right are the records of its
 * operands. The children's actions must therefore have run first, because a parent reads the
 * operands they left behind. An action that yields a value leaves its operand in the result
 * record, while a store is run for the instructions it emits.
 */
#pragma once
#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"

// The code-generation actions of the SAM8 grammar, named by the grammar's `action RULE codegen`
// lines. Each takes the record of its pattern and the fresh result record.

// Operands formed from sub-trees.
void TaIndirectThrough(CgDerivation* below, CgDerivation* result);
void TaIndirectPaged(CgDerivation* below, CgDerivation* result);
// Takes the base register from the left record and the signed displacement from the constant on
// the right. RR4 with -2 on a node of type 10 gives an indirect operand with offset -2 and memory
// kind 10.
void TaIndirectOffset(CgDerivation* below, CgDerivation* result);
void TaNarrowByte0(CgDerivation* below, CgDerivation* result);
// Names part of the register that already holds the value and draws no new one. RR8 gives R9,
// because the SAM8 keeps the low byte of a pair in the odd register.
void TaNarrowByte0Of2(CgDerivation* below, CgDerivation* result);
// The same for a four-byte group: the result is the register operand for word 0 of the group.
void TaNarrowWord0Of4(CgDerivation* below, CgDerivation* result);
void TaSymbolDirect(CgDerivation* below, CgDerivation* result);
// Only the low byte of the constant counts, read as unsigned: 200 stays 200, and 0x1234 becomes
// 0x34.
void TaSymbolOffset(CgDerivation* below, CgDerivation* result);
// Reads the low byte as signed, so 200 (0xC8) becomes 200 - 256 = -56. The left record holds the
// cast above the variable, not the variable itself, and the operand has the cast's memory kind,
// 14, rather than the variable's, 10.
void TaSymbolSignedOffset(CgDerivation* below, CgDerivation* result);
void TaSymbolImmediate(CgDerivation* below, CgDerivation* result);
void TaSymbolImmNode(CgDerivation* below, CgDerivation* result);
// Yields an immediate, the symbol's address as a value, where TaSymbolOffset yields a memory
// operand. An offset of 200 stays 200 here as well.
void TaSymbolImmOffset(CgDerivation* below, CgDerivation* result);
// Here `below` is the record of the address operand itself, with no node above it. On core family
// 2 a register pair costs one register from the register source and one LD, and the result is a
// paged indirect operand.
void TaIndirectFromAddress(CgDerivation* below, CgDerivation* result);
void TaIndexedFromAddress(CgDerivation* below, CgDerivation* result);

// Loads, stores and register moves.
void TaLoad1(CgDerivation* below, CgDerivation* result);
// The digit is the size in bytes. The pointer operand comes from the left record, and the
// destination is drawn from the register source and left in the result. Memory is big-endian: for
// 0x3C1D at address 0x20, 0x3C is read from 0x20 and 0x1D from 0x21.
void TaLoad2(CgDerivation* below, CgDerivation* result);
void TaLoad3(CgDerivation* below, CgDerivation* result);
// Needs a four-byte register group from the register source. For 0x8A5B3C1D at 0x20, the byte 0x8A
// lies at 0x20 and 0x1D at 0x23.
void TaLoad4(CgDerivation* below, CgDerivation* result);
void TaLoadVariable1(CgDerivation* below, CgDerivation* result);
// Pointer on the left, value on the right. The stores of one, two and four bytes must not touch
// `result`, since they can be called with null.
void TaStore1(CgDerivation* below, CgDerivation* result);
// The node's access flags go onto the destination used for the store, while the child's own
// operand keeps its flags unchanged. They also alter the code: through a plain pointer pair a
// flagged store takes two LDE instead of LDEPI.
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
// Extends the sign into a four-byte group drawn from the register source: 0x7FFF gives 0x00007FFF
// and 0x8000 gives 0xFFFF8000.
void TaWiden16To32(CgDerivation* below, CgDerivation* result);
// Unlike TaNarrowByte0Of2, this puts the low byte into a newly drawn register, so 0x7FFF gives
// 0xFF there.
void TaNarrow16To8(CgDerivation* below, CgDerivation* result);
// Moves the low word into a newly drawn pair: 0x12345678 gives 0x5678.
void TaNarrow32To16(CgDerivation* below, CgDerivation* result);
void TaValueTo3(CgDerivation* below, CgDerivation* result);
// `below` is the constant's own record. The bytes do not lie in plain order: 0x010203 puts 0x01 in
// byte 0, 0x03 in byte 1 and 0x02 in byte 2 of the group. Code that takes a three-byte value apart
// has to follow this layout.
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
// CPIJE and CPIJNE also add one to the pointer register, whether or not the jump is taken, so the
// pointer no longer holds its old value afterwards.
void TaPointerEqualJumpSwapped(CgDerivation* below, CgDerivation* result);
void TaPointerDifferJump(CgDerivation* below, CgDerivation* result);
void TaPointerDifferJumpSwapped(CgDerivation* below, CgDerivation* result);

// Operations, compound assignments, read-modify-write sequences, post-increments, multiply.
void TaOperateInPlace1(CgDerivation* below, CgDerivation* result);
void TaMaskedOperation1(CgDerivation* below, CgDerivation* result);
void TaMaskedOperation2(CgDerivation* below, CgDerivation* result);
void TaMaskedOperation4(CgDerivation* below, CgDerivation* result);
void TaStepMemory(CgDerivation* below, CgDerivation* result);
void TaUpdateDirect1Value(CgDerivation* below, CgDerivation* result);
void TaUpdateDirect1(CgDerivation* below, CgDerivation* result);
void TaUpdateDirect2Value(CgDerivation* below, CgDerivation* result);
void TaWordStep(CgDerivation* below, CgDerivation* result);
void TaUpdateMemory1(CgDerivation* below, CgDerivation* result);
void TaUpdateMemory2(CgDerivation* below, CgDerivation* result);
void TaUpdateMemory4(CgDerivation* below, CgDerivation* result);
void TaUpdateRegvar1(CgDerivation* below, CgDerivation* result);
void TaUpdateRegvar2(CgDerivation* below, CgDerivation* result);
void TaUpdateRegvar4(CgDerivation* below, CgDerivation* result);
void TaReadModifyWrite1(CgDerivation* below, CgDerivation* result);
void TaReadModifyWrite2(CgDerivation* below, CgDerivation* result);
void TaReadModifyWrite4(CgDerivation* below, CgDerivation* result);
void TaPostIncrementMemory1(CgDerivation* below, CgDerivation* result);
void TaPostIncrementMemory2(CgDerivation* below, CgDerivation* result);
void TaPostIncrementMemoryWord(CgDerivation* below, CgDerivation* result);
void TaPostIncrementMemory4(CgDerivation* below, CgDerivation* result);
void TaPostIncrementRegister1(CgDerivation* below, CgDerivation* result);
void TaPostIncrementRegister2(CgDerivation* below, CgDerivation* result);
void TaPostIncrementRegister4(CgDerivation* below, CgDerivation* result);
void TaMultiply8(CgDerivation* below, CgDerivation* result);
void TaUpdateRegvarValue1(CgDerivation* below, CgDerivation* result);
void TaUpdateRegvarValue2(CgDerivation* below, CgDerivation* result);
void TaUpdateRegvarValue4(CgDerivation* below, CgDerivation* result);
void TaUpdateByteInMemoryValue(CgDerivation* below, CgDerivation* result);
void TaUpdateOffsetByte(CgDerivation* below, CgDerivation* result);
void TaAddToOffsetByte(CgDerivation* below, CgDerivation* result);
void TaSubtractFromOffsetByte(CgDerivation* below, CgDerivation* result);
