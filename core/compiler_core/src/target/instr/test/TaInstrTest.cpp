/*
 * Checks the target instructions from two sides: what they declare about themselves (text, size,
 * cost, resources read and written, branch reach) and what the assembler engine makes of the text
 * they write. Small helpers build the operands, which are handed over as raw pointers and are left
 * to the collector that the fixture empties around each test. Loads ask the connected output link
 * for their size while they are being constructed, so the fixture has to connect its link before a
 * test builds one.
 */
#include <memory>
#include <sstream>

#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/instr/test/Sam8TestSupport.h"

namespace sam8test {
namespace {

using namespace TaResource;
using namespace TaInstrSet;

// The lines an instruction writes, with the sizes it declares for them.
class LineSink : public EbkPartWriter {
public:
    void AddInstructionLine(const std::string& text, std::uint32_t size) override { lines.push_back({text, size}); }
    void AddInlineText(const void*, const std::string& text) override { lines.push_back({text, 0}); }
    void AddComment(const std::string&) override {}
    void DefineLabel(OgAsmLabel*) override {}
    void ReferenceLabel(OgAsmLabel*) override {}
    // The sink keeps the declared size with its line and adds nothing up, so the tests compare
    // line by line and never ask for a total.
    std::uint32_t ByteCount() const override { return 0; }
    struct Line {
        std::string text;
        std::uint32_t size;
    };
    std::vector<Line> lines;
};

// Lists the members in ascending resource number, so an expected list must be in that order too:
// R(4), kZ, kS, kV is 11, 31, 33, 34.
std::vector<std::uint32_t> Bits(const EctBitSet& set) {
    std::vector<std::uint32_t> bits;
    for (std::uint32_t b : set) bits.push_back(b);
    return bits;
}

TaOp* Reg(std::int32_t r) { return TaOpRegister::Create(r); }
// The value is cut to one byte when written: 0x1FF comes out as #255 in the table of ordinary
// groups.
TaOp* Imm(std::uint32_t v) { return new TaOpConstantImm(v, 2); }
// The kind decides which resources an access touches. In the cases below, INC on address 0x20 of
// the default kind reads kPagePointer and writes kMemory, while CLR on 0xDF of kind 46 writes
// kPagePointer and reads kBank.
TaOp* Addr(std::uint32_t v, std::int32_t kind = 10) {
    auto* op = new TaOpConstant(v, kind);
    op->SetSize(1);
    return op;
}
// The register operand is a temporary that only serves to make the indirect one, which lives on
// after it.
TaOp* Ind(std::int32_t r) { return TaOpRegister(r).Indirect(); }

// An instruction of no group, for the base's line rules.
class Plain : public TaInstr {
public:
    using TaInstr::TaInstr;
    // Answers null, so this class must stay out of checks that clone an instruction.
    EbkInstruction* Clone() const override { return nullptr; }
};

// The label's name has to be "here" because Assemble defines a code label of that name in front of
// the lines. Branches written to it therefore find a target inside the assembled module, and short
// ones reach it as long as they come early.
class TaInstrTest : public Sam8Test {
protected:
    void SetUp() override {
        Sam8Test::SetUp();
        here_.Symbol("here");
    }
    // Makes a new operand on each call over the one shared label, so a test can compare a branch's
    // destination with the address of here_.
    TaOp* Here() { return new TaOpLabel(&here_); }
    BeLabel here_;
};

TEST_F(TaInstrTest, AssemblerLineColumns) {
    // The mnemonic is padded to ten columns even when nothing follows. Operands are written up to
    // the first empty slot, so a third operand behind a null second one stays out of the text,
    // whereas OperandCount still finds an operand that stands behind an empty first slot.
    EXPECT_EQ(NOP().AsmText(), "NOP       ");
    EXPECT_EQ(Plain(TaOpcode::LD, Reg(R(1)), nullptr, Reg(R(2))).AsmText(), "LD        R1");
    EXPECT_EQ(Plain(TaOpcode::LD, nullptr, Reg(R(2))).OperandCount(), 1u);
    EXPECT_EQ(Plain(77).AsmText(), "Uhoh      ");
    EXPECT_EQ(SETPAGE().AsmText(), std::string(10, ' '));

    // The comment starts at a fixed column. A line that already reaches past it, like the jump to
    // the long label below, is followed by two blanks instead, so the comment never runs into the
    // operands.
    Plain add(TaOpcode::ADD, Reg(R(1)), Reg(R(2)));
    add.SetComment("sum");
    EXPECT_EQ(add.AsmText(), "ADD       R1,R2              ;; sum");
    BeLabel longName;
    longName.Symbol("a_label_of_twenty_chars");
    Plain longLine(TaOpcode::JP, new TaOpLabel(&longName));
    longLine.SetComment("c");
    EXPECT_EQ(longLine.AsmText(), "JP        a_label_of_twenty_chars  ;; c");
    // The longest comment kept is 299 characters; one more and the whole text is replaced by a
    // notice rather than cut off.
    add.SetComment(std::string(299, 'x'));
    EXPECT_EQ(add.AsmText(), "ADD       R1,R2              ;; " + std::string(299, 'x'));
    add.SetComment(std::string(300, 'x'));
    EXPECT_EQ(add.AsmText(), "ADD       R1,R2              ;; <Comment too long>");

    std::ostringstream printed;
    NOP().Print(printed);
    EXPECT_EQ(printed.str(), "NOP       ");
}

// Sameness looks at the opcode and the operands. The comment is left out, so two instructions that
// differ only in their comment count as equal.
TEST_F(TaInstrTest, SamenessAndSideEffects) {
    ARITH a(TaOpcode::ADD, Reg(R(1)), Reg(R(2)));
    ARITH b(TaOpcode::ADD, Reg(R(1)), Reg(R(2)));
    b.SetComment("other");
    EXPECT_TRUE(a.IsSame(b));
    EXPECT_FALSE(a.IsSame(ARITH(TaOpcode::ADD, Reg(R(1)), Reg(R(3)))));
    EXPECT_FALSE(a.IsSame(ARITH(TaOpcode::ADC, Reg(R(1)), Reg(R(2)))));

    EXPECT_FALSE(a.HasSideEffects());
    // An access flag on a memory operand gives the load a side effect, since the access itself
    // matters. The same flag on an immediate has no effect, as no memory is touched to get the
    // value.
    TaOp* volatileByte = Addr(0x20);
    volatileByte->SetAccessFlags(1);
    EXPECT_TRUE(LD(Reg(R(1)), volatileByte).HasSideEffects());
    TaOp* flaggedImm = Imm(3);
    flaggedImm->SetAccessFlags(1);
    EXPECT_FALSE(LD(Reg(R(1)), flaggedImm).HasSideEffects());
    EXPECT_TRUE(DI().HasSideEffects());
    EXPECT_FALSE(STOP().HasSideEffects());

    EctBitSet written, read;
    // The sets come back through the two arguments. kC is missing from the written ones because
    // INC leaves the carry alone, so a carry made earlier is still valid behind it.
    EXPECT_TRUE(ARITH(TaOpcode::INC, Reg(R(4))).GetUsesDefs(written, read));
    EXPECT_EQ(Bits(written), (std::vector<std::uint32_t>{R(4), kZ, kS, kV}));
    EXPECT_EQ(Bits(read), (std::vector<std::uint32_t>{R(4)}));
}

// Runs one table through text, size, cost, resource sets and cloning. Pairs appear in the sets as
// their bytes: RR(2) is resource 22 and is expected as R(3) and R(2), which are 12 and 13.
TEST_F(TaInstrTest, OrdinaryGroupsSizesCostsAndResources) {
    struct Case {
        std::unique_ptr<TaInstr> instr;
        const char* text;
        std::int32_t size, cost;
        std::vector<std::uint32_t> written, read;
    };
    // The read sets hold what the result depends on. SBC R1,R1 reads only kC, because R1 cancels
    // out and leaves 0 or 255 according to the carry, while SUB R1,R1 still lists R1. An indirect
    // operand adds its pointer register and kPagePointer.
    Case cases[] = {
        {std::make_unique<ARITH>(TaOpcode::ADD, Reg(R(1)), Ind(R(2))), "ADD       R1,@R2", 2, 4,
         {R(1), kZ, kC, kS, kV, kD, kH}, {R(2), R(1), kPagePointer}},
        {std::make_unique<ARITH>(TaOpcode::ADD, Reg(R(1)), Imm(0x1FF)), "ADD       R1,#255", 3, 4,
         {R(1), kZ, kC, kS, kV, kD, kH}, {R(1)}},
        {std::make_unique<ARITH>(TaOpcode::SBC, Reg(R(1)), Reg(R(1))), "SBC       R1,R1", 2, 4,
         {R(1), kZ, kC, kS, kV, kD, kH}, {kC}},
        {std::make_unique<ARITH>(TaOpcode::SUB, Reg(R(1)), Reg(R(1))), "SUB       R1,R1", 2, 4,
         {R(1), kZ, kC, kS, kV, kD, kH}, {R(1)}},
        {std::make_unique<ARITH>(TaOpcode::INC, Addr(0x20)), "INC       0x20", 2, 4, {kZ, kS, kV, kMemory}, {kPagePointer}},
        {std::make_unique<ARITH>(TaOpcode::DEC, Reg(R(1))), "DEC       R1", 2, 4, {R(1), kZ, kS, kV}, {R(1)}},
        {std::make_unique<ARITH>(TaOpcode::INCW, Reg(RR(2))), "INCW      RR2", 2, 4, {R(3), R(2), kZ, kS, kV}, {R(3), R(2)}},
        {std::make_unique<MULT>(Reg(RR(2)), Imm(3)), "MULT      RR2,#3", 3, 22, {R(3), R(2), kZ, kC, kS, kV}, {R(3), R(2)}},
        {std::make_unique<CP>(Reg(R(1)), Imm(3)), "CP        R1,#3", 3, 6, {kZ, kC, kS, kV, kD, kH}, {R(1)}},
        {std::make_unique<CP>(Reg(R(1)), Reg(R(2))), "CP        R1,R2", 2, 4, {kZ, kC, kS, kV, kD, kH}, {R(2), R(1)}},
        {std::make_unique<TM>(Reg(R(1)), Imm(3)), "TM        R1,#3", 3, 6, {kZ, kS, kV}, {R(1)}},
        {std::make_unique<SHIFT>(TaOpcode::RLC, Reg(R(1))), "RLC       R1", 2, 4, {R(1), kZ, kC, kS, kV}, {R(1), kC}},
        {std::make_unique<SHIFT>(TaOpcode::SRA, Reg(R(1))), "SRA       R1", 2, 4, {R(1), kZ, kC, kS, kV}, {R(1)}},
        {std::make_unique<LDW>(Reg(RR(2)), new TaOpConstantImm(0x1234, 4)), "LDW       RR2,#4660", 4, 8, {R(3), R(2)}, {}},
        {std::make_unique<LDW>(Reg(RR(2)), Reg(RR(4))), "LDW       RR2,RR4", 3, 8, {R(3), R(2)}, {R(5), R(4)}},
        {std::make_unique<LD>(new TaOpConstant(0xDF, 46), Addr(0xDF, 46)), "LD        0xDF,0xDF", 3, 6, {kPagePointer}, {kBank}},
        {std::make_unique<CLR>(new TaOpConstant(0xDF, 46)), "CLR       0xDF", 2, 4, {kPagePointer}, {kBank}},
        {std::make_unique<RCF>(), "RCF       ", 1, 4, {kC}, {}},
        {std::make_unique<RET>(), "RET       ", 1, 100, {}, {}},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.instr->AsmText(), c.text);
        EXPECT_EQ(c.instr->Size(), c.size) << c.text;
        EXPECT_EQ(c.instr->Cost(), c.cost) << c.text;
        // Bits answers ascending numbers, so the expected lists are sorted in place and a new row
        // may name its resources in any order.
        std::sort(c.written.begin(), c.written.end());
        std::sort(c.read.begin(), c.read.end());
        EXPECT_EQ(Bits(c.instr->Written()), c.written) << c.text;
        EXPECT_EQ(Bits(c.instr->Read()), c.read) << c.text;
        // A clone rebuilds the same instruction.
        std::unique_ptr<EbkInstruction> copy(c.instr->Clone());
        EXPECT_TRUE(copy->IsSame(*c.instr)) << c.text;
        EXPECT_EQ(static_cast<TaInstr*>(copy.get())->AsmText(), c.text);
    }
    EXPECT_TRUE(RET().IsReturn(false));
    EXPECT_TRUE(RET().IsFunctionExit(nullptr, true));
}

TEST_F(TaInstrTest, LdbReportsRegisterPairsAndIndirectOperands) {
    // The operands are checked in the constructor, so building the object is enough to raise the
    // error. A pair is refused on either side, as is an indirect destination. The number after
    // "Line:" belongs to the expected text and has to stay as it is in the report.
    EXPECT_NE(InternalError([] { LDB(Reg(R(1)), Reg(RR(2))); }).find("Illegal src register operand"), std::string::npos);
    EXPECT_NE(InternalError([] { LDB(Reg(RR(2)), Reg(R(1))); }).find("Illegal dst register operand"), std::string::npos);
    const std::string text = InternalError([] { LDB(Ind(R(1)), Reg(R(1))); });
    EXPECT_NE(text.find("[LDB]"), std::string::npos) << text;
    EXPECT_NE(text.find("Illegal dst register indirect operand\nLine: 1616"), std::string::npos) << text;
}

TEST_F(TaInstrTest, BranchSpans) {
    JR jr(13, Here());
    EXPECT_EQ(jr.AsmText(), "JR        Z,here");
    EXPECT_EQ(Bits(jr.Read()), (std::vector<std::uint32_t>{kZ}));
    // Takes a distance and the size the branch has at that point, both in bytes. With two bytes JR
    // accepts 125 but neither 126 nor -126; with three it is the absolute JP, for which even -1000
    // is no obstacle.
    EXPECT_FALSE(jr.IsOutOfRange(125, 2));
    EXPECT_TRUE(jr.IsOutOfRange(126, 2));
    EXPECT_TRUE(jr.IsOutOfRange(-126, 2));
    EXPECT_FALSE(jr.IsOutOfRange(-1000, 3));
    std::unique_ptr<EbkInstruction> shortCopy(jr.Clone());
    // NextSpan does more than answer a number: it switches the branch to its next longer form,
    // which changes the size from 2 to 3 and the mnemonic from JR to JP.
    EXPECT_EQ(jr.NextSpan(2), 3);
    EXPECT_EQ(jr.Size(), 3);
    EXPECT_EQ(jr.AsmText(), "JP        Z,here");
    std::unique_ptr<EbkInstruction> relaxedCopy(jr.Clone());
    EXPECT_EQ(relaxedCopy->Size(), 2);  // a clone starts again in the short span
    // The span takes part in the comparison, so the clone differs from the widened branch it was
    // made from. Code that clones branches has to resolve their spans again.
    EXPECT_FALSE(relaxedCopy->IsSame(jr));
    EXPECT_EQ(jr.Destination(), &here_);
    // The condition number is checked at construction: 13 is accepted and writes Z, 9 is refused.
    EXPECT_NE(InternalError([&] { JR(9, Here()); }).find("Illegal condition"), std::string::npos);

    JMP jmp(Here());
    EXPECT_EQ(jmp.AsmText(), "JR        here");
    EXPECT_TRUE(jmp.IsUnconditionalJump());
    // Marking the jump as a return fixes it in the three-byte form, so ShortestSpan rises as well
    // and no later step can shorten it. It also stops counting as an unconditional jump although
    // it still ends the flow, so a caller looking for the end of a block has to ask EndsFlow.
    jmp.SetReturnJump(nullptr);
    EXPECT_EQ(jmp.AsmText(), "JP        here");
    EXPECT_EQ(jmp.Size(), 3);
    EXPECT_EQ(jmp.ShortestSpan(), 3);
    EXPECT_FALSE(jmp.IsUnconditionalJump());
    EXPECT_TRUE(jmp.EndsFlow());
    EXPECT_TRUE(jmp.IsReturn(false));
    EXPECT_FALSE(jmp.IsReturn(true));

    BTJRF btjrf(Here(), TaOpRegister(R(1)).Bit(3));
    EXPECT_TRUE(btjrf.IsBitBranch());
    // The limit is tighter than for JR: 125 is already too far for the three-byte form. In the
    // six-byte form a reversed test skips a JP, so the distance no longer matters.
    EXPECT_TRUE(btjrf.IsOutOfRange(125, 3));
    EXPECT_FALSE(btjrf.IsOutOfRange(125, 6));
    DJNZ djnz(Reg(R(1)), Here());
    EXPECT_TRUE(djnz.IsOutOfRange(-125, 2));
    // DJNZ has no longer form and answers the span it was given. A caller that widens branches
    // must take an unchanged span as the end, not as progress.
    EXPECT_EQ(djnz.NextSpan(2), 2);
    EXPECT_EQ(djnz.Destination(), &here_);

    // CPIJE and CPIJNE are three bytes and branch to the label of slot 2.
    CPIJE cpije(Reg(R(1)), Ind(R(2)), Here());
    EXPECT_EQ(cpije.Size(), 3);
    EXPECT_EQ(cpije.ShortestSpan(), 3);
    EXPECT_EQ(cpije.Destination(), &here_);
    EXPECT_EQ(cpije.Cost(), 12);
    EXPECT_TRUE(cpije.IsOutOfRange(125, 3));

    BeLabel far;
    far.Symbol("far");
    // A new destination keeps the span reached so far: the branch stays a JP and does not fall
    // back to JR, even if the new label is near.
    jr.SetDestination(&far);
    EXPECT_EQ(jr.Destination(), &far);
    EXPECT_EQ(jr.AsmText(), "JP        Z,far");
    // The base class has no label to replace and no span to answer, so both calls end in an
    // internal error instead of being ignored.
    EXPECT_NE(InternalError([] { NOP().SetDestination(nullptr); }).find("Must define this"), std::string::npos);
    EXPECT_NE(InternalError([] { NOP().ShortestSpan(); }).find("Should be overriden\nLine: 427"), std::string::npos);
}

TEST_F(TaInstrTest, CallsAndSpecialInstructions) {
    EctBitSet args(kCount), none(kCount);
    // The argument set is given as a pair plus memory, and the call takes it apart: RR(14) turns
    // up as its bytes in the read set, while memory leaves the set and is answered by ReadsMemory.
    args.Set(RR(14));
    args.Set(kMemory);
    CALL indirect(Ind(RR(4)), args, none);
    EXPECT_EQ(indirect.Size(), 2);
    EXPECT_EQ(indirect.Cost(), 12);
    EXPECT_TRUE(indirect.ReadsMemory());
    EXPECT_FALSE(indirect.Read().Test(kMemory));
    EXPECT_TRUE(indirect.Read().Test(R(14)));
    EXPECT_TRUE(indirect.Written().Test(R(12)) && indirect.Written().Test(R(10)));
    EXPECT_TRUE(indirect.Read().Test(kPagePointer) && indirect.Read().Test(kBank));
    EXPECT_TRUE(indirect.EndsFlow());

    // A call to a numbered label has a narrower effect than one through a pointer: R(12) keeps its
    // value and the page pointer is not read. It still ends the flow, unlike the call to an
    // ordinary label below.
    CALL routine(new TaOpLabel(24), none, none);
    EXPECT_EQ(routine.Size(), 3);
    EXPECT_EQ(routine.Cost(), 14);
    EXPECT_FALSE(routine.Written().Test(R(12)));
    EXPECT_FALSE(routine.Read().Test(kPagePointer));
    EXPECT_TRUE(routine.EndsFlow());
    EXPECT_FALSE(CALL(Here(), none, none).EndsFlow());

    // A REQUIRE line writes no resource, yet it reports a side effect, so it is not taken for an
    // instruction without use.
    INLINE require("REQUIRE   __CALL_LOW");
    EXPECT_TRUE(require.Written().IsEmpty());
    EXPECT_TRUE(require.HasSideEffects());
    INLINE code("        NOP");
    EXPECT_EQ(code.Size(), 1);
    // Inline text could change anything, so it counts as writing every resource. Of the 42 numbers
    // the 14 composite ones are replaced by their bytes, which leaves 28.
    EXPECT_EQ(Bits(code.Written()).size(), 28u);  // R0-R15 and 30-41
    // An inline text is not even the same as itself, so two equal ones are never treated as
    // interchangeable.
    EXPECT_FALSE(code.IsSame(code));
    EXPECT_FALSE(INLINE("").Written().IsEmpty());

    // POP overwrites its operand without looking at the old value, so neither the page pointer nor
    // R1 may appear as read. If they did, an earlier value would seem to be needed.
    PUSHPOP pop(TaOpcode::POP, new TaOpConstant(0xDF, 46));
    EXPECT_FALSE(pop.Read().Test(kPagePointer));
    PUSHPOP popReg(TaOpcode::POP, Reg(R(1)));
    EXPECT_FALSE(popReg.Read().Test(R(1)));
    PUSHPOP push(TaOpcode::PUSH, Reg(R(1)));
    std::unique_ptr<EbkInstruction> pushCopy(push.Clone());
    EXPECT_EQ(pushCopy->Size(), 2);
    EXPECT_EQ(static_cast<TaInstr*>(pushCopy.get())->Read(), push.Read());

    EXPECT_EQ(SB(true).AsmText(), "SB1       ");
    // SETPAGE takes up no bytes and no time; its text is blank as well, as the column test shows.
    EXPECT_EQ(SETPAGE().Size(), 0);
    EXPECT_EQ(SETPAGE().Cost(), 0);

    // With a name given, a jump follows the IRET: one byte plus three for the JP make the size of
    // 4. Output writes them as two lines, so the number of lines can exceed the number of
    // instructions.
    IRET iret(true, "main");
    EXPECT_EQ(iret.Size(), 4);
    EXPECT_FALSE(iret.IsReturn(true));
    EXPECT_TRUE(iret.IsReturn(false));
    LineSink sink;
    iret.Output(sink, nullptr, nullptr);
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0].text, "IRET");
    EXPECT_EQ(sink.lines[1].text, "JP        main");
}

