/*
 * Generates the machine code that builds and takes down a SAM8 function's stack frame, passes and
 * releases arguments, copies blocks onto the stack and makes calls. While instructions are
 * emitted, a compile-time stack of elements mirrors what the running code has pushed, and stack
 * pointer moves are attached to the instructions as call-frame transfers. BeginFunction must come
 * first; GenPrologue then lays down marks from which GenEpilogue and RestoreUsedRegs later measure
 * distances, and EndFunction drops the state. That state is one static object, so one function is
 * generated at a time, while the tiny-function table lives on until reset.
 */
#include "core/compiler_core/src/target/codegen/TaFuncSupport.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/backend/forest/BeStack.h"
#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/graph/EbkSyncNode.h"
#include "core/compiler_core/src/regset/EctBitSet.h"
#include "core/compiler_core/src/target/codegen/TaPaging.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/ops/TaCond.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

namespace {

using namespace TaInstrSet;
using TaResource::R;
using TaResource::RR;

// Special function registers: the stack pointer as a word (high byte at 0xD8) and its low
// byte, and the register saved around monitor functions on the cores with banks.
constexpr std::uint32_t kStackPointer = 0xD8;
constexpr std::uint32_t kStackPointerLow = 0xD9;
constexpr std::uint32_t kInterruptMask = 0xDE;
constexpr std::uint32_t kRiCore = 2;
// Target messages.
constexpr std::uint16_t kMessageStackCorrupt = 4;
constexpr std::uint16_t kMessageAutoAreaTooBig = 9;
// The frame pointer: R0, or the pair RR2 of R2 (high) and R3 (low).
constexpr std::int32_t kFramePointerSmall = R(0);
constexpr std::int32_t kFramePointerHigh = R(2);
constexpr std::int32_t kFramePointerLow = R(3);
// The register the epilogue and the call code pop released bytes into; never preserved.
constexpr std::int32_t kScratch = R(10);
constexpr std::int32_t kScratchPair = RR(10);
// The operation class of an addition for TaSupport::BinOp.
constexpr std::int32_t kAddOperation = 0;
// Call-frame offset of the first byte a function pushes: below the return address.
constexpr std::int32_t kFirstSlot = -3;

// One key per run-time stack: CSTACK, CSTACK2 and CSTACKN.
const BeStackKey& StackKey() {
    static const BeStackKey keys[] = {BeStackKey(0), BeStackKey(1), BeStackKey(2)};
    const TaGlobalState& state = TaGlobalState::Instance();
    // The code model decides first, so the core family matters only with the small model.
    if (state.codeModel != 0)
        return keys[2];
    return state.coreFamily == 2 ? keys[0] : keys[1];
}

// What the generators share about the function in progress. The frame and the transfer sink are
// borrowed and must outlive the function's generation. The stack is built on the address of the
// usage, so the usage is declared first and is destroyed last.
struct FunctionState {
    TaFunctionFrame* frame = nullptr;
    TaTransferSink* transfers = nullptr;
    // The stack depths of the function, and the elements its code has pushed.
    std::unique_ptr<BeStackUsage> usage;
    std::unique_ptr<BeStack> stack;
    // The call-frame offsets at which the prologue saved registers: the frame pointer's bytes,
    // then the preserved registers in push order.
    std::map<std::int32_t, std::int32_t> saveOffsets;
    // 0, 1 or 2. These bytes have no stack element, so SaveUsedRegs subtracts them itself to find
    // the slot of the first saved register.
    std::int32_t framePointerBytes = 0;
    // An own copy of the current statement's debug information, or null; GenCall puts its call and
    // return points into the graph only when it is set.
    std::unique_ptr<EbkSyncDebugInfo> statement;
};

FunctionState& State() {
    static FunctionState state;
    return state;
}

// The names that already have a table entry. Runtime routines and tiny callees share the set, and
// it outlasts a function so that later functions of the module reuse the entries.
std::set<std::string>& TinyFunctionTable() {
    static std::set<std::string> names;
    return names;
}

bool LargeCode() { return TaGlobalState::Instance().codeModel != 0; }
std::uint32_t Core() { return TaGlobalState::Instance().coreFamily; }

TaOp* Reg(std::int32_t r) { return TaOpRegister::Create(r); }
// The mask lets callers split a word without care: for 300 (0x12C), Imm(300) is 0x2C and Imm(300
// >> 8) is 0x01.
TaOp* Imm(std::uint32_t value) { return new TaOpConstantImm(value & 0xFF, TaParst::kUnsignedChar); }
TaOp* Sfr(std::uint32_t address) { return new TaOpConstant(address, TaParst::kBank0); }

void Comment(const std::string& text) {
    if (EbkNodeContainer* sink = TaSupport::CurrentContainer())
        sink->NewCommentNode(text);
}

std::string Format(const char* format, std::int32_t value) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}

// The delta is the number of bytes the stack has grown: positive for a push, negative for a pop or
// release.
TaTransfer Cfa(std::int32_t delta) { return {TaTransfer::kCfa, delta}; }
TaTransfer Save(std::int32_t r, std::int32_t offset) { return {TaTransfer::kSave, offset, r}; }
// Mark(false) opens a stretch in which the stack pointer's moves are not noted one by one, and
// Mark(true) closes it together with a Cfa that gives the sum.
TaTransfer Mark(bool flag) { return {TaTransfer::kMark, 0, -1, flag}; }

// Emits the instruction and attaches the transfers to its node; a CFA move of 0 drops out.
void Emit(TaInstr* instruction, TaTransferList transfers = {}) {
    EbkNode* node = TaSupport::Emit(instruction);
    std::erase_if(transfers, [](const TaTransfer& t) { return t.kind == TaTransfer::kCfa && t.value == 0; });
    FunctionState& state = State();
    // Without a node or a sink the transfers are dropped and the instruction stays as it is, so
    // the code does not depend on whether call-frame information is wanted.
    if (node == nullptr || transfers.empty() || state.transfers == nullptr)
        return;
    if (EbkCodeNode* code = node->AsCodeNode())
        state.transfers->Attach(code, transfers);
}

// A word move with its transfers: LDW, or on the sam8xri cores, which have no LDW, the high byte
// and then the low byte, the transfers on the second.
void MoveWord(TaOp* destination, TaOp* source, TaTransferList transfers = {}) {
    if (Core() != 2) return Emit(new LDW(destination, source), transfers);
    const TaOp* d = TaSized(*destination, 2);
    const TaOp* s = TaSized(*source, 2);
    Emit(new LD(TaByteOf(*d, 1), TaByteOf(*s, 1)));
    // A stack pointer destination is complete only once its low byte has been written, so its move
    // belongs to this instruction.
    Emit(new LD(TaByteOf(*d, 0), TaByteOf(*s, 0)), transfers);
}

