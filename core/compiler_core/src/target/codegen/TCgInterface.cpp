#include "core/compiler_core/src/target/codegen/TCgInterface.h"

#include <array>

#include "core/compiler_core/src/backend/codegen/VariableLocationRecorder.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkSyncNode.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/grammar/Sam8Grammar.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/codegen/TaFuncSupport.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaNodeOperands.h"

namespace {

constexpr const char* kTerminal = "TCgInterface::Terminal";
constexpr std::int32_t kNone = -1;
// Four terminals, one per size class: 1, 2, 3 and 4 bytes.
using BySize = std::array<std::int32_t, 4>;

std::uint32_t Core() { return TaGlobalState::Instance().coreFamily; }
bool LargeData() { return TaGlobalState::Instance().dataModel != 0; }
bool LargeCode() { return TaGlobalState::Instance().codeModel != 0; }

bool Paged(std::int32_t type) { return type >= TaParst::kTinyP && type < TaParst::kBank0; }
// A variable's own address (a frame element or a register variable) is reached directly
// through the frame pointer or the register, whatever memory its pointer type names: the
// grammar derives frame elements and register variables only under the unpaged accesses.
bool PagedOperand(const CgCvm* node) {
    return node != nullptr && node->Kind() != BeCvmConstants::kVariableAddress && Paged(node->TypeId());
}

std::uint32_t SizeClass(std::int32_t type) { return TaParst::SizeClass(type); }

std::int32_t Report(const char* message, std::int32_t p0 = 0, std::int32_t p1 = 0, std::int32_t line = -1) {
    TaInternalError(kTerminal, message, p0, p1, line);
    return kNone;
}

std::int32_t Pick(const BySize& terminals, std::int32_t type) {
    const std::int32_t terminal = terminals[SizeClass(type) & 3];
    return terminal == kNone ? Report("Illegal label", -1) : terminal;
}

bool InterruptFunction() {
    const TaFunctionFrame* frame = TaFuncSupport::CurrentFrame();
    return frame != nullptr && frame->IsInterrupt();
}

std::int32_t IntrinsicTerminal(const CgCvm& node) {
    const auto* intrinsic = dynamic_cast<const CgIntrinsicCvm*>(&node);
    const std::int32_t id = intrinsic != nullptr ? intrinsic->IntrinsicNumber() : 0;
    switch (id) {
        case 1: case 2: case 3: case 4: case 5: case 6: return 61;
        case 8: return 68;
        case 9: return 69;
        case 10: return 67;
        case 11: return 64;
        case 12: return 65;
        case 13: return 66;
        default: return Report("Unknown intrinsic", id);
    }
}

// Operations 18, 19, 30-32, 54, 55: read-modify-write through a pointer.
std::int32_t UpdateTerminal(const CgCvm& node, const BySize& plain) {
    if (Core() == 2)
        return Pick({232, 233, kNone, 234}, node.TypeId());
    if (PagedOperand(node.Op1()))
        return Pick({229, 230, kNone, 231}, node.TypeId());
    return Pick(plain, node.TypeId());
}

std::int32_t ConstantTerminal(const CgCvm& node) {
    const std::int32_t type = node.TypeId();
    const auto value = static_cast<std::int32_t>(node.ConstantWord(0));
    switch (SizeClass(type)) {
        case 0: {
            if (type == TaParst::kBank0 || type == TaParst::kBank1) {
                const CgCvm* parent = node.Parent();
                return parent != nullptr && parent->Kind() >= 30 && parent->Kind() <= 32 ? 106 : 105;
            }
            // An 8-bit value is its low byte, compared unsigned.
            const std::uint32_t byte = static_cast<std::uint32_t>(value) & 0xFF;
            if (byte == 0) return 80;
            if (byte == 1) return 81;
            if (byte == 0xFF) return 82;
            return byte < 192 ? 77 : 76;
        }
        case 1: {
            const std::int32_t word = static_cast<std::int16_t>(value & 0xFFFF);
            if (word == 0) return 84;
            if (!TaGlobalState::Instance().dataAlignmentDisabled) {
                if (word == 1) return 85;
                if (word == -1) return 86;
            }
            return 78;
        }
        case 2: return value == 0 ? 88 : 238;
        default: return value == 0 ? 89 : 79;
    }
}

std::int32_t CastTerminal(const CgCvm& node) {
    const std::int32_t to = node.TypeId();
    const std::int32_t from = node.SourceType();
    if (to == TaParst::kFloat || from == TaParst::kFloat) return 197;
    const std::uint32_t s = SizeClass(from);
    const std::uint32_t d = SizeClass(to);
    if (s < d) {
        if (d == 2) {
            if (from == TaParst::kTiny || from == TaParst::kTiny2) return 241;
            if (from == TaParst::kTinyP || from == TaParst::kTiny2P) return 242;
            if (from == TaParst::kCode) return 244;
            return 243;
        }
        if (from == TaParst::kSignedChar || from == TaParst::kInt) return 200;
        return Paged(from) ? 199 : 198;
    }
    if (s > d) {
        if (s == 3 && d == 2) return 247;
        if (s == 2) return d == 0 ? 245 : 246;
        return 201;
    }
    return 212;
}

// A system register of a bank is a variable located at its register-file address: its address
// is that constant, as the bank registers' rules take it.
bool BankAddress(const CgCvm& node) {
    std::uint32_t address = 0;
    return TaIsBankRegister(node) && TaFixedAddress(node, address);
}

std::int32_t AddressTerminal(std::int32_t type) {
    if (type == TaParst::kTiny) return 91;
    if (type == TaParst::kTiny2) return 92;
    if (type == TaParst::kNear || type == TaParst::kCode || type == TaParst::kFunc) return 93;
    if (type == TaParst::kTinyP) return 213;
    if (type == TaParst::kTiny2P) return 214;
    if (type >= TaParst::kTinyP1 && type < TaParst::kTiny2P1) return 215;
    if (type >= TaParst::kTiny2P1 && type < TaParst::kBank0) return 216;
    if (type == TaParst::kGeneric) return LargeData() ? 249 : 248;
    if (type == TaParst::kTinyFunc) return 94;
    return Report("illegal parst", type);
}

// The argument terminals by the calling convention's placement code.
std::int32_t ArgumentTerminal(const CgCvm& node) {
    const CgFunctionArgument* argument = node.Argument();
    int placement = -1;
    if (argument == nullptr || !argument->InRegister(placement))
        return LargeCode() ? 34 : 33;
    const std::uint32_t size = TaParst::Size(node.TypeId());
    if (size < 1 || size > 4) {
        TaInternalError(kTerminal, "illegal push_farg size", node.TypeId(), 0, 437);
        return 0;
    }
    static constexpr struct {
        int placement;
        std::int32_t terminal;
    } kPlacements[] = {{21, 37}, {20, 38}, {19, 39}, {18, 40}, {17, 41}, {16, 42}, {15, 43}, {14, 44},
                       {13, 45}, {12, 46}, {11, 47}, {10, 48}, {9, 49},  {6, 50},  {7, 51},  {22, 52},
                       {23, 53}, {24, 54}, {25, 55}, {26, 56}, {27, 57}, {29, 58}, {30, 59}, {31, 60}};
    for (const auto& p : kPlacements)
        if (p.placement == placement) return p.terminal;
    return Report("Illegal label", -1);
}

std::int32_t MoveLongTerminal(const CgCvm& node) {
    static constexpr std::int32_t kClasses[] = {1, 2, 4, 8, 16, 32};
    // Rows: the second operand's class; columns: the first operand's.
    static constexpr std::int32_t kTable[6][6] = {
        {115, 116, 116, 117, 256, 118}, {119, 120, 120, 121, 257, 122}, {119, 120, 120, 121, 258, 122},
        {123, 124, 124, 125, 259, 128}, {252, 253, 253, 254, 260, 255}, {126, 127, 127, 129, 261, 130},
    };
    if (node.Op1() == nullptr || node.Op2() == nullptr) {
        TaInternalError("TaSupport::GetMoveLongClass", "cvm missing", 0, 0, -1);
        return kNone;
    }
    const std::int32_t first = TCgInterface::ClassifyPointer(node.Op1()->TypeId());
    const std::int32_t second = TCgInterface::ClassifyPointer(node.Op2()->TypeId());
    int column = -1, row = -1;
    for (int k = 0; k < 6; ++k) {
        if (kClasses[k] == first) column = k;
        if (kClasses[k] == second) row = k;
    }
    if (row < 0 || column < 0)
        return Report("Illegal move_long", first + 64 * second);
    return kTable[row][column];
}

std::int32_t OffsetTerminal(const CgCvm& node) {
    const bool first = node.Kind() == 56;
    const std::uint32_t own = SizeClass(node.TypeId());
    const std::uint32_t offset = node.Op2() != nullptr ? SizeClass(node.Op2()->TypeId()) : 9;
    if (own == 0 && offset == 0) return first ? 101 : 99;
    if ((own == 0 && offset == 1) || (own == 1 && offset == 0)) return first ? 225 : 226;
    if (own == 1 && offset == 1) return first ? 98 : 100;
    if (own == 2 && offset == 1) return first ? 250 : 251;
    return Report("illegal size", static_cast<std::int32_t>(own), static_cast<std::int32_t>(offset));
}

std::int32_t IncDecTerminal(const CgCvm& node, bool firstKind) {
    const std::int32_t type = node.TypeId();
    if (Core() == 2)
        return firstKind ? Pick({131, 132, kNone, 133}, type) : Pick({134, 135, kNone, 136}, type);
    const std::int32_t step = node.Step();
    if (firstKind) {
        switch (step) {
            case 1: return Pick({137, 140, kNone, 143}, type);
            case 2: return Pick({138, 141, kNone, 144}, type);
            case 4: return Pick({139, 142, kNone, 145}, type);
            default: return Pick({131, 132, kNone, 133}, type);
        }
    }
    switch (step) {
        case 1: return Pick({146, 149, kNone, 152}, type);
        case 2: return Pick({147, 150, kNone, 153}, type);
        case 4: return Pick({148, 151, kNone, 154}, type);
        default: return Pick({134, 135, kNone, 136}, type);
    }
}

// A variable of the frame, addressed directly: with the small code model the stack lies in the
// register file, so the store is a tiny one whatever pointer type the reference carries (a
// parameter's home in the frame is referenced through its declared type's pointer).
bool TinyFrameAddress(const CgCvm* node) {
    const auto* variable = dynamic_cast<const CgVariableCvm*>(node);
    if (LargeCode() || variable == nullptr || node->Kind() != BeCvmConstants::kVariableAddress) return false;
    const CgLocation* location = variable->Location();
    return location != nullptr && location->IsInFrame();
}

std::int32_t StoreTerminal(const CgCvm& node) {
    const std::int32_t type = node.TypeId();
    if (PagedOperand(node.Op1()))
        return Core() == 1 ? Pick({227, 228, 240, 224}, type) : Pick({222, 223, 240, 224}, type);
    const std::int32_t pointer = node.Op1() != nullptr ? node.Op1()->TypeId() : 0;
    if (pointer == TaParst::kTiny || pointer == TaParst::kTiny2 || TinyFrameAddress(node.Op1()))
        return Pick({110, 111, 240, 112}, type);
    return Core() == 2 ? Pick({107, 108, 240, 109}, type) : Pick({113, 114, 240, 109}, type);
}

std::int32_t ShiftTerminal(const CgCvm& node, bool right) {
    const std::int32_t type = node.TypeId();
    const CgCvm* count = node.Op2();
    const bool constant = count != nullptr && count->Kind() == BeCvmConstants::kConst;
    if (right) {
        if (SizeClass(type) == 1 && !TaParst::IsSigned(type) && constant && count->ConstantWord(0) == 8)
            return 192;
        return Pick({191, 189, kNone, 190}, type);
    }
    if (SizeClass(type) == 0 && Core() != 2 && constant) {
        const std::uint32_t n = count->ConstantWord(0);
        if (n >= 2 && n <= 6) return 236;
    }
    return Pick({188, 189, kNone, 190}, type);
}

}  // namespace

