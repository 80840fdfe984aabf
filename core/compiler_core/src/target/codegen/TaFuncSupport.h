#pragma once
#include <cstdint>
#include <memory>

#include "core/compiler_core/src/target/codegen/TaFunctionFrame.h"

class BeStack;
class CgCvm;
class BeStackUsage;
class EbkSyncDebugInfo;
class EctBitSet;
class TaOp;

// What every SAM8 function passes through: its entry and exit code, pushes and pops of 1 to 4
// bytes, calls (with the tiny-function call table) and the release of the argument bytes that
// calls left on the stack. Each routine emits into the current instruction graph, keeps the
// frame-element stack in step with every change of the stack pointer, and gives each
// instruction that moves the stack pointer or saves a register its call-frame transfers.
//
// Registers are numbered as the register model does: n (0 to 15) is R(15 - n); pair 16 + k is
// RR(14 - 2k). The frame pointer is R0 with the small code model and RR2 with the large one.
class TaFuncSupport {
public:
    // Element kinds of the frame-element stack.
    enum ElementKind : std::int16_t {
        kAutoStart = 1,
        kAutoArea = 2,
        kPrologueEnd = 3,
        kArguments = 4,
        kBlock = 5,
        kTemporary = 6,
        kSavedRegisters = 7,
        kAfterState = 9,
        kStateByte = 11,
        kEntry = 12,
    };

    // The function whose code is generated now, and the receiver of the transfer lists; the
    // prologue makes the function's frame-element stack.
    static void BeginFunction(TaFunctionFrame* frame, TaTransferSink* transfers);
    static void EndFunction();
    static BeStack* Stack();
    // The function's stack depths, by run-time stack (0 CSTACK, 1 CSTACK2, 2 CSTACKN).
    static const BeStackUsage* StackUsage();
    // The function being generated, or null between functions.
    static TaFunctionFrame* CurrentFrame();

    static void GenPrologue();
    static void GenEpilogue();
    static void GenPush(std::int32_t size, TaOp* op);
    static void GenPop(std::int32_t size, TaOp* op);
    // Pushes a structure argument of the node's size by a copy loop from its last byte down to
    // its first, through the address in `source`, whose memory (the node's second operand's
    // type) decides the loop; `counter` and `temporary` are the scratch registers that memory
    // needs (null where it needs none). The source and the counter are used up.
    static void GenPushBlock(const CgCvm& node, TaOp* source, TaOp* counter, TaOp* temporary);
    // The call of `callee` reading the `used` registers, then the release of its arguments.
    static void GenCall(TaOp* callee, const EctBitSet& used);
    // An intrinsic instruction (ids 1 to 6) or the call of the runtime routine of `id` with the
    // registers the routine reads and writes; with tiny-function library calls the call goes
    // through the routine's entry in the tiny-function table.
    static void GenIntrinsic(std::int32_t id);
    // Releases the argument bytes of earlier calls: always when forced, else only above 6.
    static std::int32_t GenStackCleanup(bool force);

    // Bytes pushed; the registers the allocator used that the function must keep, or all.
    static std::int32_t SaveUsedRegs(bool all);
    static std::int32_t RestoreUsedRegs(bool all, std::int32_t popped);
    static bool IsPreservedRegister(std::int32_t r);
    static std::int32_t SaveSlotOffset(std::int32_t a);

    // The debug statement whose code is generated now: calls mark their call and return points
    // with it. The support keeps a copy.
    static void SetStatement(const EbkSyncDebugInfo* statement);

    // Forgets the tiny-function table entries of the compilation (a new object module).
    static void ResetTinyFunctionTable();
};
