/*
 * Answers the instruction selection's questions about the target. Terminal maps a forest node to a
 * grammar terminal by its kind, and the helpers before it refine that choice by operand size,
 * pointer memory, core and memory model, read from the global state when asked. A switch differs:
 * its form is chosen once and recorded for the node. The spill methods emit code and work as a
 * pair, since SpillRegister returns the code that UnSpillRegister needs to bring the value back.
 * TakeOverRecorder gathers debug steps and variable locations and passes them to StatementSync,
 * while CastStep splits a conversion into steps.
 */
#include "core/compiler_core/src/target/codegen/TCgInterface.h"

#include <array>

#include "core/compiler_core/src/backend/codegen/VariableLocationRecorder.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgFunctionArgument.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkSyncDebugInfo.h"
#include "core/compiler_core/src/graph/EbkSyncNode.h"
#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/target/codegen/TaBacktrace.h"
#include "core/compiler_core/src/target/codegen/TaFuncSupport.h"
#include "core/compiler_core/src/target/grammar/Sam8Grammar.h"
#include "core/compiler_core/src/target/grammar/Sam8GrammarNames.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaNodeOperands.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"

#include "core/compiler_core/src/target/ops/TaSwitchGenerators.h"

namespace {

namespace T = sam8terminal;

constexpr const char* kTerminal = "TCgInterface::Terminal";
// Marks a size with no terminal in a BySize table, and is also what Report returns, so a failed
// choice reaches the caller as -1.
constexpr std::int32_t kNone = -1;
// Four terminals, one per size class: 1, 2, 3 and 4 bytes.
using BySize = std::array<std::int32_t, 4>;

std::uint32_t Core() { return TaGlobalState::Instance().coreFamily; }
bool LargeData() { return TaGlobalState::Instance().dataModel != 0; }
bool LargeCode() { return TaGlobalState::Instance().codeModel != 0; }

// The range is half open: codes from kTinyP up to, but without, kBank0 count as paged, so the bank
// types themselves do not. It relies on the numeric order of the TaParst codes.
bool Paged(std::int32_t type) { return type >= TaParst::kTinyP && type < TaParst::kBank0; }
// A variable's own address (a frame element or a register variable) is reached directly
// through the frame pointer or the register, whatever memory its pointer type names: the
// grammar derives frame elements and register variables only under the unpaged accesses.
bool PagedOperand(const CgCvm* node) {
    // A missing operand counts as unpaged, so callers may pass Op1() or Op2() unchecked.
    return node != nullptr && node->Kind() != BeCvmConstants::kVariableAddress && Paged(node->TypeId());
}

std::uint32_t SizeClass(std::int32_t type) { return TaParst::SizeClass(type); }

// Returns kNone so that a caller can report and leave in one return statement.
std::int32_t Report(const char* message, std::int32_t p0 = 0, std::int32_t p1 = 0, std::int32_t line = -1) {
    TaInternalError(kTerminal, message, p0, p1, line);
    return kNone;
}

// The table is indexed by size class, so a 2-byte type (class 1) takes the second entry. The mask
// keeps the index within the four entries. An entry of kNone, mostly the 3-byte one, is reported
// instead of being handed to the grammar.
std::int32_t Pick(const BySize& terminals, std::int32_t type) {
    const std::int32_t terminal = terminals[SizeClass(type) & 3];
    return terminal == kNone ? Report("Illegal label", -1) : terminal;
}

bool InterruptFunction() {
    // Without a current frame the function counts as an ordinary one, which gives the plain enter
    // and exit terminals.
    const TaFunctionFrame* frame = TaFuncSupport::CurrentFrame();
    return frame != nullptr && frame->IsInterrupt();
}

std::int32_t IntrinsicTerminal(const CgCvm& node) {
    const auto* intrinsic = dynamic_cast<const CgIntrinsicCvm*>(&node);
    // A node that is not a CgIntrinsicCvm gets number 0, which no case takes, so it ends in the
    // report below.
    const std::int32_t id = intrinsic != nullptr ? intrinsic->IntrinsicNumber() : 0;
    switch (id) {
        case 1: case 2: case 3: case 4: case 5: case 6: return T::kIntrinsicStatement;
        case 8: return T::kGetInterruptState;
        case 9: return T::kSetInterruptState;
        case 10: return T::kDoubleGetExponent;
        case 11: return T::kFabs;
        case 12: return T::kDoubleNormalizeExponent;
        case 13: return T::kDoubleAddExponent;
        default: return Report("Unknown intrinsic", id);
    }
}

// Operations 18, 19, 30-32, 54, 55: read-modify-write through a pointer.
std::int32_t UpdateTerminal(const CgCvm& node, const BySize& plain) {
    // Core 2 is asked first, so there the memory of the pointer plays no part. On the other cores
    // a paged pointer overrides the table the caller passed in. All three routes leave out the
    // 3-byte size.
    if (Core() == 2)
        return Pick({T::kUpdateRi8, T::kUpdateRi16, kNone, T::kUpdateRi32}, node.TypeId());
    if (PagedOperand(node.Op1()))
        return Pick({T::kUpdatePaged8, T::kUpdatePaged16, kNone, T::kUpdatePaged32}, node.TypeId());
    return Pick(plain, node.TypeId());
}

// Small constants get terminals of their own so that the grammar can match cheaper rules for them.
// The tests run from the special values to the general one, and the first match wins.
std::int32_t ConstantTerminal(const CgCvm& node) {
    const std::int32_t type = node.TypeId();
    const auto value = static_cast<std::int32_t>(node.ConstantWord(0));
    switch (SizeClass(type)) {
        case 0: {
            if (type == TaParst::kBank0 || type == TaParst::kBank1) {
                // The same bank constant has two terminals: under a parent of kind 30 to 32, the
                // logical assignments, it takes the logic form. A node without a parent takes the
                // plain form.
                const CgCvm* parent = node.Parent();
                return parent != nullptr && parent->Kind() >= 30 && parent->Kind() <= 32 ? T::kBankConstantLogic
                                                                                   : T::kBankConstant;
            }
            // An 8-bit value is its low byte, compared unsigned.
            const std::uint32_t byte = static_cast<std::uint32_t>(value) & 0xFF;
            // Only the low byte counts here: -1 and 0x1FF both give 0xFF and so kConst8AllOnes. A
            // byte of 191 is still kConst8Small, while 192 is kConst8.
            if (byte == 0) return T::kConst8Zero;
            if (byte == 1) return T::kConst8One;
            if (byte == 0xFF) return T::kConst8AllOnes;
            return byte < 192 ? T::kConst8Small : T::kConst8;
        }
        case 1: {
            // Sign extension from 16 bits makes 0xFFFF equal to -1, so both spellings of the word
            // reach the same test. Bits above the low word are dropped.
            const std::int32_t word = static_cast<std::int16_t>(value & 0xFFFF);
            if (word == 0) return T::kConst16Zero;
            // With the flag set, 1 and -1 are treated like any other word and get kConst16. Zero
            // was handled before and does not depend on it.
            if (!TaGlobalState::Instance().dataAlignmentDisabled) {
                if (word == 1) return T::kConst16One;
                if (word == -1) return T::kConst16MinusOne;
            }
            return T::kConst16;
        }
        case 2: return value == 0 ? T::kConst24Zero : T::kConst24;
        default: return value == 0 ? T::kConst32Zero : T::kConst32;
    }
}

std::int32_t CastTerminal(const CgCvm& node) {
    const std::int32_t to = node.TypeId();
    const std::int32_t from = node.SourceType();
    // Floating point is tested before the sizes, since a conversion between a float and an integer
    // changes the representation even where both have the same size.
    if (to == TaParst::kFloat || from == TaParst::kFloat) return T::kConvertFloat;
    const std::uint32_t s = SizeClass(from);
    const std::uint32_t d = SizeClass(to);
    if (s < d) {
        // Widening to 24 bits is decided by the source's memory and comes before the signed test,
        // so a kInt source gives kWidenTo24 here and not kWidenSigned.
        if (d == 2) {
            if (from == TaParst::kTiny || from == TaParst::kTiny2) return T::kWidenTinyTo24;
            if (from == TaParst::kTinyP || from == TaParst::kTiny2P) return T::kWidenTinyPagedTo24;
            if (from == TaParst::kCode) return T::kWidenCodeTo24;
            return T::kWidenTo24;
        }
        // Only these two source types ask for sign extension by name; other sources are split into
        // paged and plain.
        if (from == TaParst::kSignedChar || from == TaParst::kInt) return T::kWidenSigned;
        return Paged(from) ? T::kWidenPaged : T::kWiden;
    }
    if (s > d) {
        // The 24-bit cases go first, as source or as target. What is left for kNarrow is 4 to 2, 4
        // to 1 and 2 to 1 bytes.
        if (s == 3 && d == 2) return T::kNarrow32To24;
        if (s == 2) return d == 0 ? T::kNarrow24To8 : T::kNarrow24To16;
        return T::kNarrow;
    }
    return T::kConvertSameSize;
}

// A system register of a bank is a variable located at its register-file address: its address
// is that constant, as the bank registers' rules take it.
bool BankAddress(const CgCvm& node) {
    std::uint32_t address = 0;
    // The address itself is thrown away; the call serves to prove that the node has a fixed one.
    // Both conditions must hold before Terminal treats the variable as a bank constant.
    return TaIsBankRegister(node) && TaFixedAddress(node, address);
}

// Maps the pointer type of a variable's address to a terminal. The single types are compared one
// by one and the numbered paged types by half-open ranges, where kTiny2P1 ends the first range and
// starts the second. Any other type, bank types included, is reported.
std::int32_t AddressTerminal(std::int32_t type) {
    if (type == TaParst::kTiny) return T::kAddressTiny;
    if (type == TaParst::kTiny2) return T::kAddressTiny2;
    if (type == TaParst::kNear || type == TaParst::kCode || type == TaParst::kFunc) return T::kAddressNear;
    if (type == TaParst::kTinyP) return T::kAddressTinyPaged;
    if (type == TaParst::kTiny2P) return T::kAddressTiny2Paged;
    if (type >= TaParst::kTinyP1 && type < TaParst::kTiny2P1) return T::kAddressTinyPagedN;
    if (type >= TaParst::kTiny2P1 && type < TaParst::kBank0) return T::kAddressTiny2PagedN;
    if (type == TaParst::kGeneric) return LargeData() ? T::kAddressGenericLargeData : T::kAddressGeneric;
    if (type == TaParst::kTinyFunc) return T::kAddressTinyFunction;
    return Report("illegal parst", type);
}

// The argument terminals by the calling convention's placement code.
std::int32_t ArgumentTerminal(const CgCvm& node) {
    const CgFunctionArgument* argument = node.Argument();
    int placement = -1;
    // InRegister fills in the placement when it answers true, so the stack case must be settled
    // before the placement is used. A node without an argument record is also passed on the stack.
    if (argument == nullptr || !argument->InRegister(placement))
        return LargeCode() ? T::kStackArgumentLargeCode : T::kStackArgument;
    const std::uint32_t size = TaParst::Size(node.TypeId());
    // A register placement covers values of 1 to 4 bytes; the check comes before the search
    // because the table knows nothing of sizes.
    if (size < 1 || size > 4) {
        TaInternalError(kTerminal, "illegal push_farg size", node.TypeId(), 0, 437);
        return 0;
    }
    static constexpr struct {
        int placement;
        std::int32_t terminal;
    } kPlacements[] = {{21, T::kArgumentPlacement21}, {20, T::kArgumentPlacement20}, {19, T::kArgumentPlacement19},
                       {18, T::kArgumentPlacement18}, {17, T::kArgumentPlacement17}, {16, T::kArgumentPlacement16},
                       {15, T::kArgumentPlacement15}, {14, T::kArgumentPlacement14}, {13, T::kArgumentPlacement13},
                       {12, T::kArgumentPlacement12}, {11, T::kArgumentPlacement11}, {10, T::kArgumentPlacement10},
                       {9, T::kArgumentPlacement9}, {6, T::kArgumentPlacement6}, {7, T::kArgumentPlacement7},
                       {22, T::kArgumentPlacement22}, {23, T::kArgumentPlacement23}, {24, T::kArgumentPlacement24},
                       {25, T::kArgumentPlacement25}, {26, T::kArgumentPlacement26}, {27, T::kArgumentPlacement27},
                       {29, T::kArgumentPlacement29}, {30, T::kArgumentPlacement30}, {31, T::kArgumentPlacement31}};
    // A linear search by placement code; the order of the rows has no effect, as each code occurs
    // once. A code without a row is reported.
    for (const auto& p : kPlacements)
        if (p.placement == placement) return p.terminal;
    return Report("Illegal label", -1);
}

// Picks the terminal of a block move from the memories of its two pointers. Both are reduced to
// the classes of ClassifyPointer, whose values are then turned into a row and a column of the
// table.
std::int32_t MoveLongTerminal(const CgCvm& node) {
    static constexpr std::int32_t kClasses[] = {1, 2, 4, 8, 16, 32};
    // Rows: the second operand's class; columns: the first operand's.
    static constexpr std::int32_t kTable[6][6] = {
        {T::kMoveLongTinyAndTiny, T::kMoveLongNearAndTiny, T::kMoveLongNearAndTiny,
         T::kMoveLongTinyPagedAndTiny, T::kMoveLongGenericAndTiny, T::kMoveLongPagedAndTiny},
        {T::kMoveLongTinyAndNear, T::kMoveLongNearAndNear, T::kMoveLongNearAndNear,
         T::kMoveLongTinyPagedAndNear, T::kMoveLongGenericAndNear, T::kMoveLongPagedAndNear},
        {T::kMoveLongTinyAndNear, T::kMoveLongNearAndNear, T::kMoveLongNearAndNear,
         T::kMoveLongTinyPagedAndNear, T::kMoveLongGenericAndCode, T::kMoveLongPagedAndNear},
        {T::kMoveLongTinyAndTinyPaged, T::kMoveLongNearAndTinyPaged, T::kMoveLongNearAndTinyPaged,
         T::kMoveLongTinyPagedAndTinyPaged, T::kMoveLongGenericAndTinyPaged, T::kMoveLongPagedAndTinyPaged},
        {T::kMoveLongTinyAndGeneric, T::kMoveLongNearAndGeneric, T::kMoveLongNearAndGeneric,
         T::kMoveLongTinyPagedAndGeneric, T::kMoveLongGenericAndGeneric, T::kMoveLongPagedAndGeneric},
        {T::kMoveLongTinyAndPaged, T::kMoveLongNearAndPaged, T::kMoveLongNearAndPaged,
         T::kMoveLongTinyPagedAndPaged, T::kMoveLongGenericAndPaged, T::kMoveLongPagedAndPaged},
    };
    // Both operands are needed for the lookup, so a missing one is reported before TypeId() is
    // called on it.
    if (node.Op1() == nullptr || node.Op2() == nullptr) {
        TaInternalError("TaSupport::GetMoveLongClass", "cvm missing", 0, 0, -1);
        return kNone;
    }
    const std::int32_t first = TCgInterface::ClassifyPointer(node.Op1()->TypeId());
    const std::int32_t second = TCgInterface::ClassifyPointer(node.Op2()->TypeId());
    int column = -1, row = -1;
    // Finds the positions of both classes in one pass. For a generic first operand (16) and a near
    // second one (2) the column is 4 and the row 1, which gives kMoveLongGenericAndNear.
    for (int k = 0; k < 6; ++k) {
        if (kClasses[k] == first) column = k;
        if (kClasses[k] == second) row = k;
    }
    // A class of 0, which ClassifyPointer returns after its own report, matches no entry and
    // leaves an index at -1. The reported number holds both classes apart, as each is below 64: 16
    // and 0 give 16, 0 and 16 give 1024.
    if (row < 0 || column < 0)
        return Report("Illegal move_long", first + 64 * second);
    return kTable[row][column];
}

// Kind 56 adds an offset and kind 57 subtracts it. The choice depends on the size classes of the
// result and of the second operand, with these pairs accepted: 0 and 0, 0 and 1, 1 and 0, 1 and 1,
// 2 and 1.
std::int32_t OffsetTerminal(const CgCvm& node) {
    const bool first = node.Kind() == 56;
    const std::uint32_t own = SizeClass(node.TypeId());
    // 9 is no size class, so a missing offset operand matches none of the pairs and falls through
    // to the report, which then shows the 9.
    const std::uint32_t offset = node.Op2() != nullptr ? SizeClass(node.Op2()->TypeId()) : 9;
    if (own == 0 && offset == 0) return first ? T::kAddOffset8 : T::kSubtractOffset8;
    if ((own == 0 && offset == 1) || (own == 1 && offset == 0))
        return first ? T::kAddOffsetMixed : T::kSubtractOffsetMixed;
    if (own == 1 && offset == 1) return first ? T::kAddOffset16 : T::kSubtractOffset16;
    if (own == 2 && offset == 1) return first ? T::kAddOffset24 : T::kSubtractOffset24;
    return Report("illegal size", static_cast<std::int32_t>(own), static_cast<std::int32_t>(offset));
}

std::int32_t IncDecTerminal(const CgCvm& node, bool firstKind) {
    const std::int32_t type = node.TypeId();
    // On core 2 the step does not influence the terminal. The other cores have separate terminals
    // for steps of 1, 2 and 4, and any other step, such as 3, takes the same general terminals as
    // core 2.
    if (Core() == 2)
        return firstKind ? Pick({T::kPostIncrement8, T::kPostIncrement16, kNone, T::kPostIncrement32}, type)
                         : Pick({T::kPostDecrement8, T::kPostDecrement16, kNone, T::kPostDecrement32}, type);
    const std::int32_t step = node.Step();
    if (firstKind) {
        switch (step) {
            case 1: return Pick({T::kPostIncrement8By1, T::kPostIncrement16By1, kNone, T::kPostIncrement32By1}, type);
            case 2: return Pick({T::kPostIncrement8By2, T::kPostIncrement16By2, kNone, T::kPostIncrement32By2}, type);
            case 4: return Pick({T::kPostIncrement8By4, T::kPostIncrement16By4, kNone, T::kPostIncrement32By4}, type);
            default: return Pick({T::kPostIncrement8, T::kPostIncrement16, kNone, T::kPostIncrement32}, type);
        }
    }
    switch (step) {
        case 1: return Pick({T::kPostDecrement8By1, T::kPostDecrement16By1, kNone, T::kPostDecrement32By1}, type);
        case 2: return Pick({T::kPostDecrement8By2, T::kPostDecrement16By2, kNone, T::kPostDecrement32By2}, type);
        case 4: return Pick({T::kPostDecrement8By4, T::kPostDecrement16By4, kNone, T::kPostDecrement32By4}, type);
        default: return Pick({T::kPostDecrement8, T::kPostDecrement16, kNone, T::kPostDecrement32}, type);
    }
}

// A variable of the frame, addressed directly: with the small code model the stack lies in the
// register file, so the store is a tiny one whatever pointer type the reference carries (a
// parameter's home in the frame is referenced through its declared type's pointer).
bool TinyFrameAddress(const CgCvm* node) {
    const auto* variable = dynamic_cast<const CgVariableCvm*>(node);
    // The order of the tests matters: a null node makes the cast give null, and the condition
    // stops there before node->Kind() is called.
    if (LargeCode() || variable == nullptr || node->Kind() != BeCvmConstants::kVariableAddress) return false;
    const CgLocation* location = variable->Location();
    return location != nullptr && location->IsInFrame();
}

// The address decides first, then the core. A frame element or register variable is not paged for
// PagedOperand even if its pointer type is, so it goes on to the tiny test below. The 3-byte store
// has the same terminal on every route.
std::int32_t StoreTerminal(const CgCvm& node) {
    const std::int32_t type = node.TypeId();
    if (PagedOperand(node.Op1()))
        return Core() == 1 ? Pick({T::kStorePaged8Core1, T::kStorePaged16Core1, T::kStore24, T::kStorePaged32}, type)
                           : Pick({T::kStorePaged8, T::kStorePaged16, T::kStore24, T::kStorePaged32}, type);
    // A missing address operand gives type 0 and is then treated as a plain store, provided that 0
    // is neither of the tiny codes.
    const std::int32_t pointer = node.Op1() != nullptr ? node.Op1()->TypeId() : 0;
    if (pointer == TaParst::kTiny || pointer == TaParst::kTiny2 || TinyFrameAddress(node.Op1()))
        return Pick({T::kStoreTiny8, T::kStoreTiny16, T::kStore24, T::kStoreTiny32}, type);
    return Core() == 2 ? Pick({T::kStoreRi8, T::kStoreRi16, T::kStore24, T::kStore32}, type)
                       : Pick({T::kStore8, T::kStore16, T::kStore24, T::kStore32}, type);
}

// The form of a switch is chosen once per node, when its terminal is first asked for; the
// selection actions of the terminal generate the chosen form.
std::int32_t SwitchTerminal(const CgCvm& node) {
    const auto* selection = dynamic_cast<const CgVSwitchCvm*>(&node);
    // A switch node of another class carries no form to choose, so it is selected as a chain.
    if (selection == nullptr) return T::kSwitchChain;
    // Terminal may be asked again for the same node, and the answer must agree with the form that
    // the selection actions generate. Recording the first choice keeps both in step.
    if (!TaSwitchGeneratorMap::Contains(*selection)) {
        const TaSwitchJudge judge;
        const TtSwitchCookie cookie;
        TaSwitchGeneratorMap::Record(*selection, TtSwitchRegistry::Instance().Choose(*selection, cookie, judge));
    }
    const TaSwitchGenerator* generator = TaSwitchGeneratorMap::Lookup(*selection);
    const std::uint32_t size = TaParst::Size(node.TypeId());
    // Generator kind 2 gives a jump terminal by operand size, where any size other than 1 or 2
    // takes the 32-bit one. Kind 3 is used for 1-byte operands; with a wider operand it becomes a
    // chain, as does a missing generator.
    if (generator != nullptr && generator->Kind() == 2)
        return size == 1 ? T::kSwitchJump8 : size == 2 ? T::kSwitchJump16 : T::kSwitchJump32;
    if (generator != nullptr && generator->Kind() == 3 && size == 1) return T::kSwitchValue;
    return T::kSwitchChain;
}

std::int32_t ShiftTerminal(const CgCvm& node, bool right) {
    const std::int32_t type = node.TypeId();
    const CgCvm* count = node.Op2();
    // The count's value may be read only when it is a constant, so the tests below check this flag
    // before they call ConstantWord.
    const bool constant = count != nullptr && count->Kind() == BeCvmConstants::kConst;
    if (right) {
        // An unsigned word shifted right by 8 is just its high byte moved down: 0x1234 becomes
        // 0x12. A signed word is excluded because its upper bits must be filled with the sign.
        if (SizeClass(type) == 1 && !TaParst::IsSigned(type) && constant && count->ConstantWord(0) == 8)
            return T::kShiftRightByEight16;
        return Pick({T::kShiftRight8, T::kShift16, kNone, T::kShift32}, type);
    }
    if (SizeClass(type) == 0 && Core() != 2 && constant) {
        const std::uint32_t n = count->ConstantWord(0);
        // Multiplying by a power of two does the same as a left shift: a count of 3 is a
        // multiplication by 8. Counts outside 2 to 6, such as 1 or 7, keep the ordinary 8-bit
        // terminal.
        if (n >= 2 && n <= 6) return T::kShiftLeft8ByMultiply;
    }
    // The 16-bit and 32-bit terminals are the same ones as for a right shift; just the 8-bit forms
    // tell the direction.
    return Pick({T::kShiftLeft8, T::kShift16, kNone, T::kShift32}, type);
}

}  // namespace