std::int32_t TCgInterface::ClassifyPointer(std::int32_t type) {
    if (type == TaParst::kTiny || type == TaParst::kTiny2) return 1;
    if (type == TaParst::kNear) return 2;
    if (type == TaParst::kCode) return 4;
    if (type == TaParst::kTinyP || type == TaParst::kTiny2P) return 8;
    if (type == TaParst::kGeneric) return 16;
    if (type >= TaParst::kTinyP1 && type < TaParst::kBank0) return 32;
    TaInternalError("classify_ptr (TaSupport)", "illegal parst", type, 0, -1);
    return 0;
}

TCgInterface::TCgInterface(BeCallingConvention* convention)
    : CgInterface(&Sam8Grammar(), GeRcPtr<BeRegisterSet>(new BeRegisterSet), &RegisterTuples()),
      convention_(convention) {}

TCgInterface::~TCgInterface() = default;

const CgRegisterTuples& TCgInterface::RegisterTuples() {
    static const CgRegisterTuples tuples = [] {
        CgRegisterTuples t;
        for (int r = 0; r < TaResource::kFirstPair; ++r) t.Insert(r, r);
        for (int k = 0; k < 8; ++k) t.Insert(TaResource::kFirstPair + k, 2 * k + 1, 2 * k);
        for (int q = 0; q < 4; ++q)
            t.Insert(TaResource::kFirstQuad + q, 4 * q + 3, 4 * q + 2, 4 * q + 1, 4 * q);
        return t;
    }();
    return tuples;
}

