#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/object/OgSegmentPartConcrete.h"
#include "core/compiler_core/src/target/asmbridge/OgAfe1.h"

// Segment parts keep their lines with the sizes the built-in assembler gives them, and
// everything attached to a position in the line sequence.

namespace {

class NoLabels final : public OgLabelFinder {
public:
    bool FindLabel(const std::string&, OgFoundLabel&) override { return false; }
    bool ReferenceLabel(const std::string&) override { return false; }
    bool FindSegment(const std::string&, std::uint32_t&) override { return false; }
    void NoteSegment(const std::string&) override {}
};

class Services final : public OgSegmentPartServices {
public:
    OgAfe1 assembler{0, 0};
    NoLabels finder;
    std::map<const quillc::PaSymbol*, std::unique_ptr<OgAsmLabelConcrete>> symbolLabels;
    OgAssemblerInterface& Assembler() override { return assembler; }
    OgLabelFinder& LabelFinder() override { return finder; }
    OgAsmLabel* SymbolLabel(const quillc::PaSymbol* symbol) override {
        auto& l = symbolLabels[symbol];
        if (!l) l = std::make_unique<OgAsmLabelConcrete>("sym" + std::to_string(symbolLabels.size()), assembler, 0, false);
        return l.get();
    }
};

TEST(OgSegmentPart, InlineLinesAreSizedByTheAssembler) {
    struct Case {
        const char* line;
        std::uint32_t size;
    };
    const Case cases[] = {{"\tNOP", 1}, {"\tLD\tR0,#5", 2}, {"\tLDW\tRR4,#1234H", 4}, {"\tDB\t1,2,3", 3}, {"\tDS\t7", 7}};
    Services services;
    OgNormalSegmentPart part(services, "CODE", 0, 1, 0, 2, 0);
    std::uint32_t total = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(part.MeasureLine(c.line), c.size) << c.line;
        EXPECT_EQ(part.Size(), total);  // measuring adds nothing
        EXPECT_EQ(part.AddInlineAsmLine(c.line), c.size) << c.line;
        total += c.size;
        EXPECT_EQ(part.Size(), total);
    }
    EXPECT_EQ(part.Lines().size(), std::size(cases));
    EXPECT_TRUE(part.Lines()[0].user);
}

TEST(OgSegmentPart, OriginsMoveTheLocationAndSizeKeepsTheHighest) {
    Services services;
    OgAbsoluteSegmentPart part(services, "ABS", 0x100, 1, 0, 1);
    EXPECT_EQ(part.Size(), 0u);
    part.Org(0x10);
    EXPECT_EQ(part.Size(), 0x10u);
    EXPECT_EQ(part.Location(), 0x10u);
    EXPECT_EQ(part.Lines()[0].text, "\tORG 16");
    part.AddLine("\tDS\t4", 4);
    part.Org(2);  // below the location: it moves back, the size stays
    part.AddLine("\tNOP", 1);
    EXPECT_EQ(part.Location(), 3u);
    EXPECT_EQ(part.Size(), 0x14u);
    OgAsmLabelConcrete end("end", services.assembler, 0, false);
    part.DefineLabel(&end, 0);
    // Offsets: ORG line at 16, DS at 16, ORG at 2, NOP at 2, then the end at 3.
    EXPECT_EQ(part.LineOffsets(), (std::vector<std::uint32_t>{16, 16, 2, 2, 3}));
    EXPECT_EQ(part.LabelDefinitions().back().line, part.Lines().size());  // a label after the last line
}

TEST(OgSegmentPart, RequiredLabelsGiveOneLineEach) {
    Services services;
    OgNormalSegmentPart part(services, "CODE", 0, 1, 0, 2, 0);
    OgAsmLabelConcrete a("a b", services.assembler, 0, false), b("b", services.assembler, 0, false);
    part.Require(&a);
    part.Require(&a);
    part.Require(&b);
    ASSERT_EQ(part.Lines().size(), 2u);
    EXPECT_EQ(part.Lines()[0].text, "\tREQUIRE `a b`");
    EXPECT_EQ(part.Lines()[1].text, "\tREQUIRE b");
    EXPECT_EQ(part.LineSizes(), (std::vector<std::uint32_t>{0, 0}));
    EXPECT_TRUE(a.IsUsed());
}

