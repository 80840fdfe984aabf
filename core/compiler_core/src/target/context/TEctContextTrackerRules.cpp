/*
 * Tells the generic data-flow analyses which resources a SAM8 instruction reads, writes and
 * changes, and which instructions must survive. The constructor lays out resource widths and
 * overlaps; GetUsesDefs then supplies the read and written sets, and Evaluate hands value
 * computation to TaEvaluate, which consults the used set before it reads an input. MustKeep limits
 * what dead-code removal may take. Positions that hold no TaInstr go to the EctRules base, apart
 * from the function's exit element. Level depends on the global phase flags that TaContextOptimize
 * sets, so its answer changes between passes.
 */
#include "core/compiler_core/src/target/context/TEctContextTrackerRules.h"

#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkNode.h"
#include "core/compiler_core/src/target/context/TEctFlowAnalyzerRules.h"
#include "core/compiler_core/src/target/context/TaContextOptimize.h"
#include "core/compiler_core/src/target/context/TaEvaluate.h"
#include "core/compiler_core/src/target/instr/TaInstr.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

namespace {

using namespace TaResource;

// Gives null for anything that is not a SAM8 instruction: a missing element, another element kind,
// a node without code or an instruction of another class. Callers take null as the sign to use the
// base rules.
const TaInstr* InstructionAt(const EctBasicBlock::Position& position) {
    const EctBlockElement* e = position.Element();
    if (e == nullptr || e->kind != EctBlockElementKind::Instruction || e->node == nullptr) return nullptr;
    const EbkCodeNode* code = e->node->AsCodeNode();
    return code != nullptr ? dynamic_cast<const TaInstr*>(code->Instruction()) : nullptr;
}

// The opcode list adds what the three queries need not report, such as stack moves, interrupt
// control and inline code. An opcode left out here may be removed as dead unless another test in
// MustKeep holds it.
bool MovesControlOrStack(const TaInstr& instr) {
    if (instr.IsBranch() || instr.IsReturn(false) || instr.EndsFlow()) return true;
    switch (instr.Code()) {
    case TaOpcode::CALL:
    case TaOpcode::RET:
    case TaOpcode::IRET:
    case TaOpcode::PUSH:
    case TaOpcode::POP:
    case TaOpcode::PUSHUD:
    case TaOpcode::PUSHUI:
    case TaOpcode::POPUD:
    case TaOpcode::POPUI:
    case TaOpcode::ENTER:
    case TaOpcode::EXIT:
    case TaOpcode::NEXT:
    case TaOpcode::DI:
    case TaOpcode::EI:
    case TaOpcode::IDLE:
    case TaOpcode::STOP:
    case TaOpcode::WFI:
    case TaOpcode::INLINE: return true;
    default: return false;
    }
}

}  // namespace

TEctContextTrackerRules::TEctContextTrackerRules(EbkGraph& code, int functionLevel)
    : EctRules(code), functionLevel_(functionLevel) {
    SetDefaultWidth(8);
    for (std::int32_t r = 0; r < kFirstPair; ++r) SetWidth(static_cast<std::uint32_t>(r), 8);
    for (std::int32_t r = kZ; r <= kH; ++r) SetWidth(static_cast<std::uint32_t>(r), 1);
    SetWidth(kMemory, 1);
    // The second argument is the high part and the third the low part. For k = 0 the pair is made
    // of resource 1 above resource 0 (R15).
    for (int k = 0; k < 8; ++k) DefineVirtual(static_cast<std::uint32_t>(kFirstPair + k), 2 * k + 1, 2 * k);
    for (int q = 0; q < 4; ++q)
        DefineVirtual(static_cast<std::uint32_t>(kFirstQuad + q), kFirstPair + 2 * q + 1, kFirstPair + 2 * q);
    // The three-byte groups: the low byte is R12 (R8), above it the pair RR14 (RR10).
    DefineVirtual(kFirstTriple, RR(14), R(12));
    // Composites are built from parts defined earlier: the quads and triples name pairs, so the
    // pair loop has to come first.
    DefineVirtual(kFirstTriple + 1, RR(10), R(8));
}

// The smaller level wins: a function level of 9 with an option level of 6 takes case 6, giving 2
// in the first pass and 3 later. Levels between the listed ones, such as 7, give 0.
int TEctContextTrackerRules::Level() const {
    const int ebk = static_cast<int>(TaGlobalState::Instance().ebkLevel);
    switch (functionLevel_ < ebk ? functionLevel_ : ebk) {
    case 3: return 2;
    case 6: return TaContextFirstPass ? 2 : 3;
    case 9: return TaContextEarlyPasses && TaContextFirstPass ? 2 : 3;
    default: return 0;
    }
}

int TEctContextTrackerRules::ResourceCount() const { return static_cast<int>(kCount); }

