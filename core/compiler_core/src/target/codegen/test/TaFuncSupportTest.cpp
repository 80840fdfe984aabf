/*
 * Checks the code written around function bodies and calls: entry and exit, saved registers,
 * pushes and pops, the release of arguments, calls through a table and calls of runtime routines.
 * The frame tests describe a function with a FakeFrame, choose core and code model in the global
 * state, open the function with BeginFunction and capture what the Gen calls write. GenPrologue
 * has to come before pushes, calls and clean-ups, which work on the same modelled stack. Captured
 * lines are compared as text, and the frame address moves are summed to show that nothing stays on
 * the stack.
 */
#include <set>

#include "core/compiler_core/src/regset/EctBitSet.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/backend/forest/BeStack.h"
#include "core/compiler_core/src/target/codegen/TaFuncSupport.h"
#include "core/compiler_core/src/target/codegen/test/TargetTestSupport.h"

namespace targettest {
namespace {

using TaResource::R;
using TaResource::RR;
using Lines = std::vector<std::string>;

class TaFuncSupportTest : public TargetTest {
protected:
    void TearDown() override {
        // Closes the function even if an ASSERT left the test early. Tests that have closed theirs
        // come here a second time, so EndFunction must accept that none is open.
        TaFuncSupport::EndFunction();
        TargetTest::TearDown();
    }
    void Models(std::uint32_t core, bool largeCode) {
        // Both values live in the global state and stay until changed, so they have to be set
        // before the code that depends on them is generated.
        TaGlobalState::Instance().coreFamily = core;
        TaGlobalState::Instance().codeModel = largeCode ? 1 : 0;
    }
    // The prologue and the epilogue of a function with nothing between them.
    std::pair<Emitted, Emitted> Frame(FakeFrame& frame) {
        // The function stays open after the epilogue, so the caller can still look at its stack. A
        // caller that wants another function ends this one first; TearDown ends the last.
        TaFuncSupport::BeginFunction(&frame, &transfers_);
        Emitted prologue = Capture([] { TaFuncSupport::GenPrologue(); });
        Emitted epilogue = Capture([] { TaFuncSupport::GenEpilogue(); });
        return {prologue, epilogue};
    }
};

// Operands start at column ten. A mnemonic must not be longer than that, since the unsigned
// subtraction would wrap to a huge count.
std::string Pad(const std::string& mnemonic) { return mnemonic + std::string(10 - mnemonic.size(), ' '); }
// Without operands Trim takes the padding off again, so I("RET") is just RET.
std::string I(const std::string& mnemonic, const std::string& operands = "") { return Emitted::Trim(Pad(mnemonic) + operands); }

// Frames of several shapes: the code at entry and exit, every line as the assembler encodes
// it, and the canonical frame address back where it started.
TEST_F(TaFuncSupportTest, PrologueAndEpilogueByFrameShape) {
    struct Case {
        const char* what;
        std::uint32_t core;
        bool large;
        std::function<void(FakeFrame&)> shape;
        Lines prologue;
        Lines epilogue;
        std::int32_t frameBytes;  // the CFA's move over the prologue
    };
    const Case cases[] = {
        {"no frame", 0, false, [](FakeFrame&) {}, {}, {I("CLR", "0xDF"), I("RET")}, 0},
        {"locals only", 0, false, [](FakeFrame& f) { f.autoSize = 4; },
         {I("SUB", "0xD9,#4")}, {I("ADD", "0xD9,#4"), I("CLR", "0xDF"), I("RET")}, 4},
        {"one local under a frame pointer", 0, false,
         [](FakeFrame& f) {
             // With R0 as frame pointer it is saved, loaded from the stack pointer, and pushed
             // once more to reserve the single local. The exit sets the stack pointer from R0, so
             // the local needs no pop. Saved R0 and local make the 2 bytes.
             f.autoSize = 1;
             f.used = {R(0)};
         },
         {I("PUSH", "R0"), I("LD", "R0,0xD9"), I("PUSH", "R0")},
         {I("LD", "0xD9,R0"), I("POP", "R0"), I("CLR", "0xDF"), I("RET")}, 2},
        {"saved registers; a parameter's register and R12 are not kept", 0, false,
         [](FakeFrame& f) {
             // Parameter class 16 is R8, which is therefore not saved, and R12 is left out as
             // well. R4 and R3 are pushed, and these two bytes with the two locals make the 4.
             f.autoSize = 2;
             f.used = {R(4), R(12), R(3), R(8)};
             f.parameters = {16};
         },
         {I("PUSH", "R4"), I("PUSH", "R3"), I("SUB", "0xD9,#2")},
         {I("ADD", "0xD9,#2"), I("POP", "R3"), I("POP", "R4"), I("CLR", "0xDF"), I("RET")}, 4},
        {"the pair parameter RR6 keeps R6 and R7 out", 0, false,
         [](FakeFrame& f) {
             // Class 23 is the pair RR6, so of the three used registers just R5 is pushed, and the
             // frame grows by 1.
             f.used = {R(6), R(7), R(5)};
             f.parameters = {23};
         },
         {I("PUSH", "R5")}, {I("POP", "R5"), I("CLR", "0xDF"), I("RET")}, 1},
        {"interrupt function saves every register, R0 twice", 0, false,
         [](FakeFrame& f) {
             // R12 is saved here although an ordinary function leaves it out, because the
             // interrupted code may be using it. R0 is pushed once with its old value and once,
             // after the load, with the stack pointer. With R12, R4 and 0xDF that makes 5 bytes,
             // popped in exact reverse before IRET.
             f.interrupt = true;
             f.used = {R(0), R(12), R(4)};
         },
         {I("PUSH", "R0"), I("LD", "R0,0xD9"), I("PUSH", "R12"), I("PUSH", "R4"), I("PUSH", "R0"), I("SB0"),
          I("PUSH", "0xDF"), I("SB0"), I("CLR", "0xDF")},
         {I("POP", "0xDF"), I("POP", "R0"), I("POP", "R4"), I("POP", "R12"), I("POP", "R0"), I("IRET")}, 5},
        {"large model, eight locals through a kept pair", 0, true,
         [](FakeFrame& f) {
             // Eight bytes are taken off in a register pair: SUB on the low byte leaves a borrow,
             // which SBC hands to the high byte. RR8 can serve because both halves have just been
             // saved; the exit works in RR10, which the large model does not keep. Two saved and
             // eight local bytes give 10.
             f.autoSize = 8;
             f.used = {R(8), R(9)};
         },
         {I("PUSH", "R9"), I("PUSH", "R8"), I("LDW", "RR8,0xD8"), I("SUB", "R9,#8"), I("SBC", "R8,#0"),
          I("LDW", "0xD8,RR8")},
         {I("LDW", "RR10,0xD8"), I("ADD", "R11,#8"), I("ADC", "R10,#0"), I("SB0"), I("SB0"), I("CLR", "0xDF"),
          I("LDW", "0xD8,RR10"), I("POP", "R8"),
          I("POP", "R9"), I("CLR", "0xDF"), I("RET")},
         10},
        {"large model, six locals and a saved register", 0, true,
         [](FakeFrame& f) {
             // Six locals are reserved by pushing R0, whose value does not matter, and dropped by
             // popping into R10, which loses its contents. One saved byte and six locals give 7.
             f.autoSize = 6;
             f.used = {R(4)};
         },
         {I("PUSH", "R4"), I("PUSH", "R0"), I("PUSH", "R0"), I("PUSH", "R0"), I("PUSH", "R0"), I("PUSH", "R0"),
          I("PUSH", "R0")},
         {I("POP", "R10"), I("POP", "R10"), I("POP", "R10"), I("POP", "R10"), I("POP", "R10"), I("POP", "R10"),
          I("POP", "R4"), I("CLR", "0xDF"), I("RET")},
         7},
        {"large model frame pointer RR2", 0, true,
         [](FakeFrame& f) {
             // RR2 holds the stack pointer from entry on, so the exit loads it back and the two
             // locals go without a pop. Both halves are saved, the low one first, and restored in
             // reverse.
             f.autoSize = 2;
             f.used = {R(2), R(3)};
         },
         {I("PUSH", "R3"), I("PUSH", "R2"), I("LDW", "RR2,0xD8"), I("PUSH", "R0"), I("PUSH", "R0")},
         {I("LDW", "0xD8,RR2"), I("POP", "R2"), I("POP", "R3"), I("CLR", "0xDF"), I("RET")}, 4},
        {"large model keeps R0, never R10 to R15", 0, true,
         [](FakeFrame& f) { f.used = {R(0), R(12), R(10), R(15)}; },
         {I("PUSH", "R0")}, {I("POP", "R0"), I("CLR", "0xDF"), I("RET")}, 1},
        {"large model interrupt with eight locals", 0, true,
         [](FakeFrame& f) {
             // No register pair is borrowed: the arithmetic works on the stack pointer bytes
             // themselves, so 0xDF is all that is saved. That byte and the eight locals make 9.
             f.interrupt = true;
             f.autoSize = 8;
         },
         {I("SB0"), I("PUSH", "0xDF"), I("SB0"), I("CLR", "0xDF"), I("SUB", "0xD9,#8"), I("SBC", "0xD8,#0")},
         {I("ADD", "0xD9,#8"), I("ADC", "0xD8,#0"), I("POP", "0xDF"), I("IRET")}, 9},
        {"monitor function", 0, false, [](FakeFrame& f) { f.monitor = true; },
         {I("PUSH", "0xDE"), I("DI")}, {I("POP", "R11"), "BTJRF", I("EI"), "label", I("CLR", "0xDF"), I("RET")}, 1},
        {"monitor function on a sam8xri", 2, false, [](FakeFrame& f) { f.monitor = true; },
         {I("PUSH", "0xDF"), I("DI")},
         {I("POP", "R11"), I("AND", "R11,#4"), "JR", I("EI"), "label", I("AND", "0xDF,#252"), I("RET")}, 1},
        {"main keeps nothing", 0, false,
         [](FakeFrame& f) {
             // The registers are reported as used, yet none is saved, so the frame address does
             // not move.
             f.main = true;
             f.used = {R(4), R(3)};
         },
         {}, {I("CLR", "0xDF"), I("RET")}, 0},
        {"a task keeps nothing", 0, false,
         [](FakeFrame& f) {
             f.task = true;
             f.used = {R(4)};
         },
         {}, {I("CLR", "0xDF"), I("RET")}, 0},
    };
    for (const Case& c : cases) {
        // The models come first because the same frame gives different code by core: a monitor
        // function saves 0xDE on core 0 and 0xDF on core 2.
        Models(c.core, c.large);
        FakeFrame frame;
        c.shape(frame);
        auto [prologue, epilogue] = Frame(frame);
        EXPECT_EQ(prologue.Code(), c.prologue) << c.what << "\n" << prologue.Text();
        // Branches and labels are named per run: only their mnemonic is compared.
        Lines exit = epilogue.Code();
        for (auto& line : exit) {
            if (line.back() == ':') line = "label";
            if (line.rfind("JR", 0) == 0 || line.rfind("BTJRF", 0) == 0) line = line.substr(0, line.find(' '));
        }
        EXPECT_EQ(exit, c.epilogue) << c.what << "\n" << epilogue.Text();
        EXPECT_EQ(prologue.CfaSum(), c.frameBytes) << c.what;
        EXPECT_EQ(prologue.CfaSum() + epilogue.CfaSum(), 0) << c.what;
        ExpectAssembles(prologue);
        ExpectAssembles(epilogue);
        // The frame lives for one pass of the loop, so the function is closed before the frame is
        // destroyed.
        TaFuncSupport::EndFunction();
    }
}

TEST_F(TaFuncSupportTest, PrologueCommentsAndLayout) {
    Models(0, false);
    FakeFrame frame;
    frame.parameterSize = 3;
    frame.autoSize = 4;
    // R0 becomes the frame pointer and is left out of the saved register size, which counts R5
    // alone. In the layout each of the two still gets an allocation of one byte.
    frame.used = {R(0), R(5)};
    auto [prologue, epilogue] = Frame(frame);
    Lines comments;
    // Code() leaves comments out, so they are picked from the raw lines.
    for (const auto& line : prologue.lines)
        if (line.rfind(";", 0) == 0) comments.push_back(line);
    EXPECT_EQ(comments, (Lines{"; * Stack frame (at entry) *", "; Param size: 3", "; Saved register size: 1",
                               "; Auto size: 4"}));
    EXPECT_EQ(frame.layout, (Lines{"parameters end", "allocate 2", "allocate 1", "allocate 1", "auto area aligned 2",
                                   "frame end"}));
    EXPECT_EQ(TaGlobalState::Instance().savedRegisterSize, 1);

    TaFuncSupport::EndFunction();
    FakeFrame fast;
    // A fast interrupt allocates 0 bytes where the function above allocates 2, and it leaves
    // through a JP instead of IRET.
    fast.interrupt = fast.fast = true;
    auto [entry, exit] = Frame(fast);
    EXPECT_EQ(fast.layout, (Lines{"parameters end", "allocate 0", "auto area aligned 2", "frame end"}));
    EXPECT_EQ(exit.Code().back().substr(0, 4), "JP  ") << exit.Text();
}

// Each saved register's record names the same call-frame slot at its push and at its pop, and
// no two registers share a slot, the frame pointer's included.
TEST_F(TaFuncSupportTest, SaveRecordsMatchAcrossEntryAndExit) {
    for (bool large : {false, true}) {
        Models(0, large);
        FakeFrame frame;
        frame.autoSize = 3;
        frame.used = {R(0), R(2), R(3), R(4), R(5), R(9)};
        auto [prologue, epilogue] = Frame(frame);
        // Keyed by resource, the maps can be compared without regard to the order of pushes and
        // pops.
        std::map<std::int32_t, std::int32_t> saved, restored;
        std::set<std::int32_t> slots;
        for (const auto& list : prologue.transfers)
            for (const auto& t : list)
                if (t.kind == TaTransfer::kSave) {
                    saved[t.resource] = t.value;
                    EXPECT_TRUE(slots.insert(t.value).second) << "slot " << t.value << " used twice";
                }
        for (const auto& list : epilogue.transfers)
            for (const auto& t : list)
                if (t.kind == TaTransfer::kSave) restored[t.resource] = t.value;
        EXPECT_EQ(saved, restored) << (large ? "large" : "small");
        EXPECT_EQ(saved.size(), 6u) << prologue.Text();
        // The largest slot belongs to the byte saved first. It lies just below the two bytes of
        // the return address, hence -3.
        EXPECT_EQ(*slots.rbegin(), -3);
        TaFuncSupport::EndFunction();
    }
}

// The function's deepest stack use is kept per run-time stack: the small model on a sam8 uses
// CSTACK2, the large model CSTACKN.
TEST_F(TaFuncSupportTest, StackDepthPerRunTimeStack) {
    for (bool large : {false, true}) {
        Models(0, large);
        FakeFrame frame;
        frame.autoSize = 4;
        frame.used = {R(4), R(5)};
        // Frame cannot be used here, since the pair has to be pushed and popped between prologue
        // and epilogue.
        TaFuncSupport::BeginFunction(&frame, &transfers_);
        Capture([] {
            TaFuncSupport::GenPrologue();
            TaFuncSupport::GenPush(2, TaOpRegister::Create(RR(6)));
            TaFuncSupport::GenPop(2, TaOpRegister::Create(RR(6)));
            TaFuncSupport::GenEpilogue();
        });
        const BeStackUsage* usage = TaFuncSupport::StackUsage();
        ASSERT_NE(usage, nullptr);
        // Index 1 is CSTACK2 and index 2 is CSTACKN; the one not in use must stay at 0.
        const int used = large ? 2 : 1;
        // The return address, the two saved registers, the four auto bytes and the pushed pair.
        EXPECT_EQ(usage->Maximum(used), 10u) << large;
        // The return address alone is there on entry. Two saved, four auto and two pushed bytes
        // then raise the 2 to the 10 above.
        EXPECT_EQ(usage->Entry(used), 2u) << large;
        EXPECT_EQ(usage->Maximum(large ? 1 : 2), 0u) << large;
        TaFuncSupport::EndFunction();
    }
}

TEST_F(TaFuncSupportTest, PreservedRegisters) {
    FakeFrame frame;
    frame.parameters = {15, 31, 6};  // R9, R4 to R7, R1
    // This test looks at no transfer records and passes null for them.
    TaFuncSupport::BeginFunction(&frame, nullptr);
    for (bool large : {false, true}) {
        Models(0, large);
        std::string kept;
        // r is a resource number, not a register number. The two run in opposite directions here,
        // which is why R8 comes out before R3 and R2.
        for (std::int32_t r = 0; r < 16; ++r)
            if (TaFuncSupport::IsPreservedRegister(r)) kept += TaResource::Name(r) + std::string(" ");
        // R0 is missing in the small model, and R2 and R3 in the large one, where they can serve
        // as frame pointer. R1, R4 to R7 and R9 drop out as parameters.
        EXPECT_EQ(kept, large ? "R8 R0 " : "R8 R3 R2 ") << large;
    }
}

TEST_F(TaFuncSupportTest, PushAndPopByteOrder) {
    Models(0, false);
    FakeFrame frame;
    TaFuncSupport::BeginFunction(&frame, &transfers_);
    // The low byte is pushed first, R5 for the pair RR4, and pops run in reverse. A three-byte
    // value takes four bytes on the stack: R11 is pushed twice, and its second pop brings back the
    // same value.
    const struct {
        std::int32_t size;
        std::int32_t reg;
        Lines push;
        Lines pop;
    } cases[] = {
        {1, R(5), {I("PUSH", "R5")}, {I("POP", "R5")}},
        {2, RR(4), {I("PUSH", "R5"), I("PUSH", "R4")}, {I("POP", "R4"), I("POP", "R5")}},
        {3, 24 + 1, {I("PUSH", "R11"), I("PUSH", "R11"), I("PUSH", "R10"), I("PUSH", "R9")},
         {I("POP", "R9"), I("POP", "R10"), I("POP", "R11"), I("POP", "R11")}},
        {4, 24, {I("PUSH", "R15"), I("PUSH", "R14"), I("PUSH", "R13"), I("PUSH", "R12")},
         {I("POP", "R12"), I("POP", "R13"), I("POP", "R14"), I("POP", "R15")}},
    };
    for (const auto& c : cases) {
        Emitted push = Capture([&] {
            // For this empty frame the prologue writes no instruction, but it puts kPrologueEnd on
            // the modelled stack, from which the size check below measures.
            TaFuncSupport::GenPrologue();
            TaFuncSupport::GenPush(c.size, TaOpRegister::Create(c.reg));
        });
        Emitted pop = Capture([&] { TaFuncSupport::GenPop(c.size, TaOpRegister::Create(c.reg)); });
        EXPECT_EQ(push.Code(), c.push) << c.size << "\n" << push.Text();
        EXPECT_EQ(pop.Code(), c.pop) << c.size << "\n" << pop.Text();
        // The expected move is the number of instructions, one byte each, because size 3 moves
        // four bytes.
        EXPECT_EQ(push.CfaSum(), static_cast<std::int32_t>(c.push.size()));
        EXPECT_EQ(pop.CfaSum(), -static_cast<std::int32_t>(c.pop.size()));
        EXPECT_EQ(TaFuncSupport::Stack()->SizeToElement(TaFuncSupport::kPrologueEnd), 0) << "pop left bytes";
        ExpectAssembles(push);
        ExpectAssembles(pop);
        // Takes the modelled stack back to its state at entry, so that the next case can generate
        // its prologue in the same function.
        TaFuncSupport::Stack()->PopToElement(TaFuncSupport::kEntry);
    }
    // The cases above cover sizes 1 to 4; the values just outside, 5 and 0, must be reported as
    // internal errors.
    EXPECT_NE(InternalError([] { TaFuncSupport::GenPush(5, TaOpRegister::Create(R(1))); }).find("illegal size"),
              std::string::npos);
    EXPECT_NE(InternalError([] { TaFuncSupport::GenPop(0, TaOpRegister::Create(R(1))); }).find("illegal size"),
              std::string::npos);
}

// Calls release the bytes their arguments pushed: the small model keeps up to six on the stack
// until a forced clean-up, the large one pops a few or adds to the stack pointer.
TEST_F(TaFuncSupportTest, CallsReleaseTheirArguments) {
    // The two lists complement each other: what is not released after the call is left for the
    // forced clean-up. In the small model 6 bytes stay and give ADD #6 later, while 7 bytes go at
    // once and leave the clean-up empty.
    const struct {
        const char* what;
        bool large;
        std::int32_t argumentBytes;
        Lines afterCall;
        Lines forcedCleanup;
    } cases[] = {
        {"small, 5 bytes", false, 5, {}, {I("ADD", "0xD9,#5")}},
        {"small, 6 bytes", false, 6, {}, {I("ADD", "0xD9,#6")}},
        {"small, 7 bytes", false, 7, {I("ADD", "0xD9,#7")}, {}},
        {"small, none", false, 0, {}, {}},
        {"large, 5 bytes", true, 5, {I("POP", "R10"), I("POP", "R10"), I("POP", "R10"), I("POP", "R10"), I("POP", "R10")},
         {}},
        // A two-byte addition ends on page 0 and bank 0.
        {"large, 7 bytes", true, 7,
         {I("LDW", "RR10,0xD8"), I("ADD", "R11,#7"), I("ADC", "R10,#0"), I("SB0"), I("SB0"), I("CLR", "0xDF"),
          I("LDW", "0xD8,RR10")},
         {}},
        {"large, none", true, 0, {}, {}},
    };
    for (const auto& c : cases) {
        Models(0, c.large);
        FakeFrame frame;
        TaFuncSupport::BeginFunction(&frame, &transfers_);
        Emitted call = Capture([&] {
            TaFuncSupport::GenPrologue();
            // An element of size 0 marks where the arguments begin, so the bytes pushed after it
            // can be told from the rest of the stack.
            TaFuncSupport::Stack()->Push(TaFuncSupport::kArguments, 0);
            for (std::int32_t k = 0; k < c.argumentBytes; ++k) TaFuncSupport::GenPush(1, TaOpRegister::Create(R(4)));
            TaFuncSupport::GenCall(TaOpRegister::Create(RR(12))->Indirect(), EctBitSet(TaResource::kCount));
        });
        Lines after;
        bool seen = false;
        for (const auto& line : call.Code()) {
            // Testing before setting seen keeps the CALL itself out of the list; the pushes before
            // it are skipped as well.
            if (seen) after.push_back(line);
            if (line.rfind("CALL", 0) == 0) seen = true;
        }
        ASSERT_TRUE(seen) << call.Text();
        EXPECT_EQ(after, c.afterCall) << c.what << "\n" << call.Text();
        Emitted cleanup = Capture([] { TaFuncSupport::GenStackCleanup(true); });
        EXPECT_EQ(cleanup.Code(), c.forcedCleanup) << c.what;
        // Call and clean-up are summed together because the release may happen in either of them.
        EXPECT_EQ(call.CfaSum() + cleanup.CfaSum(), 0) << c.what;
        EXPECT_EQ(TaFuncSupport::Stack()->SizeToElement(TaFuncSupport::kPrologueEnd), 0) << c.what;
        ExpectAssembles(call);
        ExpectAssembles(cleanup);
        TaFuncSupport::EndFunction();
    }
}

TEST_F(TaFuncSupportTest, UnforcedCleanupKeepsSixBytes) {
    for (bool large : {false, true}) {
        Models(0, large);
        FakeFrame frame;
        TaFuncSupport::BeginFunction(&frame, &transfers_);
        Capture([] { TaFuncSupport::GenPrologue(); });
        BeStack& stack = *TaFuncSupport::Stack();
        // The bytes go on the modelled stack alone, without code, so the captures hold nothing but
        // what the clean-up writes.
        stack.Push(0, 6);
        EXPECT_TRUE(Capture([] { TaFuncSupport::GenStackCleanup(false); }).Code().empty());
        // The seventh byte passes the limit, and then all seven are released, not just the one too
        // many.
        stack.Push(0, 1);
        const Emitted seven = Capture([] { TaFuncSupport::GenStackCleanup(false); });
        // The large model needs a second instruction to carry into the high byte, even though 7
        // fits in the low one.
        EXPECT_EQ(seven.Code(), large ? (Lines{I("ADD", "0xD9,#7"), I("ADC", "0xD8,#0")}) : (Lines{I("ADD", "0xD9,#7")}));
        if (large)
            EXPECT_EQ(seven.transfers.front(), (TaTransferList{{TaTransfer::kMark, 0, -1, false}}));
        EXPECT_EQ(seven.CfaSum(), -7);
        EXPECT_EQ(stack.SizeToElement(TaFuncSupport::kPrologueEnd), 0);
        ExpectAssembles(seven);
        TaFuncSupport::EndFunction();
    }
}

}  // namespace
}  // namespace targettest

