#pragma once
#include <cstdint>

class EctBitSet;

// The numbering of the runtime-library routines the code generator calls. Ids below 16 are
// intrinsics expanded in line and have no routine.
//
// The routines' register interface, which the routines of the tool kit (toolkit/src, one module
// per routine) keep and the callers rely on, in the resource numbers of TaRegisters.h:
//   - multiply, divide and remainder: one byte in R15 (left) and R13 (right); two bytes in RR14
//     and RR12; four bytes in R12-R15 and R8-R11 (the most significant byte in the lowest
//     register). The product or quotient comes back in the left operand's registers, the
//     remainder in the right one's. Division by zero, which C leaves undefined, returns with
//     some quotient and remainder.
//   - shifts by a variable count: the value in R15, RR14 or R12-R15, the count (a byte, taken
//     as unsigned) in R14, R13 or R11; the shifted value comes back in the value's registers.
//   - block moves (?NS_MOVE_*): length, destination and source where the allocation actions of
//     the block-move rules put them (R12 the length, R13 and R14/RR14 and RR12 the addresses by
//     the memories; toolkit/src/block_move.msa lists each); a destination the selection reads
//     back after the call keeps its value.
//   - sign extensions of bit fields: the operand in R15, RR14 or R12-R15, extended in place.
//   - what RoutineRegisters names as defined is all a routine may change besides the flags;
//     every other register, the register pointers and the page pointer keep their values.
struct TaIntrinsic {
    using Id = std::int32_t;
    static constexpr Id kFirstRoutine = 16;
    static constexpr Id kLastRoutine = 139;

    // The routine's external symbol, or null for an id without a routine.
    static const char* RoutineName(Id id);

    // The registers the routine of `id` reads (`uses`) and writes (`defines`), added to the two
    // sets; the flags the call changes are not among them. Ids without a routine add nothing.
    static void RoutineRegisters(Id id, EctBitSet& uses, EctBitSet& defines);
};