// Groups pointer types into classes for block moves. Each class is a separate bit, and
// MoveLongTerminal looks for exactly these values, so a new class needs an entry in its kClasses
// and its table as well. A type that is no data or code pointer listed here is reported and gives
// 0.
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
      convention_(convention) {
    // SwitchTerminal picks among the registered switch forms, so they are registered here, before
    // the object can be asked for a terminal.
    TaRegisterSwitchGenerators();
}

TCgInterface::~TCgInterface() = default;

const CgRegisterTuples& TCgInterface::RegisterTuples() {
    // Built once, on the first call, and kept until the program ends, so the pointer handed to the
    // base class in the constructor stays valid.
    static const CgRegisterTuples tuples = [] {
        CgRegisterTuples t;
        for (int r = 0; r < TaResource::kFirstPair; ++r) t.Insert(r, r);
        // A pair lists its odd register before the even one: pair 3 consists of registers 7 and 6.
        for (int k = 0; k < 8; ++k) t.Insert(TaResource::kFirstPair + k, 2 * k + 1, 2 * k);
        // A quad lists four registers from the highest down: quad 1 consists of 7, 6, 5 and 4, the
        // same registers as pairs 3 and 2.
        for (int q = 0; q < 4; ++q)
            t.Insert(TaResource::kFirstQuad + q, 4 * q + 3, 4 * q + 2, 4 * q + 1, 4 * q);
        return t;
    }();
    return tuples;
}

