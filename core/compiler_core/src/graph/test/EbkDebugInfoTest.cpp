/*
 * Checks how debug steps, gates and variable locations attached to the sync nodes of an
 * instruction graph are copied, continued, ordered and written out. Recording fakes stand in for
 * the output side: a part turns the debug calls it gets into journal strings, and a location maker
 * does the same for variables. The fixture registers steps under short names in a map that the
 * part reads by reference, so a test compares whole journals, order included. Tests of a whole
 * graph add its nodes in layout order and call SetDone before analysis or output, then read the
 * journals or a one-line picture of the graph.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/compiler_core/src/graph/EbkDebugInfoUpdater.h"
#include "core/compiler_core/src/graph/EbkGraphOrder.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkOutlineReachability.h"
#include "core/compiler_core/src/graph/EbkSyncDebugInfo.h"
#include "core/compiler_core/src/graph/test/GraphTestSupport.h"
#include "core/compiler_core/src/ir/DiCallPoint.h"
#include "core/compiler_core/src/output/test/OgFakePartBase.h"

namespace graphtest {
namespace {

// A part that notes the debug steps, flows and exits it receives, each step by its name.
class StepPart final : public OgFakePartBase {
public:
    // The map is kept by reference, so a step named after the part was made still shows by its
    // name. The map must outlive the part.
    explicit StepPart(const std::map<const DiStep*, std::string>& names) : names_(names) {}
    void AddStatement(DiStep* step, std::int32_t outline) override {
        journal.push_back("step " + Name(step) + " o" + std::to_string(outline));
    }
    void AddFlowEdge(DiStep* from, DiStep* to) override { journal.push_back("flow " + Name(from) + "->" + Name(to)); }
    void AddExit(DiStep* step) override { journal.push_back("exit " + Name(step)); }
    void SetPrimaryOutline(std::int32_t outline) override { journal.push_back("outline o" + std::to_string(outline)); }

    void DefineLabel(OgAsmLabel*, std::int32_t) override {}
    // Only the event is noted, without label or frame tables, which is enough to check that the
    // function begins before any outline, flow or step.
    void BeginFunction(OgAsmLabel*, std::int32_t, const OgFrameTable&, const OgFrameTable&, const OgFrameTable&, bool,
                       bool, bool, std::int32_t) override {
        journal.push_back("function");
    }
    // The text is dropped and only its size added up, so Size() grows as code is written and
    // StepWriter::ByteCount() reports the same number.
    void AddLine(const std::string&, std::uint32_t size) override { size_ += size; }
    std::uint32_t AddInlineAsmLine(const std::string&) override { return 0; }
    std::uint32_t Size() const override { return size_; }
    const std::string& Name() const override { return name_; }
    std::int32_t SegmentType() const override { return 1; }
    std::int32_t Index() const override { return -1; }
    void SetIndex(std::int32_t) override {}
    std::uint8_t WeakKind() const override { return 0; }
    bool IsFreestanding() const override { return true; }
    bool HasStatements() const override { return false; }
    DiSourceRange SourceRange(OgModuleLabels&) override { return {}; }
    std::string FirstLabelName(OgModuleLabels&) override { return {}; }
    void Publish(OgModuleLabels&, OgVariableLocations&, OgModuleFunctions&) override {}
    void VerifyAndAssemble() override {}
    bool BeginInFilter(OgOutputFilter&) override { return false; }
    void Emit(OgOutputFilter&, OgModuleLabels&) override {}

    std::vector<std::string> journal;

private:
    // An unregistered step shows as "?" instead of being skipped, so a step the test did not
    // expect breaks the journal comparison.
    std::string Name(const DiStep* step) const {
        const auto found = names_.find(step);
        return found != names_.end() ? found->second : "?";
    }
    const std::map<const DiStep*, std::string>& names_;
    std::string name_ = "CODE";
    std::uint32_t size_ = 0;
};

// Notes every location it is asked to make.
class LocationJournal final : public EbkLocationMaker {
public:
    // Pointers are noted only as present or absent, because their values change from run to run. A
    // frame variable at offset 6 with both pointers set reads "kind 1 tag 11 offset 6 base frame
    // o5".
    void AddLocation(OgSegmentPart&, const EbkVariableRecord& record, std::int32_t frameOffset, const void* baseLocation,
                     const void* frameObject, std::int32_t outline) override {
        journal.push_back("kind " + std::to_string(record.kind) + " tag " + std::to_string(record.tag) + " offset " +
                          std::to_string(frameOffset) + (baseLocation != nullptr ? " base" : "") +
                          (frameObject != nullptr ? " frame" : "") + " o" + std::to_string(outline));
    }
    std::vector<std::string> journal;
};

// A writer over a step part: the graph's code goes to it, its steps are noted.
class StepWriter final : public EbkPartWriter {
public:
    // Only instruction lines are passed on. Debug steps do not come through the writer's own
    // methods; they reach the journal through the part that SegmentPart() hands out.
    explicit StepWriter(StepPart& part) : part_(part) {}
    void AddInstructionLine(const std::string& text, std::uint32_t size) override { part_.AddLine(text, size); }
    void AddInlineText(const void*, const std::string&) override {}
    void AddComment(const std::string&) override {}
    void DefineLabel(OgAsmLabel*) override {}
    void ReferenceLabel(OgAsmLabel*) override {}
    std::uint32_t ByteCount() const override { return part_.Size(); }
    OgSegmentPart* SegmentPart() override { return &part_; }

private:
    StepPart& part_;
};

// An output link with a single part: NewCodePart ignores its arguments and returns the same writer
// each time, so everything written while the link is connected ends up in one journal.
class StepLink final : public EbkOutputLink {
public:
    explicit StepLink(const std::map<const DiStep*, std::string>& names) : part(names), writer(part) {}
    std::uint32_t InstructionSize(const std::string&) override { return 0; }
    OgAsmLabel* ExternalLabel(const std::string&) override { return nullptr; }
    OgAsmLabel* SymbolLabel(const quillc::PaSymbol*) override { return nullptr; }
    OgAsmLabel* LocalLabel(const std::string&) override { return nullptr; }
    std::string LabelName(const OgAsmLabel*) override { return {}; }
    EbkPartWriter* NewCodePart(const std::string&, std::uint16_t, int, bool) override { return &writer; }
    // The writer below refers to this member, so a link must stay where it was built: the writer
    // of a copy would still write to the part of the original.
    StepPart part;
    StepWriter writer;
};

class EbkDebugInfoTest : public GraphTest {
protected:
    // A statement step, known to the parts by its name.
    DiStatement* Statement(const std::string& name) {
        // The fixture owns the statements, while records and the name map hold plain pointers to
        // them. Growing the vector moves only the unique_ptrs, so addresses already handed out or
        // used as keys stay valid.
        statements_.push_back(std::make_unique<DiSimpleStatement>(kDiExpression, DiSourceRange()));
        names_[statements_.back().get()] = name;
        return statements_.back().get();
    }
    DiCallPoint* CallPoint(const std::string& name) {
        // The name is keyed by the address of the call point itself; a clone is another object and
        // would print as "?".
        DiCallPoint* call = DiCallPoint::Create(DiSourceRange(), kDiCallDirect, nullptr);  // kept by the model
        names_[call] = name;
        return call;
    }
    std::unique_ptr<EbkSyncDebugInfo> Info(std::vector<DiSourceStep*> steps) {
        return std::make_unique<EbkSyncDebugInfo>(std::move(steps));
    }
    EbkStatementSyncNode* StatementNode(EbkGraph& g, const std::string& name) {
        return g.NewStatementSyncNode(Info({Statement(name)}), nullptr);
    }
    // The name of a step, or of what a continuation continues as "~name".
    std::string NameOf(DiStep* step) {
        // Continuations are followed recursively with one "~" for each Continued() taken, so a
        // continuation of s1 reads "~s1". They need no entry in the map, as only the step at the
        // end of the chain is looked up.
        if (step == nullptr) return "null";
        DiStatement* statement = step->AsSourceStep() != nullptr ? step->AsSourceStep()->AsStatement() : nullptr;
        if (statement != nullptr && statement->IsContinuation())
            return "~" + NameOf(static_cast<DiStatementContinuation*>(statement)->Continued());
        const auto found = names_.find(step);
        return found != names_.end() ? found->second : "?";
    }
    // The graph as code sizes, "L" for labels and the names of its statements' steps.
    std::string Shape(const EbkGraph& g) {
        std::string shape;
        for (EbkNode* n = g.FirstNode(); n != nullptr; n = n->Next()) {
            // The separator is added before the kind of node is known, so a node of a kind not
            // listed below still leaves a space once the text has begun.
            if (!shape.empty()) shape += ' ';
            // Returns get their own letter because a size alone would not tell them from an
            // ordinary instruction of the same size.
            if (const EbkCodeNode* code = n->AsCodeNode())
                shape += code->Instruction()->IsReturn(false) ? "R" : std::to_string(code->ByteSize());
            else if (n->AsLabelNode() != nullptr)
                shape += "L";
            else if (const EbkSyncNode* sync = n->AsSyncNode())
                shape += "s:" + NameOf(sync->DebugInfo()->LastStep());
        }
        return shape;
    }

    std::map<const DiStep*, std::string> names_;
    std::vector<std::unique_ptr<DiStatement>> statements_;
};

TEST_F(EbkDebugInfoTest, RecordsCloneContinueAndKeepOneLocationPerVariable) {
    // The record holds a statement followed by a call point, so that cloning and continuing can be
    // seen to treat the two kinds differently.
    DiStatement* statement = Statement("s");
    DiCallPoint* call = CallPoint("c");
    EbkSyncDebugInfo info({statement, call});
    // This first gate fixes the source outline of the record at 4. The gate added at the end of
    // the test names 5 and is therefore refused with an internal error.
    info.AddGate(nullptr, 4, 9);
    const FunctionSymbol& x = Function("x");
    info.SetVariable(&x, 1, EbkVariableRecord::kFrame, 6, 2);
    // The same symbol is recorded a second time. The new record replaces the old one entirely: tag
    // 1 becomes 3, and the frame offset 6 is back to 0.
    info.SetRegisterVariable(&x, 3, EbkVariableRecord::kRegister, OgRegisterListPtr());

    const std::unique_ptr<EbkSyncDebugInfo> clone = info.Clone();
    ASSERT_EQ(clone->Steps().size(), 2u);
    // The clone has step objects of its own, so pointer equality fails, but Underlying() leads
    // back to the step each was made from.
    EXPECT_NE(clone->Steps()[0], statement);
    EXPECT_EQ(clone->Steps()[0]->AsStatement()->Underlying(), statement);
    EXPECT_EQ(clone->Steps()[1]->AsCallPoint()->Underlying(), call);
    EXPECT_EQ(clone->Gates(), info.Gates());  // shared
    EXPECT_EQ(clone->SourceOutline(), 4);
    ASSERT_EQ(clone->Variables().size(), 1u);  // one record per symbol, the later one
    EXPECT_EQ(clone->Variables()[0].tag, 3);
    EXPECT_EQ(clone->Variables()[0].kind, EbkVariableRecord::kRegister);
    EXPECT_EQ(clone->Variables()[0].frameOffset, 0);

    // The continuation continues the last statement; of call points alone it is one empty step.
    const std::unique_ptr<EbkSyncDebugInfo> continuation = info.MakeContinuation();
    // Two steps go in and one comes out: the call point is not continued. Variables and gates are
    // left behind as well, so a continuation does not repeat them.
    ASSERT_EQ(continuation->Steps().size(), 1u);
    EXPECT_EQ(NameOf(continuation->Steps()[0]), "~s");
    EXPECT_TRUE(continuation->Variables().empty() && continuation->Gates().empty());
    const std::unique_ptr<EbkSyncDebugInfo> ofCalls = EbkSyncDebugInfo({call}).MakeContinuation();
    // The expected list holds one null pointer and is not empty, so code that walks the steps of a
    // continuation has to allow for a null step.
    EXPECT_EQ(ofCalls->Steps(), std::vector<DiSourceStep*>{nullptr});

    // Only part of the message is searched for, and it must match the reported text letter for
    // letter.
    EXPECT_NE(InternalError([&] { info.AddGate(nullptr, 5, 9); }).find("Combinding debug info from different source outlines."),
              std::string::npos);
}

TEST_F(EbkDebugInfoTest, ASyncNodeWritesItsStepsGatesAndTheLocationsOfItsVariables) {
    EbkSyncDebugInfo info({Statement("a"), CallPoint("b")});
    info.AddGate(nullptr, 0, 3);
    // The gate is created inside AddGate, so it can only be named once it has been read back from
    // the record.
    names_[info.Gates()[0]] = "g";
    const FunctionSymbol& v = Function("v");
    const FunctionSymbol& w = Function("w");
    const FunctionSymbol& y = Function("y");
    const FunctionSymbol& z = Function("z");
    const FunctionSymbol& q = Function("q");
    info.SetVariable(&v, 10, EbkVariableRecord::kStatic, 0, 0);
    info.SetVariable(&w, 11, EbkVariableRecord::kFrame, 6, 2);
    info.SetRegisterVariable(&y, 12, EbkVariableRecord::kRegister, OgRegisterListPtr());
    info.SetVariable(&z, 13, EbkVariableRecord::kNoLocation, 0, 0);
    info.SetVariable(&q, 14, 7, 0, 0);  // no location at all

    StepPart part(names_);
    LocationJournal locations;
    // Only the address is used, as a frame object that is not null; the journal notes its presence
    // and does not look at its contents.
    int frame = 0;
    EbkDebugInfoUpdater::ReportSyncNode(part, info, &locations, &v, &frame, 5, EbkFrameOffsetRemap(false));
    // The steps come first, then the gate, then the flow inside the node. The gate gets a step
    // entry but no flow here, and all three carry the outline passed in, 5, although the gate was
    // added with source outline 0.
    EXPECT_EQ(part.journal, (std::vector<std::string>{"step a o5", "step b o5", "step g o5", "flow a->b"}));
    // Five variables give four entries. Kinds 0 to 3 are passed on, including kNoLocation, which
    // is a record of its own; q with kind 7 is left out.
    EXPECT_EQ(locations.journal, (std::vector<std::string>{"kind 0 tag 10 offset 0 base frame o5",
                                                          "kind 1 tag 11 offset 6 base frame o5",
                                                          "kind 2 tag 12 offset 0 base frame o5",
                                                          "kind 3 tag 13 offset 0 base frame o5"}));
    // Without the object writer's locations the steps still go out.
    StepPart alone(names_);
    EbkDebugInfoUpdater::ReportSyncNode(alone, info, nullptr, nullptr, nullptr, 1, EbkFrameOffsetRemap(true));
    // The four entries are the steps a, b and g and the flow a->b, the same number as with
    // locations.
    EXPECT_EQ(alone.journal.size(), 4u);
}

TEST_F(EbkDebugInfoTest, ReachabilityKeepsEveryLastStatementOfEachOutline) {
    EbkGraph& g = NewGraph("f");
    BeLabel* join = new BeLabel;
    EbkStatementSyncNode* s1 = StatementNode(g, "s1");
    // The branch is conditional, so join is entered both from here, with s1 as the last statement,
    // and by falling through s2.
    g.NewCodeNode(Branch(join, true));
    EbkStatementSyncNode* s2 = StatementNode(g, "s2");
    g.NewCodeNode(Op(1));
    g.NewLabelNode(join);
    EbkCodeNode* after = g.NewCodeNode(Op(2));
    g.NewCodeNode(Exit());
    // This node follows the exit and no label leads to it, so no flow enters it.
    EbkStatementSyncNode* dead = StatementNode(g, "dead");
    g.SetDone();

    // What the export sees before each node, for the graph's own outline.
    struct Seen final : EbkPerOutlineDataflowExporter<EbkStatementsReachabilityOutlineState> {
        // The outline is ignored and the entry for a node is overwritten, which fits a graph whose
        // code all belongs to one outline. With several, the last one exported would remain.
        void ExportOutline(const EbkOutline*, const EbkStatementsReachabilityOutlineState& share, EbkNode* node) override {
            before[node] = std::vector<EbkSyncWithOutlineNode*>(share.lastSyncNodes.begin(), share.lastSyncNodes.end());
        }
        void ExportEmpty(EbkNode* node) override { empty.push_back(node); }
        std::map<EbkNode*, std::vector<EbkSyncWithOutlineNode*>> before;
        std::vector<EbkNode*> empty;
    } seen;
    // Solve computes the state that Export then hands to the exporter node by node, so it has to
    // run first.
    EbkStatementsReachabilityAnalyzer analyzer(g);
    analyzer.Solve();
    analyzer.Export(seen);
    // Indexing the map also yields an empty list for a node that was not exported. The check of
    // seen.empty below adds that s1 did not arrive through ExportEmpty.
    EXPECT_EQ(seen.before[s1], std::vector<EbkSyncWithOutlineNode*>{});
    // The lists are compared as vectors, so the order s1 before s2 is part of what is checked.
    EXPECT_EQ(seen.before[after], (std::vector<EbkSyncWithOutlineNode*>{s1, s2}));  // by either path
    EXPECT_EQ(seen.empty, std::vector<EbkNode*>{dead});  // after the exit no outline is left
}

TEST_F(EbkDebugInfoTest, CodeReachedOnlyFromALaterStatementGetsItsContinuation) {
    EbkGraph& g = NewGraph("f");
    BeLabel* there = new BeLabel;
    BeLabel* back = new BeLabel;
    g.NewCodeNode(Op(1));  // before any statement: nothing to continue
    StatementNode(g, "s1");
    g.NewCodeNode(Branch(there, false));
    g.NewLabelNode(back);
    g.NewCodeNode(Op(2));  // reached only from s2
    g.NewCodeNode(Exit());  // reached from there too, through the continuation
    g.NewLabelNode(there);
    StatementNode(g, "s2");
    g.NewCodeNode(Branch(back, false));
    g.SetDone();

    EbkDebugInfoUpdater::LinearizeStatements(g);
    // In layout, the code after the first label follows s1, but control comes to it only from s2
    // by the jump back. "~s2" is therefore inserted behind the label. The return needs none of its
    // own, since "~s2" precedes it in layout too, and the second label is followed by s2 itself.
    EXPECT_EQ(Shape(g), "1 s:s1 2 L s:~s2 2 R L s:s2 2");
    // Layout order is now truthful: nothing more to insert.
    EbkDebugInfoUpdater::LinearizeStatements(g);
    EXPECT_EQ(Shape(g), "1 s:s1 2 L s:~s2 2 R L s:s2 2");
}

TEST_F(EbkDebugInfoTest, FlowsRunFromEachLastStepToTheNextStepOrItsGatesAndExitsFromTheLastOnes) {
    EbkGraph& g = NewGraph("f");
    StatementNode(g, "a");
    g.NewCodeNode(Op(1));
    EbkStatementSyncNode* gated = StatementNode(g, "b");
    // Both gates have source outline 7, as one record requires. They differ in the last argument,
    // and only the first gate has 7 there too, which is why g7 alone leads out of the node.
    gated->DebugInfo()->AddGate(nullptr, 7, 7);
    gated->DebugInfo()->AddGate(nullptr, 7, 8);
    names_[gated->DebugInfo()->Gates()[0]] = "g7";
    names_[gated->DebugInfo()->Gates()[1]] = "g8";
    g.NewCodeNode(Op(1));
    g.NewCallPointSyncNode(Info({CallPoint("c"), Statement("d")}), nullptr);
    g.NewCodeNode(Exit());
    g.SetDone();

    StepPart part(names_);
    EbkDebugInfoUpdater::ExportStatementFlow(g, part);
    // Into a gated node the flow goes to every gate; out of it only through the gates of its own
    // source outline.
    EXPECT_EQ(part.journal, (std::vector<std::string>{"flow a->g7", "flow a->g8", "flow g7->d", "exit c", "exit d"}));
}

TEST_F(EbkDebugInfoTest, WritingAGraphPutsItsStepsAndFlowsIntoItsPart) {
    StepLink link(names_);
    // Connect returns the link that was in place. It is put back after the block below, once the
    // handler that wrote through this link has been destroyed.
    EbkOutputLink* previous = EbkOutputLink::Connect(&link);
    {
        EbkHandler handler;
        EbkGraph* g = handler.NewGraph(Setup("f"));
        handler.GraphOrder().InsertGraph(g);
        g->NewStatementSyncNode(Info({Statement("a")}), nullptr);
        g->NewCodeNode(Op(2));
        g->NewStatementSyncNode(Info({CallPoint("b"), Statement("c")}), nullptr);
        g->NewCodeNode(Exit());
        g->SetDone();
        handler.GenerateModule();
    }
    EbkOutputLink::Connect(previous);
    // The next check reads journal[1], so the test must stop here if fewer than two entries were
    // written.
    ASSERT_GE(link.part.journal.size(), 2u);
    // The function begins in the part before anything else. The outline number comes from the
    // compilation's counter: read it off the part's outline.
    const std::string& first = link.part.journal[1];
    // rfind with position 0 matches only at the start, which makes this a test for a prefix.
    ASSERT_EQ(first.rfind("outline o", 0), 0u) << first;
    // From "outline o12" this takes "o12": the last " o" is at index 7 and the text is cut from
    // index 8. The result is the ending that the step entries carry.
    const std::string outline = first.substr(first.rfind(" o") + 1);
    // Flows between nodes and exits are written for the whole graph before the steps of its nodes.
    // The flow b->c lies within one node, so it comes last, with that node's own steps.
    EXPECT_EQ(link.part.journal,
              (std::vector<std::string>{"function", first, "flow a->c", "exit b", "exit c", "step a " + outline,
                                        "step b " + outline, "step c " + outline, "flow b->c"}));
}

// An instruction after which control does not go on, as a call that the branch clean-up may
// still make a jump.
class EndingOp final : public TestInstr {
public:
    EndingOp() : TestInstr(kPlain, 3) {}
    bool EndsFlow() const override { return true; }
    // The copy has to be an EndingOp too; a plain TestInstr would lose the overridden EndsFlow.
    EbkInstruction* Clone() const override { return new EndingOp; }
};

// "c" a call point, "r" a return point, "s" a statement, "E" code that ends the flow, "." other
// code, "J" a jump, "L" a label, "x" an exit.
std::string SyncShape(const EbkGraph& g) {
    std::string shape;
    for (const EbkNode* n = g.FirstNode(); n != nullptr; n = n->Next()) {
        if (n->AsCallPointSyncNode() != nullptr) shape += "c";
        if (n->AsReturnPointSyncNode() != nullptr) shape += "r";
        if (n->AsStatementSyncNode() != nullptr) shape += "s";
        if (n->AsLabelNode() != nullptr) shape += "L";
        if (const EbkCodeNode* code = n->AsCodeNode()) {
            const EbkInstruction* instruction = code->Instruction();
            // The first answer that holds decides the letter, so code that ends the flow shows as
            // "E" before jumps and returns are considered. A conditional branch falls through to
            // ".".
            shape += instruction->EndsFlow()              ? "E"
                     : instruction->IsUnconditionalJump() ? "J"
                     : instruction->IsReturn(false)       ? "x"
                                                          : ".";
        }
    }
    return shape;
}

TEST_F(EbkDebugInfoTest, AfterFactoringCallPointsWithoutTheirCallAndUnreachedSyncNodesGo) {
    // A call point and the return point after it stay around code that ends the flow (a call);
    // with only other code between them, the call having gone, both go. A statement after a
    // jump that nothing reaches goes; one at a label entered from the jump stays.
    EbkGraph& g = NewGraph("f");
    // The records are empty, so what stays or goes depends on the kinds of the nodes and the flow
    // between them, not on any steps.
    auto info = [] { return std::make_unique<EbkSyncDebugInfo>(); };
    BeLabel* target = new BeLabel;
    g.NewStatementSyncNode(info(), nullptr);
    g.NewCallPointSyncNode(info(), nullptr);
    g.NewCodeNode(new EndingOp);
    g.NewReturnPointSyncNode(info(), nullptr);
    g.NewCallPointSyncNode(info(), nullptr);
    g.NewCodeNode(Op(2));
    g.NewReturnPointSyncNode(info(), nullptr);
    g.NewCodeNode(Branch(target, false));
    g.NewStatementSyncNode(info(), nullptr);
    g.NewCodeNode(Op(1));
    g.NewLabelNode(target);
    g.NewStatementSyncNode(info(), nullptr);
    g.NewCodeNode(Exit());
    g.SetDone();
    EbkGraphOrder order;
    order.InsertGraph(&g);
    EXPECT_EQ(SyncShape(g), "scErc.rJs.Lsx");
    EbkDebugInfoUpdater::UpdateAfterFactoring({&g}, order);
    // The second "c" and "r" are gone but the code between them stays. Likewise the statement
    // after the jump goes while the unreached instruction behind it remains: only sync nodes are
    // removed.
    EXPECT_EQ(SyncShape(g), "scEr.J.Lsx");
    // The order is local to this test and the graph came from the fixture, so the graph is taken
    // out before the order goes.
    order.RemoveGraph(&g);
}

}  // namespace
}  // namespace graphtest
