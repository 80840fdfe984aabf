#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "core/compiler_core/src/graph/EbkCrossCallHandler.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/test/GraphTestSupport.h"

namespace graphtest {
namespace {

class EbkHandlerTest : public GraphTest {
protected:
    // The object nodes of a graph, as the sizes of their code or "L" for a label.
    static std::string Shape(const EbkGraph& g) {
        std::string shape;
        for (EbkNode* n = g.FirstNode(); n != nullptr; n = n->Next()) {
            if (const EbkCodeNode* code = n->AsCodeNode())
                shape += std::to_string(code->ByteSize());
            else if (n->AsLabelNode() != nullptr)
                shape += "L";
            else if (n->AsCommentNode() != nullptr)
                shape += "c";
        }
        return shape;
    }
    EbkCrossCallHandler handler_;
};

TEST_F(EbkHandlerTest, UnreachableCodeGoesWithTheCommentsInsideIt) {
    EbkGraph& g = NewGraph("f");
    BeLabel* end = new BeLabel;
    g.NewCodeNode(Op(1));
    g.NewCodeNode(Branch(end, false));
    g.NewCodeNode(Op(2));  // unreached
    g.NewCommentNode("inside");
    g.NewCodeNode(Op(3));  // unreached
    g.NewCommentNode("after");
    g.NewLabelNode(end);
    g.NewCodeNode(Exit());
    g.SetDone();
    EXPECT_FALSE(handler_.RemoveUnreachableCode(g, false));  // the graph's flags do not ask for it
    EXPECT_EQ(Shape(g), "122c3cL1");
    EXPECT_TRUE(handler_.RemoveUnreachableCode(g, true));
    // The jump to the label right behind it goes too once the run has gone.
    EXPECT_EQ(Shape(g), "12cL1");
    EXPECT_TRUE(handler_.RemoveUnreachableCode(g, true));
    EXPECT_EQ(Shape(g), "1cL1");
    EXPECT_FALSE(handler_.RemoveUnreachableCode(g, true));

    // A label entered from another graph is reached, and so is the code after it; a bit
    // branch to the next label stays.
    EbkGraph& h = NewGraph("h");
    BeLabel* entry = new BeLabel;
    entry->SetFlags(BeLabel::kInterproceduralEntry);
    BeLabel* next = new BeLabel;
    h.NewCodeNode(Exit());
    h.NewLabelNode(entry);
    h.NewCodeNode(BitBranch(next));
    h.NewLabelNode(next);
    h.NewCodeNode(Exit());
    h.SetDone();
    h.SetOptimisationFlags(EbkCrossCallHandler::kRemoveUnreachable);
    EXPECT_FALSE(handler_.RemoveUnreachableCode(h, false));
    EXPECT_EQ(Shape(h), "1L3L1");

    // Code reached only by a jump back stays; a loop of jumps nothing enters goes, although
    // each of its nodes has a flow into it.
    EbkGraph& k = NewGraph("k");
    BeLabel* body = new BeLabel;
    BeLabel* tail = new BeLabel;
    BeLabel* loopA = new BeLabel;
    BeLabel* loopB = new BeLabel;
    k.NewCodeNode(Branch(tail, false));
    k.NewLabelNode(body);
    k.NewCodeNode(Op(5));
    k.NewCodeNode(Exit());
    k.NewLabelNode(loopA);
    k.NewCodeNode(Op(6));
    k.NewCodeNode(Branch(loopB, false));
    k.NewLabelNode(loopB);
    k.NewCodeNode(Op(7));
    k.NewCodeNode(Branch(loopA, false));
    k.NewLabelNode(tail);
    k.NewCodeNode(Branch(body, false));
    k.SetDone();
    EXPECT_TRUE(handler_.RemoveUnreachableCode(k, true));
    EXPECT_EQ(Shape(k), "2L51L2");

    EbkGraph& single = NewGraph("s");
    single.NewCodeNode(Exit());
    single.SetDone();
    EXPECT_FALSE(handler_.RemoveUnreachableCode(single, true));
    EXPECT_EQ(Shape(single), "1");
}

TEST_F(EbkHandlerTest, SpansGrowUntilEveryTargetIsInReach) {
    // A backward branch that is in reach only until a branch between its target and it grows
    // in the same sweep grows in that sweep as well.
    EbkGraph& g = NewGraph("f");
    BeLabel* top = new BeLabel;
    BeLabel* far = new BeLabel;
    g.NewLabelNode(top);
    EbkCodeNode* inner = g.NewCodeNode(Branch(far, true, 10));
    g.NewCodeNode(Op(7));
    EbkCodeNode* back = g.NewCodeNode(Branch(top, true, 9));
    g.NewCodeNode(Op(9));
    g.NewLabelNode(far);
    g.NewCodeNode(Exit());
    g.SetDone();
    handler_.ResolveBranchSpans(g);
    EXPECT_EQ(inner->ByteSize(), 3);  // 7 + 2 + 9 = 18 bytes ahead
    EXPECT_EQ(back->ByteSize(), 3);   // 9 back from its start, 10 once the first grew
    EXPECT_EQ(g.EndOffset(), 3 + 7 + 3 + 9 + 1);

    // A forward branch pushed out of reach by a later branch's growth grows in the next sweep.
    EbkGraph& h = NewGraph("h");
    BeLabel* loop = new BeLabel;
    BeLabel* exit = new BeLabel;
    EbkCodeNode* forward = h.NewCodeNode(Branch(exit, true, 10));
    h.NewLabelNode(loop);
    h.NewCodeNode(Op(8));
    EbkCodeNode* backward = h.NewCodeNode(Branch(loop, true, 7));
    h.NewLabelNode(exit);
    h.NewCodeNode(Exit());
    h.SetDone();
    handler_.ResolveBranchSpans(h);
    EXPECT_EQ(backward->ByteSize(), 3);  // 8 back
    EXPECT_EQ(forward->ByteSize(), 3);   // 10 ahead, 11 once the backward branch grew
    // A later call starts again from the shortest spans and comes to the same answer.
    handler_.ResolveBranchSpans(h);
    EXPECT_EQ(forward->ByteSize(), 3);
}

TEST_F(EbkHandlerTest, GraphOrderGroupsPublicGraphsApart) {
    struct StaticFunction : FunctionSymbol {
        using FunctionSymbol::FunctionSymbol;
        bool IsExternal() const override { return false; }
        bool IsStatic() const override { return true; }
    } s1("s1"), s2("s2");
    EbkGraphSetup setup;
    setup.segment = "CODE";
    setup.functionSymbol = &s1;
    auto* a = new EbkGraph(nullptr, setup);
    setup.functionSymbol = &s2;
    auto* b = new EbkGraph(nullptr, setup);
    auto* p = new EbkGraph(nullptr, Setup("p"));
    auto* q = new EbkGraph(nullptr, Setup("q"));
    EbkHandler handler;
    EbkGraphOrder& order = handler.GraphOrder();
    order.InsertGraph(a);
    order.InsertGraph(p);
    order.InsertGraph(b);
    order.InsertGraph(q);
    EXPECT_EQ(order.Groups().size(), 3u);  // p, q and one for both static functions
    EXPECT_EQ(order.GroupOf(a), order.GroupOf(b));
    EXPECT_EQ(order.Placement(), (std::vector<EbkGraph*>{p, q, a, b}));
    EXPECT_NE(InternalError([&] { order.InsertGraph(a); }).find("Graph inserted twice."), std::string::npos);

    // Subroutines made from a follow it, after the ones it already refers to.
    a->SetDone();
    EbkGraph* s1Sub = EbkGraph::NewSubroutineGraph(*a, 1);
    order.InsertGraphAfter(s1Sub, a, false);
    a->AddGraphReference(s1Sub);
    EbkGraph* s2Sub = EbkGraph::NewSubroutineGraph(*a, 1);
    order.InsertGraphAfter(s2Sub, a, false);
    EXPECT_EQ(order.Placement(), (std::vector<EbkGraph*>{p, q, a, s1Sub, s2Sub, b}));
    EbkGraph* s3Sub = EbkGraph::NewSubroutineGraph(*a, 1);
    order.InsertGraphAfter(s3Sub, a, true);
    EXPECT_EQ(order.Placement(), (std::vector<EbkGraph*>{p, q, a, s3Sub, s1Sub, s2Sub, b}));
    EXPECT_EQ(order.NextMember(*order.GroupOf(a), a), s3Sub);
    // The handler deletes the graphs it still has.
}

TEST_F(EbkHandlerTest, GenerateModuleWritesEveryGraphAndNamesTheFallThrough) {
    EbkHandler handler;
    EbkGraph* first = handler.NewGraph(Setup("first"));
    BeLabel* l = new BeLabel;
    first->NewLabelNode(l);
    first->NewCodeNode(Op(2));
    first->NewPadNode(1);
    first->NewCommentNode("note");
    first->NewCodeNode(Branch(l, true));
    first->SetDone();
    handler.GraphOrder().InsertGraph(first);
    EbkGraph* second = handler.NewGraph(Setup("second"));
    second->NewCodeNode(Exit());
    second->NewCodeNode(Op(4));  // unreached: removed at the module end
    second->SetDone();
    handler.GraphOrder().InsertGraph(second);
    handler.CrossCallHandler().ResolveBranchSpans(*first);

    handler.GenerateModule();
    EXPECT_TRUE(handler.GraphOrder().Placement().empty());
    ASSERT_EQ(link_.parts.size(), 2u);
    EXPECT_EQ(link_.parts[0]->lines,
              (std::vector<std::string>{"first:", "first:", "OP2", "; note", "OP2", "; // Fall through to label second"}));
    EXPECT_EQ(link_.parts[0]->linkage, 1);
    EXPECT_EQ(link_.parts[0]->segment, "CODE");
    EXPECT_EQ(link_.parts[1]->lines, (std::vector<std::string>{"second:", "RET"}));

    // A pad of alignment 2 at an odd offset needs padding this target does not make.
    EbkGraph* odd = handler.NewGraph(Setup("odd"));
    odd->NewCodeNode(Op(1));
    odd->NewPadNode(2);
    odd->NewCodeNode(Exit());
    odd->SetDone();
    handler.GraphOrder().InsertGraph(odd);
    EXPECT_NE(InternalError([&] { handler.GenerateModule(); }).find("Must define this"), std::string::npos);
}

TEST_F(EbkHandlerTest, GenerateModuleDeletesEachGraphOnceItsCodeIsWrittenUnlessALaterGraphReadsIt) {
    // Which of the graphs a, b and c are alive (their entry labels known) as each code part is
    // made.
    struct AliveLink : NameLink {
        explicit AliveLink(std::function<std::string()> alive) : alive_(std::move(alive)) {}
        EbkPartWriter* NewCodePart(const std::string& segment, std::uint16_t alignment, int linkage, bool pinned) override {
            seen.push_back(alive_());
            return NameLink::NewCodePart(segment, alignment, linkage, pinned);
        }
        std::vector<std::string> seen;
        std::function<std::string()> alive_;
    };
    const auto alive = [this] {
        std::string names;
        for (const char* name : {"a", "b", "c"})
            if (EbkGraph::EntryLabelOf(&Function(name)) != nullptr) names += name;
        return names;
    };
    for (const bool jumpBack : {false, true}) {
        SCOPED_TRACE(jumpBack ? "c jumps into a" : "no graph reads another");
        AliveLink link(alive);
        EbkOutputLink* outer = EbkOutputLink::Connect(&link);
        {
            EbkHandler handler;
            BeLabel* inA = new BeLabel;
            for (const char* name : {"a", "b", "c"}) {
                EbkGraph* graph = handler.NewGraph(Setup(name));
                if (std::string(name) == "a") graph->NewLabelNode(inA);
                if (std::string(name) == "c" && jumpBack) {
                    inA->SetFlags(BeLabel::kInterproceduralEntry);
                    graph->NewCodeNode(Branch(inA, false))->SetFlags(EbkCodeNode::kInterprocedural);
                }
                graph->NewCodeNode(Exit());
                graph->SetDone();
                handler.GraphOrder().InsertGraph(graph);
            }
            handler.GenerateModule();
            EXPECT_TRUE(handler.GraphOrder().Placement().empty());
            EXPECT_EQ(EbkGraph::EntryLabelOf(&Function("a")), nullptr);
        }
        EbkOutputLink::Connect(outer);
        // The label c jumps to is a's, which a's label node owns: a stays until the end.
        EXPECT_EQ(link.seen, jumpBack ? (std::vector<std::string>{"abc", "abc", "abc"})
                                      : (std::vector<std::string>{"abc", "bc", "c"}));
        ASSERT_EQ(link.parts.size(), 3u);
        // The return after c's jump is never reached.
        EXPECT_EQ(link.parts[2]->lines, jumpBack ? (std::vector<std::string>{"c:", "OP2"}) : (std::vector<std::string>{"c:", "RET"}));
    }
}

TEST_F(EbkHandlerTest, FinishGraphWritesEachGraphAtOnceAndTheModuleEndPlacesItsPart) {
    // The module: static s1 and s2 share a group in CODE, where s2's pad after s1's 3 bytes needs
    // one byte; p and q are public, q entered last but placed before the static functions; f
    // falls through into g in FAR.
    struct StaticFunction : FunctionSymbol {
        using FunctionSymbol::FunctionSymbol;
        bool IsExternal() const override { return false; }
        bool IsStatic() const override { return true; }
    };
    struct PaddingHandler : EbkInstructionHandler {
        void CreatePadding(EbkGraph& graph, std::int32_t bytes) override { graph.NewCodeNode(Op(bytes)); }
    };
    struct PlacingLink : NameLink {
        bool PlacesCodeParts() const override { return true; }
        void PlaceCodeParts(const std::vector<EbkPartWriter*>& order) override {
            for (EbkPartWriter* part : order) placed.push_back(static_cast<RecordingPart*>(part));
        }
        std::vector<RecordingPart*> placed;
    };
    struct Module {
        std::vector<std::vector<std::string>> parts;  // in the order the output places them
        std::string keptAfterFinish;                  // the graphs with nodes once finished
    };
    StaticFunction s1("s1"), s2("s2"), f("f"), g("g");
    const auto build = [&](bool finish, std::uint32_t mask, bool crossJump) {
        PlacingLink link;
        EbkOutputLink* outer = EbkOutputLink::Connect(&link);
        Module module;
        {
            EbkHandler handler;
            handler.SetInstructionHandler(std::make_unique<PaddingHandler>());
            handler.SetMask(mask);
            const auto add = [&](const quillc::PaSymbol& symbol, const char* segment) {
                EbkGraphSetup setup;
                setup.functionSymbol = &symbol;
                setup.segment = segment;
                return handler.NewGraph(setup);
            };
            const auto done = [&](EbkGraph* graph) {
                graph->SetDone();
                handler.GraphOrder().InsertGraph(graph);
                if (!finish) return;
                handler.FinishGraph(*graph);
                if (graph->FirstNode() != nullptr) module.keptAfterFinish += graph->Name();
            };
            EbkGraph* a = add(s1, "CODE");
            a->NewCodeNode(Op(2));
            a->NewCodeNode(Exit());
            done(a);
            EbkGraph* p = add(Function("p"), "CODE");
            p->NewCodeNode(Exit());
            p->NewCodeNode(Op(4));  // unreached
            done(p);
            EbkGraph* b = add(s2, "CODE");
            b->NewPadNode(2);
            b->NewCodeNode(Exit());
            done(b);
            EbkGraph* fall = add(f, "FAR");
            fall->NewCodeNode(Op(1));
            EbkGraph* into = add(g, "FAR");
            BeLabel* inG = new BeLabel;
            into->NewLabelNode(inG);
            into->NewCodeNode(Exit());
            if (crossJump) {
                inG->SetFlags(BeLabel::kInterproceduralEntry);
                fall->NewCodeNode(Branch(inG, false))->SetFlags(EbkCodeNode::kInterprocedural);
            }
            done(fall);
            done(into);
            EbkGraph* q = add(Function("q"), "CODE");
            q->NewCodeNode(Exit());
            done(q);
            handler.GenerateModule();
            EXPECT_TRUE(handler.GraphOrder().Placement().empty());
        }
        EbkOutputLink::Connect(outer);
        if (link.placed.empty())
            for (const auto& part : link.parts) link.placed.push_back(part.get());
        EXPECT_EQ(link.placed.size(), link.parts.size());
        for (const RecordingPart* part : link.placed) module.parts.push_back(part->lines);
        return module;
    };

    const Module atEnd = build(false, 0, false);
    EXPECT_EQ(atEnd.parts, (std::vector<std::vector<std::string>>{
                               {"p:", "RET"},
                               {"q:", "RET"},
                               {"s1:", "OP2", "RET"},
                               {"s2:", "OP1", "RET"},
                               {"f:", "OP1", "; // Fall through to label g"},
                               {"g:", "g:", "RET"}}));
    struct Case {
        const char* what;
        std::uint32_t mask;
        bool crossJump;
        const char* kept;
    };
    const Case cases[] = {
        {"each graph is written at once but the one that falls through", 0, false, "f"},
        // A public function's graph is a group of its own, which the passes leave alone.
        {"a pass across graphs keeps the graphs that share a group", EbkCrossCallHandler::kInterCrossJump, false,
         "s1s2fg"},
        {"from a graph that reads another on, every graph is kept", 0, true, "fgq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Module finished = build(true, c.mask, c.crossJump);
        EXPECT_EQ(finished.keptAfterFinish, c.kept);
        EXPECT_EQ(finished.parts, build(false, c.mask, c.crossJump).parts);
    }
    EXPECT_EQ(build(true, 0, false).parts, atEnd.parts);
}

TEST_F(EbkHandlerTest, WithTheModulePassesNoGraphGoesBeforeEveryGraphIsWritten) {
    // With the module's passes a public function's graph is still written as it is completed,
    // a static one's at the module's end, where its call names the public function's entry
    // label, which the public graph owns: that graph must still be there (it was deleted once
    // written, and the call read a freed label).
    struct StaticFunction : FunctionSymbol {
        using FunctionSymbol::FunctionSymbol;
        bool IsExternal() const override { return false; }
        bool IsStatic() const override { return true; }
    };
    struct PlacingLink : NameLink {
        bool PlacesCodeParts() const override { return true; }
        void PlaceCodeParts(const std::vector<EbkPartWriter*>&) override {}
    };
    // A call that writes the name of the function it calls.
    struct CallOf : TestInstr {
        explicit CallOf(BeLabel* callee) : TestInstr(kPlain, 3, callee) {}
        void Output(EbkPartWriter& part, EbkGraph* graph, EbkCodeNode*) override {
            part.AddInstructionLine("CALL " + Destination()->Name(graph), 3);
        }
    };
    PlacingLink link;
    EbkOutputLink* outer = EbkOutputLink::Connect(&link);
    StaticFunction helper("s");
    {
        EbkHandler handler;
        handler.SetMask(EbkCrossCallHandler::kInterCrossJump | EbkCrossCallHandler::kModuleJumps);
        EbkGraphSetup setup;
        setup.segment = "CODE";
        setup.functionSymbol = &Function("p");
        EbkGraph* p = handler.NewGraph(setup);
        p->NewCodeNode(Exit());
        p->SetDone();
        handler.GraphOrder().InsertGraph(p);
        handler.FinishGraph(*p);
        EXPECT_TRUE(p->IsWritten());
        setup.functionSymbol = &helper;
        EbkGraph* s = handler.NewGraph(setup);
        s->NewCodeNode(new CallOf(p->EntryLabel()));
        s->NewCodeNode(Exit());
        s->SetDone();
        handler.GraphOrder().InsertGraph(s);
        handler.FinishGraph(*s);
        EXPECT_FALSE(s->IsWritten());
        handler.GenerateModule();
    }
    EbkOutputLink::Connect(outer);
    ASSERT_EQ(link.parts.size(), 2u);
    EXPECT_EQ(link.parts[1]->lines, (std::vector<std::string>{"s:", "CALL p", "RET"}));
}

// A target that answers the local call and return: calls of 3 bytes, returns of 1.
class CallingTarget : public EbkCrossCallHandler {
public:
    EbkInstruction* MakeLocalReturn(EbkGraph&) override { return Exit(); }
    EbkInstruction* MakeLocalCall(EbkGraph&, EbkGraph&, BeLabel* label) override {
        calledLabel = label;
        return Op(3);
    }
    bool IsCrossCallAnchorInstruction(const EbkInstruction& instruction) const override {
        return !instruction.IsReturn(false);
    }
    void NotifyRange(EbkNode* first, EbkNode* last) override { ranges.emplace_back(first, last); }
    BeLabel* calledLabel = nullptr;
    std::vector<std::pair<EbkNode*, EbkNode*>> ranges;
};

TEST_F(EbkHandlerTest, CrossCallHooksAnswerForTheTargetOrAskItToDefineThem) {
    // What only the target knows ends the compilation until the target answers it.
    EbkGraph& g = NewGraph("f");
    EbkSwitchNode* table = g.NewSwitchNode(std::vector<BeLabel*>(), 0);
    EbkCodeNode* op = g.NewCodeNode(Op(1));
    struct Case {
        const char* method;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"EbkCrossCallHandler::MaxJumpSize", [&] { handler_.MaxJumpSize(); }},
        {"EbkCrossCallHandler::MakeLocalReturn", [&] { handler_.InsertLocalReturn(g); }},
        {"EbkCrossCallHandler::MakeLocalCall", [&] { handler_.CallSize(g); }},
        {"EbkCrossCallHandler::FcnJumpToSwitchTable", [&] { handler_.FcnJumpToSwitchTable(*table, *op); }},
    };
    for (const Case& c : cases) {
        const std::string text = InternalError(c.call);
        EXPECT_NE(text.find("Must define this"), std::string::npos) << c.method;
        EXPECT_NE(text.find(c.method), std::string::npos) << text;
    }
    EXPECT_EQ(g.NodeCount(), 2);

    // The answers that need no target.
    EXPECT_EQ(handler_.MinFactoringBytes(), 7);
    EXPECT_EQ(handler_.MatchThreshold(), 5);
    EXPECT_EQ(handler_.MaxCrossCallRounds(), -1);
    EXPECT_EQ(handler_.CrossCallOverhead(), 1);
    EXPECT_EQ(handler_.LocalReturnSize(), 1);
    EXPECT_TRUE(handler_.CannotHoist(*op, *op));
    EXPECT_FALSE(handler_.CanCrossCall(*op, true));
    EXPECT_FALSE(handler_.IsCrossCallAnchor(*op));
    EXPECT_FALSE(handler_.SubroutineConvention(g).has_value());
    EbkGraph& h = NewGraph("h");
    std::vector<EbkGraph*> graphs{&g, &h, &g, &h};
    EXPECT_EQ(handler_.ChooseGraphToFollow(graphs), graphs[2]);
    EXPECT_EQ(handler_.ChooseGraphToFollow({&h}), &h);
    EbkCodeNode* same = h.NewCodeNode(Op(1));
    EbkCodeNode* other = h.NewCodeNode(Exit());
    EXPECT_TRUE(handler_.IsSameInstruction(g, h, *op, *same, *op->Instruction(), *same->Instruction()));
    EXPECT_FALSE(handler_.IsSameInstruction(g, h, *op, *other, *op->Instruction(), *other->Instruction()));
}

TEST_F(EbkHandlerTest, LocalCallsAndReturnsAreTheTargetsInstructionsAtTheInsertionPoint) {
    CallingTarget target;
    EbkGraph& caller = NewGraph("f");
    EbkGraph& subroutine = NewGraph("s");
    subroutine.NewCommentNode("shared");
    BeLabel* entry = new BeLabel;
    subroutine.NewLabelNode(entry);
    subroutine.NewCodeNode(Op(2));
    EbkCodeNode* ret = target.InsertLocalReturn(subroutine);
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(subroutine.LastNode(), ret);
    EXPECT_TRUE(ret->Instruction()->IsReturn(false));
    EXPECT_FALSE(target.IsCrossCallAnchor(*ret));

    EXPECT_EQ(target.CallSize(subroutine), 3);
    EXPECT_EQ(target.calledLabel, entry);  // the subroutine's first label
    EbkCodeNode* first = caller.NewCodeNode(Op(1));
    caller.NewCodeNode(Exit());
    caller.SetInsertionPointAfter(first);
    EbkCodeNode* call = target.InsertLocalCall(caller, subroutine, entry);
    EXPECT_EQ(first->Next(), call);
    EXPECT_EQ(call->ByteSize(), 3);
    EXPECT_TRUE(target.IsCrossCallAnchor(*call));

    // Each factoring reports both of its ranges, a join one.
    target.NotifyFactoring(first, call, ret, ret);
    target.NotifyFactoring3(call, call, first, first);
    target.NotifyJoin(first, ret, call, ret);
    const std::vector<std::pair<EbkNode*, EbkNode*>> expected = {
        {first, call}, {ret, ret}, {call, call}, {first, first}, {call, ret}};
    EXPECT_EQ(target.ranges, expected);
}

}  // namespace
}  // namespace graphtest
