/*
 * Decides for the instruction-graph passes which SAM8 instructions may be factored out, hoisted or
 * turned into tail jumps, makes the jumps, calls and returns those passes insert, writes switch
 * tables and runtime requirements, and picks the optimization masks. The factoring and hoisting
 * answers work from an instruction's code, its operands and the resource sets it reads and writes.
 * CanCrossCall builds on BlocksCall, and ConvertCallBeforeExit on CallBeforeReturn. Of the three
 * handlers only the instruction handler declares a field, the set of requirement names already
 * written, so it has to outlive the single function.
 */
#include <optional>

#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkNode.h"
#include "core/compiler_core/src/graph/EbkOutputLink.h"
#include "core/compiler_core/src/regset/EctBitSet.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/codegen/TEbkCrossCallHandler.h"
#include "core/compiler_core/src/target/codegen/TEbkInstructionHandler.h"
#include "core/compiler_core/src/target/codegen/TEbkOptimizationHandler.h"
#include "platform/Environment.h"

#include "core/compiler_core/src/graph/EbkSwitchData.h"
#include "core/compiler_core/src/target/ops/TaSwitchGenerators.h"

namespace {

// The stack pointer's bytes in the register file.
constexpr std::uint32_t kStackPointerHigh = 216;
constexpr std::uint32_t kStackPointerLow = 217;

// Null for a node that is no code node as well as for an instruction that is not a TaInstr. The
// callers read null differently: PairAllowed and IsMovable take it as consent, while CanCrossCall
// and CannotHoist refuse.
const TaInstr* Sam8(const EbkNode& node) {
    const EbkCodeNode* code = node.AsCodeNode();
    return code != nullptr ? dynamic_cast<const TaInstr*>(code->Instruction()) : nullptr;
}

const TaInstr* Sam8(const EbkInstruction& instruction) { return dynamic_cast<const TaInstr*>(&instruction); }

bool IsOneOf(std::int32_t code, std::initializer_list<std::int32_t> codes) {
    for (std::int32_t c : codes)
        if (c == code) return true;
    return false;
}

// Compares the constant's value alone; a null operand or one that is no constant gives false.
bool IsStackPointer(const TaOp* op) {
    const TaOpConstant* constant = op != nullptr ? op->AsConstant() : nullptr;
    return constant != nullptr && (constant->Value() == kStackPointerHigh || constant->Value() == kStackPointerLow);
}

// GetUsesDefs takes the written set first and the read set second. Both have the same type, so
// swapping them would compile and exchange the meaning of Uses and Defs.
EctBitSet Uses(const TaInstr& instruction) {
    EctBitSet written(TaResource::kCount), read(TaResource::kCount);
    instruction.GetUsesDefs(written, read);
    return read;
}

EctBitSet Defs(const TaInstr& instruction) {
    EctBitSet written(TaResource::kCount), read(TaResource::kCount);
    instruction.GetUsesDefs(written, read);
    return written;
}

}  // namespace

// ---- TEbkCrossCallHandler

bool TEbkCrossCallHandler::PairAllowed(const EbkInstruction& first, const EbkInstruction& second) const {
    const TaInstr* b = Sam8(second);
    // Only a clear or a load in second place is restricted; for other codes the first instruction
    // is not looked at.
    if (b == nullptr || !IsOneOf(b->Code(), {TaOpcode::CLR, TaOpcode::LD, TaOpcode::LDC, TaOpcode::LDE, TaOpcode::LDW}))
        return true;
    const TaInstr* a = Sam8(first);
    if (a == nullptr)
        return true;
    if (Defs(*a).IsDisjoint(Uses(*b)) && Defs(*b).IsDisjoint(Uses(*a)) && Uses(*b).IsDisjoint(Uses(*a)))
        return false;
    // Reached when one instruction writes what the other reads, or both read the same resource. A
    // DJNZ on a register followed by an LD that reads it passes, while an LD in place of the DJNZ
    // does not.
    return IsOneOf(a->Code(), {TaOpcode::BTJRT, TaOpcode::BTJRF, TaOpcode::DJNZ, TaOpcode::CPIJE, TaOpcode::CPIJNE});
}

