/*
 * Tests segment parts against the real built-in assembler, with small fakes for label lookup,
 * symbol facts and source lines. The first tests drive a part directly and read back its lines,
 * sizes, offsets, calls and flow. The later ones fill a part and replay it into a recorder that
 * logs the calls it receives as strings, so that order and content are compared in one step. Tests
 * that look at object records assemble the part before they replay it, because the replay hands
 * over what assembling stored. Some replay twice to show that a replay does not use the part up.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/general/DiSourceLineSequence.h"
#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgAsmLineRecord.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/OgModuleLabels.h"
#include "core/compiler_core/src/output/OgObjectWriter.h"
#include "core/compiler_core/src/output/OgOutputFilter.h"
#include "core/compiler_core/src/output/OgSymbolFacts.h"
#include "core/compiler_core/src/output/object/OgSegmentPartConcrete.h"
#include "core/compiler_core/src/target/asmbridge/OgAfe1.h"

// Segment parts keep their lines with the sizes the built-in assembler gives them, and
// everything attached to a position in the line sequence.

namespace {

// Every lookup fails. That is enough here, because the lines these tests measure or assemble name
// no label or segment.
class NoLabels final : public OgLabelFinder {
public:
    bool FindLabel(const std::string&, OgFoundLabel&) override { return false; }
    bool ReferenceLabel(const std::string&) override { return false; }
    bool FindSegment(const std::string&, std::uint32_t&) override { return false; }
    void NoteSegment(const std::string&) override {}
};

// Owns the assembler and the symbol labels that a part refers to, so each test declares it before
// its parts and it is destroyed after them.
class Services final : public OgSegmentPartServices {
public:
    OgAfe1 assembler{0, 0};
    NoLabels finder;
    // Held by pointer, so a label handed out keeps its address for as long as this object lives.
    std::map<const quillc::PaSymbol*, std::unique_ptr<OgAsmLabelConcrete>> symbolLabels;
    OgAssemblerInterface& Assembler() override { return assembler; }
    OgLabelFinder& LabelFinder() override { return finder; }
    OgAsmLabel* SymbolLabel(const quillc::PaSymbol* symbol) override {
        // The lookup inserts an empty entry first, so the size used in the name already counts it:
        // the first symbol becomes "sym1". The symbol is only a key and is never looked into,
        // which lets a test pass an arbitrary address.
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
    // The running size goes 1, 3, 7, 10, 17. DB counts its three values and DS the space it
    // reserves.
    const Case cases[] = {{"\tNOP", 1}, {"\tLD\tR0,#5", 2}, {"\tLDW\tRR4,#1234H", 4}, {"\tDB\t1,2,3", 3}, {"\tDS\t7", 7}};
    Services services;
    OgNormalSegmentPart part(services, "CODE", 0, 1, 0, 2, 0);
    std::uint32_t total = 0;
    for (const Case& c : cases) {
        // Measuring must agree with adding but leave the part as it was, so the size is compared
        // with the old total before the line goes in.
        EXPECT_EQ(part.MeasureLine(c.line), c.size) << c.line;
        EXPECT_EQ(part.Size(), total);  // measuring adds nothing
        EXPECT_EQ(part.AddInlineAsmLine(c.line), c.size) << c.line;
        total += c.size;
        EXPECT_EQ(part.Size(), total);
    }
    EXPECT_EQ(part.Lines().size(), std::size(cases));
    // Lines added through the inline assembler call are marked as the user's.
    EXPECT_TRUE(part.Lines()[0].user);
}

TEST(OgSegmentPart, OriginsMoveTheLocationAndSizeKeepsTheHighest) {
    Services services;
    OgAbsoluteSegmentPart part(services, "ABS", 0x100, 1, 0, 1);
    EXPECT_EQ(part.Size(), 0u);
    // An origin moves the location and raises the size with it, although no bytes have been
    // placed: both become 16.
    part.Org(0x10);
    EXPECT_EQ(part.Size(), 0x10u);
    EXPECT_EQ(part.Location(), 0x10u);
    // The origin is itself a line of the part, with its operand in decimal: 0x10 reads 16.
    EXPECT_EQ(part.Lines()[0].Text(), "\tORG 16");
    // Takes the location from 16 to 20, which is the highest point reached and so the final size,
    // 0x14.
    part.AddLine("\tDS\t4", 4);
    part.Org(2);  // below the location: it moves back, the size stays
    part.AddLine("\tNOP", 1);
    EXPECT_EQ(part.Location(), 3u);
    EXPECT_EQ(part.Size(), 0x14u);
    OgAsmLabelConcrete end("end", services.assembler, 0, false);
    part.DefineLabel(&end, 0);
    // Offsets: ORG line at 16, DS at 16, ORG at 2, NOP at 2, then the end at 3.
    EXPECT_EQ(part.LineOffsets(), (std::vector<std::uint32_t>{16, 16, 2, 2, 3}));
    // There are four lines, so the label's line is 4, one past the last index. The offsets above
    // likewise have five entries, the fifth being the end location.
    EXPECT_EQ(part.LabelDefinitions().back().line, part.Lines().size());  // a label after the last line
}

TEST(OgSegmentPart, RequiredLabelsGiveOneLineEach) {
    Services services;
    OgNormalSegmentPart part(services, "CODE", 0, 1, 0, 2, 0);
    OgAsmLabelConcrete a("a b", services.assembler, 0, false), b("b", services.assembler, 0, false);
    part.Require(&a);
    // The second request for the same label must add no line.
    part.Require(&a);
    part.Require(&b);
    ASSERT_EQ(part.Lines().size(), 2u);
    // The line carries the assembler name, not the source name, so a name with a space is quoted.
    // Asking for that name is also what marks the label as used, checked below.
    EXPECT_EQ(part.Lines()[0].Text(), "\tREQUIRE `a b`");
    EXPECT_EQ(part.Lines()[1].Text(), "\tREQUIRE b");
    // A REQUIRE line takes no space in the segment.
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
    // Puts one line before the function, so that its recorded line is 1 and cannot be mistaken for
    // a default of 0.
    part.AddLine("\tNOP", 1);
    // The flags true, false, true are expected back as attributes 5, that is 1 + 4.
    part.BeginFunction(&f, 7, {2}, {0}, {4}, true, false, true, 0);
    EXPECT_TRUE(part.HasFunction());
    // An inline line added after the function has begun enters that function in the set checked at
    // the end of this block.
    part.AddInlineAsmLine("\tNOP");
    // A call takes the most recently begun function as its caller. An indirect call has no callee,
    // so its entry holds null.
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
    // Two lines, the first NOP and the inline one, stand before the call, and calls add no line
    // themselves.
    EXPECT_EQ(part.Calls()[1].line, 2u);
    EXPECT_EQ(part.InlineAsmFunctions().count(&f), 1u);
    // Flow edges keep duplicates and the order they came in; an exit is kept once.
    DiStep* const a = reinterpret_cast<DiStep*>(&services);
    // The two addresses serve only as identities. No step lives there, so the calls below must not
    // look through them.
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
    // A null key is ignored, and a second value for the same key replaces the first, which leaves
    // one entry with 3.
    part.SetKeyValue(nullptr, 1);
    part.SetKeyValue(&key, 2);
    part.SetKeyValue(&key, 3);
    EXPECT_EQ(part.BlockValues(), (std::map<const void*, std::int32_t>{{&key, 3}}));
}

}  // namespace

namespace {

// The error handler is a plain function pointer and cannot carry state, so the messages are
// collected in a variable at namespace scope. A test has to clear it before use.
std::vector<std::string> failedChecks;
void KeepCheck(const char* text) { failedChecks.emplace_back(text); }

}  // namespace

// The module-end operations the parts cannot do yet must fail loudly, never pass as done.
TEST(OgSegmentPart, AGeneratedLineOfAnotherSizeThanItWasGivenIsAnInternalError) {
    Services services;
    OgCommonSegmentPart part(services, "COMMON", 1, 0, 1, 0, 0);
    part.AddLine("\tLD\tR0,#5", 2);
    // NOP assembles to one byte, so the 2 is deliberately wrong. The LD line has its right size
    // and must cause no message.
    part.AddLine("\tNOP", 2);
    OgSegmentPart& view = part;
    // The index and the weak kind are asked through the base class, as code that does not know the
    // concrete part would.
    view.SetIndex(4);
    failedChecks.clear();
    // The handler is replaced only around the one call and put back before the first ASSERT. A
    // failing ASSERT leaves the test at once, and later tests would otherwise report into
    // KeepCheck.
    const GeInternalErrorHandler previous = GeSetInternalErrorHandler(&KeepCheck);
    part.VerifyAndAssemble();
    GeSetInternalErrorHandler(previous);
    ASSERT_EQ(failedChecks.size(), 1u);
    EXPECT_EQ(failedChecks[0], "Size mismatch for \"\tNOP\", inserted as 2 bytes, assembled as 1 bytes");
    EXPECT_EQ(view.Index(), 4);
    EXPECT_EQ(view.WeakKind(), 0);
    EXPECT_TRUE(view.IsFreestanding());
}

namespace {

// An output that writes down what a replay hands it.
class Recorder final : public OgOutputFilter {
public:
    // Calls with an empty body leave no trace, so the expected sequences say nothing about whether
    // they were made.
    void BeginModule(const std::string&, bool) override {}
    void EndModule(bool, bool, OgAsmLabel*, std::int32_t) override {}
    void SetHeader(const OgListingHeader&, bool) override {}
    void DeclareSegment(OgSegmentPart*, bool) override {}
    void DeclareExtern(OgAsmLabel&, std::int32_t, const OgSymbolInfo&) override {}
    void DefineSymbol(OgAsmLabel&, OgSegmentPart*, std::int32_t, const OgSymbolInfo&, bool) override {}
    // All replayed parts are normal segment parts and are announced here. The absolute and common
    // variants log nothing.
    bool BeginRelocatableSegment(OgSegmentPart&, std::uint32_t, std::uint32_t, std::uint8_t, bool, bool) override {
        seen.push_back("begin");
        return true;
    }
    bool BeginAbsoluteSegment(OgSegmentPart&, std::uint32_t, bool, bool) override { return false; }
    bool BeginCommonSegment(OgSegmentPart&, std::uint32_t, std::uint32_t, bool, bool) override { return false; }
    void ListSourceTo(const DiSourcePosition& position) override { seen.push_back("source " + std::to_string(position.Entry())); }
    void BeginBlock(const DiBlock&, std::uint32_t, std::uint32_t) override { seen.push_back("block"); }
    void EndBlock(const DiBlock&, std::uint32_t, std::uint32_t) override { seen.push_back("end block"); }
    void AddStatement(const DiStatement& statement) override {
        seen.push_back("statement " + std::to_string(statement.Kind()));
    }
    void AddSourceLine(const OgStatementInfo& info) override {
        infos.push_back(info);
        seen.push_back("info");
    }
    void SetOffset(std::uint32_t offset) override { seen.push_back("offset " + std::to_string(offset)); }
    void DefineLabelHere(OgAsmLabel& label) override { seen.push_back("label " + label.Name()); }
    void AddInstruction(const OgAsmLineRecord& line, std::uint32_t size) override {
        // Text and size are joined by one space, which a later test relies on to cut the size off
        // again. The items go to a vector of their own, indexed by line and not by position in
        // seen.
        seen.push_back(line.Text() + " " + std::to_string(size));
        items.push_back(line.Items());
    }
    void AddCall(OgAsmLabel&, const OgFrameTable&, OgAsmLabel* callee, const OgFrameTable&) override {
        // An indirect call has no callee and is logged as "?".
        seen.push_back("call " + (callee ? callee->Name() : std::string("?")));
    }
    void WriteCallFrameInfo(const OgCallFrameInfo&) override { seen.push_back("cfi"); }

    std::vector<std::string> seen;
    std::vector<std::vector<OgAsmLineItem>> items;
    std::vector<OgStatementInfo> infos;
};

// Gives the same answer for every symbol without looking at it, so the label tables work without
// real symbols.
class AllGlobal final : public OgSymbolFacts {
public:
    bool IsGlobal(const quillc::PaSymbol&) const override { return true; }
    bool IsDefinedHere(const quillc::PaSymbol&) const override { return true; }
    bool IsFunction(const quillc::PaSymbol&) const override { return true; }
    std::string LabelName(const quillc::PaSymbol&) const override { return {}; }
    bool HasDecoratedName(const quillc::PaSymbol&) const override { return false; }
    bool UniqueLabelMark(const quillc::PaSymbol&) const override { return false; }
    bool MarkedWithPlainLinkName(const quillc::PaSymbol&) const override { return false; }
    int SegmentOperator(const quillc::PaSymbol&) const override { return 0; }
    std::string SegmentName(const quillc::PaSymbol&) const override { return {}; }
};

// Entry n is line n of one file.
class Lines final : public DiSourceLineSequence {
public:
    std::uint32_t Line(std::uint32_t entry) const override { return entry; }
    std::uint32_t Column(std::uint32_t) const override { return 0; }
    bool HasNoSource(std::uint32_t) const override { return false; }
    bool IsDashFile(std::uint32_t) const override { return false; }
    std::uint32_t Depth(std::uint32_t) const override { return 1; }
    DiFile* File(std::uint32_t) const override { return nullptr; }
    std::uint32_t NextRowStart(std::uint32_t entry) const override { return entry + 1; }
    void Walk(Builder&) const override {}
};

// A function's statements reach every output before their code, a continuation that repeats its
// statement's ranges is dropped from the statement information with its successors joined, the
// call goes before its line, and a label defined after the last line comes after it.
TEST(OgSegmentPart, ReplayHandsStatementsAndTheirInformationBeforeTheirCode) {
    Services services;
    AllGlobal facts;
    OgModuleLabels labels(&services.assembler, false, facts);
    OgModuleFunctionsConcrete functions;
    OgVariableLocations locations;
    Lines sequence;
    // Every range covers columns 1 to 9 of one line, so statements differ only by their line.
    auto range = [&](std::uint32_t line) { return DiSourceRange({line, 1, &sequence}, {line, 9, &sequence}); };
    DiStatement* first = new DiSimpleStatement(kDiExpression, range(3));
    // The continuation takes over the ranges of the first statement, which is what lets the
    // statement information drop it. In the log it has its own kind, 20, next to 12 for the
    // expression and 9 for the return.
    DiStatement* continued = DiStatement::Continue(first);
    DiStatement* last = new DiSimpleStatement(kDiReturn, range(4));

    OgNormalSegmentPart part(services, "CODE", 0, 1, 0, OgSegmentPart::kPlain, 1);
    OgAsmLabel* f = labels.PublicLabel("f");
    OgAsmLabel* g = labels.ExternalFunctionLabel("g");
    OgAsmLabel* end = labels.PublicLabel("end");
    part.BeginFunction(f, 0, {}, {}, {}, false, false, false, 0);
    part.AddStatement(first, 0);
    part.AddLine("\tLD\tR0,#5", 2);
    part.AddStatement(continued, 0);
    // Added before the CALL line, so the call is attached to the position where that line begins.
    part.AddCall({}, g, {});
    part.AddLine("\tCALL\tg", 3);
    part.AddStatement(last, 0);
    part.AddLine("\tRET", 1);
    part.DefineLabel(end, 0);
    // The flow runs first, continued, last. Once the continuation is dropped, its edge to the last
    // statement has to pass to the first.
    part.AddFlowEdge(first, continued);
    part.AddFlowEdge(continued, last);
    part.AddExit(last);
    part.SetIndex(1);
    part.Publish(labels, locations, functions.Builder());
    functions.Close();

    Recorder recorder;
    part.Emit(recorder, labels);
    // The source is listed up to the first statement before the segment begins. The statement
    // information follows the function's label and precedes the first statement, and the
    // continuation still appears here although the information leaves it out.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"source 3", "begin", "label f", "info", "statement 12",
                                                      "\tLD\tR0,#5 2", "statement 20", "call g", "\tCALL\tg 3",
                                                      "statement 9", "\tRET 1", "label end"}));
    ASSERT_EQ(recorder.infos.size(), 1u);
    const OgStatementInfo& info = recorder.infos[0];
    // The lines take 2 + 3 + 1 = 6 bytes, and the return, now step 1, starts after the first two
    // at 5.
    EXPECT_EQ(info.Length(), 6u);
    EXPECT_EQ(info.CodeFactor(), 1u);
    ASSERT_EQ(info.StepCount(), 2u);  // the continuation repeats its statement: dropped
    EXPECT_EQ(info.StepOffset(1), 5u);
    EXPECT_EQ(info.Successors(0), std::vector<std::size_t>{1});
    EXPECT_TRUE(info.IsExit(1));

    // A second output receives the same replay.
    Recorder again;
    // The replay must leave the part unchanged, since several outputs may be fed from it in turn.
    part.Emit(again, labels);
    EXPECT_EQ(again.seen, recorder.seen);
}

// The assembled lines reach an output with the same object records whether the assembler made
// their list text or not; the list text, when made, follows the records of its line.
TEST(OgSegmentPart, AssembledLinesReachTheOutputsAlikeWithOrWithoutListText) {
    struct Case {
        const char* line;
        std::uint32_t size;
    };
    const Case cases[] = {{"\tNOP", 1},      {"\tLD\tR0,#5", 2}, {"\tDS\t3", 3},
                          {"\tDB\t1,2,3", 3}, {"\tLDW\tRR4,#1234H", 4}, {"\tADD\tR1,R2", 2}};
    // Index 0 holds the records of the round with list text, index 1 those of the round without.
    std::vector<std::vector<OgAsmLineItem>> replayed[2];
    for (const bool listText : {true, false}) {
        // Everything is built anew for each round, so the second cannot profit from anything the
        // first left in the assembler.
        Services services;
        AllGlobal facts;
        OgModuleLabels labels(&services.assembler, false, facts);
        OgNormalSegmentPart part(services, "CODE", 0, 1, 0, OgSegmentPart::kPlain, 1);
        for (const Case& c : cases) {
            part.AddLine(c.line, c.size);
            // Holds for the DS and the DB line, so two origins are added. The second moves the
            // location back from 43 to 40. Neither may show up among the six instructions counted
            // below.
            if (c.size == 3) part.Org(40);  // an origin between lines is no instruction
        }
        part.SetIndex(1);
        // Has to be set before assembling, because that is when the list text is made or left out.
        services.assembler.SetListText(listText);
        part.VerifyAndAssemble();
        Recorder recorder;
        part.Emit(recorder, labels);
        ASSERT_EQ(recorder.items.size(), std::size(cases)) << listText;
        // The part's count of its records is what the replay hands over.
        std::size_t handed = 0;
        for (const std::vector<OgAsmLineItem>& items : recorder.items)
            for (const OgAsmLineItem& item : items) handed += item.bytes.size();
        // Counts the bytes of the object records, which are not the code bytes: those are in
        // byteCount.
        EXPECT_EQ(part.AssembledBytes(), handed) << listText;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const std::vector<OgAsmLineItem>& items = recorder.items[i];
            // With list text a line has two items, its record and then the text. Without it only
            // the record is left.
            ASSERT_EQ(items.size(), listText ? 2u : 1u) << cases[i].line;
            EXPECT_EQ(items[0].byteCount, cases[i].size) << cases[i].line;
            EXPECT_FALSE(items[0].bytes.empty()) << cases[i].line;
            EXPECT_TRUE(items[0].text.empty()) << cases[i].line;
            // Skips the leading tab. The mnemonic then ends at the next tab; NOP has none, find
            // returns npos, and substr takes the whole text.
            const std::string text = cases[i].line + 1;
            if (listText) EXPECT_NE(items[1].text.find(text.substr(0, text.find('\t'))), std::string::npos) << items[1].text;
            // Only the record is kept, so that the two rounds can be compared item by item.
            replayed[listText ? 0 : 1].push_back({items[0]});
        }
        // A second output is handed the same.
        Recorder again;
        part.Emit(again, labels);
        ASSERT_EQ(again.items.size(), recorder.items.size());
        for (std::size_t i = 0; i < again.items.size(); ++i) {
            ASSERT_EQ(again.items[i].size(), recorder.items[i].size());
            EXPECT_EQ(again.items[i][0].bytes, recorder.items[i][0].bytes);
        }
    }
    ASSERT_EQ(replayed[0].size(), replayed[1].size());
    for (std::size_t i = 0; i < replayed[0].size(); ++i) {
        // The actual claim of the test: making list text changes neither the record bytes nor the
        // code size.
        EXPECT_EQ(replayed[0][i][0].bytes, replayed[1][i][0].bytes) << cases[i].line;
        EXPECT_EQ(replayed[0][i][0].byteCount, replayed[1][i][0].byteCount) << cases[i].line;
    }
}

TEST(OgSegmentPart, ManyLinesKeepTheirTexts) {
    // Texts of every length, a long comment among them, in a part of many lines: each replayed
    // line has its own text.
    Services services;
    AllGlobal facts;
    OgModuleLabels labels(&services.assembler, false, facts);
    OgNormalSegmentPart part(services, "CODE", 0, 1, 0, OgSegmentPart::kPlain, 1);
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        texts.push_back(i == 1500 ? "; " + std::string(9000, 'x') : "\tLD\tR" + std::to_string(i % 16) + ",#" + std::to_string(i % 256));
        part.AddLine(texts.back(), i == 1500 ? 0 : 2);
    }
    // A value line has no text of its own, so the replay is expected to give an empty string for
    // it.
    part.AddValueLine(7, 0);
    texts.push_back("");
    part.SetIndex(1);
    Recorder recorder;
    part.Emit(recorder, labels);
    std::vector<std::string> replayed;
    for (const std::string& seen : recorder.seen)
        if (seen != "begin") replayed.push_back(seen.substr(0, seen.rfind(' ')));
    // Each entry was cut at its last space, not its first, because the comment contains a space
    // itself. With "begin" left out, 3001 texts remain.
    EXPECT_EQ(replayed, texts);
}

TEST(OgSegmentPart, EachReplayedLineCarriesOnlyItsOwnRecords) {
    // Lines without records between lines with them: none of them is handed another's bytes.
    Services services;
    AllGlobal facts;
    OgModuleLabels labels(&services.assembler, false, facts);
    OgNormalSegmentPart part(services, "CODE", 0, 1, 0, OgSegmentPart::kPlain, 1);
    part.AddLine("\tLDW\tRR4,#1234H", 4);
    part.AddLine("; a comment", 0);
    part.AddLine("\tNOP", 1);
    part.AddLine("; another", 0);
    part.SetIndex(1);
    // Without list text each item is an object record, so the counts below are counts of records.
    services.assembler.SetListText(false);
    part.VerifyAndAssemble();
    Recorder recorder;
    part.Emit(recorder, labels);
    ASSERT_EQ(recorder.items.size(), 4u);
    EXPECT_EQ(recorder.seen.back(), "; another 0");
    // The comment lines assemble to nothing and must arrive with no item, even though a line with
    // a record stands before each of them.
    const std::size_t counts[] = {1, 0, 1, 0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(recorder.items[i].size(), counts[i]) << i;
    ASSERT_EQ(recorder.items[2].size(), 1u);
    EXPECT_EQ(recorder.items[2][0].byteCount, 1u);
    // The record of the one-byte NOP must be shorter than that of the four-byte LDW. It would not
    // be if it still carried the earlier line's bytes.
    EXPECT_LT(recorder.items[2][0].bytes.size(), recorder.items[0][0].bytes.size());
}

}  // namespace