// One convention serves every function, so the function type is not looked at.
BeCallingConvention* TCgInterface::GetCallingConvention(const quillc::PaFunctionType*) { return convention_; }

std::int32_t TCgInterface::RegisterTerminalOf(std::int32_t typeId, const void*) {
    // No flag is known at this point, so the answer rests on the type code and its size alone.
    return RegisterVariableTerminal(typeId, false, false);
}

std::intptr_t TCgInterface::SpillRegister(int registerClass, int spilled, int target, int) {
    // The result is the handle that the selection gives back to UnSpillRegister: 0 for a pushed
    // value, 1 for one moved to another register.
    return SpillRegister(static_cast<std::int32_t>(registerClass), static_cast<std::int32_t>(spilled),
                         static_cast<std::int32_t>(target));
}

void TCgInterface::UnSpillRegister(int registerClass, std::intptr_t handle, int spilled, int savedIn, int reload,
                                   std::intptr_t* valueWord) {
    // The selection keeps an operand as a plain integer word. It is turned into a pointer for the
    // call and written back after it, because the call may replace the operand. Without a word
    // there is no operand to adjust and just the reload is emitted.
    TaOp* slot = valueWord != nullptr ? reinterpret_cast<TaOp*>(*valueWord) : nullptr;
    UnSpillRegister(registerClass, static_cast<std::int32_t>(handle), spilled, savedIn, reload, slot);
    if (valueWord != nullptr)
        *valueWord = reinterpret_cast<std::intptr_t>(slot);
}

