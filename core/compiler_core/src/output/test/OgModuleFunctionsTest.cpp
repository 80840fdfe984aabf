/*
 * Checks the table of a module's functions and calls, which is filled through Builder, sealed once
 * by Close and read through Query. The fixture wraps definitions and calls in short helpers and
 * owns the labels that serve as keys. The tests cover the argument frames worked out at closing,
 * the numbering of functions and frame kinds, and the internal errors for a wrong phase or an
 * unknown label.
 */
#include <memory>

#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/test/OutputTestSupport.h"

namespace {

class OgModuleFunctionsTest : public OutputTest {
protected:
    OgAsmLabel* Local(const std::string& name) { return Make(name, OgAsmLabelConcrete::kLocal); }
    OgAsmLabel* External(const std::string& name) { return Make(name, OgAsmLabelConcrete::kExternal); }
    OgAsmLabel* Make(const std::string& name, std::uint8_t kind) {
        // The labels are held by pointer, so a label handed out earlier keeps its address when the
        // vector grows.
        labels_.push_back(std::make_unique<OgAsmLabelConcrete>(name, nullptr, kind, false));
        return labels_.back().get();
    }
    void Define(OgAsmLabel* label, OgFrameTable argFrame = {}, std::uint8_t attributes = 0) {
        OgModuleFunctions::Definition d;
        d.label = label;
        d.argFrame = argFrame;
        // The same local maximum for each definition, which is why LocMax is expected to be {3, 1}
        // below.
        d.localMax = {3, 1};
        d.attributes = attributes;
        table_.Builder().DefineFunction(d, nullptr, 0x10);
    }
    // A null callee stands for an indirect call.
    void Call(OgAsmLabel* caller, OgAsmLabel* callee, OgFrameTable calleeFrame) {
        OgModuleFunctions::CallInfo call;
        call.caller = caller;
        call.callee = callee;
        call.callerFrame = {1};
        call.calleeFrame = calleeFrame;
        table_.Builder().AddCall(call, nullptr, 4);
    }