// Every form the code generator writes, assembled by the assembler engine: the bytes it makes
// of each line are the bytes the instruction declares.
TEST_F(TaInstrTest, DeclaredSizesAreTheAssemblersSizes) {
    Variable near("nv", 38), tiny("tv", 2), code("cv", 39), paged("pv", 10), function("fn", 0);
    EctBitSet none(kCount);
    // Branches are built in their short form, so NextSpan is called here for its effect alone, to
    // get the long forms into the list too: the bit branch grows from 3 to 6 bytes, the two others
    // from 2 to 3.
    auto* longBranch = new BTJRT(Here(), TaOpRegister(R(6)).Bit(2));
    longBranch->NextSpan(3);
    auto* far = new JR(14, Here());
    far->NextSpan(2);
    auto* farJump = new JMP(Here());
    farJump->NextSpan(2);
    auto* returnJump = new JMP(Here());
    returnJump->SetReturnJump(nullptr);
    // Takes over the raw pointers of the list below one by one and deletes them at the end of the
    // test.
    std::vector<std::unique_ptr<TaInstr>> all;
    // Relative branches first, so that "here" lies within their reach.
    for (TaInstr* i : std::initializer_list<TaInstr*>{
             new JR(13, Here()), far, new JMP(Here()), farJump, returnJump,
             new BTJRF(Here(), TaOpRegister(R(1)).Bit(3)), longBranch, new DJNZ(Reg(R(1)), Here()),
             new CPIJE(Reg(R(1)), Ind(R(2)), Here()), new CPIJNE(Reg(R(3)), Ind(R(4)), Here()),
             new ARITH(TaOpcode::ADD, Reg(R(1)), Reg(R(2))), new ARITH(TaOpcode::ADC, Reg(R(1)), Ind(R(2))),
             new ARITH(TaOpcode::SUB, Reg(R(1)), Imm(7)), new ARITH(TaOpcode::SBC, Addr(0x20), Reg(R(3))),
             new ARITH(TaOpcode::ADD, Addr(0x20), Addr(0x21)), new ARITH(TaOpcode::ADD, Addr(0x20), Imm(1)),
             new ARITH(TaOpcode::INC, Reg(R(1))), new ARITH(TaOpcode::INC, Addr(0x20)), new ARITH(TaOpcode::DEC, Reg(R(1))),
             new ARITH(TaOpcode::DEC, Ind(R(3))), new ARITH(TaOpcode::INCW, Reg(RR(2))), new ARITH(TaOpcode::DECW, Reg(RR(4))),
             new MULT(Reg(RR(2)), Reg(R(5))), new MULT(Reg(RR(2)), Imm(10)),
             new LOGIC(TaOpcode::AND, Reg(R(1)), Reg(R(2))), new LOGIC(TaOpcode::OR, Reg(R(1)), Ind(R(2))),
             new LOGIC(TaOpcode::XOR, Reg(R(1)), Imm(0x80)), new LOGIC(TaOpcode::AND, Addr(0xDF, 46), Imm(0xFC)),
             new BITLOGIC(TaOpcode::BAND, Reg(R(1)), TaOpRegister(R(2)).Bit(1)),
             new BITLOGIC(TaOpcode::BOR, Reg(R(1)), TaOpConstant(0x20, 10).Bit(7)),
             new SHIFT(TaOpcode::RL, Reg(R(1))), new SHIFT(TaOpcode::RRC, Addr(0x20)), new SHIFT(TaOpcode::SRA, Ind(R(4))),
             new BIT(TaOpcode::BITS, TaOpRegister(R(1)).Bit(3)), new BIT(TaOpcode::BITR, TaOpRegister(R(5)).Bit(0)),
             new LDB(Reg(R(1)), TaOpRegister(R(2)).Bit(4)),
             new LD(Reg(R(1)), Reg(R(2))), new LD(Reg(R(1)), Imm(5)), new LD(Reg(R(1)), Addr(0x20)),
             new LD(Addr(0x20), Reg(R(1))), new LD(Addr(0x20), Imm(5)), new LD(Reg(R(1)), Ind(R(2))),
             new LD(Ind(R(2)), Reg(R(1))), new LD(Reg(R(1)), TaOpRegister(R(2)).IndirectOffset(5, 10)),
             new LD(new TaOpSymbol(nullptr, &tiny, 0), Reg(R(3))),
             new LDW(Reg(RR(2)), Reg(RR(4))), new LDW(Reg(RR(2)), new TaOpConstantImm(0x1234, 4)),
             new LDW(Reg(RR(2)), new TaOpSymbol(nullptr, &tiny, 0)), new LDW(Reg(RR(2)), TaOpSymbol(nullptr, &near, 0).Immediate()),
             new LDC(Reg(R(1)), Ind(RR(2))), new LDC(Ind(RR(2)), Reg(R(1))),
             new LDC(Reg(R(1)), TaOpRegister(RR(4)).IndirectOffset(20, 13)),
             new LDC(Reg(R(1)), TaOpRegister(RR(4)).IndirectOffset(1000, 13)),
             new LDC(Reg(R(1)), new TaOpSymbol(nullptr, &code, 0)),
             new LDE(Reg(R(1)), Ind(RR(2))), new LDE(Reg(R(1)), new TaOpSymbol(nullptr, &near, 4)),
             new LDE(Reg(R(1)), TaOpRegister(RR(4)).IndirectIndexed(TaOpSymbol(nullptr, &near, 4).Immediate(), 12)),
             new LDE(Reg(R(1)), TaOpRegister(RR(4)).IndirectIndexed(new TaOpConstantImm(0x1234, 4), 12)),
             new LD(Reg(R(1)), TaOpSymbol(nullptr, &tiny, 0).Immediate()->GetIndex(TaByte{0})),
             new LD(Reg(R(1)), new TaOpSymbol(nullptr, &paged, 0x105)),
             new LD(Reg(R(1)), TaOpRegister(R(2)).IndirectIndexed(new TaOpConstantImm(5, 2), 10)),
             new CALL(new TaOpSymbol(nullptr, &function, 0), none, none),
             new LDCI(TaOpcode::LDCI, Reg(R(1)), Ind(RR(2))), new LDCI(TaOpcode::LDED, Reg(R(1)), Ind(RR(2))),
             new LDEPI(TaOpcode::LDEPI, Ind(RR(2)), Reg(R(1))), new LDEPI(TaOpcode::LDEPD, Ind(RR(2)), Reg(R(1))),
             new CP(Reg(R(1)), Reg(R(2))), new CP(Reg(R(1)), Imm(9)), new CP(Addr(0x20), Reg(R(1))), new TM(Reg(R(1)), Imm(1)),
             new BCP(Reg(R(1)), TaOpRegister(R(2)).Bit(5)),
             new CLR(Reg(R(1))), new CLR(Addr(0xDF, 46)), new COM(Reg(R(1))), new SWAP(Addr(0xDF, 46)),
             new RCF(), new NOP(), new STOP(), new IDLE(), new DI(), new EI(), new RET(),
             new CALL(Here(), none, none), new CALL(Ind(RR(4)), none, none), new CALL(new TaOpLabel(16), none, none),
             new PUSHPOP(TaOpcode::PUSH, Reg(R(1))), new PUSHPOP(TaOpcode::POP, Addr(0xDF, 46)),
             new PUSHPOP(TaOpcode::PUSHUD, Ind(R(1)), Reg(R(2))), new PUSHPOP(TaOpcode::POPUI, Reg(R(2)), Ind(R(1))),
             new SETPAGE(), new SETDSTPAGE(Imm(3)), new SETDSTPAGE(Reg(R(2))), new SB(false), new SB(true), new TABLEJMP(Ind(RR(6))),
             new IRET(), new IRET(true, "here")})
        all.emplace_back(i);

    LineSink sink;
    // Sizes are compared per written line and not per instruction, because an instruction such as
    // IRET with a name writes more than one.
    for (auto& i : all) i->Output(sink, nullptr, nullptr);
    std::vector<std::string> lines;
    for (const auto& l : sink.lines) lines.push_back(l.text);
    std::vector<int> sizes;
    std::string console;
    // On failure the message holds the assembler's output and the generated source, which is
    // enough to find the refused line.
    ASSERT_TRUE(link_.Assemble(lines, sizes, &console)) << console;
    ASSERT_EQ(sizes.size(), sink.lines.size());
    for (std::size_t k = 0; k < sizes.size(); ++k)
        EXPECT_EQ(static_cast<int>(sink.lines[k].size), sizes[k]) << "\"" << sink.lines[k].text << "\"";
}