// The elements left at the function's end go with its stack.
void DropStack() {
    FunctionState& state = State();
    if (state.stack)
        while (state.stack->Count() > 0) state.stack->Pop();
    // The stack holds a pointer to the usage, so it has to go first.
    state.stack.reset();
    state.usage.reset();
}

// Starts an empty stack model with a fresh depth count. Elements of an earlier stack are lost, so
// GenPrologue calls this before it pushes its first mark.
BeStack& NewStack() {
    FunctionState& state = State();
    DropStack();
    state.usage = std::make_unique<BeStackUsage>(&StackKey());
    state.stack = std::make_unique<BeStack>(state.usage.get());
    return *state.stack;
}

// Makes a stack when there is none, so that pushes and pops generated without a prologue still
// have something to be counted on.
BeStack& Stack() {
    FunctionState& state = State();
    return state.stack ? *state.stack : NewStack();
}

// Bytes the prologue pushes without an element of their own (the frame pointer, a monitor's
// interrupt state) still count in the function's stack depth.
void CountUnlisted(std::int32_t bytes) {
    // SizeToElement does not see these bytes. Code that needs them adds them by hand, as
    // SaveUsedRegs does with framePointerBytes and GenEpilogue with the monitor's byte.
    if (FunctionState& state = State(); state.usage)
        state.usage->AddDepth(StackKey(), bytes);
}

// The bytes of the arguments pushed for the call being made: the elements above its argument
// mark, or none without one.
std::int32_t ArgumentBytes() {
    BeStack& stack = Stack();
    std::int32_t bytes = 0;
    for (auto element = stack.Top(); element != stack.End(); ++element) {
        // The mark's own size is left out: two one-byte temporaries above it give 2. If the loop
        // ends without meeting a mark, the sum is discarded, because the bytes then belong to no
        // call.
        if (element->kind == TaFuncSupport::kArguments)
            return bytes;
        bytes += element->size;
    }
    return 0;
}

// The call's frames for the module's function table: the caller's depth apart from the
// arguments, and the arguments; the callee when the call names a function.
TaCallFrames CallFrames(const TaOp* callee) {
    FunctionState& state = State();
    const std::int32_t arguments = ArgumentBytes();
    const std::uint32_t depth = state.usage ? state.usage->Current(StackKey().Index()) : 0;
    TaCallFrames frames;
    if (const TaOpSymbol* symbol = callee->AsSymbol() != nullptr ? callee->AsSymbol() : callee->AsSymbolImm())
        frames.callee = symbol->Symbol();
    // With a depth of 20 bytes of which 6 are arguments, the caller's frame is made from 14 and
    // the callee's from 6, so the argument bytes are not counted twice.
    frames.callerFrame = state.frame->StackFrame(depth - static_cast<std::uint32_t>(arguments));
    frames.calleeFrame = state.frame->StackFrame(static_cast<std::uint32_t>(arguments));
    return frames;
}

// Needs a function in progress: the pointer is set by BeginFunction and cleared by EndFunction.
TaFunctionFrame& Frame() { return *State().frame; }

bool Used(std::int32_t r) { return Frame().RegisterUsed(r); }

// In the large code model R2 and R3 serve as the frame pointer only together; one of them alone is
// an ordinary register.
bool HasFramePointer() {
    return LargeCode() ? Used(kFramePointerHigh) && Used(kFramePointerLow) : Used(kFramePointerSmall);
}

// GenPrologue and GenEpilogue must ask the same question here: for main and tasks no
// kSavedRegisters element is pushed, so RestoreUsedRegs would have nothing to measure.
bool SavesRegisters() { return !Frame().IsMain() && !Frame().IsTask(); }

// The byte registers a parameter location code occupies.
std::vector<std::int32_t> ParameterRegisters(std::int32_t code) {
    // The answer bars registers from being preserved, see IsPreservedRegister: code 31, for
    // example, bars R4 to R7. A code that is not listed bars none.
    switch (code) {
        case 15: return {R(9)};
        case 16:
        case 33: return {R(8)};
        case 17: return {R(7)};
        case 18: return {R(6)};
        case 19: return {R(5)};
        case 20: return {R(4)};
        case 6:
        case 21: return {R(1)};
        case 22: return {R(4), R(5)};
        case 23: return {R(6), R(7)};
        case 24:
        case 30: return {R(8), R(9)};
        case 31: return {R(4), R(5), R(6), R(7)};
        default: return {};
    }
}

// SaveUsedRegs and RestoreUsedRegs both choose through this test, which keeps their pushes and
// pops matched. With `all`, as for interrupts, a used register is kept even if a normal call may
// overwrite it.
bool SelectedForSave(std::int32_t r, bool all) { return Used(r) && (all || TaFuncSupport::IsPreservedRegister(r)); }