bool TEbkCrossCallHandler::IsMovable(const EbkNode& node) const {
    const TaInstr* instruction = Sam8(node);
    return instruction == nullptr || !IsOneOf(instruction->Code(), {TaOpcode::CALL, TaOpcode::IRET, TaOpcode::RET});
}

// True is the permissive answer here: CanCrossCall hands it on unchanged as its consent to move
// the node into a subroutine.
bool TEbkCrossCallHandler::BlocksCall(const EbkNode& node, bool flag) const {
    const TaInstr* instruction = Sam8(node);
    if (instruction == nullptr)
        return false;
    const std::int32_t code = instruction->Code();
    if (IsOneOf(code, {TaOpcode::BTJRF, TaOpcode::BTJRT, TaOpcode::CPIJE, TaOpcode::CPIJNE, TaOpcode::DJNZ,
                       TaOpcode::IRET, TaOpcode::JP, TaOpcode::JR, TaOpcode::POP, TaOpcode::PUSH, TaOpcode::RET,
                       TaOpcode::INLINE}))
        return false;
    // A request through CanCrossCall never gets here, since calls are turned away there first; the
    // branch matters to direct callers of BlocksCall.
    if (code == TaOpcode::CALL) {
        // A call of setjmp must return to its own caller's frame; calls of other functions
        // stay in their function.
        const TaOp* target = instruction->GetOperand(0);
        const TaOpSymbol* symbol = target != nullptr ? target->AsSymbol() : nullptr;
        if (symbol == nullptr)
            return false;
        return symbol->Symbol() == nullptr || symbol->Symbol()->Name() != "setjmp";
    }
    // CanCrossCall passes its asLast as this flag, so the last node of a sequence skips the stack
    // pointer test below.
    if (flag)
        return true;
    // Inside the subroutine the return address lies on the stack, so the stack pointer differs by
    // 2 from its value in the original place. An instruction naming register 216 or 217 would read
    // or change the wrong value.
    for (int k = 0; k < 3; ++k)
        if (IsStackPointer(instruction->GetOperand(k)))
            return false;
    return true;
}

bool TEbkCrossCallHandler::CanCrossCall(const EbkCodeNode& node, bool asLast) const {
    // A call stays in its function: the module's function table records each call with the
    // stack its caller has, and a call from a subroutine would lie two bytes deeper.
    const TaInstr* instruction = Sam8(node);
    if (instruction == nullptr || instruction->Code() == TaOpcode::CALL) return false;
    return BlocksCall(node, asLast);
}

bool TEbkCrossCallHandler::IsCrossCallAnchorInstruction(const EbkInstruction& instruction) const {
    const TaInstr* sam8 = Sam8(instruction);
    // A table jump is recognised by its class, not by its code, so it needs a test beside the
    // list; CannotHoist does the same.
    return sam8 != nullptr && !IsOneOf(sam8->Code(), {TaOpcode::CALL, TaOpcode::INLINE}) &&
           dynamic_cast<const TaInstrSet::TABLEJMP*>(sam8) == nullptr;
}

// Gives the same convention for any graph and never an empty optional. The values are passed by
// position, so their order has to follow the fields of EbkSubroutineConvention.
std::optional<EbkSubroutineConvention> TEbkCrossCallHandler::SubroutineConvention(const EbkGraph&) const {
    const LocalCallConvention local = LocalCallFrame();
    return EbkSubroutineConvention{local.frameBase, local.allRegistersKept, local.returnAddressOffset,
                                   local.returnAddressBits};
}

EbkInstruction* TEbkCrossCallHandler::MakeLocalReturn() const { return new TaInstrSet::RET(); }