TEST(OgSegmentPart, FunctionsCallsAndWhatDependsOnThem) {
    Services services;
    OgNormalSegmentPart part(services, "CODE", 2, 1, 1, 0, 1);
    EXPECT_FALSE(part.IsFreestanding());  // keep-with-next
    EXPECT_TRUE(part.IsWeak());
    EXPECT_FALSE(part.IsMultWeak());
    EXPECT_FALSE(part.HasFunction());
    OgAsmLabelConcrete f("f", services.assembler, 0, false);
    part.AddLine("\tNOP", 1);
    part.BeginFunction(&f, 7, {2}, {0}, {4}, true, false, true, 0);
    EXPECT_TRUE(part.HasFunction());
    part.AddInlineAsmLine("\tNOP");
    part.AddIndirectCall({1}, {2});
    const quillc::PaSymbol* g = reinterpret_cast<const quillc::PaSymbol*>(&part);  // any distinct key
    part.AddCallTo({3}, g, {4});
    ASSERT_EQ(part.Functions().size(), 1u);
    EXPECT_EQ(part.Functions()[0].attributes, 5);
    EXPECT_EQ(part.Functions()[0].line, 1u);
    EXPECT_EQ(part.LabelDefinitions()[0].label, &f);
    ASSERT_EQ(part.Calls().size(), 2u);
    EXPECT_EQ(part.Calls()[0].callee, nullptr);
    EXPECT_EQ(part.Calls()[0].caller, &f);
    EXPECT_EQ(part.Calls()[1].callee, services.SymbolLabel(g));
    EXPECT_EQ(part.Calls()[1].line, 2u);
    EXPECT_EQ(part.InlineAsmFunctions().count(&f), 1u);
    // Flow edges keep duplicates and the order they came in; an exit is kept once.
    DiStep* const a = reinterpret_cast<DiStep*>(&services);
    DiStep* const b = reinterpret_cast<DiStep*>(&part);
    part.AddFlowEdge(b, a);
    part.AddFlowEdge(a, b);
    part.AddFlowEdge(b, a);
    EXPECT_EQ(part.FlowEdges(), (std::vector<std::pair<DiStep*, DiStep*>>{{b, a}, {a, b}, {b, a}}));
    part.AddExit(b);
    part.AddExit(a);
    part.AddExit(b);
    EXPECT_EQ(part.Exits(), (std::vector<DiStep*>{b, a}));
    int key = 0;
    part.SetKeyValue(nullptr, 1);
    part.SetKeyValue(&key, 2);
    part.SetKeyValue(&key, 3);
    EXPECT_EQ(part.BlockValues(), (std::map<const void*, std::int32_t>{{&key, 3}}));
}

}  // namespace

namespace {

std::vector<std::string> failedChecks;
void KeepCheck(const char* text) { failedChecks.emplace_back(text); }

}  // namespace

// The module-end operations the parts cannot do yet must fail loudly, never pass as done.
TEST(OgSegmentPart, AGeneratedLineOfAnotherSizeThanItWasGivenIsAnInternalError) {
    Services services;
    OgCommonSegmentPart part(services, "COMMON", 1, 0, 1, 0, 0);
    part.AddLine("\tLD\tR0,#5", 2);
    part.AddLine("\tNOP", 2);
    OgSegmentPart& view = part;
    view.SetIndex(4);
    failedChecks.clear();
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler(&KeepCheck);
    part.VerifyAndAssemble();
    GeSetInternalErrorHandler(previous);
    ASSERT_EQ(failedChecks.size(), 1u);
    EXPECT_EQ(failedChecks[0], "Size mismatch for \"\tNOP\", inserted as 2 bytes, assembled as 1 bytes");
    EXPECT_EQ(view.Index(), 4);
    EXPECT_EQ(view.WeakKind(), 0);
    EXPECT_TRUE(view.IsFreestanding());
}