// Moves the stack pointer down by `size` bytes, which must be positive. The contents of the new
// bytes are undefined, so a small area is made by pushing whatever register is at hand. The way
// chosen for larger ones depends on which registers may be overwritten at this point.
void AllocateAutoArea(std::int32_t size, bool monitor, bool interrupt) {
    if (!LargeCode()) {
        if (size == 1) {
            Emit(new PUSHPOP(TaOpcode::PUSH, Reg(kFramePointerSmall)), {Cfa(1)});
            return;
        }
        // Imm keeps one byte, so a larger area cannot be subtracted here: 256 would turn into 0.
        if (size > 255)
            MsConsole::Instance().Report(MsConsole::Level::Fatal, MsMessageId("Ta", kMessageAutoAreaTooBig),
                                         Frame().Position(), static_cast<const char*>(nullptr),
                                         static_cast<const quillc::PaSymbol*>(nullptr));
        Emit(new ARITH(TaOpcode::SUB, Sfr(kStackPointerLow), Imm(size)), {Cfa(size)});
        return;
    }
    const auto pushBytes = [&] {
        for (std::int32_t k = 0; k < size; ++k) Emit(new PUSHPOP(TaOpcode::PUSH, Reg(kFramePointerSmall)), {Cfa(1)});
    };
    if (size < 7) {
        pushBytes();
        return;
    }
    // A pair the function keeps anyway may carry the stack pointer's arithmetic.
    for (std::int32_t pair : {RR(8), RR(6), RR(4)}) {
        // Both bytes must be used, because SaveUsedRegs stores only used registers, and preserved,
        // because a register that is not preserved may hold an incoming parameter. Such a pair has
        // already been saved when the area is made and can be overwritten.
        const std::int32_t low = TaResource::ByteOf(pair, 0);
        const std::int32_t high = TaResource::ByteOf(pair, 1);
        if (!Used(low) || !Used(high) || !TaFuncSupport::IsPreservedRegister(low) ||
            !TaFuncSupport::IsPreservedRegister(high))
            continue;
        // Monitors and interrupts do the arithmetic on the stack pointer itself, further down. A
        // monitor has emitted DI by now, so no interrupt can come between the two halves of its
        // change.
        if (monitor || interrupt)
            break;
        MoveWord(Reg(pair), Sfr(kStackPointer));
        // The subtraction is done in the pair and the stack pointer is written afterwards with the
        // finished value. For 300 bytes, SUB takes 0x2C from the low byte and SBC takes 0x01 and
        // the borrow from the high byte.
        Emit(new ARITH(TaOpcode::SUB, Reg(low), Imm(size)));
        Emit(new ARITH(TaOpcode::SBC, Reg(high), Imm(size >> 8)));
        MoveWord(Sfr(kStackPointer), Reg(pair), {Cfa(size)});
        return;
    }
    if (monitor || interrupt) {
        // The low byte goes first because SBC needs its borrow; the move is noted on the second
        // instruction, when both bytes are right.
        Emit(new ARITH(TaOpcode::SUB, Sfr(kStackPointerLow), Imm(size)));
        Emit(new ARITH(TaOpcode::SBC, Sfr(kStackPointer), Imm(size >> 8)), {Cfa(size)});
        return;
    }
    if (HasFramePointer()) {
        // The frame pointer moves down to the new stack top and back.
        const std::int32_t w = Stack().SizeToElement(TaFuncSupport::kEntry);
        // w reaches from the top down to the entry mark and so covers the saved registers as well
        // as the area, whose element GenPrologue has already pushed. With 3 saved bytes and an
        // area of 20 it is 23, the distance from the frame pointer to the new top, while the stack
        // itself grows by only 20.
        Emit(new ARITH(TaOpcode::SUB, Reg(kFramePointerLow), Imm(w)));
        Emit(new ARITH(TaOpcode::SBC, Reg(kFramePointerHigh), Imm(w >> 8)));
        MoveWord(Sfr(kStackPointer), Reg(RR(2)), {Cfa(size)});
        Emit(new ARITH(TaOpcode::ADD, Reg(kFramePointerLow), Imm(w)));
        Emit(new ARITH(TaOpcode::ADC, Reg(kFramePointerHigh), Imm(w >> 8)));
        return;
    }
    // With no register pair to spare, even a large area is made one push per byte.
    pushBytes();
}

// Gives back `a` bytes, the reverse of AllocateAutoArea. An interrupt in the large model uses no
// register for this: R10 is saved only if the function uses it, so otherwise it still holds the
// interrupted code's value.
void ReleaseAutoArea(std::int32_t a, bool monitor, bool interrupt) {
    if (!LargeCode()) {
        Emit(new ARITH(TaOpcode::ADD, Sfr(kStackPointerLow), Imm(a)), {Cfa(-a)});
    } else if (interrupt || (monitor && a >= 4)) {
        Emit(new ARITH(TaOpcode::ADD, Sfr(kStackPointerLow), Imm(a)));
        Emit(new ARITH(TaOpcode::ADC, Sfr(kStackPointer), Imm(a >> 8)), {Cfa(-a)});
    } else if (a < (monitor ? 4 : 7)) {
        // The limits mean that a monitor pops up to 3 bytes and adds from 4 on, while an ordinary
        // function pops up to 6 and goes through RR10 from 7 on.
        for (std::int32_t k = 0; k < a; ++k) Emit(new PUSHPOP(TaOpcode::POP, Reg(kScratch)), {Cfa(-1)});
    } else {
        MoveWord(Reg(kScratchPair), Sfr(kStackPointer));
        TaOp* pair = Reg(kScratchPair);
        pair->SetSize(2);
        TaSupport::BinOp(kAddOperation, 2, pair, new TaOpConstantImm(static_cast<std::uint32_t>(a), TaParst::kUnsignedInt));
        MoveWord(Sfr(kStackPointer), Reg(kScratchPair), {Cfa(-a)});
    }
}

// A copy of the operand with the value's size, whose bytes GetIndex answers.
TaOp* Sized(TaOp* op, std::int32_t size) {
    TaOp* copy = op->Clone();
    copy->SetSize(static_cast<std::uint8_t>(size));
    copy->AddAccessFlags(op->AccessFlags());
    return copy;
}

// The byte indexes in the order they are pushed; GenPop walks the same list backwards, so a
// four-byte value goes out as 0, 1, 2, 3 and comes back as 3, 2, 1, 0. An empty answer means an
// illegal size. One-byte values are handled by the callers before they ask.
std::vector<int> PushOrder(std::int32_t size) {
    switch (size) {
        case 2: return {0, 1};
        // A three-byte value takes four stack bytes: its byte 0 twice.
        case 3: return {0, 0, 1, 2};
        case 4: return {0, 1, 2, 3};
        default: return {};
    }
}

// Pops one byte in the code and one element in the model. A top element of another size means the
// two have lost step, which is an internal error.
void PopOne(TaOp* op) {
    Emit(new PUSHPOP(TaOpcode::POP, op), {Cfa(-1)});
    if (Stack().Pop() != 1)
        TaInternalError("GenPop", "Pop size != 1", 0, 0, -1);
}

// Releases the bytes of the call's arguments after the call.
void ReleaseArguments() {
    BeStack& stack = Stack();
    // This renames the argument elements and their mark, so the sum that follows also takes in
    // released bytes lying directly beneath them, left by earlier calls.
    stack.ReleaseToElement(TaFuncSupport::kArguments);
    const std::int32_t n = stack.SizeOfAnonymous();
    if (!LargeCode()) {
        // Up to 6 bytes stay on the stack to be released together with later ones. Two calls with
        // 4 bytes each cost one addition: after the first n is 4 and nothing is emitted, after the
        // second n is 8 and both go at once.
        if (n <= 6)
            return;
        Emit(new ARITH(TaOpcode::ADD, Sfr(kStackPointerLow), Imm(n)), {Cfa(-n)});
    } else {
        if (n == 0)
            return;
        if (n >= 7) {
            MoveWord(Reg(kScratchPair), Sfr(kStackPointer));
            TaOp* pair = Reg(kScratchPair);
            pair->SetSize(2);
            TaSupport::BinOp(kAddOperation, 2, pair, new TaOpConstantImm(static_cast<std::uint32_t>(n), TaParst::kUnsignedInt));
            MoveWord(Sfr(kStackPointer), Reg(kScratchPair), {Cfa(-n)});
        } else {
            for (std::int32_t k = 0; k < n; ++k) Emit(new PUSHPOP(TaOpcode::POP, Reg(kScratch)), {Cfa(-1)});
        }
    }
    // The model forgets the bytes only after code has been emitted to give them back. The early
    // returns above leave the released elements in place, where a later call or GenStackCleanup
    // finds them.
    stack.PopAnonymous();
}