EbkInstruction* TEbkCrossCallHandler::MakeLocalCall(BeLabel* label) const {
    // Both resource sets of the CALL are empty, in keeping with the convention that every register
    // keeps its value across a local call.
    const EctBitSet none(TaResource::kCount);
    return new TaInstrSet::CALL(new TaOpLabel(label), none, none);
}

// With CALL L followed by RET, the call node becomes JMP L and the callee's own RET returns
// straight to this function's caller. The RET node itself is left in the graph.
bool TEbkCrossCallHandler::CallBeforeReturn(EbkCodeNode& call, const EbkNode* following) const {
    const TaInstr* next = following != nullptr ? Sam8(*following) : nullptr;
    // An interrupt return cannot be replaced by the callee's plain RET, so a call before IRET
    // stays.
    if (next == nullptr || next->Code() == TaOpcode::IRET)
        return false;
    const TaInstr* instruction = Sam8(call);
    if (instruction == nullptr || instruction->Code() != TaOpcode::CALL || next->Code() != TaOpcode::RET)
        return false;
    TaOp* target = instruction->GetOperand(0);
    if (target == nullptr || target->AsLabel() == nullptr)
        return false;
    auto* jump = new TaInstrSet::JMP(target);
    // The jump takes over what the call reads, such as registers the callee expects. This is done
    // before SetInstruction, while the call is still the node's instruction.
    jump->SetReturnJump(&instruction->Read());
    call.SetInstruction(jump);
    return true;
}

// True forbids the move, and whatever is not a SAM8 instruction on either side is refused.
bool TEbkCrossCallHandler::CannotHoist(const EbkCodeNode& branch, const EbkCodeNode& code) const {
    const TaInstr* test = Sam8(branch);
    const TaInstr* moved = Sam8(code);
    if (test == nullptr || moved == nullptr || moved->HasSideEffects() || !code.Transfers().IsEmpty() ||
        dynamic_cast<const TaInstrSet::TABLEJMP*>(moved) != nullptr ||
        IsOneOf(moved->Code(),
                {TaOpcode::CALL, TaOpcode::RET, TaOpcode::IRET, TaOpcode::INLINE, TaOpcode::PUSH, TaOpcode::POP}))
        return true;
    EctBitSet testWrites(TaResource::kCount), testReads(TaResource::kCount);
    EctBitSet movedWrites(TaResource::kCount), movedReads(TaResource::kCount);
    test->GetUsesDefs(testWrites, testReads);
    moved->GetUsesDefs(movedWrites, movedReads);
    // Pairs are broken into their bytes before comparing. Otherwise a move that writes RR4 could
    // look independent of a branch that reads R5.
    for (EctBitSet* set : {&testWrites, &testReads, &movedWrites, &movedReads}) TaExpandRegisterPairs(*set);
    // Write against read, write against write and read against write all forbid the move; a
    // resource that both only read does not.
    return !movedWrites.IsDisjoint(testReads) || !movedWrites.IsDisjoint(testWrites) ||
           !movedReads.IsDisjoint(testWrites);
}

bool TEbkCrossCallHandler::ConvertCallBeforeExit(EbkCodeNode& call, EbkCodeNode& exit) {
    return CallBeforeReturn(call, &exit);
}

EbkInstruction* TEbkCrossCallHandler::CallToJump(const EbkNode& node) const {
    const TaInstr* instruction = Sam8(node);
    if (instruction == nullptr || instruction->Code() != TaOpcode::CALL) {
        report_internal_error("CallToJump", "Not a CALL", 85);
        return nullptr;
    }
    // The new jump gets the call's own operand object. Unlike CallBeforeReturn, this accepts a
    // target of any kind and records no return jump.
    return new TaInstrSet::JMP(instruction->GetOperand(0));
}

// ---- TEbkInstructionHandler