// The statements a recorder marked become the debug record of a statement sync node at the
// point of the code the statement begins. Call points are left out: the calls make their own
// sync nodes around each call instruction (TaFuncSupport::GenCall).
void TCgInterface::TakeOverRecorder(VariableLocationRecorder* recorder) {
    // Takes ownership at once, so the recorder is deleted on every way out of the method.
    const std::unique_ptr<VariableLocationRecorder> owned(recorder);
    auto info = std::make_unique<EbkSyncDebugInfo>();
    for (const void* marked : owned->Steps()) {
        // A marked step is a DiStatement or a DiCallPoint, both single-inheritance DiSteps.
        auto* step = static_cast<DiStep*>(const_cast<void*>(marked));
        if (DiSourceStep* source = step->AsSourceStep(); source != nullptr && source->AsStatement() != nullptr)
            info->AddStep(source);
    }
    // Variable locations can be stated only with a calling convention at hand, whose names
    // translate register numbers into resources. If the graph, its handler or the convention is
    // missing, the statements collected above are still used.
    if (EbkGraph* graph = TaSupport::CurrentGraph(); graph != nullptr && graph->Handler() != nullptr) {
        if (const BtCallingConvention* convention = graph->Handler()->Convention()) {
            const OgCfiNamesPtr names = convention->Names();
            owned->StateVariables(
                *info, names, [&names](int reg) { return TaRegisterResource(names, reg); }, registerLists_);
        }
    }
    // A recorder with neither statements nor variables leaves no sync node in the graph.
    if (!info->Steps().empty() || !info->Variables().empty()) StatementSync(std::move(info));
}