// The callee's name for the tiny-function table, or empty when the call does not go through
// it: an immediate callee names a `__tiny_func` function.
std::string TinyCalleeName(const TaOp* callee) {
    if (!callee->IsImmediate())
        return std::string();
    if (const TaOpSymbol* symbol = callee->AsSymbol(); symbol != nullptr)
        return symbol->LabelName();
    if (const TaOpSymbolImm* symbol = callee->AsSymbolImm(); symbol != nullptr)
        return symbol->LabelName();
    return std::string();
}

}  // namespace

// Clears what the previous function left behind. The saved size must be 0 here because GenPrologue
// does not set it for main and tasks, and GenEpilogue reads it. The tiny-function table is left
// alone, as it belongs to the module.
void TaFuncSupport::BeginFunction(TaFunctionFrame* frame, TaTransferSink* transfers) {
    FunctionState& state = State();
    state.frame = frame;
    state.transfers = transfers;
    DropStack();
    state.saveOffsets.clear();
    state.framePointerBytes = 0;
    state.statement.reset();
    TaGlobalState::Instance().savedRegisterSize = 0;
}

// Takes a copy, so the caller may drop its statement afterwards. Null means that the calls that
// follow get no call and return points.
void TaFuncSupport::SetStatement(const EbkSyncDebugInfo* statement) {
    State().statement = statement != nullptr ? statement->Clone() : nullptr;
}

// From here until the next BeginFunction, CurrentFrame answers null, and so do Stack and
// StackUsage unless code generated in between makes a new stack.
void TaFuncSupport::EndFunction() {
    FunctionState& state = State();
    state.frame = nullptr;
    state.transfers = nullptr;
    DropStack();
    state.statement.reset();
}

// Null while no stack has been made, unlike the file's own helper of the same name, which makes
// one. Inside these functions the plain name finds this one, hence the `::Stack()` in the code
// below.
BeStack* TaFuncSupport::Stack() { return State().stack.get(); }

const BeStackUsage* TaFuncSupport::StackUsage() { return State().usage.get(); }

TaFunctionFrame* TaFuncSupport::CurrentFrame() { return State().frame; }

void TaFuncSupport::GenIntrinsic(std::int32_t id) {
    TaInstr* instruction = nullptr;
    switch (id) {
        case 1: instruction = new DI(); break;
        case 2: instruction = new EI(); break;
        case 3: instruction = new NOP(); break;
        case 4: instruction = new IDLE(); break;
        case 5: instruction = new STOP(); break;
        case 6: instruction = new WFI(); break;
        default: break;
    }
    if (instruction != nullptr) {
        // What the program asks for by these must stay, though nothing reads what they do.
        instruction->RaiseSideEffects(id >= 3);
        Emit(instruction);
        return;
    }
    // An id without an instruction of its own becomes a call of a runtime routine, and
    // RoutineRegisters supplies the registers that the call reads and writes.
    EctBitSet uses(TaResource::kCount);
    EctBitSet defines(TaResource::kCount);
    TaIntrinsic::RoutineRegisters(id, uses, defines);
    // The flags count as written by the routine, so a condition set before the call is not relied
    // on after it.
    for (std::int32_t flag : {TaResource::kZ, TaResource::kC, TaResource::kS, TaResource::kV, TaResource::kD,
                              TaResource::kH})
        defines.Set(static_cast<std::uint32_t>(flag));
    auto* routine = new TaOpLabel(id);
    if (!TaGlobalState::Instance().tinyFuncLibraryCalls) {
        Emit(new CALL(routine, uses, defines));
        return;
    }
    // One table entry per routine and module, made at the routine's first call: "__T_" and the
    // routine's name, holding its address.
    const std::string name = routine->Put();
    if (TinyFunctionTable().insert(name).second) {
        EbkOutputLink* link = EbkOutputLink::Get();
        if (EbkPartWriter* part = link != nullptr ? link->NewCodePart("CALLT_C", 1, 0, false) : nullptr) {
            part->DefineLabel(link->ExternalLabel("__T_" + name));
            part->AddInstructionLine("DW       " + name, 2);
        }
    }
    Emit(new CALL(new TaOpPrefix(TaOpPrefix::kTinyFunc, routine), uses, defines));
}

// Has to be called between modules: a name left in the set would get no entry in the next module,
// while calls there would still refer to "__T_" and that name.
void TaFuncSupport::ResetTinyFunctionTable() { TinyFunctionTable().clear(); }

bool TaFuncSupport::IsPreservedRegister(std::int32_t r) {
    // Register numbers run against the names, with R15 as 0 and R10 as 5, so this range is R15,
    // R14 and so on down to R10.
    if (r >= R(15) && r <= R(10))
        return false;
    // R2 and R3 are the frame pointer of the large model and R0 that of the small one. GenPrologue
    // saves the frame pointer by itself, so in that role they are not counted among the preserved
    // registers.
    if (r == R(3) || r == R(2))
        return !LargeCode();
    if (r == R(0))
        return LargeCode();
    TaFunctionFrame* frame = State().frame;
    // Without a function there are no parameters to bar a register.
    if (frame == nullptr)
        return true;
    // A register that brings in a parameter is not preserved. A parameter with location code 22,
    // for instance, takes R4 and R5 out of the preserved set for this function.
    for (std::int32_t code : frame->ParameterLocations())
        for (std::int32_t occupied : ParameterRegisters(code))
            if (occupied == r)
                return false;
    return true;
}

// The call-frame offset of the next byte to be pushed, moved by `a`. Right after the entry mark
// the distance is 0 and the answer is -3, just below an ordinary function's two-byte return
// address. Frame pointer bytes are not in the distance.
std::int32_t TaFuncSupport::SaveSlotOffset(std::int32_t a) { return a - ::Stack().SizeToElement(kEntry) + kFirstSlot; }

