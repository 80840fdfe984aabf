/*
 * Builds one small function by hand and drives it through the whole back end path: instructions
 * are emitted into a graph, branch spans are resolved, the module is written to a recording part,
 * and the recorded lines are assembled again. The distances are chosen so that some branches
 * cannot stay short, which makes a wrong declared size show up as a mismatch on a single line.
 */
#include <numeric>

#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/instr/test/Sam8TestSupport.h"

namespace sam8test {
namespace {

using namespace TaResource;
using namespace TaInstrSet;

TaOp* Reg(std::int32_t r) { return TaOpRegister::Create(r); }
TaOp* Imm(std::uint32_t v) { return new TaOpConstantImm(v, 2); }

using Sam8GraphTest = Sam8Test;

// A function whose branches need long forms is laid out, written and assembled: the assembler
// engine makes of every line the bytes the graph declared for it.
TEST_F(Sam8GraphTest, ResolvedSpansAreTheBytesTheAssemblerMakes) {
    Variable f("f", 0, false);
    EbkHandler handler;
    EbkGraphSetup setup;
    setup.functionSymbol = &f;
    setup.segment = "CODE";
    EbkGraph* g = handler.NewGraph(setup);
    handler.GraphOrder().InsertGraph(g);
    TaSupport::SetCurrentContainer(g);

    BeLabel* far = new BeLabel;
    BeLabel* bitFar = new BeLabel;
    BeLabel* loop = new BeLabel;
    BeLabel* next = new BeLabel;
    TaSupport::Emit(new LD(Reg(R(1)), Imm(10)));
    TaSupport::Emit(new JR(14, new TaOpLabel(far)));
    TaSupport::Emit(new BTJRT(new TaOpLabel(bitFar), TaOpRegister(R(4)).Bit(1)));
    TaSupport::Emit(new JMP(new TaOpLabel(next)));  // to the label right behind: removed
    g->NewLabelNode(next);
    // Each ADD with an immediate is three bytes, so these 45 put 135 bytes between the bit branch
    // and bitFar, more than a relative branch can span. The five below add 15 more before far.
    for (int i = 0; i < 45; ++i) TaSupport::Emit(new ARITH(TaOpcode::ADD, Reg(R(2)), Imm(3)));
    g->NewLabelNode(bitFar);
    for (int i = 0; i < 5; ++i) TaSupport::Emit(new ARITH(TaOpcode::ADD, Reg(R(2)), Imm(3)));
    g->NewLabelNode(far);
    g->NewLabelNode(loop);
    TaSupport::Emit(new ARITH(TaOpcode::INC, Reg(R(3))));
    TaSupport::Emit(new CPIJE(Reg(R(2)), TaOpRegister(R(3)).Indirect(), new TaOpLabel(loop)));
    TaSupport::Emit(new DJNZ(Reg(R(1)), new TaOpLabel(loop)));
    TaSupport::Emit(new JMP(new TaOpLabel(loop)));
    TaSupport::Emit(new RET());  // unreached: removed at the module end
    // The current container is shared by all emitting code, so it must not keep pointing at a
    // graph that ends with this test.
    TaSupport::SetCurrentContainer(nullptr);
    TaGCRegistry::CollectAll();  // the operands no instruction took

    g->SetDone();
    handler.CrossCallHandler().ResolveBranchSpans(*g);
    handler.GenerateModule();

    ASSERT_EQ(link_.parts.size(), 1u);
    const RecordingPart& part = *link_.parts[0];
    const std::string text = [&] {
        std::string t;
        for (const auto& l : part.lines) t += l + "\n";
        return t;
    }();
    EXPECT_NE(text.find("JP        NZ,"), std::string::npos) << text;  // beyond the short reach
    // The test is reversed to skip the long jump behind it: three bytes of its own plus three of
    // JP give $+6.
    EXPECT_NE(text.find("BTJRF     $+6,R4.1"), std::string::npos) << text;
    EXPECT_EQ(text.find("RET"), std::string::npos) << text;
    // One newline per recorded line shows that no line holds a break inside it, which would shift
    // the line numbers Assemble uses to find each size.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(part.lines.size()));

    std::vector<int> sizes;
    std::string console;
    ASSERT_TRUE(link_.Assemble(part.lines, sizes, &console)) << console;
    ASSERT_EQ(sizes.size(), part.sizes.size());
    for (std::size_t k = 0; k < sizes.size(); ++k) EXPECT_EQ(part.sizes[k], sizes[k]) << part.lines[k];
    EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), 0u), part.bytes);
}

}  // namespace
}  // namespace sam8test
