/*
 * Checks how the target's graph handlers judge and rewrite instructions: which calls become jumps,
 * what may sit in a sequence moved to a local subroutine, which optimizations a level switches on
 * and which start-up routines a function requires. The fixture builds a graph from hand-made
 * instructions; the graph tests walk its nodes in order and hold the handler's answers against a
 * table or the emitted text. Where a test emits code, the lines also go through the assembler. The
 * test of the required routines changes the global core and code model and puts both back to zero.
 */
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/regset/EctBitSet.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/codegen/TEbkCrossCallHandler.h"
#include "core/compiler_core/src/target/codegen/TEbkInstructionHandler.h"
#include "core/compiler_core/src/target/codegen/TEbkOptimizationHandler.h"
#include "core/compiler_core/src/target/codegen/test/TargetTestSupport.h"

namespace targettest {
namespace {

using namespace TaInstrSet;
using TaResource::R;

TaOp* Reg(std::int32_t r) { return TaOpRegister::Create(r); }
// Special registers are addressed as constants in bank 0. The tests use 0xD9 and 0xD8, the low and
// the high byte of the stack pointer.
TaOp* Sfr(std::uint32_t a) { return new TaOpConstant(a, TaParst::kBank0); }
// Empty, but sized for every resource; the calls built here get it for both of their register
// sets.
EctBitSet None() { return EctBitSet(TaResource::kCount); }

class TEbkHandlersTest : public TargetTest {
protected:
    // A graph holding the instructions, in order.
    std::unique_ptr<EbkGraph> Graph(std::initializer_list<TaInstr*> instructions) {
        EbkGraphSetup setup;
        setup.functionSymbol = &function_;
        setup.segment = "CODE";
        std::unique_ptr<EbkGraph> graph(handler_.NewGraph(setup));
        // Nodes are appended, so FirstNode and Next meet the instructions in the order of the
        // list. Tests add labels and further code to the end afterwards.
        for (TaInstr* instruction : instructions) graph->NewCodeNode(instruction);
        return graph;
    }
    std::string Line(const EbkNode* node) {
        // Works for code nodes only: AsCodeNode gives null for a label node, and nothing here
        // checks for that.
        return Emitted::Trim(static_cast<TaInstr*>(node->AsCodeNode()->Instruction())->AsmText());
    }
    TEbkCrossCallHandler cross_;
    sam8test::Variable foo_{"foo", 39}, setjmp_{"setjmp", 39};
};

TEST_F(TEbkHandlersTest, CallOfALabelBeforeAReturnBecomesAJump) {
    // The label gets its node only after all the code, so both calls of it point forward.
    auto* label = new BeLabel;
    auto graph = Graph({new CALL(new TaOpLabel(label), None(), None()), new RET(), new CALL(new TaOpSymbol(nullptr, &foo_, 0), None(), None()),
                        new RET(), new CALL(new TaOpLabel(label), None(), None()), new IRET()});
    graph->NewLabelNode(label);
    // Calls and returns alternate, so each call lies two nodes after the one before: label, foo,
    // label.
    EbkNode* first = graph->FirstNode();
    EbkNode* second = first->Next()->Next();
    EbkNode* third = second->Next()->Next();
    EXPECT_TRUE(cross_.CallBeforeReturn(*first->AsCodeNode(), first->Next()));
    // The rewrite happens inside the node: the same node now carries a JP in place of its CALL.
    EXPECT_EQ(static_cast<TaInstr*>(first->AsCodeNode()->Instruction())->Code(), TaOpcode::JP);
    EXPECT_EQ(Line(first).substr(0, 4), "JP  ") << Line(first);
    EXPECT_FALSE(cross_.CallBeforeReturn(*second->AsCodeNode(), second->Next())) << "a symbol's call stays";
    EXPECT_FALSE(cross_.CallBeforeReturn(*third->AsCodeNode(), third->Next())) << "before IRET it stays";
    // A call at the very end has no next node, and null must be answered with false.
    EXPECT_FALSE(cross_.CallBeforeReturn(*third->AsCodeNode(), nullptr));
    // A refused call must be left exactly as it was.
    EXPECT_EQ(Line(second), "CALL      foo");
}

TEST_F(TEbkHandlersTest, WhatKeepsASequenceOutOfALocalSubroutine) {
    auto graph = Graph({new CALL(new TaOpSymbol(nullptr, &setjmp_, 0), None(), None()),
                        new CALL(new TaOpSymbol(nullptr, &foo_, 0), None(), None()),
                        new LD(Sfr(0xD9), Reg(R(0))), new LD(Reg(R(0)), Sfr(0xD8)), new LD(Reg(R(1)), Reg(R(2))),
                        new PUSHPOP(TaOpcode::PUSH, Reg(R(1))), new NOP(), new RET()});
    // The cross call takes what the call-blocking test lets through, calls excepted: the
    // function table records each call with its caller's stack. Any instruction but a call may
    // anchor a sequence.
    const struct {
        // One row per instruction, in graph order. Despite its name, BlocksCall gives true for the
        // plain load and the NOP, which CanCrossCall takes as well, and false for PUSH, RET and
        // the setjmp call. The flag changes the answer just for the two loads that touch the stack
        // pointer, and both still stay out of a cross call.
        bool withoutFlag, withFlag, movable, crossCall, anchor;
    } expected[] = {
        {false, false, false, false, false}, {true, true, false, false, false},  {false, true, true, false, true},
        {false, true, true, false, true},    {true, true, true, true, true},     {false, false, true, false, true},
        {true, true, true, true, true},      {false, false, false, false, true},
    };
    int k = 0;
    // k follows the nodes, so an instruction added to the graph needs a row of its own, or
    // expected[k] reads past the table.
    for (EbkNode* node = graph->FirstNode(); node != nullptr; node = node->Next(), ++k) {
        EXPECT_EQ(cross_.BlocksCall(*node, false), expected[k].withoutFlag) << Line(node);
        EXPECT_EQ(cross_.BlocksCall(*node, true), expected[k].withFlag) << Line(node);
        EXPECT_EQ(cross_.IsMovable(*node), expected[k].movable) << Line(node);
        EXPECT_EQ(cross_.CanCrossCall(*node->AsCodeNode(), false), expected[k].crossCall) << Line(node);
        EXPECT_EQ(cross_.IsCrossCallAnchor(*node->AsCodeNode()), expected[k].anchor) << Line(node);
    }
    EXPECT_EQ(k, 8);
}

TEST_F(TEbkHandlersTest, PairsInMatchedSequences) {
    auto* loop = new BeLabel;
    // The order within a pair matters: LD followed by ADD is allowed, ADD followed by LD is not,
    // even if the LD does not read the sum. After a DJNZ on R1 the cases allow a second
    // instruction that writes R1, such as CLR R1, and refuse a load of R3.
    const struct {
        TaInstr* a;
        TaInstr* b;
        bool allowed;
    } cases[] = {
        {new ARITH(TaOpcode::ADD, Reg(R(1)), Reg(R(2))), new LD(Reg(R(3)), Reg(R(4))), false},
        {new ARITH(TaOpcode::ADD, Reg(R(1)), Reg(R(2))), new LD(Reg(R(3)), Reg(R(1))), false},
        {new DJNZ(Reg(R(1)), new TaOpLabel(loop)), new LD(Reg(R(1)), Reg(R(4))), true},
        {new DJNZ(Reg(R(1)), new TaOpLabel(loop)), new LD(Reg(R(3)), Reg(R(4))), false},
        {new DJNZ(Reg(R(1)), new TaOpLabel(loop)), new CLR(Reg(R(1))), true},
        {new LD(Reg(R(1)), Reg(R(4))), new ARITH(TaOpcode::ADD, Reg(R(3)), Reg(R(5))), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cross_.PairAllowed(*c.a, *c.b), c.allowed) << c.a->AsmText() << " / " << c.b->AsmText();
        // No graph takes these instructions, so the test deletes them itself. The label goes last
        // because the DJNZ operands refer to it.
        delete c.a;
        delete c.b;
    }
    delete loop;
}

TEST_F(TEbkHandlersTest, LocalSubroutinesAndJumps) {
    EXPECT_EQ(cross_.MaxJumpSize(), 3);
    EXPECT_EQ(cross_.MinimumSequence(), 4);
    EXPECT_EQ(cross_.SecondThreshold(), 4);
    EXPECT_EQ(cross_.FcnJumpToSwitchTable(), nullptr);
    const auto frame = cross_.LocalCallFrame();
    // Offset and width belong together: 16 bits are two bytes, lying at -2 and -1.
    EXPECT_EQ(frame.returnAddressOffset, -2);
    EXPECT_EQ(frame.returnAddressBits, 16);
    const auto convention = cross_.SubroutineConvention(*Graph({}));
    ASSERT_TRUE(convention.has_value());
    EXPECT_EQ(std::string(convention->frameBase), "SP");
    EXPECT_TRUE(convention->allRegistersKept);
    EXPECT_EQ(convention->returnAddressOffset, -2);
    EXPECT_EQ(cross_.CrossCallOverhead(), 3);
    EXPECT_EQ(cross_.LocalReturnSize(), 1);

    auto* label = new BeLabel;
    TEbkInstructionHandler instructions;
    // The finished graph holds, in order, the local call, RET, the call of foo, the load, the jump
    // to the label, the NOP, the label, and the jump made from the call of foo. The indices into
    // lines further down depend on this order.
    auto graph = Graph({static_cast<TaInstr*>(cross_.MakeLocalCall(label)), static_cast<TaInstr*>(cross_.MakeLocalReturn()),
                        new CALL(new TaOpSymbol(nullptr, &foo_, 0), None(), None()), new LD(Reg(R(1)), Reg(R(2)))});
    graph->NewCodeNode(instructions.MakeJump(label));
    instructions.InsertNoOperation(*graph);
    graph->NewLabelNode(label);
    EbkNode* call = graph->FirstNode()->Next()->Next();
    // CallToJump returns a new instruction without inserting it. The test appends it itself, and
    // the call it was made from stays in the graph.
    EbkInstruction* jump = cross_.CallToJump(*call);
    ASSERT_NE(jump, nullptr);
    graph->NewCodeNode(jump);
    // The node after the call is the load of R1, which must raise the internal error instead of
    // being converted.
    EXPECT_NE(InternalError([&] { cross_.CallToJump(*call->Next()); }).find("Not a CALL"), std::string::npos);

    sam8test::RecordingPart part(link_);
    std::vector<std::string> lines;
    // Labels are written as lines of size 0, so that the jumps find their targets when the whole
    // text is assembled.
    for (EbkNode* node = graph->FirstNode(); node != nullptr; node = node->Next()) {
        if (EbkCodeNode* code = node->AsCodeNode())
            static_cast<TaInstr*>(code->Instruction())->Output(part, graph.get(), code);
        else if (EbkLabelNode* l = node->AsLabelNode())
            part.AddInstructionLine(l->Label()->GraphName() + ":", 0);
    }
    // The trimmed copies are for comparing; the assembler gets the lines as they were recorded.
    for (const auto& line : part.lines) lines.push_back(Emitted::Trim(line));
    ASSERT_EQ(lines.size(), 8u);
    // The operand is a generated label name, so the check stops at the padded mnemonic.
    EXPECT_EQ(lines[0].substr(0, 10), "CALL      ");
    EXPECT_EQ(lines[1], "RET");
    EXPECT_EQ(lines[4].substr(0, 2), "JR") << lines[4];
    EXPECT_EQ(lines[5], "NOP");
    EXPECT_EQ(lines[7].substr(0, 10), "JR        ") << lines[7];
    EXPECT_NE(lines[7].find("foo"), std::string::npos) << lines[7];
    std::vector<int> sizes;
    std::string console;
    ASSERT_TRUE(link_.Assemble(part.lines, sizes, &console)) << console;
    // The size recorded at output must be the assembler's for each line, the label's zero
    // included.
    for (std::size_t k = 0; k < sizes.size(); ++k) EXPECT_EQ(sizes[k], part.sizes[k]) << part.lines[k];
}

TEST_F(TEbkHandlersTest, OptimizationMasks) {
    // The mask grows at two levels. From 4 on, the bits 0x690 join 0x1001 and give 0x1691; from 7
    // on, 0x0E joins as well and gives 0x169F. Level 10 drops back to 0x1001, the mask for a
    // missing record, and the disabled flag leaves 1 in both rows that set it.
    const struct {
        int level;  // -1: no information
        bool disabled;
        std::uint32_t mask;
    } cases[] = {{-1, false, 0x1001}, {0, false, 0x1001}, {3, false, 0x1001}, {4, false, 0x1691},
                 {6, false, 0x1691},  {7, false, 0x169F}, {9, false, 0x169F}, {10, false, 0x1001},
                 {7, true, 1},        {-1, true, 1}};
    for (const auto& c : cases) {
        // A negative level stands for a null record. The object is then not passed at all, and the
        // 0 merely fills a field in which -1 would turn into 255.
        TEbkFunctionInfo info{9, static_cast<std::uint8_t>(c.level < 0 ? 0 : c.level)};
        EXPECT_EQ(TEbkOptimizationHandler::FunctionMask(c.level < 0 ? nullptr : &info, c.disabled), c.mask) << c.level;
    }
    // This is the same boundary at which the mask gains 0x0E.
    EXPECT_TRUE((TEbkFunctionInfo{0, 6}.BelowLevel7()));
    EXPECT_FALSE((TEbkFunctionInfo{0, 7}.BelowLevel7()));
    EbkHandler handler;
    TEbkOptimizationHandler optimization;
    optimization.ModuleSetup(handler);
    // The module mask is 0x169F without 0x400. The environment can switch everything off, so the
    // expectation asks for that setting and the test passes either way.
    EXPECT_EQ(handler.Mask(), TEbkOptimizationHandler::DisabledByEnvironment() ? 0u : 0x129Fu);
}

TEST_F(TEbkHandlersTest, FunctionsRequireTheirStackInitialisation) {
    // In the rows with the large code model the stack routine is __INIT_STACKN for both cores
    // tried, while the small model chooses it by core. Core 0 adds __CPU1_RESET in either model.
    const struct {
        std::uint32_t core;
        std::int32_t codeModel;
        std::vector<std::string> names;
    } cases[] = {
        {0, 0, {"__INIT_STACK2", "__CPU1_RESET"}}, {1, 0, {"__INIT_STACK2"}}, {2, 0, {"__INIT_STACK"}},
        {2, 1, {"__INIT_STACKN"}},                 {0, 1, {"__INIT_STACKN", "__CPU1_RESET"}},
    };
    for (const auto& c : cases) {
        TaGlobalState::Instance().coreFamily = c.core;
        TaGlobalState::Instance().codeModel = c.codeModel;
        EXPECT_EQ(TEbkInstructionHandler::RequiredRoutines(), c.names) << c.core << "/" << c.codeModel;
    }
    // The required routines follow these globals, so they are set for the output below and left at
    // zero for whatever runs next.
    TaGlobalState::Instance().coreFamily = 0;
    TaGlobalState::Instance().codeModel = 0;
    TEbkInstructionHandler handler;
    sam8test::RecordingPart part(link_);
    handler.EndOfFunction(part);
    // A second function with the same handler and part adds no lines, since each routine is
    // required once.
    handler.EndOfFunction(part);
    EXPECT_EQ(part.lines, (std::vector<std::string>{"REQUIRE   __INIT_STACK2", "REQUIRE   __CPU1_RESET"}));
    std::vector<int> sizes;
    std::string console;
    ASSERT_TRUE(link_.Assemble(part.lines, sizes, &console)) << console;
    // The REQUIRE lines take no bytes in the code.
    EXPECT_EQ(sizes, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace targettest