// Pushes the selected registers and answers how many there were. The pushes get no elements here;
// the caller must push one kSavedRegisters element of that size, which RestoreUsedRegs checks
// against.
std::int32_t TaFuncSupport::SaveUsedRegs(bool all) {
    FunctionState& state = State();
    // The frame pointer's bytes lie in the first slots, so the saved registers follow them.
    const std::int32_t first = SaveSlotOffset(0) - state.framePointerBytes;
    std::int32_t count = 0;
    for (std::int32_t r = 0; r < TaResource::kFirstPair; ++r) {
        if (!SelectedForSave(r, all))
            continue;
        // One slot further down per register: behind a one-byte frame pointer the first offset is
        // -4, so the third register saved lies at -6.
        const std::int32_t offset = first - count;
        state.saveOffsets[r] = offset;
        Emit(new PUSHPOP(TaOpcode::PUSH, Reg(r)), {Cfa(1), Save(r, offset)});
        ++count;
    }
    Comment(Format("Saved register size: %d", count));
    return count;
}

// Pops the registers in the reverse order of SaveUsedRegs. What lies above them, the auto area and
// the state bytes, must be off the run-time stack already, but the model still has to hold its
// elements, since the expected count is measured from them.
std::int32_t TaFuncSupport::RestoreUsedRegs(bool all, std::int32_t) {
    FunctionState& state = State();
    // Both distances include the element they reach, so the difference is exactly the saved bytes.
    // With an area of 10, a state byte and 4 saved registers it is 15 - 11 = 4.
    const std::int32_t expected = ::Stack().SizeToElement(kSavedRegisters) - ::Stack().SizeToElement(kStateByte);
    std::int32_t count = 0;
    for (std::int32_t r = TaResource::kFirstPair - 1; r >= 0; --r) {
        if (!SelectedForSave(r, all))
            continue;
        Emit(new PUSHPOP(TaOpcode::POP, Reg(r)), {Save(r, state.saveOffsets[r]), Cfa(-1)});
        ++count;
    }
    // The counts differ when the set of used or preserved registers has changed since the
    // prologue; the pops would then load the wrong bytes.
    if (count != expected)
        TaInternalError("RestoreUsedRegs()", "Stack corrupt", count, expected, -1);
    return count;
}

// Lays out the frame from the entry downwards: the frame pointer, the saved registers, an
// interrupt's page pointer, a monitor's interrupt state and the auto area. The marks in between
// are pushed even where they have no bytes, because GenEpilogue measures to them by kind. A change
// in this order needs the mirrored change there.
void TaFuncSupport::GenPrologue() {
    FunctionState& state = State();
    TaFunctionFrame& frame = Frame();
    TaGlobalState& global = TaGlobalState::Instance();
    const bool interrupt = frame.IsInterrupt();
    const bool fast = interrupt && frame.IsFast();
    const bool monitor = frame.IsMonitor();

    Comment("* Stack frame (at entry) *");
    Comment(Format("Param size: %d", frame.ParameterSize()));
    BeStack& stack = NewStack();
    frame.MarkParametersEnd();
    // Two bytes for the return address and one more for an interrupt's flags. A fast interrupt
    // finds nothing on the stack, so both counts stay at 0 for it.
    if (!fast)
        frame.Allocate(interrupt ? 3 : 2);
    // The return address (and an interrupt's flags) lie on the stack when the function starts.
    stack.Enter(fast ? 0 : interrupt ? 3 : 2);
    stack.Push(kEntry, 0);
    if (!interrupt)
        Emit(new SETPAGE());

    if (!LargeCode() && Used(kFramePointerSmall)) {
        state.saveOffsets[kFramePointerSmall] = SaveSlotOffset(0);
        Emit(new PUSHPOP(TaOpcode::PUSH, Reg(kFramePointerSmall)), {Cfa(1), Save(kFramePointerSmall, SaveSlotOffset(0))});
        state.framePointerBytes = 1;
        CountUnlisted(1);
        frame.Allocate(1);
        // Loaded right after the push, the frame pointer holds the address of its own saved byte.
        // That is why the epilogue can load it back into the stack pointer and then simply pop.
        Emit(new LD(Reg(kFramePointerSmall), Sfr(kStackPointerLow)));
    } else if (LargeCode() && Used(kFramePointerHigh) && Used(kFramePointerLow)) {
        // Low byte first, at -3 in an ordinary function, then the high byte at -4; the epilogue
        // pops them the other way round.
        state.saveOffsets[kFramePointerLow] = SaveSlotOffset(0);
        state.saveOffsets[kFramePointerHigh] = SaveSlotOffset(0) - 1;
        Emit(new PUSHPOP(TaOpcode::PUSH, Reg(kFramePointerLow)), {Cfa(1), Save(kFramePointerLow, SaveSlotOffset(0))});
        Emit(new PUSHPOP(TaOpcode::PUSH, Reg(kFramePointerHigh)),
             {Cfa(1), Save(kFramePointerHigh, SaveSlotOffset(0) - 1)});
        state.framePointerBytes = 2;
        CountUnlisted(2);
        frame.Allocate(2);
        MoveWord(Reg(RR(2)), Sfr(kStackPointer));
    }

    if (SavesRegisters()) {
        const std::int32_t n = SaveUsedRegs(interrupt);
        global.savedRegisterSize = n;
        stack.Push(kSavedRegisters, n);
        frame.Allocate(n);
    }

    const std::int32_t autoSize = frame.AllocateAutoArea(2);
    Comment(Format("Auto size: %d", autoSize));

    if (interrupt) {
        TaSelectBank0();
        // The page pointer has to be saved before it is cleared for the handler, as the
        // interrupted code may be working with another page.
        Emit(new PUSHPOP(TaOpcode::PUSH, TaPagePointer()), {Cfa(1)});
        stack.Push(kStateByte, 1);
        TaPaging::GenClearPage();
    } else {
        // An element of no bytes still has to be there, because RestoreUsedRegs looks for
        // kStateByte in every function that saves registers.
        stack.Push(kStateByte, 0);
    }
    stack.Push(kAfterState, 0);

    if (monitor) {
        // The state is pushed before DI; pushed afterwards it would always say that interrupts are
        // off, and the epilogue would never turn them on again.
        Emit(new PUSHPOP(TaOpcode::PUSH, Core() == kRiCore ? TaPagePointer() : Sfr(kInterruptMask)), {Cfa(1)});
        CountUnlisted(1);
        frame.Allocate(1);
        Emit(new DI());
    }
    stack.Push(kAutoStart, 0);

    if (autoSize > 0) {
        // The element comes before the code, because AllocateAutoArea measures down to the entry
        // mark and counts on the area being included.
        stack.Push(kAutoArea, autoSize);
        AllocateAutoArea(autoSize, monitor, interrupt);
    }
    frame.MarkFrameEnd();
    stack.Push(kPrologueEnd, 0);
}