BeCallingConvention* TCgInterface::GetCallingConvention(const quillc::PaFunctionType*) { return convention_; }

std::int32_t TCgInterface::RegisterTerminalOf(std::int32_t typeId, const void*) {
    return RegisterVariableTerminal(typeId, false, false);
}

std::intptr_t TCgInterface::SpillRegister(int registerClass, int spilled, int target, int) {
    return SpillRegister(static_cast<std::int32_t>(registerClass), static_cast<std::int32_t>(spilled),
                         static_cast<std::int32_t>(target));
}

void TCgInterface::UnSpillRegister(int registerClass, std::intptr_t handle, int spilled, int savedIn, int reload,
                                   std::intptr_t* valueWord) {
    TaOp* slot = valueWord != nullptr ? reinterpret_cast<TaOp*>(*valueWord) : nullptr;
    UnSpillRegister(registerClass, static_cast<std::int32_t>(handle), spilled, savedIn, reload, slot);
    if (valueWord != nullptr)
        *valueWord = reinterpret_cast<std::intptr_t>(slot);
}

// The recorders of variable locations have no reader on this target yet. The interface owns
// what it is given, so each one is freed here: a recorder per statement, never freed, was
// memory the compiler touched once and kept to the end.
void TCgInterface::TakeOverRecorder(VariableLocationRecorder* recorder) { delete recorder; }

