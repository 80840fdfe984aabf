/*
 * Checks how nodes of the expression forest are mapped to the terminals of the grammar, and what
 * the code-generator interface answers about registers, conversions, spills and statements. Most
 * tests are tables: a row sets the core and the memory models, builds a small tree and names the
 * terminal expected for its root. The later tests emit code and compare the instructions or the
 * graph nodes. The target state and the current function are global, so the state is applied
 * before a question is asked, and a test that begins a function also ends it.
 */
#include <functional>
#include <memory>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/grammar/Sam8Grammar.h"
#include "core/compiler_core/src/target/codegen/TCgInterface.h"
#include "core/compiler_core/src/backend/forest/BeStack.h"
#include "core/compiler_core/src/target/codegen/TaFuncSupport.h"
#include "core/compiler_core/src/target/codegen/test/TargetTestSupport.h"

namespace targettest {
namespace {

using Node = std::unique_ptr<CgCvm>;
using TaResource::R;
using TaResource::RR;

// The value type of the constants built here, whatever the type of their node. It lives at
// namespace scope because the values are given its address.
const SsIntegralType kInt32(32, true);

CgCvm* Constant(std::int32_t type, std::int32_t value) { return new CgConstCvm(type, SsValue(&kInt32, value)); }
CgCvm* Leaf(std::int32_t kind, std::int32_t type) { return new CgCvm(kind, type); }
// Links the parents from this node down and gives it none of its own, which makes it the root. The
// caller takes the raw pointer into a Node.
CgCvm* Op(std::int32_t kind, std::int32_t type, CgCvm* a, CgCvm* b = nullptr) {
    auto* node = new CgCvm(kind, type, a, b);
    node->LinkParents(nullptr);
    return node;
}

// Rows fill this by position and leave the rest at the defaults: {2} sets only the core family,
// {0, 1} only the data model besides core 0, and {0, 0, 0, true} switches the data alignment off.
struct State {
    std::uint32_t core = 0;
    std::int32_t dataModel = 0, codeModel = 0;
    bool alignmentOff = false;
};

class TCgInterfaceTest : public TargetTest {
protected:
    // Writes all four fields, so nothing of the row before is left in the global state.
    void Apply(const State& s) {
        TaGlobalState& g = TaGlobalState::Instance();
        g.coreFamily = s.core;
        g.dataModel = s.dataModel;
        g.codeModel = s.codeModel;
        g.dataAlignmentDisabled = s.alignmentOff;
    }
    // Built without a calling convention; GetCallingConvention answers that same null below.
    TCgInterface cg_{nullptr};
};

// Terminals by node kind, type and target state; the node under test is the tree's root
// unless the builder says otherwise.
TEST_F(TCgInterfaceTest, TerminalsOfNodes) {
    const std::int32_t uc = TaParst::kUnsignedChar, sc = TaParst::kSignedChar, i16 = TaParst::kInt, u16 = TaParst::kUnsignedInt,
                       i32 = TaParst::kLong, flt = TaParst::kFloat;
    struct Case {
        const char* what;
        State state;
        // A function and not a ready tree, so that each row's tree is built after its state has
        // been applied and is gone before the next row.
        std::function<CgCvm*()> node;
        std::int32_t terminal;
    };
    // Several rows sit on either side of a limit. An unsigned 8-bit 191 gives 77 and 192 gives 76;
    // -2 is 254 as a byte, on the side of 192, and gives 76 too, while -1, 0 and 1 have terminals
    // of their own. A 16-bit 1 has its own terminal 85 only as long as data alignment is on,
    // otherwise the general 78. An 8-bit left shift by 3 gives 236 on sam8 and 188 on sam8xri, but
    // a shift by 7 gives 188 on sam8 as well.
    const Case cases[] = {
        {"8-bit constant 191", {}, [=] { return Constant(uc, 191); }, 77},
        {"8-bit constant 192", {}, [=] { return Constant(uc, 192); }, 76},
        {"8-bit constant -1", {}, [=] { return Constant(sc, -1); }, 82},
        {"8-bit constant -2", {}, [=] { return Constant(sc, -2); }, 76},
        {"8-bit constant 0", {}, [=] { return Constant(uc, 0); }, 80},
        {"8-bit constant 1", {}, [=] { return Constant(uc, 1); }, 81},
        {"16-bit constant 1", {}, [=] { return Constant(i16, 1); }, 85},
        {"16-bit constant 1 without data alignment", {0, 0, 0, true}, [=] { return Constant(i16, 1); }, 78},
        {"16-bit constant -1", {}, [=] { return Constant(i16, -1); }, 86},
        {"16-bit constant 0", {}, [=] { return Constant(u16, 0); }, 84},
        {"16-bit constant 300", {}, [=] { return Constant(u16, 300); }, 78},
        {"generic pointer constant 0", {}, [=] { return Constant(TaParst::kGeneric, 0); }, 88},
        {"generic pointer constant", {}, [=] { return Constant(TaParst::kGeneric, 5); }, 238},
        {"32-bit constant 0", {}, [=] { return Constant(i32, 0); }, 89},
        {"32-bit constant", {}, [=] { return Constant(i32, 7); }, 79},
        {"bank constant", {}, [=] { return Constant(TaParst::kBank0, 3); }, 105},
        {"label", {}, [=] { return Leaf(0, 51); }, 7},
        {"void call", {}, [=] { return Leaf(3, TaParst::kVoid); }, 28},
        {"char call", {}, [=] { return Leaf(3, uc); }, 27},
        {"long call", {}, [=] { return Leaf(3, i32); }, 29},
        {"conditional jump, sam8", {}, [=] { return Leaf(6, 51); }, 11},
        {"conditional jump, sam8xri", {2}, [=] { return Leaf(6, 51); }, 9},
        {"other conditional jump, sam8xri", {2}, [=] { return Leaf(7, 51); }, 10},
        {"entry, large data model", {0, 1}, [=] { return Leaf(9, 51); }, 1},
        {"return", {}, [=] { return Leaf(10, 51); }, 2},
        {"equality, sam8", {}, [=] { return Op(36, uc, Leaf(42, uc), Leaf(42, uc)); }, 19},
        {"equality, sam8xri", {2}, [=] { return Op(36, uc, Leaf(42, uc), Leaf(42, uc)); }, 21},
        {"inequality, sam8xrcri", {2}, [=] { return Op(37, uc, Leaf(42, uc), Leaf(42, uc)); }, 22},
        {"float less than", {}, [=] { return Op(34, flt, Leaf(42, flt), Leaf(42, flt)); }, 23},
        {"16-bit add", {}, [=] { return Op(13, i16, Leaf(42, i16), Leaf(42, i16)); }, 160},
        {"float add", {}, [=] { return Op(13, flt, Leaf(42, flt), Leaf(42, flt)); }, 32},
        {"8-bit multiply, sam8", {}, [=] { return Op(15, uc, Leaf(42, uc), Leaf(42, uc)); }, 176},
        {"8-bit multiply, sam8xri", {2}, [=] { return Op(15, uc, Leaf(42, uc), Leaf(42, uc)); }, 173},
        {"unsigned 16-bit shift right by 8", {}, [=] { return Op(23, u16, Leaf(42, u16), Constant(uc, 8)); }, 192},
        {"signed 16-bit shift right by 8", {}, [=] { return Op(23, i16, Leaf(42, i16), Constant(uc, 8)); }, 189},
        {"8-bit shift left by 3", {}, [=] { return Op(24, uc, Leaf(42, uc), Constant(uc, 3)); }, 236},
        {"8-bit shift left by 3, sam8xri", {2}, [=] { return Op(24, uc, Leaf(42, uc), Constant(uc, 3)); }, 188},
        {"8-bit shift left by 7", {}, [=] { return Op(24, uc, Leaf(42, uc), Constant(uc, 7)); }, 188},
        {"widening a signed char", {}, [=] { return new CgCastCvm(i16, sc, Leaf(42, sc)); }, 200},
        {"widening a paged pointer", {}, [=] { return new CgCastCvm(i16, TaParst::kTinyP1, Leaf(42, TaParst::kTinyP1)); }, 199},
        {"to a generic pointer from __code", {}, [=] { return new CgCastCvm(TaParst::kGeneric, TaParst::kCode, Leaf(42, TaParst::kCode)); }, 244},
        {"from a generic pointer to a char", {}, [=] { return new CgCastCvm(uc, TaParst::kGeneric, Leaf(42, TaParst::kGeneric)); }, 245},
        {"long to generic pointer", {}, [=] { return new CgCastCvm(TaParst::kGeneric, i32, Leaf(42, i32)); }, 247},
        {"long to int", {}, [=] { return new CgCastCvm(i16, i32, Leaf(42, i32)); }, 201},
        {"same size", {}, [=] { return new CgCastCvm(u16, i16, Leaf(42, i16)); }, 212},
        {"float conversion", {}, [=] { return new CgCastCvm(i32, flt, Leaf(42, flt)); }, 197},
        {"address of a __tiny2p5 object", {}, [=] { return Leaf(39, TaParst::kTiny2P1 + 4); }, 216},
        {"address of a generic object, large data", {0, 1}, [=] { return Leaf(39, TaParst::kGeneric); }, 249},
        {"variable, large code model", {0, 0, 1}, [=] { return Leaf(42, uc); }, 96},
        {"load of 2 bytes through a paged pointer, sam8x", {1}, [=] { return Op(47, i16, Leaf(39, TaParst::kTinyP)); }, 221},
        {"load of 2 bytes through a paged pointer, sam8", {}, [=] { return Op(47, i16, Leaf(39, TaParst::kTinyP)); }, 218},
        // A local's own address reaches its frame element or register directly, paged or not.
        {"load of 2 bytes of a local", {}, [=] { return Op(47, i16, Leaf(42, TaParst::kTinyP)); }, 103},
        {"store of 2 bytes into a local", {}, [=] { return Op(48, i16, Leaf(42, TaParst::kTinyP1), Leaf(42, i16)); }, 114},
        {"load through a near pointer", {}, [=] { return Op(47, i32, Leaf(42, TaParst::kNear)); }, 104},
        {"store through a tiny pointer", {}, [=] { return Op(48, uc, Leaf(42, TaParst::kTiny), Leaf(42, uc)); }, 110},
        {"store through a near pointer, sam8xri", {2}, [=] { return Op(48, i16, Leaf(42, TaParst::kNear), Leaf(42, i16)); }, 108},
        {"store through a paged pointer, sam8x", {1}, [=] { return Op(48, TaParst::kGeneric, Leaf(42, TaParst::kTinyP), Leaf(42, TaParst::kGeneric)); }, 240},
        {"update through a paged pointer", {}, [=] { return Op(18, i16, Leaf(39, TaParst::kTiny2P), Leaf(42, i16)); }, 230},
        {"update, sam8xri", {2}, [=] { return Op(30, uc, Leaf(42, TaParst::kNear), Leaf(42, uc)); }, 232},
        {"and-update through a near pointer", {}, [=] { return Op(31, i16, Leaf(42, TaParst::kNear), Leaf(42, i16)); }, 186},
        {"step-2 increment", {}, [=] { return new CgIncDecCvm(49, i16, 0, 2, nullptr, Leaf(42, TaParst::kNear)); }, 141},
        {"step-3 decrement", {}, [=] { return new CgIncDecCvm(50, i32, 0, 3, nullptr, Leaf(42, TaParst::kNear)); }, 136},
        {"increment, sam8xri", {2}, [=] { return new CgIncDecCvm(49, uc, 0, 1, nullptr, Leaf(42, TaParst::kNear)); }, 131},
        {"char plus char offset", {}, [=] { return Op(56, uc, Leaf(42, uc), Leaf(42, uc)); }, 101},
        {"generic pointer plus int offset", {}, [=] { return Op(57, TaParst::kGeneric, Leaf(42, TaParst::kGeneric), Leaf(42, i16)); }, 251},
        {"bit load, sam8x", {1}, [=] { return Op(41, uc, Leaf(42, TaParst::kNear)); }, 263},
        {"bit store, sam8", {}, [=] { return Op(40, uc, Leaf(42, TaParst::kNear), Leaf(42, uc)); }, 266},
        {"long argument of a paged value", {}, [=] { return Op(44, i32, Leaf(2, 51), Leaf(39, TaParst::kTinyP)); }, 235},
        {"block move generic to generic", {}, [=] { return Op(53, 52, Leaf(42, TaParst::kGeneric), Leaf(42, TaParst::kGeneric)); }, 260},
        {"block move code to tiny", {}, [=] { return Op(53, 52, Leaf(42, TaParst::kTiny), Leaf(42, TaParst::kCode)); }, 119},
        {"block move tinyp3 to tinyp", {}, [=] { return Op(53, 52, Leaf(42, TaParst::kTinyP), Leaf(42, TaParst::kTinyP1 + 2)); }, 129},
        {"conditional value of 3 bytes", {}, [=] { return Op(61, TaParst::kGeneric, Leaf(42, uc), Leaf(42, uc)); }, 239},
        {"inline assembler", {}, [=] { return Leaf(59, 51); }, 73},
        {"switch", {}, [=] { return Leaf(8, uc); }, 204},
    };
    for (const Case& c : cases) {
        // Has to come before Terminal, which chooses by the core and the models: the same equality
        // gives 19 on sam8 and 21 on sam8xri.
        Apply(c.state);
        Node node(c.node());
        EXPECT_EQ(cg_.Terminal(*node), c.terminal) << c.what;
    }
}

// The calling convention's placement code picks the argument's terminal; stack slots have one
// per code model.
TEST_F(TCgInterfaceTest, ArgumentTerminals) {
    // The type alone does not settle the terminal: type 2 gives 37, 49 or 50 for the placements
    // 21, 9 and 6, and 33 on the stack.
    const struct {
        int placement;  // -1: on the stack
        std::int32_t type;
        std::int32_t codeModel;
        std::int32_t terminal;
    } cases[] = {
        {21, 2, 0, 37}, {9, 2, 0, 49}, {6, 2, 0, 50}, {7, 4, 0, 51}, {27, 4, 0, 57}, {29, 6, 0, 58},
        {31, 6, 0, 60}, {22, 48, 0, 52}, {-1, 2, 0, 33}, {-1, 6, 1, 34},
    };
    for (const auto& c : cases) {
        Apply({0, 0, c.codeModel});
        CgParaCvm node(c.type, nullptr, nullptr, nullptr);
        // Without this call the new record stays in memory, which is how the rows with -1 get
        // their stack terminals.
        if (c.placement >= 0) node.ArgumentRecord().SetRegister(c.placement);
        EXPECT_EQ(cg_.Terminal(node), c.terminal) << c.placement;
    }
}

TEST_F(TCgInterfaceTest, ImpossibleNodesAreInternalErrors) {
    // Some rows differ from a valid one only in an operand. The bit load of kind 41 gives a
    // terminal through a near pointer in the table further up, but is refused here for a paged
    // one.
    const struct {
        std::function<CgCvm*()> node;
        const char* text;
    } cases[] = {
        {[] { return Leaf(4, 2); }, "CVM not implemented"},
        {[] { return Leaf(25, 2); }, "CVM not implemented"},
        {[] { return Leaf(39, TaParst::kBank0); }, "illegal parst"},
        {[] { return Op(41, 2, Leaf(39, TaParst::kTinyP)); }, "Illegal paged bit load"},
        {[] { return Op(40, 2, Leaf(39, TaParst::kTinyP1), Leaf(42, 2)); }, "Illegal paged bit store"},
        {[] { return Op(13, TaParst::kGeneric, Leaf(42, 48), Leaf(42, 48)); }, "Illegal label"},
        {[] { return Op(56, TaParst::kLong, Leaf(42, 5), Leaf(42, 5)); }, "illegal size"},
        {[] { return Op(53, 52, Leaf(42, TaParst::kBank0), Leaf(42, TaParst::kNear)); }, "illegal parst"},
        {[] { return new CgIntrinsicCvm(2, 7, CgCallSite(), nullptr); }, "Unknown intrinsic"},
    };
    for (const auto& c : cases) {
        // The tree is built outside the guarded call, so the error caught below can only come from
        // Terminal.
        Node node(c.node());
        EXPECT_NE(InternalError([&] { cg_.Terminal(*node); }).find(c.text), std::string::npos) << c.text;
    }
    // Stands apart from the table because its record needs a register. Placement 9 is fine for
    // type 2 in the argument test, so it is type 52 that brings the error.
    CgParaCvm sized(52, nullptr, nullptr, nullptr);
    sized.ArgumentRecord().SetRegister(9);
    EXPECT_NE(InternalError([&] { cg_.Terminal(sized); }).find("illegal push_farg size"), std::string::npos);
}

TEST_F(TCgInterfaceTest, IntrinsicsAndRegisterVariables) {
    // Numbers 1 and 6 share terminal 61, while 8 to 13 have one each; `__daddexp`, number 13 in
    // the intrinsic map, gives 66. Number 7 is missing here because it is an internal error,
    // checked in the test before.
    const std::pair<std::int32_t, std::int32_t> intrinsics[] = {{1, 61}, {6, 61}, {8, 68}, {9, 69},
                                                                {10, 67}, {11, 64}, {12, 65}, {13, 66}};
    for (const auto& [id, terminal] : intrinsics) {
        CgIntrinsicCvm node(2, id, CgCallSite(), nullptr);
        EXPECT_EQ(cg_.Terminal(node), terminal) << id;
    }
    // The type picks the terminal, and either flag overrides it: type 2 answers 267 with both
    // flags off and 0 as soon as one of them is set.
    EXPECT_EQ(cg_.RegisterVariableTerminal(2, false, false), 267);
    EXPECT_EQ(cg_.RegisterVariableTerminal(12, false, false), 268);
    EXPECT_EQ(cg_.RegisterVariableTerminal(5, false, false), 269);
    EXPECT_EQ(cg_.RegisterVariableTerminal(48, false, false), 0);
    EXPECT_EQ(cg_.RegisterVariableTerminal(52, false, false), 0);
    EXPECT_EQ(cg_.RegisterVariableTerminal(2, true, false), 0);
    EXPECT_EQ(cg_.RegisterVariableTerminal(2, false, true), 0);
}

TEST_F(TCgInterfaceTest, InterruptFunctionsEnterAndReturnByTheirOwnTerminals) {
    FakeFrame frame;
    frame.interrupt = true;
    // From here on the function support refers to this local frame, until EndFunction at the end
    // of the test.
    TaFuncSupport::BeginFunction(&frame, nullptr);
    Node entry(Leaf(9, 51)), exit(Leaf(10, 51));
    // The large data model changes the entry from 4 to 5 here, as it changes it from 0 to 1 in an
    // ordinary function.
    Apply({0, 1});
    EXPECT_EQ(cg_.Terminal(*entry), 5);
    Apply({0, 0});
    EXPECT_EQ(cg_.Terminal(*entry), 4);
    EXPECT_EQ(cg_.Terminal(*exit), 6);
    // The same nodes answer differently at once, without a new BeginFunction: the flag is read
    // from the frame at each question.
    frame.interrupt = false;
    EXPECT_EQ(cg_.Terminal(*entry), 0);
    EXPECT_EQ(cg_.Terminal(*exit), 2);
    TaFuncSupport::EndFunction();
}

TEST_F(TCgInterfaceTest, RegisterFileAndGenericAnswers) {
    const struct {
        // Numbers up to 15 are single registers, from 16 pairs and from 24 groups of four, listed
        // from the highest register down. For 22 the pair starts at (22 - 16) * 2 = 12, which
        // gives {13, 12}; for 27 the group starts at (27 - 24) * 4 = 12, which gives {15, 14, 13,
        // 12}.
        int reg;
        std::vector<int> tuple;
    } tuples[] = {{0, {0}}, {15, {15}}, {16, {1, 0}}, {22, {13, 12}}, {23, {15, 14}}, {24, {3, 2, 1, 0}}, {27, {15, 14, 13, 12}}};
    for (const auto& c : tuples) {
        std::vector<int> tuple;
        cg_.RegisterTuple(tuple, c.reg);
        EXPECT_EQ(tuple, c.tuple) << c.reg;
    }
    EXPECT_EQ(cg_.DecideAlternative(), 0);
    EXPECT_EQ(cg_.Decide(), 1);
    EXPECT_EQ(cg_.Weight(0, 0), 0.0);
    EXPECT_EQ(cg_.GetCallingConvention(nullptr), nullptr);
    // Compares addresses: the interface has to hand out the one shared grammar, not a copy.
    EXPECT_EQ(cg_.GetGrammar(), &Sam8Grammar());
    EXPECT_EQ(cg_.RegisterTerminal(TaParst::kLong, nullptr, false, 0), 269);
    EXPECT_EQ(cg_.RegisterTerminal(TaParst::kGeneric, nullptr, true, 0), 0);
    // Starts as false, so the check below proves that the call has set it. The paged pointer does
    // not become a long in one go but goes through the unsigned int first.
    bool node = false;
    EXPECT_EQ(cg_.ConversionStep(TaParst::kTinyP, TaParst::kUnsignedLong, TaParst::kLong, node), TaParst::kUnsignedInt);
    EXPECT_TRUE(node);
}

TEST_F(TCgInterfaceTest, ConversionSteps) {
    // The answer is the type to convert to next, which need not be the step proposed. From 14 with
    // step 3, final type 3 is reached directly and nothing is emitted, but final type 6 turns the
    // step into 4 and asks for a conversion. From 10, step 1 is replaced by 2 when the final type
    // is 3, and stays 1 when 1 is itself the final type.
    const struct {
        std::int32_t from, step, final;
        std::int32_t answer;
        bool emit;
    } cases[] = {
        {3, 4, 12, 12, true}, {4, 9, 13, 13, true}, {20, 3, 5, 14, true}, {45, 3, 14, 14, true},
        {14, 3, 6, 4, true},  {14, 3, 3, 3, false}, {2, 3, 12, 3, false}, {16, 16, 16, 16, false},
        // 8-bit register-file pointers widen through the unsigned byte, never the signed one.
        {10, 1, 3, 2, false}, {11, 1, 5, 2, false}, {10, 2, 4, 2, false}, {10, 1, 1, 1, false},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so a flag left set by the row before cannot pass for an answer.
        bool emit = false;
        EXPECT_EQ(cg_.CastStep(c.from, c.step, c.final, emit), c.answer) << c.from << "->" << c.final;
        EXPECT_EQ(emit, c.emit) << c.from << "->" << c.final;
    }
}

TEST_F(TCgInterfaceTest, OperandOrderIsTheGrammars) {
    const TaGrammar& grammar = Sam8Grammar();
    Node node(Leaf(38, 2));
    // One node serves for all terminals, as the order must come from the grammar's table alone.
    // Valid numbers end at terminalCount - 1, so terminalCount itself is the first one refused
    // below.
    for (std::int32_t t = 0; t < grammar.terminalCount; ++t) EXPECT_EQ(cg_.OperandOrder(t, *node), grammar.evaluationOrder[t]);
    EXPECT_NE(InternalError([&] { cg_.OperandOrder(grammar.terminalCount, *node); }).find("outside the grammar"),
              std::string::npos);
}

// A spilled register is pushed or copied, and comes back from where it went, into the
// register the colouring gave.
TEST_F(TCgInterfaceTest, SpillAndRestore) {
    Apply({});
    FakeFrame frame;
    TaFuncSupport::BeginFunction(&frame, &transfers_);
    std::int32_t pushed = -1, copied = -1;
    TaOp* slot = TaOpRegister::Create(R(4));
    const Emitted code = Capture([&] {
        TaFuncSupport::GenPrologue();
        // With -1 in place of a target register the pair is pushed and the answer is 0. The next
        // call names R9, so the value is copied there and the answer is 1. These answers are what
        // the restoring calls take as their second argument.
        pushed = static_cast<std::int32_t>(cg_.SpillRegister(22, RR(4), -1, RR(4)));
        copied = cg_.SpillRegister(12, R(3), R(9));
        cg_.UnSpillRegister(12, 1, R(3), R(9), R(7), slot);
        // The other overload takes the operand as a pointer-sized word that it may change, so the
        // pointer is converted to such a word and read back afterwards.
        auto word = reinterpret_cast<std::intptr_t>(slot);
        cg_.UnSpillRegister(22, std::intptr_t{0}, RR(4), -1, RR(6), &word);
        slot = reinterpret_cast<TaOp*>(word);
    });
    // R5 is pushed before R4, so R4's byte lies on top and is popped first, into R6, and R5's byte
    // follows into R7. The pair thus keeps its byte order although it comes back in RR6 instead of
    // RR4.
    EXPECT_EQ(pushed, 0);
    EXPECT_EQ(copied, 1);
    // A move ends on bank 0.
    EXPECT_EQ(code.Code(), (std::vector<std::string>{"PUSH      R5", "PUSH      R4", "LD        R9,R3", "SB0",
                                                      "LD        R7,R9", "SB0", "POP       R6", "POP       R7"}))
        << code.Text();
    // The operand was made for R4 and now names R7, the register into which the copied value was
    // restored.
    EXPECT_EQ(slot->Put(), "R7");
    ExpectAssembles(code);
    // The restore must change the register inside an indirect operand and leave it indirect: @RR4
    // becomes @RR6. An immediate holds no register to change and is an internal error.
    TaOp* indirect = TaOpRegister(RR(4)).Indirect();
    TaOp* other = new TaOpConstantImm(1, 2);
    Capture([&] { cg_.UnSpillRegister(22, 1, RR(4), RR(8), RR(6), indirect); });
    EXPECT_EQ(indirect->Put(), "@RR6");
    EXPECT_NE(InternalError([&] { cg_.UnSpillRegister(12, 1, R(3), R(9), R(7), other); })
                  .find("Operand does not contain a register"),
              std::string::npos);
    TaOp* plain = TaOpRegister::Create(R(4));
    // Spill code 3 is neither the 0 of a push nor the 1 of a copy, so there is no place to restore
    // from.
    EXPECT_NE(InternalError([&] { cg_.UnSpillRegister(12, 3, R(3), R(9), R(3), plain); }).find("illegal spill code"),
              std::string::npos);
    TaFuncSupport::EndFunction();
}

}  // namespace
}  // namespace targettest