// Undoes the prologue from the top of the stack downwards. The model's elements are only read,
// never popped, so the same marks can be measured again for another epilogue.
void TaFuncSupport::GenEpilogue() {
    FunctionState& state = State();
    TaFunctionFrame& frame = Frame();
    BeStack& stack = ::Stack();
    const bool interrupt = frame.IsInterrupt();
    const bool monitor = frame.IsMonitor();
    const std::int32_t saved = TaGlobalState::Instance().savedRegisterSize;
    // Everything above the auto area's start: the area itself and whatever the body has left on
    // the stack, such as argument bytes not yet released.
    std::int32_t a = stack.SizeToElement(kAutoStart);

    // Bytes saved beneath the area must be on top before they can be popped, so a monitor or a
    // function with saved registers releases the area first. With nothing to pop but the frame
    // pointer, loading it into the stack pointer further down does the same in one move.
    if (a > 0 && (monitor || saved != 0 || !HasFramePointer()))
        ReleaseAutoArea(a, monitor, interrupt);

    if (monitor) {
        // Interrupts are enabled again only when they were enabled at entry.
        auto* enabled = new BeLabel;
        // R11 may be overwritten because registers from R15 to R10 are not preserved. If the byte
        // says that interrupts were off, the jump passes over EI.
        Emit(new PUSHPOP(TaOpcode::POP, Reg(R(11))), {Cfa(-1)});
        if (Core() == kRiCore) {
            Emit(new LOGIC(TaOpcode::AND, Reg(R(11)), Imm(4)));
            Emit(new JR(13, new TaOpLabel(enabled)));
        } else {
            Emit(new BTJRF(new TaOpLabel(enabled), TaOpRegister(R(11)).Bit(0)));
        }
        Emit(new EI());
        TaSupport::CurrentContainer()->NewLabelNode(enabled);
        // The popped byte has no element, so it is counted here. It also makes `a` positive for a
        // monitor without an auto area, and `released` below comes out true.
        ++a;
    }
    if (interrupt) {
        Emit(new PUSHPOP(TaOpcode::POP, TaPagePointer()), {Cfa(-1)});
        ++a;
    }
    if (SavesRegisters())
        RestoreUsedRegs(interrupt, a);

    // True when the stack pointer has already been brought back to the saved frame pointer by
    // releases and pops. Otherwise it is loaded from the frame pointer, and that load accounts for
    // the `a` bytes still on the stack; where `a` is 0, Emit drops the empty move.
    const bool released = a > 0 && (monitor || saved != 0);
    if (!LargeCode() && Used(kFramePointerSmall)) {
        if (!released)
            Emit(new LD(Sfr(kStackPointerLow), Reg(kFramePointerSmall)), {Cfa(-a)});
        Emit(new PUSHPOP(TaOpcode::POP, Reg(kFramePointerSmall)),
             {Save(kFramePointerSmall, state.saveOffsets[kFramePointerSmall]), Cfa(-1)});
    } else if (LargeCode() && Used(kFramePointerHigh) && Used(kFramePointerLow)) {
        if (!released)
            MoveWord(Sfr(kStackPointer), Reg(RR(2)), {Cfa(-a)});
        Emit(new PUSHPOP(TaOpcode::POP, Reg(kFramePointerHigh)),
             {Save(kFramePointerHigh, state.saveOffsets[kFramePointerHigh]), Cfa(-1)});
        Emit(new PUSHPOP(TaOpcode::POP, Reg(kFramePointerLow)),
             {Save(kFramePointerLow, state.saveOffsets[kFramePointerLow]), Cfa(-1)});
    }

    // An interrupt has its own return instruction and leaves before the page pointer is cleared,
    // since it has just restored the interrupted code's value.
    if (interrupt) {
        Emit(new IRET(frame.IsFast(), frame.IsFast() ? frame.Name() : std::string()));
        return;
    }
    // On this core the mask clears the two lowest bits and keeps the other six; elsewhere the
    // whole register is cleared.
    if (Core() == kRiCore)
        Emit(new LOGIC(TaOpcode::AND, TaPagePointer(), Imm(0xFC)));
    else
        Emit(new CLR(TaPagePointer()));
    Emit(new RET());
}

// Pushes a value byte by byte, with one kTemporary element per byte, so that GenPop and the
// argument count can work in single bytes. A three-byte value therefore adds four elements. An
// illegal size is an internal error and emits nothing.
void TaFuncSupport::GenPush(std::int32_t size, TaOp* op) {
    if (size == 1) {
        Emit(new PUSHPOP(TaOpcode::PUSH, op), {Cfa(1)});
        ::Stack().Push(kTemporary, 1);
        return;
    }
    const std::vector<int> order = PushOrder(size);
    if (order.empty()) {
        TaInternalError("TaFuncSupport::GenPush", "illegal size", size, 0, -1);
        return;
    }
    TaOp* value = Sized(op, size);
    for (int index : order) {
        Emit(new PUSHPOP(TaOpcode::PUSH, value->GetIndex(TaByte{index})), {Cfa(1)});
        ::Stack().Push(kTemporary, 1);
    }
}