// A load's bytes come from assembling its line. A line that names no label is assembled once
// for each connected output generator and its size taken from there on; a line that names a
// label is assembled each time, as the name's look-up is part of it.
TEST_F(TaInstrTest, LoadsNamingNoLabelAreMeasuredOncePerConnectedLink) {
    Variable tiny("tv", 2);
    const int start = link_.measured;
    std::unique_ptr<TaInstr> first(new LD(Reg(R(1)), Reg(R(2))));
    std::unique_ptr<TaInstr> again(new LD(Reg(R(1)), Reg(R(2))));
    std::unique_ptr<TaInstr> other(new LD(Reg(R(1)), Imm(5)));
    // Three loads are built but only two texts are new: the second LD R1,R2 takes the size
    // measured for the first, and LD R1,#5 needs its own run.
    EXPECT_EQ(link_.measured, start + 2);
    EXPECT_EQ(first->Size(), again->Size());
    std::unique_ptr<TaInstr> named(new LD(new TaOpSymbol(nullptr, &tiny, 0), Reg(R(3))));
    std::unique_ptr<TaInstr> namedAgain(new LD(new TaOpSymbol(nullptr, &tiny, 0), Reg(R(3))));
    // Both loads name the label tv, so the second is measured again although its text is the same,
    // which brings the count from 2 to 4.
    EXPECT_EQ(link_.measured, start + 4);
    EXPECT_EQ(named->Size(), namedAgain->Size());

    QuillaLink next;
    EbkOutputLink* previous = EbkOutputLink::Connect(&next);
    std::unique_ptr<TaInstr> afterReconnect(new LD(Reg(R(1)), Reg(R(2))));
    // The fixture's link has to be connected again before next goes out of scope, or later code
    // would use a destroyed link.
    EbkOutputLink::Connect(previous);
    // The line had been measured before, but through the other link; connecting a new one drops
    // the remembered sizes, hence one fresh run here.
    EXPECT_EQ(next.measured, 1);
    EXPECT_EQ(afterReconnect->Size(), first->Size());
}

}  // namespace
}  // namespace sam8test
