#pragma once
#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/dataflow/EctValueNumber.h"

class EctContext;
class EctTracker;
class TaInstr;
class TaOp;

// What a SAM8 instruction does to the values of the registers, the flags, the page pointer and
// the bank: reads through the input context, writes through the output context. False for an
// instruction it does not model (everything the instruction writes then becomes unknown);
// resources it writes but gives no value become unknown as well. Memory is not tracked: a read
// of memory is a value nothing is known of, and a write of memory changes no register's value.
bool TaEvaluate(const TaInstr& instr, const EctContext& input, const EctContext& output);

// The value an operand reads (`size` bytes), as far as registers and immediates tell it.
EctValueNumberPtr TaReadOperandValue(const TaOp& op, const EctContext& input, int size);

// Rewrites the instruction at the position from what the analyses know there; answers whether
// the code changed, leaving in `position` the element to examine next.
bool TaSimplify(TaInstr& instr, EctBasicBlock::Position& position, EctTracker& tracker);
