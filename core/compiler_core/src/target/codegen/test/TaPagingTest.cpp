/*
 * Checks how the target's code generator finds the page an operand lives in and which instructions
 * it emits to select pages and register banks. In the selection tests a row gives a core family, a
 * call and the expected assembler lines. The family goes into the global state first, because the
 * same call emits different code on different families; Capture then runs the call against a fresh
 * graph, and the collected lines are compared and handed to the assembler. Page combinations that
 * a family cannot express must end in an internal error instead of code.
 */
#include <memory>

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpPrefix.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/codegen/TaPaging.h"
#include "core/compiler_core/src/target/codegen/test/TargetTestSupport.h"

namespace targettest {
namespace {

using TaResource::R;
using TaResource::RR;

TaOp* Imm(std::uint32_t v) { return new TaOpConstantImm(v, TaParst::kUnsignedChar); }
TaOp* Reg(std::int32_t r) { return TaOpRegister::Create(r); }

class TaPagingTest : public TargetTest {
protected:
    // The family lives in a process-wide singleton that SetUp resets, so it must be set inside the
    // test and before the call under test. The tables use 0 for sam8, 1 for sam8x and 2 for
    // sam8xri.
    void Core(std::uint32_t family) { TaGlobalState::Instance().coreFamily = family; }
    // Turns the page operand into its assembler text, so one string comparison covers both the
    // value and the case of no page, where PageOf answers null.
    std::string PageText(const TaOp* op) {
        TaOp* page = TaPaging::PageOf(op);
        return page != nullptr ? page->Put() : "none";
    }
};

// A numbered page kind carries its page in the kind itself: kTinyP1 + 6 is __tinyp7 and gives #7,
// so the offset is the page number less one. The unnumbered __tiny2p takes the page from the high
// byte of the address, 0x0A10 giving #10. A __tinyp pointer held in a plain register offers
// neither source and has no page, while __tiny means page 0. A low-byte prefix reports the page of
// the operand it wraps.
TEST_F(TaPagingTest, PageOfOperands) {
    const TaOpRegister r6(RR(6));
    const struct {
        const char* what;
        TaOp* op;
        const char* page;
    } cases[] = {
        {"immediate", Imm(5), "none"},
        {"register", Reg(R(4)), "none"},
        {"__tinyp7 through a register", r6.IndirectOffset(0, TaParst::kTinyP1 + 6), "#7"},
        {"__tiny2p7 through a register", r6.IndirectOffset(0, TaParst::kTiny2P1 + 6), "#7"},
        {"__tinyp15 through a register", r6.IndirectOffset(0, TaParst::kTinyP1 + 14), "#15"},
        {"__tiny through a plain pointer", TaOpRegister(R(5)).Indirect()->WithKind(TaParst::kTiny), "#0"},
        {"__tinyp through a plain pointer", TaOpRegister(R(5)).Indirect()->WithKind(TaParst::kTinyP), "none"},
        {"__near through a register", r6.IndirectOffset(0, TaParst::kNear), "none"},
        {"direct __tinyp3 address", new TaOpConstant(0x0345, TaParst::kTinyP1 + 2), "#3"},
        {"direct __tiny2p address", new TaOpConstant(0x0A10, TaParst::kTiny2P), "#10"},
        {"direct bank register", new TaOpConstant(0xDF, TaParst::kBank0), "none"},
        {"direct __near address", new TaOpConstant(0x1234, TaParst::kNear), "none"},
        {"low byte of a paged address", new TaOpPrefix(TaOpPrefix::kLow, new TaOpConstant(0x0345, TaParst::kTinyP1 + 2)),
         "#3"},
    };
    for (const auto& c : cases) EXPECT_EQ(PageText(c.op), c.page) << c.what;
}

// On sam8 the page number is loaded into 0xDF whole. On sam8x that register holds two pages,
// destination in the high nibble and source in the low one, and an immediate is written to both:
// page 3 gives 0x33. A page in a register needs SWAP to reach the high nibble, so only the
// destination case has it. When one of two pages is immediate, AND first clears its nibble (15
// keeps the source, 240 the destination) and OR then fills it. GenExtend2TinyP shifts the page
// byte for the high nibble: page 3 becomes 48.
TEST_F(TaPagingTest, PageSelectionPerCoreFamily) {
    // The calls are stored as functions rather than run here, because they emit into the current
    // container and depend on the family, and both are set up only in the loop below.
    const struct {
        const char* what;
        std::uint32_t core;
        std::function<void()> body;
        std::vector<std::string> code;
    } cases[] = {
        {"sam8 destination page", 0, [] { SetDstPage(Imm(3)); }, {"SB0", "LD        0xDF,#3"}},
        {"sam8 source page", 0, [] { SetSrcPage(Imm(3)); }, {"SB0", "LD        0xDF,#3"}},
        {"sam8x destination page", 1, [] { SetDstPage(Imm(3)); }, {"SB0", "LD        0xDF,#(0x3<<4) | (0x3&0x0F)"}},
        {"sam8x source page", 1, [] { SetSrcPage(Imm(9)); }, {"SB0", "LD        0xDF,#(0x9<<4) | (0x9&0x0F)"}},
        {"sam8x page in a register", 1, [] { SetDstPage(Reg(R(7))); },
         {"SB0", "LD        0xDF,R7", "SWAP      0xDF"}},
        {"sam8x source page in a register", 1, [] { SetSrcPage(Reg(R(7))); }, {"SB0", "LD        0xDF,R7"}},
        {"sam8xri destination page", 2, [] { SetDstPage(Imm(3)); }, {"OR        0xDF,#3"}},
        {"sam8xri source page", 2, [] { SetSrcPage(Reg(R(2))); }, {"OR        0xDF,R2"}},
        {"sam8 banks", 0, [] { TaSelectBank1(); TaSelectBank0(); }, {"SB1", "SB0"}},
        {"sam8xri has no banks", 2, [] { TaSelectBank1(); TaSelectBank0(); }, {}},
        {"sam8 page reset", 0, [] { TaPaging::GenClearPage(); }, {"SB0", "CLR       0xDF"}},
        {"sam8x page reset", 1, [] { TaEmitPageReset(); }, {"SB0", "CLR       0xDF"}},
        {"both pages, destination immediate", 1, [] { SetBothPages(Imm(3), Reg(R(5))); },
         {"LD        0xDF,R5", "AND       0xDF,#15", "OR        0xDF,#(0x3<<4) | (0x0&0x0F)"}},
        {"both pages, source immediate", 1, [] { SetBothPages(Reg(R(5)), Imm(4)); },
         {"LD        0xDF,R5", "SWAP      0xDF", "AND       0xDF,#240", "OR        0xDF,#(0x0<<4) | (0x4&0x0F)"}},
        {"both pages immediate", 1, [] { SetBothPages(Imm(1), Imm(2)); }, {"LD        0xDF,#(0x1<<4) | (0x2&0x0F)"}},
        {"bank 1 register as destination", 0, [] { TaPaging::SetDstPageFor(new TaOpConstant(0xE0, TaParst::kBank1)); },
         {"SB1"}},
        {"paged symbol-less address as source", 0,
         [] { TaPaging::SetSrcPageFor(new TaOpConstant(0x0210, TaParst::kTinyP1 + 1)); },
         {"SB0", "LD        0xDF,#2"}},
        {"near memory selects nothing", 0, [] { TaPaging::SetDstPageFor(new TaOpConstant(0x1000, TaParst::kNear)); }, {}},
        {"tiny2p3 page byte in the high nibble", 0, [] { GenExtend2TinyP(TaParst::kTiny2P1 + 2, Reg(R(9)), true); },
         {"LD        R9,#48", "SB0"}},
        {"tiny2p3 page byte", 0, [] { GenExtend2TinyP(TaParst::kTiny2P1 + 2, Reg(R(9)), false); }, {"LD        R9,#3", "SB0"}},
        {"tinyp15 page byte", 0, [] { GenExtend2TinyP(TaParst::kTinyP1 + 14, Reg(R(9)), false); },
         {"LD        R9,#15", "SB0"}},
        {"a char is in page 0", 0, [] { GenExtend2TinyP(TaParst::kSignedChar, Reg(R(9)), true); }, {"LD        R9,#0", "SB0"}},
    };
    for (const auto& c : cases) {
        Core(c.core);
        const Emitted emitted = Capture(c.body);
        // Code() leaves out comment nodes and trims trailing blanks, so the expected lists hold
        // instructions only; the full text is printed on a mismatch.
        EXPECT_EQ(emitted.Code(), c.code) << c.what << "\n" << emitted.Text();
        // Matching text is not enough: the assembler must accept each line and produce as many
        // bytes as the instruction declared for it.
        ExpectAssembles(emitted);
    }
}

TEST_F(TaPagingTest, LowClearPageOnTheRiCores) {
    Core(2);
    const Emitted emitted = Capture([] { TaPaging::GenClearPage(); });
    // Compares the operation code instead of the text, which also proves that the reset is one
    // single instruction here, where the other two families need SB0 and CLR.
    EXPECT_EQ(emitted.codes, std::vector<std::int32_t>{TaOpcode::LOWCLRPAGE});
}

// Around a two-operand instruction: a bank register chooses the bank, a page the page pointer,
// and memory outside the register file (neither operand a register or immediate) a page reset.
TEST_F(TaPagingTest, TwoOperandSetup) {
    // The paged column is the expected return value: true in the rows where a page is loaded,
    // false where only a bank is chosen or the page is reset. Two operands in the same page need
    // one load, as with 0x0310 and 0x0320 in page 3. Pages 3 and 5 together work on sam8x, whose
    // page register takes both as 0x35.
    const struct {
        const char* what;
        std::uint32_t core;
        TaOp* dst;
        TaOp* src;
        bool paged;
        std::vector<std::string> code;
    } cases[] = {
        {"registers", 0, Reg(R(3)), Reg(R(4)), false, {}},
        {"register and immediate", 0, Reg(R(3)), Imm(4), false, {}},
        {"same page", 0, new TaOpConstant(0x0310, TaParst::kTinyP1 + 2), new TaOpConstant(0x0320, TaParst::kTinyP1 + 2),
         true, {"SB0", "LD        0xDF,#3"}},
        {"destination page", 0, new TaOpConstant(0x0310, TaParst::kTinyP1 + 2), Reg(R(1)), true,
         {"SB0", "LD        0xDF,#3"}},
        {"source page", 0, Reg(R(1)), new TaOpConstant(0x0510, TaParst::kTiny2P1 + 4), true, {"SB0", "LD        0xDF,#5"}},
        {"two pages on sam8x", 1, new TaOpConstant(0x0310, TaParst::kTinyP1 + 2),
         new TaOpConstant(0x0510, TaParst::kTiny2P1 + 4), true, {"LD        0xDF,#(0x3<<4) | (0x5&0x0F)"}},
        {"bank 1 destination", 0, new TaOpConstant(0xE0, TaParst::kBank1), Reg(R(2)), false, {"SB1"}},
        {"bank 1 source under a bank 0 destination", 0, new TaOpConstant(0xD0, TaParst::kBank0),
         new TaOpConstant(0xE0, TaParst::kBank1), false, {"SB0", "SB0", "CLR       0xDF"}},
        {"bank 1 source", 0, Reg(R(2)), new TaOpConstant(0xE0, TaParst::kBank1), false, {"SB1"}},
        {"near memory on both sides", 0, new TaOpConstant(0x1000, TaParst::kNear),
         new TaOpConstant(0x1002, TaParst::kNear), false, {"SB0", "CLR       0xDF"}},
    };
    for (const auto& c : cases) {
        Core(c.core);
        bool paged = false;
        const Emitted emitted = Capture([&] { paged = TaPaging::TwoOperandSetup("BinOp", c.dst, c.src); });
        EXPECT_EQ(emitted.Code(), c.code) << c.what << "\n" << emitted.Text();
        EXPECT_EQ(paged, c.paged) << c.what;
        ExpectAssembles(emitted);
    }
    // The two cleanups differ in order: an operation selects bank 0 and then resets the page, a
    // move resets the page first and selects bank 0 last. The page reset brings an SB0 of its own,
    // hence the two SB0 lines. A move that used no page, passed as false, gets the bank selection
    // alone.
    for (std::uint32_t core : {0u, 1u}) {
        Core(core);
        const Emitted op = Capture([] { TaPaging::OperationCleanup(); });
        EXPECT_EQ(op.Code(), (std::vector<std::string>{"SB0", "SB0", "CLR       0xDF"}));
        const Emitted move = Capture([] { TaPaging::MoveCleanup(true); });
        EXPECT_EQ(move.Code(), (std::vector<std::string>{"SB0", "CLR       0xDF", "SB0"}));
        EXPECT_EQ(Capture([] { TaPaging::MoveCleanup(false); }).Code(), std::vector<std::string>{"SB0"});
    }
}

// SetBothPages is accepted on family 1 only, and there at least one page must be immediate, since
// two registers cannot be merged by the AND and OR sequence. TwoOperandSetup rejects pages 3 and 5
// together on families 0 and 2. The name passed as its first argument is the one reported in
// brackets, so the error points to the calling routine.
TEST_F(TaPagingTest, InconsistenciesAreInternalErrors) {
    const struct {
        std::uint32_t core;
        std::function<void()> body;
        const char* routine;
        const char* text;
    } cases[] = {
        {0, [] { SetDstPage(nullptr); }, "[SetDstPage]", "page missing"},
        {1, [] { SetSrcPage(nullptr); }, "[SetSrcPage]", "page missing"},
        {0, [] { SetBothPages(Imm(1), Imm(2)); }, "[SetBothPages]", "RI not allowed"},
        {2, [] { SetBothPages(Imm(1), Imm(2)); }, "[SetBothPages]", "RI not allowed"},
        {1, [] { SetBothPages(Imm(1), nullptr); }, "P0: 1\nP1: 0", "page missing"},
        {1, [] { SetBothPages(Reg(R(1)), Reg(R(2))); }, "[SetBothPages]", "illegal addressing mode"},
        {0, [] { TaPaging::TwoOperandSetup("BinOp", new TaOpConstant(0x0310, TaParst::kTinyP1 + 2),
                                          new TaOpConstant(0x0510, TaParst::kTinyP1 + 4)); },
         "[BinOp]", "both src and dst paged"},
        {2, [] { TaPaging::TwoOperandSetup("gen_move_P04", new TaOpConstant(0x0310, TaParst::kTinyP1 + 2),
                                          new TaOpConstant(0x0510, TaParst::kTinyP1 + 4)); },
         "[gen_move_P04]", "both src and dst paged"},
        {0, [] { GenExtend2TinyP(TaParst::kNear, Reg(R(1)), false); }, "P0: 12", "Illegal from parst"},
    };
    for (const auto& c : cases) {
        Core(c.core);
        // Capture is not used because these calls do not finish normally, yet a routine may emit
        // before it fails, so a bare container stands ready to receive the nodes.
        EbkNodeContainer sink(nullptr);
        TaSupport::SetCurrentContainer(&sink);
        const std::string text = InternalError(c.body);
        // The sink is local to this iteration, so it has to be detached before it is destroyed, or
        // the global pointer would dangle.
        TaSupport::SetCurrentContainer(nullptr);
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_NE(text.find(c.routine), std::string::npos) << text;
    }
}

TEST_F(TaPagingTest, PagedPointerNodes) {
    // The values sit on both sides of each limit: 13 and 46 are just outside the paged range, 14
    // and 45 are its first and last types.
    for (std::int32_t type : {1, 12, 13, 14, 30, 45, 46, 48}) {
        CgCvm node(47, type);
        EXPECT_EQ(TaIsPagedPointer(&node), type >= 14 && type <= 45) << type;
    }
    EXPECT_FALSE(TaIsPagedPointer(nullptr));
}

}  // namespace
}  // namespace targettest