namespace targettest {
namespace {

// A call of a function named by its address goes through the tiny-function table: one entry
// per callee and module, and every call through it.
TEST_F(TaFuncSupportTest, TinyFunctionTableHoldsOneEntryPerCallee) {
    Models(0, false);
    // The table outlives a single function. Entries left from earlier calls would be reused, and
    // the parts expected below would not be written.
    TaFuncSupport::ResetTinyFunctionTable();
    FakeFrame frame;
    TaFuncSupport::BeginFunction(&frame, &transfers_);
    sam8test::Variable g("g", 39), h("h", 39);
    const Emitted calls = Capture([&] {
        TaFuncSupport::GenPrologue();
        // g is called twice: its second call must find the entry of the first, so three calls make
        // two parts.
        for (const sam8test::Variable* callee : {&g, &h, &g}) {
            TaFuncSupport::Stack()->Push(TaFuncSupport::kArguments, 0);
            TaFuncSupport::GenCall(TaOpSymbol(nullptr, callee, 0).Immediate(), EctBitSet(TaResource::kCount));
        }
    });
    Lines called;
    for (const auto& line : calls.Code())
        if (line.rfind("CALL", 0) == 0) called.push_back(line);
    EXPECT_EQ(called, (Lines{I("CALL", "#__T_g"), I("CALL", "#__T_h"), I("CALL", "#__T_g")})) << calls.Text();
    // Parts are created at a callee's first call, hence g before h. The count is asserted because
    // the checks after it index into the list.
    ASSERT_EQ(link_.parts.size(), 2u);
    EXPECT_EQ(link_.parts[0]->lines, (Lines{"__T_g:", "DW       g"}));
    EXPECT_EQ(link_.parts[1]->lines, (Lines{"__T_h:", "DW       h"}));
    std::vector<int> sizes;
    std::string console;
    // An entry is one word with the callee's address, so it must assemble to two bytes.
    ASSERT_TRUE(link_.Assemble({"DW       g"}, sizes, &console)) << console;
    EXPECT_EQ(sizes, std::vector<int>{2});
    // Each call starts on page 0.
    EXPECT_EQ(calls.Code().front(), I("SB0"));
    ExpectAssembles(calls);
}

}  // namespace
}  // namespace targettest