std::int32_t TCgInterface::ConversionStep(std::int32_t current, std::int32_t proposed, std::int32_t final,
                                          bool& needsNode) {
    return CastStep(current, proposed, final, needsNode);
}

std::int32_t TCgInterface::Terminal(const CgCvm& node) {
    const std::int32_t type = node.TypeId();
    const bool ri = Core() == 2;
    switch (node.Kind()) {
        case 0: return 7;
        case 1: return IntrinsicTerminal(node);
        case 2: return 36;
        case 3: return type == TaParst::kVoid ? 28 : Pick({27, 28, 262, 29}, type);
        case 5: return 8;
        case 6: return ri ? 9 : 11;
        case 7: return ri ? 10 : 12;
        // The switch form is chosen with the switch generators; until a form is chosen the
        // comparison chain, which serves every selector, stands.
        case 8: return 204;
        case 9: return InterruptFunction() ? (LargeData() ? 5 : 4) : (LargeData() ? 1 : 0);
        case 10: return InterruptFunction() ? 6 : 2;
        case 11:
        case 12: return Pick({193, 194, kNone, 195}, type);
        case 13: return type == TaParst::kFloat ? 32 : Pick({155, 160, kNone, 165}, type);
        case 14: return type == TaParst::kFloat ? 32 : Pick({156, 161, kNone, 166}, type);
        case 15: return ri ? Pick({173, 174, kNone, 175}, type) : Pick({176, 174, kNone, 175}, type);
        case 16: return Pick({30, 31, kNone, 32}, type);
        case 17: return Pick({170, 171, kNone, 172}, type);
        case 18:
        case 54: return UpdateTerminal(node, {180, 184, kNone, 187});
        case 19:
        case 55: return UpdateTerminal(node, {181, 185, kNone, 187});
        case 30:
        case 31:
        case 32: return UpdateTerminal(node, {183, 186, kNone, 187});
        case 23: return ShiftTerminal(node, true);
        case 24: return ShiftTerminal(node, false);
        case 27: return Pick({157, 162, kNone, 167}, type);
        case 28: return Pick({158, 163, kNone, 168}, type);
        case 29: return Pick({159, 164, kNone, 169}, type);
        case 33: return CastTerminal(node);
        case 34: return type == TaParst::kFloat ? 23 : 15;
        case 35: return type == TaParst::kFloat ? 24 : 16;
        case 36: return ri ? 21 : 19;
        case 37: return ri ? 22 : 20;
        case 38: return ConstantTerminal(node);
        case 39: return BankAddress(node) ? (TaIsMarkedLogicAssignTarget(node) ? 106 : 105) : AddressTerminal(type);
        case 40:
            if (PagedOperand(node.Op1())) return Report("Illegal paged bit store");
            return SizeClass(type) == 0 ? (Core() == 1 ? 264 : 266) : Report("Illegal label", -1);
        case 41:
            if (PagedOperand(node.Op1())) return Report("Illegal paged bit load");
            return SizeClass(type) == 0 ? (Core() == 1 ? 263 : 265) : Report("Illegal label", -1);
        case 42: return LargeCode() ? 96 : 95;
        case 43: return ArgumentTerminal(node);
        case 44: return PagedOperand(node.Op2()) ? 235 : 35;
        case 45: return 3;
        case 46: return 202;
        case 47:
            if (PagedOperand(node.Op1()))
                return Core() == 1 && SizeClass(type) == 1 ? 221 : Pick({217, 218, 237, 219}, type);
            return Pick({102, 103, 237, 104}, type);
        case 48: return StoreTerminal(node);
        case 49: return IncDecTerminal(node, true);
        case 50: return IncDecTerminal(node, false);
        case 53: return MoveLongTerminal(node);
        case 56:
        case 57: return OffsetTerminal(node);
        case 58: return 196;
        case 59: return 73;
        case 61: return Pick({209, 210, 239, 211}, type);
        default: return Report("CVM not implemented", node.Kind());
    }
}