std::int32_t TCgInterface::ConversionStep(std::int32_t current, std::int32_t proposed, std::int32_t final,
                                          bool& needsNode) {
    return CastStep(current, proposed, final, needsNode);
}

// The central mapping from a node's kind to its terminal. Kinds with one form answer directly,
// sized ones go through Pick, and those that depend on more have a helper above. Failures come
// back as kNone after a report, so a new kind needs a case here as well as a rule in the grammar.
std::int32_t TCgInterface::Terminal(const CgCvm& node) {
    const std::int32_t type = node.TypeId();
    const bool ri = Core() == 2;
    switch (node.Kind()) {
        case 0: return T::kLabel;
        case 1: return IntrinsicTerminal(node);
        case 2: return T::kArgumentList;
        case 3:
            // A void call has no result size to pick by, so it is tested first and shares the
            // 16-bit terminal.
            return type == TaParst::kVoid ? T::kCall16 : Pick({T::kCall8, T::kCall16, T::kCall24, T::kCall32}, type);
        case 5: return T::kJump;
        case 6: return ri ? T::kJumpIfTrueRi : T::kJumpIfTrue;
        case 7: return ri ? T::kJumpIfFalseRi : T::kJumpIfFalse;
        case 8: return SwitchTerminal(node);
        case 9:
            // The function's frame must already be current here, since it decides between the
            // interrupt and the ordinary entry. The exit in the next case asks the same question,
            // so both ends of a function match.
            if (InterruptFunction()) return LargeData() ? T::kEnterInterruptLargeData : T::kEnterInterrupt;
            return LargeData() ? T::kEnterLargeData : T::kEnter;
        case 10: return InterruptFunction() ? T::kExitInterrupt : T::kExit;
        case 11:
        case 12: return Pick({T::kUnary8, T::kUnary16, kNone, T::kUnary32}, type);
        case 13:
            // Floating addition takes the library terminal that the division-like kinds below use
            // for 32 bits, and does not reach the integer add.
            return type == TaParst::kFloat ? T::kLibraryOperation32 : Pick({T::kAdd8, T::kAdd16, kNone, T::kAdd32}, type);
        case 14:
            return type == TaParst::kFloat ? T::kLibraryOperation32
                                           : Pick({T::kSubtract8, T::kSubtract16, kNone, T::kSubtract32}, type);
        case 15:
            // Core 2 differs in the 8-bit multiplication alone; the wider ones are shared by all
            // cores.
            return ri ? Pick({T::kMultiply8Ri, T::kMultiply16, kNone, T::kMultiply32}, type)
                      : Pick({T::kMultiply8, T::kMultiply16, kNone, T::kMultiply32}, type);
        case 16: return Pick({T::kLibraryOperation8, T::kLibraryOperation16, kNone, T::kLibraryOperation32}, type);
        case 17: return Pick({T::kLibraryRemainder8, T::kLibraryRemainder16, kNone, T::kLibraryRemainder32}, type);
        case 18:
        // The table passed here applies to unpaged pointers on cores other than 2. Its 4-byte
        // entry is the same for addition, subtraction and logic.
        case 54: return UpdateTerminal(node, {T::kAddAssign8, T::kAddAssign16, kNone, T::kUpdate32});
        case 19:
        case 55: return UpdateTerminal(node, {T::kSubtractAssign8, T::kSubtractAssign16, kNone, T::kUpdate32});
        case 30:
        case 31:
        case 32: return UpdateTerminal(node, {T::kLogicAssign8, T::kLogicAssign16, kNone, T::kUpdate32});
        case 23: return ShiftTerminal(node, true);
        case 24: return ShiftTerminal(node, false);
        case 27: return Pick({T::kAnd8, T::kAnd16, kNone, T::kAnd32}, type);
        case 28: return Pick({T::kOr8, T::kOr16, kNone, T::kOr32}, type);
        case 29: return Pick({T::kXor8, T::kXor16, kNone, T::kXor32}, type);
        case 33: return CastTerminal(node);
        case 34: return type == TaParst::kFloat ? T::kLessFloat : T::kLess;
        case 35: return type == TaParst::kFloat ? T::kGreaterEqualFloat : T::kGreaterEqual;
        // Floating equality is the compare routine's as well: zeros of either sign are equal, a
        // NaN equals nothing.
        case 36: return type == TaParst::kFloat ? T::kLessFloat : ri ? T::kEqualRi : T::kEqual;
        case 37: return type == TaParst::kFloat ? T::kLessFloat : ri ? T::kNotEqualRi : T::kNotEqual;
        case 38: return ConstantTerminal(node);
        case 39:
            // The bank test must come before AddressTerminal, which has no terminal for bank
            // types. The split between the two constants mirrors the one ConstantTerminal makes by
            // the parent's kind.
            if (BankAddress(node)) return TaIsMarkedLogicAssignTarget(node) ? T::kBankConstantLogic : T::kBankConstant;
            return AddressTerminal(type);
        case 40:
            // Bit accesses exist for unpaged 1-byte operands; a paged address or a wider type is
            // reported, here and in the bit load below.
            if (PagedOperand(node.Op1())) return Report("Illegal paged bit store");
            return SizeClass(type) == 0 ? (Core() == 1 ? T::kBitStoreCore1 : T::kBitStore) : Report("Illegal label", -1);
        case 41:
            if (PagedOperand(node.Op1())) return Report("Illegal paged bit load");
            return SizeClass(type) == 0 ? (Core() == 1 ? T::kBitLoadCore1 : T::kBitLoad) : Report("Illegal label", -1);
        case 42: return LargeCode() ? T::kFrameAddressLargeCode : T::kFrameAddress;
        case 43: return ArgumentTerminal(node);
        case 44: return PagedOperand(node.Op2()) ? T::kLongArgumentPaged : T::kLongArgument;
        case 45: return T::kReturnValue;
        case 46: return T::kExpressionStatement;
        case 47:
            if (PagedOperand(node.Op1()))
                return Core() == 1 && SizeClass(type) == 1
                           ? T::kLoadPaged16Core1
                           : Pick({T::kLoadPaged8, T::kLoadPaged16, T::kLoad24, T::kLoadPaged32}, type);
            return Pick({T::kLoad8, T::kLoad16, T::kLoad24, T::kLoad32}, type);
        case 48: return StoreTerminal(node);
        case 49: return IncDecTerminal(node, true);
        case 50: return IncDecTerminal(node, false);
        case 53: return MoveLongTerminal(node);
        case 56:
        case 57: return OffsetTerminal(node);
        case 58: return T::kBitTest;
        case 59: return T::kInlineAssembler;
        case 61: return Pick({T::kJoin8, T::kJoin16, T::kJoin24, T::kJoin32}, type);
        default: return Report("CVM not implemented", node.Kind());
    }
}

