#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkGraphOrder.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkInstructionHandler.h"
#include "core/compiler_core/src/graph/test/GraphTestSupport.h"

namespace graphtest {
namespace {

class JumpMaker : public EbkInstructionHandler {
public:
    EbkInstruction* MakeJump(BeLabel* label) override { return Branch(label, false); }
};

// The SAM8's thresholds: a tail of more than four bytes is factored.
class TailHandler : public EbkCrossCallHandler {
public:
    std::int32_t MaxJumpSize() const override { return 3; }
    std::uint16_t MinFactoringBytes() const override { return 4; }
    std::uint16_t MatchThreshold() const override { return 4; }
};

// A plain instruction that is the same as another of its size only.
class SizedOp : public TestInstr {
public:
    explicit SizedOp(std::int32_t size) : TestInstr(kPlain, size), bytes_(size) {}
    bool IsSame(const EbkInstruction& other) const override {
        auto* o = dynamic_cast<const SizedOp*>(&other);
        return o != nullptr && o->bytes_ == bytes_;
    }
    EbkInstruction* Clone() const override { return new SizedOp(bytes_); }

private:
    std::int32_t bytes_;
};

// A function of internal linkage: such functions of a segment share one group.
class StaticFunction : public NamedSymbolFake {
public:
    explicit StaticFunction(std::string name) : NamedSymbolFake(std::move(name), true) {}
    bool IsExternal() const override { return false; }
    bool IsStatic() const override { return true; }
};

class EbkInterCrossJumpTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        handler_ = new TailHandler;
        passes_.SetCrossCallHandler(std::unique_ptr<EbkCrossCallHandler>(handler_));
        passes_.SetInstructionHandler(std::make_unique<JumpMaker>());
        passes_.SetMask(EbkCrossCallHandler::kInterCrossJump | EbkCrossCallHandler::kModuleJumps);
    }
    // A static function's graph in the pass handler's order, with the code of the sizes given
    // (0 stands for a label) and an exit.
    EbkGraph& Static(const std::string& name, const std::vector<int>& sizes) {
        symbols_.push_back(std::make_unique<StaticFunction>(name));
        EbkGraphSetup setup;
        setup.functionSymbol = symbols_.back().get();
        setup.segment = "CODE";
        EbkGraph* g = passes_.NewGraph(setup);
        g->SetOptimisationFlags(EbkCrossCallHandler::kInterCrossJump | EbkCrossCallHandler::kBranchCleanUp);
        passes_.GraphOrder().InsertGraph(g);
        for (int size : sizes) {
            if (size == 0)
                g->NewLabelNode(new BeLabel);
            else
                g->NewCodeNode(new SizedOp(size));
        }
        g->NewCodeNode(Exit());
        g->SetDone();
        return *g;
    }
    // Code sizes, "L" for a label, "J" for a jump into another graph.
    static std::string Shape(const EbkGraph& g) {
        std::string shape;
        for (EbkNode* n = g.FirstNode(); n != nullptr; n = n->Next()) {
            if (const EbkCodeNode* code = n->AsCodeNode())
                shape += code->IsInterprocedural() ? "J" : std::to_string(code->ByteSize());
            else if (n->AsLabelNode() != nullptr)
                shape += "L";
            else if (n->AsPadNode() != nullptr)
                shape += "P";
        }
        return shape;
    }
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (const EbkGraph* g : passes_.GraphOrder().Placement()) names.push_back(g->Name().substr(0, 11));
        return names;
    }
    static const BeLabel* JumpTarget(const EbkGraph& g) {
        for (EbkNode* n = g.FirstNode(); n != nullptr; n = n->Next())
            if (const EbkCodeNode* code = n->AsCodeNode(); code != nullptr && code->IsInterprocedural())
                return code->Instruction()->Destination();
        return nullptr;
    }

    std::vector<std::unique_ptr<StaticFunction>> symbols_;
    EbkHandler passes_;
    TailHandler* handler_ = nullptr;
};