std::int32_t TCgInterface::RegisterVariableTerminal(std::int32_t typeCode, bool mustStayInMemory, bool inBankMemory) const {
    if (typeCode == 52 || typeCode == 53 || typeCode == 54 || mustStayInMemory || inBankMemory)
        return 0;
    switch (TaParst::Size(typeCode)) {
        case 1: return 267;
        case 2: return 268;
        case 4: return 269;
        default: return 0;
    }
}

std::int32_t TCgInterface::SpillRegister(std::int32_t registerClass, std::int32_t reg, std::int32_t target) {
    const std::int32_t size = TaSupport::SizeOfClass(registerClass);
    if (target == -1) {
        TaFuncSupport::GenPush(size, TaOpRegister::Create(reg));
        return 0;
    }
    gen_move_P04(size, TaOpRegister::Create(target), TaOpRegister::Create(reg));
    return 1;
}

void TCgInterface::UnSpillRegister(std::int32_t registerClass, std::int32_t spillCode, std::int32_t oldRegister,
                                   std::int32_t savedIn, std::int32_t newRegister, TaOp*& slot) {
    constexpr const char* kRoutine = "TCgInterface::UnSpillRegister";
    if (oldRegister != newRegister && slot != nullptr) {
        TaOp* q = TaOpRegister::Create(newRegister);
        if (const TaOpRegister* plain = slot->AsRegister()) {
            if (!TaResource::IsPair(newRegister) || plain->Number() < 0 || plain->Number() > 15)
                slot = q;
            else
                slot = q->GetIndex(TaByte{0});
        } else if (const TaOpRegisterIndirect* indirect = slot->AsRegisterIndirect()) {
            slot = TaOpRegister(newRegister).IndirectOffset(indirect->Offset(), indirect->GetMemoryKind());
        } else {
            TaInternalError(kRoutine, "Operand does not contain a register", 0, 0, -1);
        }
    }
    const std::int32_t size = TaSupport::SizeOfClass(registerClass);
    if (spillCode == 1) {
        gen_move_P04(size, TaOpRegister::Create(newRegister), TaOpRegister::Create(savedIn));
    } else if (spillCode == 0) {
        TaFuncSupport::GenStackCleanup(true);
        TaFuncSupport::GenPop(size, TaOpRegister::Create(newRegister));
    } else {
        TaInternalError(kRoutine, "illegal spill code", spillCode, 0, -1);
    }
}

void TCgInterface::StatementSync(std::unique_ptr<EbkSyncDebugInfo> statement) {
    TaFuncSupport::SetStatement(statement.get());
    if (EbkNodeContainer* graph = TaSupport::CurrentContainer())
        graph->NewStatementSyncNode(std::move(statement), nullptr);
}

std::int32_t TCgInterface::CastStep(std::int32_t from, std::int32_t step, std::int32_t final, bool& emit) const {
    if ((from == TaParst::kInt || from == TaParst::kUnsignedInt) && (final == TaParst::kNear || final == TaParst::kCode)) {
        emit = true;
        return final;
    }
    if (from >= TaParst::kTinyP1 && from < TaParst::kBank0 &&
        ((final >= TaParst::kInt && final <= TaParst::kUnsignedLong) || final == TaParst::kTinyP)) {
        emit = true;
        return TaParst::kTinyP;
    }
    if (from == TaParst::kTinyP && (final == TaParst::kLong || final == TaParst::kUnsignedLong)) {
        emit = true;
        return TaParst::kUnsignedInt;
    }
    // A register-file address is a byte from 0 to 255: widened into any integer it is extended
    // with zeros, through the unsigned byte of its own size (which needs no node).
    if ((from == TaParst::kTiny || from == TaParst::kTiny2) && final >= TaParst::kInt && final <= TaParst::kUnsignedLong) {
        emit = false;
        return TaParst::kUnsignedChar;
    }
    return step;
}