EbkInstruction* TEbkInstructionHandler::MakeJump(BeLabel* label) {
    return new TaInstrSet::JMP(label != nullptr ? new TaOpLabel(label) : nullptr);
}

// The table is written with the labels as the graph's switch node holds them now.
void TEbkInstructionHandler::GenerateSwitch(EbkPartWriter& part, EbkSwitchNode& node) {
    EbkSwitchData* data = node.Data();
    // The static cast is unchecked, so the owner has to be an EbkSwitchInfo; only the step down to
    // TEbkSwitchInfo is tested at run time.
    auto* info = data != nullptr ? dynamic_cast<TEbkSwitchInfo*>(static_cast<EbkSwitchInfo*>(data->Owner())) : nullptr;
    if (info == nullptr || info->Generator() == nullptr) {
        TaInternalError("TEbkInstructionHandler::GenerateSwitch", "switch node without a table", 0, 0, -1);
        return;
    }
    TaSwitchGenerator& generator = *info->Generator();
    // Has to come before the table is written, or the generator would use the labels it held
    // earlier.
    generator.SetLabels(data->LabelCount(), data->Labels().data());
    TaSwitchGenerator::WriteTableFor(generator, part);
}

void TEbkInstructionHandler::InsertNoOperation(EbkNodeContainer& container) const {
    container.NewCodeNode(new TaInstrSet::NOP());
}

// Gives one or two names. Code model 0 with core family 0 yields __INIT_STACK2 and __CPU1_RESET; a
// nonzero code model with core family 2 yields __INIT_STACKN alone.
std::vector<std::string> TEbkInstructionHandler::RequiredRoutines() {
    const TaGlobalState& state = TaGlobalState::Instance();
    std::vector<std::string> names;
    if (state.codeModel != 0)
        names.push_back("__INIT_STACKN");
    else
        names.push_back(state.coreFamily == 2 ? "__INIT_STACK" : "__INIT_STACK2");
    if (state.coreFamily == 0)
        names.push_back("__CPU1_RESET");
    return names;
}

void TEbkInstructionHandler::EndOfFunction(EbkPartWriter& part) {
    for (const std::string& name : RequiredRoutines()) {
        // The insertion fails for a name that an earlier function already required, which keeps
        // each requirement to one line per handler object.
        if (!required_.insert(name).second)
            continue;
        // Without an output link the label reference is left out, but the REQUIRE line is still
        // written.
        if (EbkOutputLink* link = EbkOutputLink::Get())
            part.ReferenceLabel(link->ExternalLabel(name));
        part.AddInstructionLine("REQUIRE   " + name, 0);
    }
}

// ---- TEbkOptimizationHandler

bool TEbkOptimizationHandler::DisabledByEnvironment() {
    return platform::GetEnvironmentValue("TR_DISABLE_EBK").has_value();
}

void TEbkOptimizationHandler::ModuleSetup(EbkHandler& handler) const {
    // When switched off, the handler's mask is left as it was, not cleared; FunctionMask answers 1
    // in that case.
    if (!DisabledByEnvironment())
        handler.SetMask(kModuleMask);
}

std::uint32_t TEbkOptimizationHandler::FunctionMask(const TEbkFunctionInfo* info) const {
    return FunctionMask(info, DisabledByEnvironment());
}

std::uint32_t TEbkOptimizationHandler::FunctionMask(const TEbkFunctionInfo* info, bool disabled) {
    if (disabled)
        return 1;
    // Level 5 gives 0x1691 and level 8 gives 0x169F, which adds the bits 0xE. Levels 0 to 3 and
    // those above 9 fall through to 0x1001, whose bits the two larger masks also contain.
    const std::uint32_t level = info != nullptr ? info->secondLevel : 3;
    if (level >= 4 && level <= 6)
        return 0x1691;
    if (level >= 7 && level <= 9)
        return 0x169F;
    return 0x1001;
}