TEST_F(EbkInterCrossJumpTest, EqualTailsMoveIntoASubroutineThatEachCopyJumpsInto) {
    // f, g and h end in the same six bytes; f and g share a byte more before them. The first
    // copy moves into "?Subroutine" right after f, and each graph jumps to where its shared part
    // begins there.
    EbkGraph& f = Static("f", {4, 2, 3, 2});
    EbkGraph& g = Static("g", {1, 2, 3, 2});
    EbkGraph& h = Static("h", {5, 3, 2});
    EXPECT_TRUE(handler_->InterProceduralCrossJump());
    ASSERT_EQ(Order(), (std::vector<std::string>{"f", "?Subroutine", "g", "h"}));
    const EbkGraph& s = *passes_.GraphOrder().Placement()[1];
    EXPECT_EQ(s.SubroutineKind(), 2);
    EXPECT_EQ(Shape(s), "L2L321");
    EXPECT_EQ(Shape(f), "4J");
    EXPECT_EQ(Shape(g), "1J");
    EXPECT_EQ(Shape(h), "5J");
    // f and g enter at the first label, h where its shorter match begins.
    const BeLabel* first = s.FirstNode()->AsLabelNode()->Label();
    EXPECT_EQ(JumpTarget(f), first);
    EXPECT_EQ(JumpTarget(g), first);
    EXPECT_EQ(JumpTarget(h), s.FirstNode()->Next()->Next()->AsLabelNode()->Label());
    EXPECT_TRUE(first->HasFlag(BeLabel::kInterproceduralEntry));

    // The module's end: f falls into the subroutine that follows it, pinned before it.
    EXPECT_TRUE(handler_->FallIntoNextGraph());
    EXPECT_EQ(Shape(f), "4P");
    EXPECT_TRUE(f.IsPinned());
    EXPECT_TRUE(f.FallsThrough());
    EXPECT_EQ(Shape(g), "1J");
    EXPECT_FALSE(handler_->FallIntoNextGraph());
}

TEST_F(EbkInterCrossJumpTest, ShortTailsAndCodeBehindALabelStay) {
    // Four shared bytes are not worth a subroutine; a label ends the tail, so the equal code
    // before it is not part of the match.
    EbkGraph& f = Static("f", {1, 3});
    EbkGraph& g = Static("g", {2, 3});
    EbkGraph& h = Static("h", {6, 0, 3});
    EbkGraph& k = Static("k", {6, 0, 3});
    EXPECT_FALSE(handler_->InterProceduralCrossJump());
    EXPECT_EQ(Shape(f), "131");
    EXPECT_EQ(Shape(g), "231");
    EXPECT_EQ(Shape(h), "6L31");
    EXPECT_EQ(Shape(k), "6L31");
    EXPECT_EQ(passes_.GraphOrder().Placement().size(), 4u);
}

TEST_F(EbkInterCrossJumpTest, OnlyGraphsOfOneGroupWithTheFlagShare) {
    EbkGraph& f = Static("f", {3, 3});
    EbkGraph& g = Static("g", {3, 3});
    g.SetOptimisationFlags(EbkCrossCallHandler::kBranchCleanUp);
    EXPECT_FALSE(handler_->InterProceduralCrossJump());
    EXPECT_EQ(Shape(f), "331");
    // Without the mask's bit nothing runs, and the module phase does not begin.
    passes_.SetMask(0);
    g.SetOptimisationFlags(f.OptimisationFlags());
    EXPECT_FALSE(handler_->InterProceduralCrossJump());
    EXPECT_EQ(Shape(g), "331");
}

TEST_F(EbkInterCrossJumpTest, FunctionFactoringAfterTheModulePhaseIsAnInternalError) {
    EbkGraph& f = Static("f", {3});
    f.SetOptimisationFlags(f.OptimisationFlags() | EbkCrossCallHandler::kIntraCrossJump |
                           EbkCrossCallHandler::kHoisting);
    EXPECT_FALSE(handler_->InterProceduralCrossJump());
    EXPECT_TRUE(handler_->InModulePhase());
    EXPECT_NE(InternalError([&] {
                  handler_->IntraCrossJump(f);
              }).find("Trying to run intracrossjump after module optimizations"),
              std::string::npos);
    EXPECT_NE(InternalError([&] { handler_->Hoisting(f); }).find("Trying to run hoisting after module optimizations"),
              std::string::npos);
}

}  // namespace
}  // namespace graphtest
