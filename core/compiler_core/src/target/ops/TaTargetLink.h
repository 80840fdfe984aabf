#pragma once
#include <cstdint>
#include <string>

#include "core/compiler_core/src/target/instr/TaIntrinsic.h"

class CgCvm;
class EctBitSet;
class TaOp;

// What the target operations and the selection actions need of the target's other support: the
// page and bank handling around a two-operand instruction, runtime-routine calls, the function's
// entry and exit code, calls and argument pushes, the release of argument space and two facts
// of the function being generated. The operations sit below the target's frame and call code,
// which uses them, so they reach that support only through this link; the target connects its implementation
// (TaPagingLink over its page support) at set-up. With none connected every request is an
// internal error of the operation that made it, so a missing connection never passes as code.
class TaTargetLink {
public:
    virtual ~TaTargetLink() = default;

    // The page and bank set-up before an instruction on the two operands; answers whether either
    // had a page. `routine` names the caller in internal errors.
    virtual bool TwoOperandSetup(const char* routine, const TaOp& destination, const TaOp& source) = 0;
    // Back to bank 0 and page 0 after an arithmetic or logic instruction.
    virtual void OperationCleanup() = 0;
    // After a move: the page reset when a page was set, then bank 0.
    virtual void MoveCleanup(bool paged) = 0;
    // A call of the runtime routine with the id; its operands are already in place.
    virtual void GenIntrinsic(TaIntrinsic::Id id) = 0;
    // Releases the argument bytes earlier calls left on the stack (with `force` even a few).
    virtual void GenStackCleanup(bool force) = 0;
    // Back to page 0, so that both sides of a branch see it.
    virtual void GenClearPage() = 0;
    // The page read from (written to) for what follows, from a page number operand, and the
    // reset to page 0 after it.
    virtual void SetSourcePage(TaOp* page) = 0;
    virtual void SetDestinationPage(TaOp* page) = 0;
    virtual void ResetPage() = 0;
    // The page number a one-byte pointer of the type code reaches into `destination`, in its
    // high nibble with `highNibble`.
    virtual void PageOfType(std::int32_t typeCode, TaOp* destination, bool highNibble) = 0;
    // The entry and exit code of the function being generated.
    virtual void GenPrologue() = 0;
    virtual void GenEpilogue() = 0;
    // Opens the argument list of a call: the mark from which its pushed bytes are counted.
    virtual void BeginArguments() = 0;
    // Pushes 1 to 4 bytes of the operand, byte 0 first, keeping the frame in step.
    virtual void GenPush(std::int32_t size, TaOp* op) = 0;
    // Pushes the structure argument of `node` from the address in `source` by a copy loop,
    // with one or two scratch registers (null where the source's memory needs none).
    virtual void GenPushBlock(const CgCvm& node, TaOp* source, TaOp* counter, TaOp* temporary) = 0;
    // The call of `callee` reading the `used` registers, then the release of its arguments.
    virtual void GenCall(TaOp* callee, const EctBitSet& used) = 0;
    // The function's code-generator flag that keeps 2-byte additions of 1 and 2 as ADD/ADC.
    virtual bool NoWordIncrement() = 0;
    virtual bool IsInterruptFunction() = 0;
    // The name of the function being generated, for messages; empty when none is known.
    virtual std::string FunctionName() { return std::string(); }

    // The connected link; null when none is.
    static TaTargetLink* Get();
    // Connects a link (null disconnects) and answers the one connected before.
    static TaTargetLink* Connect(TaTargetLink* link);
};

// The connected link, or an internal error naming the routine that needed it (null then).
TaTargetLink* TaRequireTargetLink(const char* routine);
