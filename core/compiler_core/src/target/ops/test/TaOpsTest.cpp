// The instruction choices of the target operations, their refusals, the condition codes and
// the operands made from tree nodes. Every sequence is also assembled by quilla's engine, which
// must make of each line the bytes declared for it.
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/ops/TaArithmetic.h"
#include "core/compiler_core/src/target/ops/TaCond.h"
#include "core/compiler_core/src/target/ops/TaLibraryCalls.h"
#include "core/compiler_core/src/target/ops/TaMoves.h"
#include "core/compiler_core/src/target/ops/TaNodeOperands.h"
#include "core/compiler_core/src/target/ops/TaOperandKinds.h"
#include "core/compiler_core/src/target/ops/test/TaOpsTestSupport.h"

namespace opstest {
namespace {

using namespace TaResource;
using Strings = std::vector<std::string>;

using OpsChoiceTest = OpsTest;

// Register-indirect operands into external and register-file memory.
TaOp* Through(std::int32_t pair, std::int32_t kind, std::uint8_t flags = 0) {
    // The offset is 0, so the operand addresses exactly what the pair or register points at. The
    // kind says which memory that is: in the tables below 12 gives LDE forms, 13 gives LDC, and 10
    // and 22 reach the register file through LD with the page set around it.
    TaOp* op = TaOpRegister(pair).IndirectOffset(0, kind);
    op->SetAccessFlags(flags);
    return op;
}

// Each row emits one operation into a fresh function and checks it twice: the mnemonics against
// the table, then, in Bytes, the declared size of each line against what the assembler makes of
// it. A changed choice fails the first check, a wrong size the second.
TEST_F(OpsChoiceTest, BinOpPicksItsInstructionsByTypeSizeSourceAndCore) {
    struct Case {
        int type, size;
        std::uint32_t imm;  // 0: a register source
        std::uint32_t family;
        bool flags;  // the destination carries access flags
        Strings expected;
    };
    // Immediates are taken modulo the operand size. Adding 0xFF to a byte is adding -1, hence DEC,
    // and subtracting it is adding 1, hence INC. For a word 0xFFFE is -2 and becomes two DECW.
    // Type 0 adds, 1 subtracts and 2 is the bitwise AND; wider operands go byte by byte, with ADC
    // or SBC carrying on from the first byte.
    const Case cases[] = {
        {0, 1, 0xFF, 0, false, {"DEC", "SB0", "SB0", "CLR"}},
        {1, 1, 0xFF, 0, false, {"INC", "SB0", "SB0", "CLR"}},
        {0, 1, 2, 0, false, {"ADD", "SB0", "SB0", "CLR"}},
        {0, 2, 1, 0, false, {"INCW", "SB0", "SB0", "CLR"}},
        // The page-clearing marker of the sam8xri cores, not simplified here, is written in full.
        {0, 2, 1, 2, false, {"ADD", "ADC", "PUSH", "AND", "POP"}},
        {0, 2, 0xFFFE, 0, false, {"DECW", "DECW", "SB0", "SB0", "CLR"}},
        {0, 2, 2, 0, true, {"ADD", "ADC", "SB0", "SB0", "CLR"}},
        {1, 2, 1, 0, false, {"SUB", "SBC", "SB0", "SB0", "CLR"}},
        {2, 4, 0, 0, false, {"AND", "AND", "AND", "AND", "SB0", "SB0", "CLR"}},
        {1, 4, 0, 1, false, {"SUB", "SBC", "SBC", "SBC", "SB0", "SB0", "CLR"}},
    };
    for (const Case& c : cases) {
        NewFunction();
        // This has to come after NewFunction, which resets the global target state and would wipe
        // the family of the row.
        TaGlobalState::Instance().coreFamily = c.family;
        const std::int32_t reg = c.size == 1 ? R(3) : c.size == 2 ? RR(4) : 24;
        TaOp* dst = Reg(reg);
        // A destination with access flags must not get the word increment forms. The row adds 2 to
        // such an operand at direct address 0x20 and expects the plain ADD and ADC pair.
        if (c.flags) {
            dst = new TaOpConstant(0x20, 10);
            dst->SetAccessFlags(1);
        }
        // An imm of 0 stands for a register source, so an immediate zero cannot be written as a
        // row. The source register has to match the size: 25 for the 4-byte rows, a pair for the
        // word ones.
        TaSupport::BinOp(c.type, c.size, dst, c.imm != 0 ? Imm(c.imm) : Reg(c.size == 4 ? 25 : RR(8)));
        const Strings lines = Finish();
        EXPECT_EQ(Mnemonics(lines), c.expected) << "type " << c.type << " size " << c.size << " #" << c.imm;
        Bytes(lines);
    }
}

// The same add of 1 to a word gives a single INCW in the table above, where neither setting is on.
// Here each of the two settings is turned on alone, and either one is enough to bring back ADD and
// ADC.
TEST_F(OpsChoiceTest, WordIncrementsGiveWayToTheFunctionsFlagAndToDisabledAlignment) {
    for (int setting = 0; setting < 2; ++setting) {
        NewFunction();
        // NewFunction clears the function facts and the target state, so both are set after it.
        // Pass 0 sets the function's flag and pass 1 the disabled alignment, never both together.
        paging_.SetFunctionFacts(setting == 0, false);
        TaGlobalState::Instance().dataAlignmentDisabled = setting == 1;
        TaSupport::BinOp(0, 2, Reg(RR(4)), Imm(1));
        EXPECT_EQ(Mnemonics(Finish()), (Strings{"ADD", "ADC", "SB0", "SB0", "CLR"})) << setting;
    }
}

TEST_F(OpsChoiceTest, MovesPickTheirInstructionFamilyAndByteOrder) {
    // The call is kept as a function, so that its operands are created and its code emitted when
    // the row runs, after NewFunction has made the graph current and the family and EEPROM
    // settings are in place.
    struct Case {
        const char* what;
        std::function<void()> emit;
        std::uint32_t family;
        bool eeprom;
        Strings expected;
    };
    // Rows come in near pairs that differ in one condition. Access flags turn LDEI and LDED into
    // two LDE. EEPROM support puts two NOP after each byte stored but leaves a load as it was.
    // Family 2 stores with plain LDE and writes no closing SB0. A register-file access through a
    // pointer loads the page first and clears it again after the data moves.
    const Case cases[] = {
        {"3-byte immediate ascending", [] { gen_move_P04(3, Reg(28), Imm(0x123456)); }, 0, false,
         {"LD", "LD", "LD", "SB0"}},
        {"4-byte register pair words", [] { gen_move_P04(4, Reg(24), Reg(25)); }, 0, false, {"LDW", "LDW", "SB0"}},
        {"near load through a plain pair", [] { gen_move_P04(2, Reg(RR(4)), Through(RR(6), 12)); }, 0, false,
         {"LDEI", "LDED", "SB0"}},
        {"near load with access flags", [] { gen_move_P04(2, Reg(RR(4)), Through(RR(6), 12, 1)); }, 0, false,
         {"LDE", "LDE", "SB0"}},
        {"near store through a plain pair", [] { gen_move_P04(2, Through(RR(6), 12), Reg(RR(4))); }, 0, false,
         {"LDEPI", "LDEPD", "SB0"}},
        {"near store on the ri cores", [] { gen_move_P04(2, Through(RR(6), 12), Reg(RR(4))); }, 2, false,
         {"LDE", "LDE"}},
        {"near store with EEPROM", [] { gen_move_P04(2, Through(RR(6), 12), Reg(RR(4))); }, 0, true,
         {"LDEPI", "NOP", "NOP", "LDEPD", "NOP", "NOP", "SB0"}},
        {"near load with EEPROM", [] { gen_move_P04(2, Reg(RR(4)), Through(RR(6), 12)); }, 0, true,
         {"LDEI", "LDED", "SB0"}},
        {"code load of 4 bytes", [] { gen_move_P04(4, Reg(24), Through(RR(6), 13)); }, 0, false,
         {"LDC", "LDC", "LDC", "LDC", "SB0"}},
        {"indexed word load", [] { gen_move_P04(2, Reg(RR(4)), new TaOpConstantIndirect(0x20, 10)); }, 0, false,
         {"LDW", "SB0"}},
        {"register-file indirect long: page 0 is set", [] { gen_move_P04(4, Reg(24), Through(R(4), 10)); }, 0, false,
         {"SB0", "LD", "LD", "LD", "LD", "LD", "SB0", "CLR", "SB0"}},
        {"register-file indirect into page 7", [] { gen_move_P04(1, Reg(R(2)), Through(R(4), 22)); }, 0, false,
         {"SB0", "LD", "LD", "SB0", "CLR", "SB0"}},
    };
    for (const Case& c : cases) {
        NewFunction();
        // Both settings follow NewFunction because its reset would undo them, and precede emit
        // because the instruction choice reads them while emitting.
        TaGlobalState::Instance().coreFamily = c.family;
        TaGlobalState::Instance().eepromSupport = c.eeprom;
        c.emit();
        const Strings lines = Finish();
        EXPECT_EQ(Mnemonics(lines), c.expected) << c.what;
        Bytes(lines);
    }
}

// A variable operand seen with its memory kind is moved by that kind also where the move works
// on sized copies of it: a word of a register-file variable is one LDW in its page.
TEST_F(OpsChoiceTest, AVariableKeepsTheMemoryKindItIsSeenWith) {
    sam8test::Variable tiny("t", 2);
    NewFunction();
    // The symbol operand is built first and the kind is laid over it by WithKind; the move has to
    // go by that kind and not by what the variable itself would say.
    TaOp* seen = (new TaOpSymbol(nullptr, &tiny, 0))->WithKind(TaParst::kTiny);
    // The sized copy is checked by itself, so that a lost kind shows up here and not just as a
    // different instruction sequence below.
    EXPECT_EQ(TaSized(*seen, 2)->GetMemoryKind(), TaParst::kTiny);
    gen_move_P04(2, seen, Reg(RR(4)));
    EXPECT_EQ(Mnemonics(Finish()), (Strings{"SB0", "LD", "LDW", "SB0", "CLR", "SB0"}));
}

// On family 1 one load of the page register serves both operands, with the destination page in the
// high four bits and the source page in the low four. For 0x310 and 0x520 that is page 3 and page
// 5, so the value is 0x35, and the move itself then uses the low bytes 0x10 and 0x20.
TEST_F(OpsChoiceTest, MovesBetweenTwoPagesSetBothPagesOnlyOnTheCoresThatHaveThem) {
    TaGlobalState::Instance().coreFamily = 1;
    gen_move_P04(1, new TaOpConstant(0x310, 16), new TaOpConstant(0x520, 20));
    const Strings lines = Finish();
    EXPECT_EQ(Mnemonics(lines), (Strings{"LD", "LD", "SB0", "CLR", "SB0"}));
    EXPECT_NE(lines[0].find("0xDF,#(0x3<<4) | (0x5&0x0F)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("0x10,0x20"), std::string::npos) << lines[1];
    Bytes(lines);

    // The reset inside NewFunction drops family 1, so the very same move now has to end in an
    // internal error.
    NewFunction();
    EXPECT_EQ(Diagnostic([] { gen_move_P04(1, new TaOpConstant(0x310, 16), new TaOpConstant(0x520, 20)); }),
              "both src and dst paged");
}

// Each refused call must end in an internal error, and its diagnostic text is compared whole, so
// rewording a message in the operations means changing this table too.
TEST_F(OpsChoiceTest, RefusedMovesAndOperationsNameTheirFault) {
    // The target of the refused jumps: no label node defines it, so the test owns it.
    BeLabel target;
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    // Several rows sit just beside a valid call. Size 5 is one past the largest move, condition 99
    // is one below the first code, 100, and a 3-byte shift lies between the valid sizes 2 and 4.
    // Condition 110 belongs to type 7 comparisons and is refused for a word compare.
    const Case cases[] = {
        {[] { gen_move_P04(5, Reg(R(1)), Reg(R(2))); }, "illegal size"},
        {[] { gen_move_P04(3, Reg(28), new TaOpConstantIndirect(0x20, 10)); }, "illegal 3 byte move"},
        {[] { gen_move_P04(4, Reg(24), new TaOpConstantIndirect(0x20, 10)); }, "long abs8_ind8 as src is illegal"},
        {[] { gen_move_P04(2, new TaOpConstantIndirect(0x20, 10), Reg(RR(4))); }, "short abs8_ind8 as dst is illegal"},
        {[] { gen_move_P04(1, Imm(3), Reg(R(2))); }, "illegal combination"},
        {[] { gen_post_inc_P04(1, TaOpcode::PUSH, Reg(R(1)), Reg(R(2))); }, "illegal instr"},
        {[] { gen_post_inc_P04(3, TaOpcode::POPUD, Reg(28), Reg(R(2))); }, "illegal src size"},
        {[] { gen_post_inc_P04(1, TaOpcode::PUSHUI, Imm(1), Reg(R(2))); }, "illegal dst EA"},
        {[] { TaSupport::BinOp(5, 1, Reg(R(1)), Reg(R(2))); }, "illegal binop"},
        {[] { TaSupport::BinOp(0, 3, Reg(28), Imm(1)); }, "illegal operand size"},
        {[] { gen_unop_P05(4, 1, Reg(R(1))); }, "illegal operation"},
        {[] { gen_shift_imm_P05(1, 1, Reg(R(1)), 2); }, "illegal count"},
        {[] { gen_shift_P05(1, 3); }, "illegal operand size"},
        {[&target] { gen_compare_jump_P03(110, 2, Reg(RR(4)), Reg(RR(6)), new TaOpLabel(&target)); },
         "illegal condition"},
        {[&target] { gen_compare_jump_P03(100, 1, Reg(R(4)), Reg(R(6)), new TaOpLabel(&target)); }, "illegal opsize"},
        {[&target] { TaCond::GenerateCondJump(99, new TaOpLabel(&target)); }, "Illegal condition"},
        {[] { TaSupport::SizeOfClass(31); }, "Illegal register class"},
    };
    for (const Case& c : cases) {
        // A new function for each row keeps anything a call emitted before it stopped out of the
        // next one.
        NewFunction();
        EXPECT_EQ(Diagnostic(c.call), c.text);
    }
}

// Both calls emit into the same function, so the lines are 2 for the word push followed by 4 for
// the long pop. For the pair RR4 the high byte is R4, which therefore has to be pushed before R5.
TEST_F(OpsChoiceTest, UserStackPushesAndPopsRunFromTheHighByteDown) {
    gen_post_inc_P04(2, TaOpcode::PUSHUD, Reg(R(14)), Reg(RR(4)));
    gen_post_inc_P04(4, TaOpcode::POPUI, Reg(24), new TaOpConstant(0x30, 10));
    const Strings lines = Finish();
    // This must be a fatal check, since the lines are indexed right below.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(Mnemonics(lines), (Strings{"PUSHUD", "PUSHUD", "POPUI", "POPUI", "POPUI", "POPUI"}));
    EXPECT_NE(lines[0].find("@R14,R4"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("@R14,R5"), std::string::npos) << lines[1];
    Bytes(lines);
}

TEST_F(OpsChoiceTest, ShiftsByAVariableCountCallTheirRoutine) {
    // The row is the shift type less 1 and the column the operand size, with 1, 2 and 4 bytes at
    // index 0, 1 and 2. Type 2 with size 4, for example, must call ?SL_SHR_L03.
    const char* names[3][3] = {{"?C_SHL_L01", "?S_SHL_L02", "?L_SHL_L03"},
                               {"?SC_SHR_L01", "?SS_SHR_L02", "?SL_SHR_L03"},
                               {"?UC_SHR_L01", "?US_SHR_L02", "?UL_SHR_L03"}};
    for (int type = 1; type <= 3; ++type)
        for (int k = 0; k < 3; ++k) {
            NewFunction();
            gen_shift_P05(type, k == 0 ? 1 : k == 1 ? 2 : 4);
            const Strings lines = Finish();
            // The call is the whole sequence: no line may be added before or after it, and the
            // name is looked up in that one line.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(names[type - 1][k]), std::string::npos) << lines[0];
        }
}

// Float negation flips the sign of every value, zeros, the smallest normal and the denormals
// (whose high byte is 0 or 80h), infinities and NaNs alike.
TEST_F(OpsChoiceTest, FloatNegationTurnsTheSignOfEveryValue) {
    // One XOR is enough because the sign is the top bit of the highest byte. There is no test for
    // zero, so 0x00000000 becomes 0x80000000, just as 0x3F800000 becomes 0xBF800000.
    gen_unop_P05(1, 4, Reg(24));
    const Strings lines = Finish();
    EXPECT_EQ(Mnemonics(lines), (Strings{"XOR"}));
    // The code is assembled once and run for each value. Finish has already taken off the closing
    // RET, so execution runs past the last instruction, and that address is where Machine::Run
    // reports success.
    const std::vector<std::uint8_t> code = Bytes(lines);
    for (std::uint32_t bits : {0x00000000u, 0x80000000u, 0x00800000u, 0x80800000u, 0x00000001u, 0x007FFFFFu,
                               0x00400000u, 0x00000100u, 0x3F800000u, 0xBF800000u, 0x7F800000u, 0xFF800000u,
                               0x7FC00000u, 0x01000000u}) {
        // A fresh machine for each value starts again at the first instruction, with nothing left
        // from the run before.
        Machine m(code);
        m.Set(24, 4, bits);
        ASSERT_TRUE(m.Run());
        EXPECT_EQ(m.Get(24, 4), bits ^ 0x80000000u) << std::hex << bits;
    }
}

// Model 0 loads a one-byte frame pointer with LD and model 1 a word with LDW, so the destination
// register changes with the model. An offset of 0 needs no addition: the second row ends after the
// load and its SB0, while an offset of 8 adds the ADD and the page handling behind it.
TEST_F(OpsChoiceTest, FrameAddressesAddTheOffsetToTheModelsFramePointer) {
    struct Case {
        std::int32_t model;
        int word;
        bool interrupt;
        Strings expected;
        std::int32_t offset;
    };
    const Case cases[] = {
        {0, 5, false, {"LD", "SB0", "ADD", "SB0", "SB0", "CLR"}, 8},
        {0, -3, false, {"LD", "SB0"}, 0},
        {1, 4, true, {"LDW", "SB0", "ADD", "ADC", "SB0", "SB0", "CLR"}, 9},
    };
    for (const Case& c : cases) {
        NewFunction();
        // Model and function facts are both cleared by NewFunction and have to be in place before
        // the offset is computed and the load is emitted.
        TaGlobalState::Instance().codeModel = c.model;
        paging_.SetFunctionFacts(false, c.interrupt);
        // The node is given the address of this location, so the location is declared first and
        // outlives it within the loop body.
        CgFrameLocation location(nullptr, &function_, 0);
        location.SetFrameWords(c.word, 0);
        CgVariableCvm node(CgCvm::kVariableAddress, 3, &location, false);
        EXPECT_EQ(TaFrameOffsetOf(node), c.offset);
        GenLoadRel(Reg(c.model == 0 ? R(3) : RR(4)), node);
        const Strings lines = Finish();
        EXPECT_EQ(Mnemonics(lines), c.expected) << c.model << " " << c.word;
        Bytes(lines);
    }
}

// The condition codes run from 100 to 113. Flipping swaps the operands and inverting negates the
// result, so doing either twice gives the code back and their order does not matter. Each code in
// the range must also have a jump condition other than 0.
TEST(TaConditions, FlipAndInvertAreInvolutionsThatCommute) {
    for (std::uint32_t code = 100; code <= 113; ++code) {
        EXPECT_EQ(TaFlipCondition(TaFlipCondition(code)), code);
        EXPECT_EQ(TaInvertCondition(TaInvertCondition(code)), code);
        EXPECT_EQ(TaFlipCondition(TaInvertCondition(code)), TaInvertCondition(TaFlipCondition(code)));
        EXPECT_NE(TaCond::JumpCondition(code), 0);
    }
    // The codes right outside the range, and 0 itself, answer 0, which serves as the value for no
    // condition.
    for (std::uint32_t code : {0u, 99u, 114u}) {
        EXPECT_EQ(TaFlipCondition(code), 0u);
        EXPECT_EQ(TaInvertCondition(code), 0u);
    }
}

// The flip and invert columns checked as relations: over a range of integers, "a R b" equals
// "b flip(R) a" and "not (a invert(R) b)".
TEST(TaConditions, FlipAndInvertMeanWhatTheirRelationsSay) {
    // Three codes share each ordering relation, one for each way of comparing, and over these
    // small integers they mean the same. The default branch takes the remaining codes of the
    // range, 108, 109 and 113.
    auto holds = [](std::uint32_t code, int a, int b) {
        switch (code) {
            case 100: return a == b;
            case 101: return a != b;
            case 102: case 103: case 110: return a < b;
            case 104: case 105: case 112: return a <= b;
            case 106: case 107: case 111: return a > b;
            default: return a >= b;
        }
    };
    // The 25 pairs cover less, equal and greater. With a = -1 and b = 2, code 102 holds; its flip
    // must hold for 2 and -1, and its inverse must fail for -1 and 2.
    for (std::uint32_t code = 100; code <= 113; ++code)
        for (int a = -2; a <= 2; ++a)
            for (int b = -2; b <= 2; ++b) {
                EXPECT_EQ(holds(code, a, b), holds(TaFlipCondition(code), b, a)) << code;
                EXPECT_EQ(holds(code, a, b), !holds(TaInvertCondition(code), a, b)) << code;
            }
}

// The comparison node is typed by the type its operands are compared in; an operand may keep
// a type of its own where a conversion that changes no bits was left out.
TEST_F(OpsChoiceTest, ComparisonNodesGiveTheirCodeByOperationAndComparedType) {
    struct Case {
        std::int32_t kind, type, operand;
        std::uint32_t code;
    };
    // Kind 34 is less, 35 greater or equal, 36 equal and 37 not equal. The type only matters for
    // the orderings: less gives 102 for type 1, 103 for type 4 and 110 for type 7.
    const Case cases[] = {{34, 1, 1, 102}, {34, 4, 4, 103}, {35, 5, 5, 108}, {35, 6, 6, 109}, {34, 7, 7, 110},
                          {35, 8, 8, 113}, {36, 7, 7, 100}, {37, 2, 2, 101}, {34, 3, 4, 102}, {34, 4, 3, 103},
                          {35, 5, 6, 108}, {35, 6, 5, 109}};
    for (const Case& c : cases) {
        // The node and its second operand carry the compared type and the first operand its own.
        // In the row 34, 3, 4 the answer must be 102 from the node's type 3; going by the
        // operand's type 4 would give 103.
        CgCvm node(c.kind, c.type, new CgCvm(47, c.operand), new CgCvm(47, c.type));
        EXPECT_EQ(TaCond::GetType(node), c.code) << c.kind << " " << c.type << " " << c.operand;
    }
    EXPECT_EQ(Diagnostic([] { CgCvm add(13, 3); TaCond::GetType(add); }), "Illegal CVM");
}

// The type of a constant node decides what it becomes. Type 3 gives an immediate that keeps 3 as
// its kind, while type 10 names a memory and gives a direct address of kind 10.
TEST_F(OpsChoiceTest, ConstantNodesGiveImmediatesAndDirectAddresses) {
    SsIntegralType int16(16, true);
    CgConstCvm constant(3, SsValue(&int16, 0x1234));
    TaOp* imm = GetImm(constant);
    ASSERT_NE(imm->AsConstantImm(), nullptr);
    EXPECT_EQ(imm->AsConstantImm()->Value(), 0x1234u);
    EXPECT_EQ(imm->AsConstantImm()->Kind(), 3);

    CgConstCvm address(10, SsValue(&int16, 0x20));
    TaOp* direct = TaSupport::GetDirect(address);
    ASSERT_NE(direct, nullptr);
    ASSERT_NE(direct->AsConstant(), nullptr);
    EXPECT_EQ(direct->AsConstant()->Kind(), 10);
    // A direct address can be turned further into an immediate or into an indexed operand; the
    // plain register at the end of the test cannot, and is refused.
    EXPECT_NE(GetImm(*direct)->AsConstantImm(), nullptr);
    EXPECT_NE(GetAbsInd8(*direct)->AsConstantIndirect(), nullptr);

    CgCvm other(47, 3);
    // A node that is no constant address is an ordinary answer of null for GetDirect, so callers
    // must test for it. The empty capture proves that nothing was reported, and it is checked
    // ahead of the calls that do raise errors.
    EXPECT_EQ(TaSupport::GetDirect(other), nullptr);
    EXPECT_TRUE(capture_.texts.empty());
    EXPECT_EQ(Diagnostic([&] { GetImm(other); }), "Illegal CVM");
    EXPECT_EQ(Diagnostic([] { GetAbsInd8(TaOpRegister(R(1))); }), "illegal op");

    CgCvm longArgument(CgCvm::kLongArgument, 3);
    EXPECT_EQ(TaSupport::AccessFlag(longArgument), 0);
}

TEST(TaNodeClasses, RegisterClassSizesAndBankNodes) {
    // Pairs of register class and size in bytes. The class numbers follow no order by size, so
    // neighbours may differ, as 7 with 2 bytes and 8 with 3 do.
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{0, 1}, {3, 1}, {9, 1}, {21, 1}, {1, 2}, {7, 2}, {22, 2},
                                                           {28, 2}, {8, 3}, {32, 3}, {33, 3}, {2, 4}, {29, 4}, {30, 4}};
    for (const auto& [cls, size] : sizes) EXPECT_EQ(TaSupport::SizeOfClass(cls), size) << cls;
    EXPECT_TRUE(TaIsBankRegister(CgCvm(47, 46)));
    EXPECT_TRUE(TaIsBankRegister(CgCvm(47, 47)));
    EXPECT_FALSE(TaIsBankRegister(CgCvm(47, 45)));
    // The value 3 has two bits set and so names no single bit. Masks exist for bits 0 to 7, and
    // both functions answer -1 outside their domain.
    EXPECT_EQ(TaBitNumber(3), -1);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(TaBitNumber(TaBitMask(n)), n);
    EXPECT_EQ(TaBitMask(8), -1);
}

TEST_F(OpsChoiceTest, AndMasksWidenWithTheBytesTheOrSetsAnyway) {
    SsIntegralType uint16(16, false);
    struct Case {
        std::uint32_t andMask, orValue, widened;
    };
    // A byte that the OR sets to FF makes the mask bits of that byte irrelevant, so they may all
    // become 1: (x & 0x0F0F) | 0x00FF equals (x & 0x0FFF) | 0x00FF. The last row has no full FF
    // byte in the OR, so its mask stays 0x0F00.
    const Case cases[] = {{0x0F0F, 0x00FF, 0x0FFF}, {0x00F0, 0xFF00, 0xFFF0}, {0x0F00, 0x0101, 0x0F00 | 0x0100}};
    for (const Case& c : cases) {
        auto* andNode = new CgCvm(27, 4, new CgCvm(47, 4), new CgConstCvm(4, SsValue(&uint16, static_cast<std::int32_t>(c.andMask))));
        CgCvm orNode(28, 4, andNode, new CgConstCvm(4, SsValue(&uint16, static_cast<std::int32_t>(c.orValue))));
        // TaWidenAndMask is handed just the AND node, so it can reach the OR above it only through
        // the parent links set here.
        orNode.LinkParents(nullptr);
        TaOp* source = Imm(c.andMask);
        TaOp* mask = TaWidenAndMask(*andNode, source);
        ASSERT_NE(mask->AsConstantImm(), nullptr);
        EXPECT_EQ(mask->AsConstantImm()->Value(), c.widened) << std::hex << c.andMask << " " << c.orValue;
        // A source that is not an immediate has no mask to widen and must come back as the same
        // operand.
        TaOp* reg = Reg(RR(4));
        EXPECT_EQ(TaWidenAndMask(*andNode, reg), reg);
    }
}

}  // namespace
}  // namespace opstest

namespace opstest {
namespace {

// The routine follows from the node's kind together with its type: kind 16 gives 26, 29, 31 and 19
// for types 1, 3, 6 and 7. For kind 15 the types 1 and 2 share routine 24, and the type 7
// comparisons 34 and 37 share 20, so the condition plays no part in that choice.
TEST_F(OpsChoiceTest, LibraryCallsAreChosenByOperationAndType) {
    struct Case {
        std::int32_t kind, type;
        std::int32_t routine;
    };
    const Case cases[] = {
        {13, 7, 16}, {19, 7, 17}, {15, 1, 24}, {15, 2, 24}, {15, 4, 27}, {15, 5, 30}, {15, 7, 18},
        {16, 1, 26}, {17, 2, 25}, {16, 3, 29}, {17, 4, 28}, {17, 5, 32}, {16, 6, 31}, {16, 7, 19},
        {34, 7, 20}, {37, 7, 20},
    };
    for (const Case& c : cases) {
        CgCvm node(c.kind, c.type, new CgCvm(47, c.type), new CgCvm(47, c.type));
        EXPECT_EQ(get_libcall_type_P03(node), c.routine) << c.kind << " " << c.type;
    }
    // Float to either long is one routine; the two longs to float are two.
    EXPECT_EQ(get_libcall_type_P03(CgCastCvm(6, 7, new CgCvm(47, 7))), 21);
    EXPECT_EQ(get_libcall_type_P03(CgCastCvm(5, 7, new CgCvm(47, 7))), 21);
    EXPECT_EQ(get_libcall_type_P03(CgCastCvm(7, 5, new CgCvm(47, 5))), 23);
    EXPECT_EQ(get_libcall_type_P03(CgCastCvm(7, 6, new CgCvm(47, 6))), 22);

    EXPECT_EQ(Diagnostic([] { CgCvm add(13, 3); get_libcall_type_P03(add); }), "Not a library call");
    // A cast between the integer types 2 and 4 has no routine, and asking for one is an internal
    // error, so callers have to sort such casts out beforehand.
    EXPECT_EQ(Diagnostic([] { get_libcall_type_P03(CgCastCvm(4, 2, new CgCvm(47, 2))); }), "Not a library call");
}

// A block move by the memories of its destination (first) and source (second) pointer.
TEST_F(OpsChoiceTest, BlockMovesAreChosenByBothPointersMemories) {
    struct Case {
        std::int32_t destination, source;
        std::uint32_t family;
        std::int32_t routine;
    };
    // The core family can change the routine for the same two memories: kTiny from kTinyP is 57 on
    // family 1 and 56 on family 2.
    const Case cases[] = {
        {TaParst::kTiny, TaParst::kTiny2, 0, 53},    {TaParst::kNear, TaParst::kTiny, 0, 58},
        {TaParst::kCode, TaParst::kNear, 0, 59},     {TaParst::kTinyP, TaParst::kNear, 0, 54},
        {TaParst::kTiny, TaParst::kCode, 0, 55},     {TaParst::kTiny, TaParst::kTinyP, 1, 57},
        {TaParst::kTiny, TaParst::kTinyP, 2, 56},    {TaParst::kTinyP, TaParst::kTiny, 2, 61},
        {TaParst::kTiny2P, TaParst::kTinyP, 0, 64},  {TaParst::kTinyP1 + 2, TaParst::kTiny2P1, 2, 63},
        {TaParst::kNear, TaParst::kTinyP1 + 2, 0, 58}, {TaParst::kTiny, TaParst::kTinyP1, 0, 57},
    };
    for (const Case& c : cases) {
        // Choosing a routine emits no code, so no new function is needed and setting the family
        // for each row is enough. The refusals after the loop run with the family of the last row,
        // 0.
        TaGlobalState::Instance().coreFamily = c.family;
        CgCvm move(53, 0, new CgCvm(47, c.destination), new CgCvm(47, c.source));
        EXPECT_EQ(get_libcall_type_P03(move), c.routine) << c.destination << " <- " << c.source;
    }
    EXPECT_EQ(Diagnostic([] {
                  CgCvm move(53, 0, new CgCvm(47, TaParst::kGeneric), new CgCvm(47, TaParst::kNear));
                  get_libcall_type_P03(move);
              }),
              "Illegal move_long");
    // The code memory is a valid destination from near memory, as routine 59 shows, so it is the
    // combination with this source that is refused.
    EXPECT_EQ(Diagnostic([] {
                  CgCvm move(53, 0, new CgCvm(47, TaParst::kCode), new CgCvm(47, TaParst::kTinyP1 + 2));
                  get_libcall_type_P03(move);
              }),
              "Illegal move_long");
    const CgCvm numbered(47, TaParst::kTinyP1);
    // The same pointer falls into class 8 or 32 depending on the second argument, so the two sides
    // of a move cannot be compared by class number alone.
    EXPECT_EQ(classify_ptr(&numbered, false), 8);
    EXPECT_EQ(classify_ptr(&numbered, true), 32);
    EXPECT_EQ(Diagnostic([] { CgCvm value(47, 3); classify_ptr(&value, true); }), "illegal parst");
    EXPECT_EQ(Diagnostic([] { CgCvm add(13, 3); TaSupport::GetMoveLongClass(add); }), "illegal cvm");
}

}  // namespace
}  // namespace opstest