namespace {

TaOp* Byte0(TaOp* op) { return TaByteOf(*op, 0); }
// The operand is first given the size of a word, so that it has a byte 1 to ask for.
TaOp* Byte1(TaOp* op) { return TaByteOf(*TaSized(*op, 2), 1); }

bool WordSteps() { return Core() != kRiCore && !TaGlobalState::Instance().dataAlignmentDisabled; }

// Hands out a jump operand for a label that has no position yet; Place gives it one later, so
// jumps forward can be emitted before their target.
TaOp* NewLabel(BeLabel*& label) {
    label = new BeLabel;
    return new TaOpLabel(label);
}

void Place(BeLabel* label) {
    if (EbkNodeContainer* sink = TaSupport::CurrentContainer()) sink->NewLabelNode(label);
}

// The last instruction before a copy loop: from here on the stack pointer moves within the
// loop, which the closing jump's note sums up. Pending argument bytes are released before it.
void LoopStart(TaInstr* instruction) { Emit(instruction, {Mark(false)}); }

// Closes a loop with a one-byte counter; `outer` counts in a byte of an external loop.
void ByteLoopEnd(TaOp* counter, BeLabel* loop, std::int32_t size, bool outer) {
    const bool djnz = outer ? WordSteps() : Core() != kRiCore;
    // The loop's PUSH stands in the code once but runs `size` times, so it carries no note of its
    // own; for 20 bytes this jump notes a growth of 20.
    if (djnz) {
        Emit(new DJNZ(counter, new TaOpLabel(loop)), {Mark(true), Cfa(size)});
        return;
    }
    Emit(new ARITH(TaOpcode::DEC, counter));
    Emit(new JR(TaCond::JumpCondition(TaCond::kNotEqual), new TaOpLabel(loop)), {Mark(true), Cfa(size)});
}

void WordLoopEnd(TaOp* counter, TaOp* temporary, BeLabel* loop, std::int32_t size) {
    if (WordSteps()) {
        Emit(new ARITH(TaOpcode::DECW, counter));
    } else {
        // Adding 0xFFFF subtracts one: 0x0100 becomes 0x00FF. The zero flag after ADC speaks for
        // the high byte alone, so both bytes are joined by OR to test the whole counter. The
        // temporary is free for that, as its byte has already been pushed.
        Emit(new ARITH(TaOpcode::ADD, Byte0(counter), Imm(0xFF)));
        Emit(new ARITH(TaOpcode::ADC, Byte1(counter), Imm(0xFF)));
        Emit(new LD(temporary->Clone(), Byte0(counter)));
        Emit(new LOGIC(TaOpcode::OR, temporary->Clone(), Byte1(counter)));
    }
    Emit(new JR(TaCond::JumpCondition(TaCond::kNotEqual), new TaOpLabel(loop)), {Mark(true), Cfa(size)});
}

// A loop through a pointer into the register file: `pointer` reaches the bytes, `address` is
// the register stepped down, `counter` a byte.
void RegisterFileLoop(TaOp* pointer, TaOp* address, TaOp* counter, std::int32_t size) {
    TaFuncSupport::GenStackCleanup(true);
    // The counter is one byte and is tested after it is decremented, so sizes from 1 to 256 work:
    // 256 loads 0, which counts through 256 rounds.
    Emit(new LD(counter->Clone(), Imm(static_cast<std::uint32_t>(size))));
    // Copying starts at the last byte because the stack grows downwards. Three bytes at 0x20 are
    // pushed from 0x22, 0x21 and 0x20, so they lie on the stack in their original order. The
    // address register ends one below the start, at 0x1F, and is lost to the caller.
    LoopStart(new ARITH(TaOpcode::ADD, address->Clone(), Imm(static_cast<std::uint32_t>(size - 1))));
    BeLabel* loop = nullptr;
    NewLabel(loop);
    Place(loop);
    Emit(new PUSHPOP(TaOpcode::PUSH, pointer));
    Emit(new ARITH(TaOpcode::DEC, address->Clone()));
    ByteLoopEnd(counter->Clone(), loop, size, false);
}

// A loop through a 16-bit pointer into external data or code, which LDED and LDCD step down.
void ExternalLoop(bool code, TaOp* pointer, TaOp* low, TaOp* high, TaOp* counter, TaOp* temporary, std::int32_t size) {
    // From 256 bytes on the count needs both bytes of the counter; below that its low byte is
    // enough.
    const bool wide = size >= 256;
    TaFuncSupport::GenStackCleanup(true);
    if (wide)
        gen_move_P04(2, counter->Clone(), new TaOpConstantImm(static_cast<std::uint32_t>(size), TaParst::kUnsignedInt));
    else
        Emit(new LD(Byte0(counter), Imm(static_cast<std::uint32_t>(size))));
    // The address moves to the last byte of the block, with the carry taken into the high byte,
    // because the loads step it downwards.
    Emit(new ARITH(TaOpcode::ADD, low->Clone(), Imm(static_cast<std::uint32_t>(size - 1))));
    LoopStart(new ARITH(TaOpcode::ADC, high->Clone(), Imm(static_cast<std::uint32_t>(size - 1) >> 8)));
    BeLabel* loop = nullptr;
    NewLabel(loop);
    Place(loop);
    if (code) {
        Emit(new LDCD(TaOpcode::LDCD, temporary->Clone(), pointer));
    } else {
        Emit(new LDED(TaOpcode::LDED, temporary->Clone(), pointer));
        TaEepromWriteDelay(*temporary);
    }
    Emit(new PUSHPOP(TaOpcode::PUSH, temporary->Clone()));
    if (wide)
        WordLoopEnd(counter, temporary, loop, size);
    else
        ByteLoopEnd(Byte0(counter), loop, size, true);
}

}  // namespace

// Pushes a whole block whose address is in a register, choosing the loop by the pointer's type.
// The block is one element, pushed once even for a generic pointer with its three loops, because
// just one of them runs. The source register is changed by the copy, and so are the counter and
// the temporary where a loop uses them.
void TaFuncSupport::GenPushBlock(const CgCvm& node, TaOp* source, TaOp* counter, TaOp* temporary) {
    const std::int32_t size = node.ByteCount();
    ::Stack().Push(kBlock, size);
    const std::int32_t code = node.Op2() != nullptr ? node.Op2()->TypeId() : 0;
    const TaOpRegister* reg = source != nullptr ? source->AsRegister() : nullptr;
    if (reg == nullptr || size <= 0) {
        TaInternalError("TaSupport::GenPushAggregate", "illegal source", code, size, -1);
        return;
    }
    if (code >= TaParst::kTinyP && code < TaParst::kBank0) {
        // A single register holds only the address within a page, whereas a pair brings the page
        // along in its high byte.
        if (!TaResource::IsPair(reg->Number())) {
            // A numbered page: the pointer's type gives it.
            TaOp* pointer = TaOpRegister(reg->Number()).IndirectOffset(0, code);
            SetSrcPage(TaPaging::PageOf(pointer));
            RegisterFileLoop(pointer, source, counter, size);
        } else {
            // The page travels in the pointer's high byte, which then counts.
            SetSrcPage(Byte1(source));
            TaOp* low = Byte0(source);
            TaOp* pointer = TaOpRegister(low->AsRegister()->Number()).IndirectOffset(0, code);
            // The high byte can be reused as the counter because the page has been set from it
            // before the loop loads the count. The `counter` operand is not needed here.
            RegisterFileLoop(pointer, low, Byte1(source), size);
        }
        // The loop read through the source page; the page is cleared again for the code that
        // follows.
        TaPaging::GenClearPage();
        return;
    }
    if (code == TaParst::kNear || code == TaParst::kCode) {
        TaPaging::GenClearPage();
        ExternalLoop(code == TaParst::kCode, TaOpRegister(reg->Number()).Indirect(), Byte0(source), Byte1(source),
                     counter, temporary, size);
        return;
    }
    if (code == TaParst::kGeneric) {
        // The class in byte 0 chooses one of three loops; the address is word 0.
        const TaOp& generic = *TaSized(*source, 3);
        TaOp* tag = TaByteOf(generic, 0);
        TaOp* low = TaByteOf(generic, 1);
        TaOp* high = TaByteOf(generic, 2);
        BeLabel* nearLabel = nullptr;
        BeLabel* codeLabel = nullptr;
        BeLabel* end = nullptr;
        TaOp* toNear = NewLabel(nearLabel);
        TaOp* toCode = NewLabel(codeLabel);
        TaOp* toEnd = NewLabel(end);
        // Counting down stands in for comparing: a tag of 1 reaches 0 here and goes to the
        // external data loop, a tag of 2 reaches 0 at the second DEC and goes to the code loop,
        // and other values fall through to the paged register file. The tag's register is then
        // free to serve as counter or temporary.
        Emit(new ARITH(TaOpcode::DEC, tag->Clone()));
        Emit(new JR(TaCond::JumpCondition(TaCond::kEqual), toNear));
        Emit(new ARITH(TaOpcode::DEC, tag->Clone()));
        Emit(new JR(TaCond::JumpCondition(TaCond::kEqual), toCode));
        SetSrcPage(high->Clone());
        TaOp* pointer = TaOpRegister(low->AsRegister()->Number()).IndirectOffset(0, TaParst::kTinyP);
        RegisterFileLoop(pointer, low, tag, size);
        TaPaging::GenClearPage();
        Emit(new JMP(toEnd));
        TaOp* word = TaWordOf(generic, 0);
        Place(nearLabel);
        TaPaging::GenClearPage();
        ExternalLoop(false, TaOpRegister(word->AsRegister()->Number()).Indirect(), low, high, counter, tag, size);
        Emit(new JMP(toEnd->Clone()));
        Place(codeLabel);
        TaPaging::GenClearPage();
        ExternalLoop(true, TaOpRegister(word->AsRegister()->Number()).Indirect(), low, high, counter, tag, size);
        Place(end);
        return;
    }
    TaPaging::GenClearPage();
    RegisterFileLoop(TaOpRegister(reg->Number()).Indirect(), source, counter, size);
}