namespace targettest {
namespace {

// Carries no data, so a new object is a complete clone and can serve as the continuation too.
class Statement : public EbkSyncDebugInfo {
public:
    std::unique_ptr<EbkSyncDebugInfo> Clone() const override { return std::make_unique<Statement>(); }
    std::unique_ptr<EbkSyncDebugInfo> MakeContinuation() const override { return Clone(); }
};

// A statement's synchronisation node comes before its code, and its calls are marked at their
// call and return points.
TEST_F(TCgInterfaceTest, StatementsMarkTheirCalls) {
    FakeFrame frame;
    TaFuncSupport::BeginFunction(&frame, nullptr);
    EbkGraphSetup setup;
    setup.functionSymbol = &function_;
    setup.segment = "CODE";
    std::unique_ptr<EbkGraph> graph(handler_.NewGraph(setup));
    // From here on emitted code goes into this graph, so the prologue, the statement node and the
    // call end up in one list that can be walked.
    TaSupport::SetCurrentContainer(graph.get());
    TaFuncSupport::GenPrologue();
    cg_.StatementSync(std::make_unique<Statement>());
    // The call needs an open argument entry on the function's stack, the same one that
    // TaPagingLink::BeginArguments pushes.
    TaFuncSupport::Stack()->Push(TaFuncSupport::kArguments, 0);
    TaFuncSupport::GenCall(TaOpRegister(RR(12)).Indirect(), EctBitSet(TaResource::kCount));
    // Detaches the graph before it is read; it is destroyed with this test and must not stay the
    // current container.
    TaSupport::SetCurrentContainer(nullptr);
    std::string kinds;
    // Writes one word per node in graph order. Nodes of other kinds add nothing to the text.
    for (EbkNode* node = graph->FirstNode(); node != nullptr; node = node->Next()) {
        if (node->AsStatementSyncNode() != nullptr) kinds += "statement ";
        else if (node->AsCallPointSyncNode() != nullptr) kinds += "call-point ";
        else if (node->AsReturnPointSyncNode() != nullptr) kinds += "return-point ";
        else if (const EbkCodeNode* code = node->AsCodeNode())
            kinds += std::string(TaOpcode::Text(static_cast<TaInstr*>(code->Instruction())->Code())) + " ";
    }
    // The leading blank comes from an instruction with an empty opcode text ahead of the statement
    // node. SB0 and CLR are the reset to bank 0 and page 0 before the call, and the two call marks
    // enclose the CALL with nothing in between.
    EXPECT_EQ(kinds, " statement SB0 CLR call-point CALL return-point ");
    TaFuncSupport::EndFunction();
}

}  // namespace
}  // namespace targettest