namespace targettest {
namespace {

EctBitSet Bytes(std::initializer_list<int> registers) {
    EctBitSet set(TaResource::kCount);
    // The sets are indexed by resource, so R() first converts the register number.
    for (int r : registers) set.Set(static_cast<std::uint32_t>(R(r)));
    return set;
}

// The set is passed by value, so the caller's own set stays without the flags.
EctBitSet WithFlags(EctBitSet set) {
    for (std::int32_t flag : {TaResource::kZ, TaResource::kC, TaResource::kS, TaResource::kV, TaResource::kD,
                              TaResource::kH})
        set.Set(static_cast<std::uint32_t>(flag));
    return set;
}

// A runtime routine's call reads the registers its operands are in and writes those the
// routine changes, so that the allocator and the graph optimizer keep the operands' loads and
// keep nothing live across the call in a register it changes.
TEST_F(TaFuncSupportTest, RuntimeRoutineCallsCarryTheRoutinesRegisters) {
    struct Case {
        std::int32_t id;
        const char* call;
        EctBitSet read;
        EctBitSet written;
    };
    // Routine 24 reads one byte each in R15 and R13 but changes all of R8 to R15. Routine 20 reads
    // eight registers and changes nothing but the flags, which the check below adds to each row.
    const Case cases[] = {
        {24, "?C_MUL_L01", Bytes({15, 13}), Bytes({8, 9, 10, 11, 12, 13, 14, 15})},
        {29, "?SS_DIVMOD_L02", Bytes({12, 13, 14, 15}), Bytes({8, 9, 10, 11, 12, 13, 14, 15})},
        {31, "?UL_DIVMOD_L03", Bytes({8, 9, 10, 11, 12, 13, 14, 15}), Bytes({8, 9, 10, 11, 12, 13, 14, 15})},
        {20, "?F_CMP_L04", Bytes({8, 9, 10, 11, 12, 13, 14, 15}), Bytes({})},
        {131, "?C_SHL_L01", Bytes({15, 14}), Bytes({14, 15})},
        {137, "?SS_SHR_L02", Bytes({13, 14, 15}), Bytes({13, 14, 15})},
        {139, "?SL_SHR_L03", Bytes({11, 12, 13, 14, 15}), Bytes({11, 12, 13, 14, 15})},
        {41, "?C_ST_GP_V2_L12", Bytes({12, 10, 14, 15}), Bytes({})},
    };
    for (const Case& c : cases) {
        const Emitted emitted = Capture([&] { TaFuncSupport::GenIntrinsic(c.id); });
        // Asserted, not just expected: read[0] and written[0] exist only if an instruction was
        // captured.
        ASSERT_EQ(emitted.Code(), Lines{I("CALL", c.call)}) << c.call;
        EXPECT_TRUE(emitted.read[0] == c.read) << c.call;
        EXPECT_TRUE(emitted.written[0] == WithFlags(c.written)) << c.call;
        ExpectAssembles(emitted);
    }
}

TEST_F(TaFuncSupportTest, IntrinsicInstructionsKeepWhatTheProgramAsksFor) {
    const Emitted emitted = Capture([] {
        // Each id stands for one instruction, in the order of the list below, so six ids must give
        // exactly six lines.
        for (std::int32_t id = 1; id <= 6; ++id) TaFuncSupport::GenIntrinsic(id);
    });
    EXPECT_EQ(emitted.Code(), (Lines{I("DI"), I("EI"), I("NOP"), I("IDLE"), I("STOP"), I("WFI")}));
    // A NOP made for the code's own needs may go; the one the program asked for stays.
    EXPECT_EQ(emitted.sideEffects, std::vector<bool>(6, true));
    EXPECT_FALSE(TaInstrSet::NOP().HasSideEffects());
}

// With tiny-function library calls every call of a routine goes through one table entry per
// routine and module.
TEST_F(TaFuncSupportTest, TinyFunctionLibraryCallsGoThroughOneEntryPerRoutine) {
    TaFuncSupport::ResetTinyFunctionTable();
    // Without this switch a routine is called directly by its name, as the test of the runtime
    // routines above expects.
    TaGlobalState::Instance().tinyFuncLibraryCalls = true;
    const Emitted calls = Capture([] {
        // Routine 16 comes twice and must find its entry again, which gives three calls but two
        // parts.
        for (std::int32_t id : {16, 27, 16}) TaFuncSupport::GenIntrinsic(id);
    });
    EXPECT_EQ(calls.Code(), (Lines{I("CALL", "#__T_?F_ADD_L04"), I("CALL", "#__T_?S_MUL_L02"),
                                   I("CALL", "#__T_?F_ADD_L04")}));
    // The third call reuses a table entry and must still carry the registers the routine itself
    // changes, or a value in R8 to R15 might be kept live across it.
    EXPECT_TRUE(calls.written[2] == WithFlags(Bytes({8, 9, 10, 11, 12, 13, 14, 15})));
    ASSERT_EQ(link_.parts.size(), 2u);
    EXPECT_EQ(link_.parts[0]->lines, (Lines{"__T_?F_ADD_L04:", "DW       ?F_ADD_L04"}));
    EXPECT_EQ(link_.parts[1]->lines, (Lines{"__T_?S_MUL_L02:", "DW       ?S_MUL_L02"}));
}

}  // namespace
}  // namespace targettest