// Takes back what GenPush pushed for the same size, last byte first. For three bytes the order is
// 2, 1, 0, 0, so byte 0 is loaded twice with the same value and the fourth stack byte is used up.
void TaFuncSupport::GenPop(std::int32_t size, TaOp* op) {
    if (size == 1) {
        PopOne(op);
        return;
    }
    std::vector<int> order = PushOrder(size);
    if (order.empty()) {
        TaInternalError("TaFuncSupport::GenPop", "illegal size", size, 0, -1);
        return;
    }
    TaOp* value = Sized(op, size);
    bool first = true;
    for (auto index = order.rbegin(); index != order.rend(); ++index) {
        TaOp* byte = value->GetIndex(TaByte{*index});
        if (!first) {
            PopOne(byte);
            continue;
        }
        first = false;
        Emit(new PUSHPOP(TaOpcode::POP, byte), {Cfa(-1)});
        // The top element must be a one-byte temporary before the model is popped; a larger
        // distance means something else still lies above the value.
        if (::Stack().SizeToElement(kTemporary) != 1)
            MsConsole::Instance().Report(MsConsole::Level::Fatal, MsMessageId("Ta", kMessageStackCorrupt), DiSourceRange(),
                                         static_cast<const char*>(nullptr), static_cast<const quillc::PaSymbol*>(nullptr));
        ::Stack().PopToElement(kTemporary);
    }
}

// Gives back the released bytes on top of the stack. Without `force`, up to 6 bytes are left for a
// later release and 7 or more go now. The answer is 0 in every case.
std::int32_t TaFuncSupport::GenStackCleanup(bool force) {
    BeStack& stack = ::Stack();
    const std::int32_t n = stack.SizeOfAnonymous();
    if (n <= 6 && !force)
        return 0;
    // Elements of no bytes need no code but are still taken off the model.
    if (n == 0) {
        stack.PopAnonymous();
        return 0;
    }
    if (LargeCode()) {
        // The addition works on the stack pointer directly and so disturbs no working register,
        // unlike ReleaseArguments, which goes through RR10. Between the two instructions the
        // pointer is half changed, which the marks enclose.
        Emit(new ARITH(TaOpcode::ADD, Sfr(kStackPointerLow), Imm(n)), {Mark(false)});
        Emit(new ARITH(TaOpcode::ADC, Sfr(kStackPointer), Imm(n >> 8)), {Mark(true), Cfa(-n)});
    } else {
        Emit(new ARITH(TaOpcode::ADD, Sfr(kStackPointerLow), Imm(n)), {Cfa(-n)});
    }
    stack.PopAnonymous();
    return 0;
}

void TaFuncSupport::GenCall(TaOp* callee, const EctBitSet& used) {
    EctBitSet read = used;
    TaPaging::GenClearPage();
    // A call through a register also reads that register, so it joins the argument registers and
    // its value is kept until the call.
    if (const TaOpRegister* reg = callee->AsRegister())
        read.Set(static_cast<std::uint32_t>(reg->Number()));

    const EbkSyncDebugInfo* statement = State().statement.get();
    EbkNodeContainer* sink = TaSupport::CurrentContainer();
    if (statement != nullptr && sink != nullptr)
        sink->NewCallPointSyncNode(statement->Clone(), nullptr);

    const std::string tiny = TinyCalleeName(callee);
    const EctBitSet written(TaResource::kCount);
    CALL* call = nullptr;
    if (!tiny.empty()) {
        // One table entry per callee and module: "__T_name" holding the callee's address.
        if (TinyFunctionTable().insert(tiny).second) {
            EbkOutputLink* link = EbkOutputLink::Get();
            if (EbkPartWriter* part = link != nullptr ? link->NewCodePart("CALLT_C", 1, 0, false) : nullptr) {
                part->DefineLabel(link->ExternalLabel("__T_" + tiny));
                part->AddInstructionLine("DW       " + tiny, 2);
            }
        }
        // TinyCalleeName gives a name only for these two kinds of operand, so one of them is
        // present here.
        const TaOpSymbol* symbol = callee->AsSymbol() != nullptr ? callee->AsSymbol() : callee->AsSymbolImm();
        call = new CALL(new TaOpPrefix(TaOpPrefix::kTinyFunc, symbol->ToSymbol()), read, written);
    } else {
        call = new CALL(callee, read, written);
    }
    // CallFrames reads the current frame, so it is skipped outside a function. It also has to run
    // before ReleaseArguments, which renames the mark by which the argument bytes are found.
    if (State().frame != nullptr)
        call->SetCallFrames(CallFrames(callee));
    Emit(call);
    // The code after the call continues its statement; where the next statement begins at the
    // return address, the continuation gives way to it.
    if (statement != nullptr && sink != nullptr)
        sink->NewReturnPointSyncNode(statement->MakeContinuation(), nullptr);
    ReleaseArguments();
}