// Tells which terminal a variable has when it lives in a register. Zero means that it cannot:
// aggregates, variables bound to memory or to a bank, and sizes other than 1, 2 and 4 bytes, so a
// 3-byte pointer stays out of registers.
std::int32_t TCgInterface::RegisterVariableTerminal(std::int32_t typeCode, bool mustStayInMemory, bool inBankMemory) const {
    if (typeCode == 52 || typeCode == 53 || typeCode == 54 || mustStayInMemory || inBankMemory)
        return 0;
    switch (TaParst::Size(typeCode)) {
        case 1: return T::kRegisterVariable8;
        case 2: return T::kRegisterVariable16;
        case 4: return T::kRegisterVariable32;
        default: return 0;
    }
}

std::int32_t TCgInterface::SpillRegister(std::int32_t registerClass, std::int32_t reg, std::int32_t target) {
    const std::int32_t size = TaSupport::SizeOfClass(registerClass);
    // A target of -1 means that no other register takes the value, so it goes to the stack. The
    // two return values are the spill codes that UnSpillRegister tells apart.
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
    // The operand refers to the old register, so it needs changing only when the value comes back
    // in a different one.
    if (oldRegister != newRegister && slot != nullptr) {
        TaOp* q = TaOpRegister::Create(newRegister);
        if (const TaOpRegister* plain = slot->AsRegister()) {
            // If the operand named a single register, 0 to 15, and the value returns in a pair,
            // the operand must stay one byte wide and becomes byte 0 of that pair. In the other
            // cases it becomes the new register as a whole.
            if (!TaResource::IsPair(newRegister) || plain->Number() < 0 || plain->Number() > 15)
                slot = q;
            else
                slot = q->GetIndex(TaByte{0});
        } else if (const TaOpRegisterIndirect* indirect = slot->AsRegisterIndirect()) {
            // An indirect operand keeps its offset and memory kind; just the register it goes
            // through is exchanged.
            slot = TaOpRegister(newRegister).IndirectOffset(indirect->Offset(), indirect->GetMemoryKind());
        } else {
            TaInternalError(kRoutine, "Operand does not contain a register", 0, 0, -1);
        }
    }
    const std::int32_t size = TaSupport::SizeOfClass(registerClass);
    if (spillCode == 1) {
        // Code 1 means that the value waits in the register savedIn, which must not have been
        // overwritten since the spill.
        gen_move_P04(size, TaOpRegister::Create(newRegister), TaOpRegister::Create(savedIn));
    } else if (spillCode == 0) {
        // The cleanup has to come before the pop: the pop takes whatever is on top of the stack,
        // so the spilled value must be there. For the same reason, several pushed values must be
        // reloaded in the reverse order of their spilling.
        TaFuncSupport::GenStackCleanup(true);
        TaFuncSupport::GenPop(size, TaOpRegister::Create(newRegister));
    } else {
        TaInternalError(kRoutine, "illegal spill code", spillCode, 0, -1);
    }
}