bool TEctContextTrackerRules::MustKeep(const Position& position) const {
    const TaInstr* instr = InstructionAt(position);
    if (instr == nullptr) return EctRules::MustKeep(position);
    if (instr->HasSideEffects() || MovesControlOrStack(*instr)) return true;
    // What the call-frame information describes stays.
    const EbkCodeNode* code = position.Element()->node->AsCodeNode();
    // These nodes stay even when nothing reads their result.
    if (code != nullptr && !code->Transfers().IsEmpty()) return true;
    const EctBitSet& written = instr->Written();
    return written.Test(kMemory) || written.Test(kIP);
}

// What the caller may read once the function has left through the instruction: the return
// value, memory, the page and the bank; after an interrupt every register. The instruction's own
// reads stay (a jump that leaves the function reads what it passes on).
void TEctContextTrackerRules::AddExitReads(const TaInstr& exit, EctBitSet& used) {
    // Collected in a local set so that the pair expansion sees the return register and the exit's
    // own reads together, before the result is added to what the caller already gathered.
    EctBitSet read;
    if (exit.Code() == TaOpcode::IRET) {
        for (std::uint32_t r = 0; r < kCount; ++r) read.Set(r);
        for (const std::int32_t r : {kBank, kC, kZ, kV, kS, kD, kH}) read.Reset(static_cast<std::uint32_t>(r));
    }
    const std::int32_t returned = TaGlobalState::Instance().returnRegister;
    // A negative register number means there is no return value to keep alive.
    if (returned >= 0) read.Set(static_cast<std::uint32_t>(returned));
    for (const std::int32_t r : {kPagePointer, kBank, kMemory}) read.Set(static_cast<std::uint32_t>(r));
    read |= exit.Read();
    TaExpandRegisterPairs(read);
    used |= read;
}

// Adds to the caller's sets and does not clear them. On a false answer for an instruction neither
// set has been touched.
bool TEctContextTrackerRules::GetUsesDefs(const Position& position, EctBitSet& used, EctBitSet& defined) const {
    const EctBlockElement* e = position.Element();
    if (e != nullptr && e->kind == EctBlockElementKind::Exit) {
        // What any of the function's exits leaves to its caller.
        bool found = false;
        // The exit element has no instruction of its own, so the reads of the function's exits are
        // united here. With one exit reading a register and another not, the register still counts
        // as used. A function without exits answers false.
        for (const EbkNode* n = Code().FirstNode(); n != nullptr; n = n->Next()) {
            const EbkCodeNode* code = n->AsCodeNode();
            const auto* exit = code != nullptr ? dynamic_cast<const TaInstr*>(code->Instruction()) : nullptr;
            if (exit != nullptr && exit->IsFunctionExit(code, false)) {
                AddExitReads(*exit, used);
                found = true;
            }
        }
        return found;
    }
    const TaInstr* instr = InstructionAt(position);
    if (instr == nullptr) return EctRules::GetUsesDefs(position, used, defined);
    EctBitSet written;
    EctBitSet read;
    if (!instr->GetUsesDefs(written, read)) return false;
    if (instr->IsFunctionExit(e->node, false)) {
        // The reads are replaced, not extended; AddExitReads puts the instruction's own Read() set
        // back along with what the caller may read.
        read.Clear();
        AddExitReads(*instr, read);
    }
    // The bank is a bit of FLAGS: what reads or writes FLAGS as a register reads or changes it.
    for (std::uint32_t i = 0; i < instr->OperandCount(); ++i) {
        const TaOp* op = instr->GetOperand(static_cast<int>(i));
        const TaOpConstant* constant = op != nullptr ? op->AsConstant() : nullptr;
        if (constant != nullptr && constant->IsFlagsRegister()) {
            // The read keeps an earlier bank setting alive, and the write stops a known bank value
            // from being carried past this instruction.
            read.Set(kBank);
            written.Set(kBank);
        }
    }
    // The called code may change the registers that carry its arguments.
    if (instr->Code() == TaOpcode::CALL)
        for (const std::uint32_t r : read)
            if (IsByte(static_cast<std::int32_t>(r))) written.Set(r);
    used |= read;
    defined |= written;
    return true;
}

// A false answer from TaEvaluate is not final: the base rules then handle the instruction, as they
// do for elements that are not SAM8 instructions.
bool TEctContextTrackerRules::Evaluate(const EctContext& input, const EctContext& output, const Position& position) {
    if (const TaInstr* instr = InstructionAt(position))
        if (TaEvaluate(*instr, input, output)) return true;
    return EctRules::Evaluate(input, output, position);
}

// One static object serves all graphs, so the reference stays valid after the handler is gone. It
// can be shared because TEctFlowAnalyzerRules adds no fields.
EctFlowAnalyzerRules& TEctContextHandler::GetFlowAnalyzerRules(EbkGraph&) {
    static TEctFlowAnalyzerRules rules;
    return rules;
}

std::unique_ptr<EctRules> TEctContextHandler::CreateRules(EbkGraph& code, EctTracker&) {
    return std::make_unique<TEctContextTrackerRules>(code, level_);
}