    // Declared before the table so that the labels are destroyed after it.
    std::vector<std::unique_ptr<OgAsmLabelConcrete>> labels_;
    OgModuleFunctionsConcrete table_;
};

TEST_F(OgModuleFunctionsTest, ClosingRaisesEachCalleesArgumentFrameToItsLargestCall) {
    OgAsmLabel* main = Local("main");
    OgAsmLabel* f = Local("f");
    OgAsmLabel* g = Local("g");
    OgAsmLabel* ext = External("ext");
    OgAsmLabel* decl = External("decl");
    OgAsmLabel* fdefOnly = Local("fdefOnly");
    Define(main, {}, 1);
    Call(main, f, {4, 0});   // f is defined later: only the caller must be known
    Call(main, ext, {0, 0, 9});
    Call(main, nullptr, {50});  // indirect: raises nothing
    Define(g, {1}, 4);
    // For f the calls pass {4, 0} and {2, 6} and its definition says {0, 5}. The largest value is
    // taken slot by slot, not frame by frame, which gives {4, 6}.
    Call(g, f, {2, 6});
    Call(g, g, {3});  // recursion raises its own frame like any call
    Define(f, {0, 5});
    table_.Builder().SetHasInlineAsm(g);
    table_.Builder().DeclareFunction(decl);
    table_.Builder().SetFdef(fdefOnly, 7);
    table_.Builder().SetFdef(main, 1);
    // The second value replaces the first, so main ends with 2.
    table_.Builder().SetFdef(main, 2);
    table_.Close();

    const OgModuleFunctionsQuery& q = table_.Query();
    struct Row {
        OgAsmLabel* label;
        OgFrameTable argFrame;
        bool direct, indirect, inlineAsm;
    };
    const Row rows[] = {
        {main, {}, true, true, false},          {f, {4, 6}, false, false, false},
        {g, {3}, true, false, true},            {ext, {0, 0, 9}, false, false, false},
        {decl, {}, false, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(q.ArgFrame(r.label), r.argFrame) << r.label->Name();
        EXPECT_EQ(q.HasDirectCall(r.label), r.direct) << r.label->Name();
        EXPECT_EQ(q.HasIndirectCall(r.label), r.indirect) << r.label->Name();
        EXPECT_EQ(q.HasInlineAsm(r.label), r.inlineAsm) << r.label->Name();
    }
    // Defined functions in publication order, then declared ones, then external callees.
    EXPECT_EQ(q.FunctionIndex(main), 0u);
    // g comes before f although f was called first: a call gives no place among the defined
    // functions. In the same way decl comes before ext, which was called earlier.
    EXPECT_EQ(q.FunctionIndex(g), 1u);
    EXPECT_EQ(q.FunctionIndex(f), 2u);
    EXPECT_EQ(q.FunctionIndex(decl), 3u);
    EXPECT_EQ(q.FunctionIndex(ext), 4u);
    EXPECT_TRUE(q.IsKnown(fdefOnly));
    // An fdef value makes a label known but gives it no index, so being known is not enough to ask
    // for one.
    EXPECT_NE(Ending([&] { q.FunctionIndex(fdefOnly); }).find("Unknown function: fdefOnly"), std::string::npos);
    EXPECT_EQ(q.Fdef(main), 2);
    EXPECT_EQ(q.Fdef(fdefOnly), 7);
    // Attributes are gathered over the module: 1 from main and 4 from g give 5.
    EXPECT_EQ(q.Attributes(), 5);
    EXPECT_EQ(q.LocMax(f), (OgFrameTable{3, 1}));
    const auto [first, end] = q.Calls(main);
    // The indirect call counts among the three, although it raises no frame.
    ASSERT_EQ(end - first, 3);
    EXPECT_EQ(first->callee, f);
    EXPECT_EQ(first->offset, 4u);
    // An unknown label gets an empty frame here, while LocMax, Enter, Fdef and Calls end with an
    // internal error.
    EXPECT_EQ(q.ArgFrame(Local("stranger")).Find(0), 0u);
}

TEST_F(OgModuleFunctionsTest, FrameKindsAreNumberedInRegistrationOrder) {
    // Stack and static kinds share one count, so the static kind that follows gets index 1.
    EXPECT_EQ(table_.Builder().AddStackFrameKind({"CSTACK", 1}, 7)->Index(), 0u);
    OgFrameKind* overlay = table_.Builder().AddStaticFrameKind({"OVERLAY", 2}, 8);
    table_.Close();
    EXPECT_EQ(overlay->Index(), 1u);
    EXPECT_TRUE(overlay->IsStatic());
    EXPECT_EQ(overlay->Info(), 8u);
    EXPECT_EQ(table_.Query().FrameKind(1), overlay);
    // An index past the last kind gives null, so a caller can step upwards until it meets null.
    EXPECT_EQ(table_.Query().FrameKind(2), nullptr);
    EXPECT_TRUE(table_.Query().IsFrameSegment("CSTACK"));
    EXPECT_FALSE(table_.Query().IsFrameSegment("DATA"));
}

TEST_F(OgModuleFunctionsTest, MisuseIsAnInternalError) {
    OgAsmLabel* f = Local("f");
    OgAsmLabel* unknown = Local("unknown");
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    // These run while the table is open, where Query is refused. The last case defines f once with
    // success, and only its second definition is the misuse.
    const Case before[] = {
        {[&] { table_.Query(); }, "OgModuleFunctions -- Not done yet"},
        {[&] { Call(unknown, f, {}); }, "OgModuleFunctions -- Unknown caller"},
        {[&] { table_.Builder().SetHasInlineAsm(unknown); }, "OgModuleFunctions -- SetHasInlineAsm for unknown function"},
        {[&] { Define(f); Define(f); }, "OgModuleFunctions -- Function declared twice"},
    };
    for (const Case& c : before) EXPECT_NE(Ending(c.call).find(c.text), std::string::npos) << c.text;
    // The table must still close normally after the four refused calls.
    table_.Close();
    // After closing, Builder and a second Close are refused, so the answers of Query can no longer
    // change.
    const Case after[] = {
        {[&] { table_.Builder(); }, "OgModuleFunctions -- Already done"},
        {[&] { table_.Close(); }, "OgModuleFunctions -- Already done"},
        {[&] { table_.Query().LocMax(unknown); }, "OgModuleFunctions -- LocMax: unknown function"},
        {[&] { table_.Query().Enter(unknown); }, "OgModuleFunctions -- Enter: unknown function"},
        {[&] { table_.Query().Fdef(unknown); }, "OgModuleFunctions -- Fdef: unknown function"},
        {[&] { table_.Query().Calls(unknown); }, "OgModuleFunctions -- Calls: unknown function"},
    };
    for (const Case& c : after) EXPECT_NE(Ending(c.call).find(c.text), std::string::npos) << c.text;
}

}  // namespace