void TCgInterface::StatementSync(std::unique_ptr<EbkSyncDebugInfo> statement) {
    // The plain pointer is taken before the move below, which gives the ownership away and may
    // leave the parameter null.
    TaFuncSupport::SetStatement(statement.get());
    if (EbkNodeContainer* graph = TaSupport::CurrentContainer())
        graph->NewStatementSyncNode(std::move(statement), nullptr);
}

// Gives the next type on the way from one type to the final one. A conversion may take several
// calls: a numbered paged pointer (kTinyP1 and up) to kLong first becomes kTinyP, and asked again
// from there it becomes kUnsignedInt. The flag says whether the step needs a node of its own.
std::int32_t TCgInterface::CastStep(std::int32_t from, std::int32_t step, std::int32_t final, bool& emit) const {
    // An integer of this size goes straight to the near or code pointer in one step, whatever step
    // was proposed.
    if ((from == TaParst::kInt || from == TaParst::kUnsignedInt) && (final == TaParst::kNear || final == TaParst::kCode)) {
        emit = true;
        return final;
    }
    // The numbered paged types are first brought to the common kTinyP, so the later steps deal
    // with one paged type. The integer test is a range from kInt to kUnsignedLong and relies on
    // the order of these codes.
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
    // Other conversions keep the proposed step, and the flag stays as the caller set it.
    return step;
}
