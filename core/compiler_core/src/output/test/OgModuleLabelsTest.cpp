/*
 * Checks how a module makes, names, numbers and declares its labels. Symbols are bare identities
 * whose facts the test writes into a table; OgModuleLabels asks that table for the kind and name
 * of a label. Labels can also be made directly by name as local, public, external or inline
 * assembler labels. What the module would put out is caught by a filter that writes declarations
 * and definitions as lines, and by a finder that notes segment names.
 */
#include <map>
#include <memory>

#include "core/compiler_core/src/output/OgLabelFinder.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/OgModuleLabels.h"
#include "core/compiler_core/src/output/OgOutputFilter.h"
#include "core/compiler_core/src/output/OgSymbolFacts.h"
#include "core/compiler_core/src/output/test/OutputTestSupport.h"
#include "core/compiler_core/src/target/asmbridge/OgAfe1.h"

namespace {

using quillc::PaSymbol;

// The facts of a symbol, written by the test; the symbol object is only its identity.
struct Facts {
    // The tests fill these by position, so the order of the fields must stay: name, global,
    // defined, function, unique, segment operator.
    std::string name;
    bool global = false, defined = false, function = false, unique = false;
    int segmentOperator = 0;
};

class TableFacts final : public OgSymbolFacts {
public:
    // The address of a fresh char is the identity of the symbol. Nothing may read through the
    // reference, as there is no PaSymbol behind it; the overrides only take its address again.
    const PaSymbol& Add(const Facts& facts) {
        auto key = std::make_unique<char>();
        const auto* symbol = reinterpret_cast<const PaSymbol*>(key.get());
        keys_.push_back(std::move(key));
        facts_[symbol] = facts;
        return *symbol;
    }
    // A symbol that was never added makes at() throw, so a test cannot go on with made-up facts.
    bool IsGlobal(const PaSymbol& s) const override { return facts_.at(&s).global; }
    bool IsDefinedHere(const PaSymbol& s) const override { return facts_.at(&s).defined; }
    bool IsFunction(const PaSymbol& s) const override { return facts_.at(&s).function; }
    std::string LabelName(const PaSymbol& s) const override { return facts_.at(&s).name; }
    bool HasDecoratedName(const PaSymbol&) const override { return false; }
    bool UniqueLabelMark(const PaSymbol& s) const override { return facts_.at(&s).unique; }
    bool MarkedWithPlainLinkName(const PaSymbol&) const override { return false; }
    int SegmentOperator(const PaSymbol& s) const override { return facts_.at(&s).segmentOperator; }
    std::string SegmentName(const PaSymbol& s) const override { return facts_.at(&s).name; }

private:
    // Keeps the chars allocated as long as the facts, so no two symbols can get the same address.
    std::vector<std::unique_ptr<char>> keys_;
    std::map<const PaSymbol*, Facts> facts_;
};

// Writes the declarations and definitions it receives as lines.
class RecordingFilter final : public OgOutputFilter {
public:
    void BeginModule(const std::string&, bool) override {}
    void EndModule(bool, bool, OgAsmLabel*, std::int32_t) override {}
    void SetHeader(const OgListingHeader&, bool) override {}
    void DeclareSegment(OgSegmentPart*, bool) override {}
    void DeclareExtern(OgAsmLabel& label, std::int32_t number, const OgSymbolInfo&) override {
        lines.push_back("EXTERN " + label.AsmName() + " " + std::to_string(number));
    }
    // The flags are written as a number, so the expected lines also check what the label has been
    // through.
    void DefineSymbol(OgAsmLabel& label, OgSegmentPart*, std::int32_t value, const OgSymbolInfo& info,
                      bool isPublic) override {
        lines.push_back(std::string(isPublic ? "PUBLIC " : "LOCAL ") + label.AsmName() + " " + std::to_string(value) +
                        " flags " + std::to_string(info.flags));
    }
    bool BeginRelocatableSegment(OgSegmentPart&, std::uint32_t, std::uint32_t, std::uint8_t, bool, bool) override {
        return false;
    }
    bool BeginAbsoluteSegment(OgSegmentPart&, std::uint32_t, bool, bool) override { return false; }
    bool BeginCommonSegment(OgSegmentPart&, std::uint32_t, std::uint32_t, bool, bool) override { return false; }
    void ListSourceTo(const DiSourcePosition&) override {}
    void BeginBlock(const DiBlock&, std::uint32_t, std::uint32_t) override {}
    void EndBlock(const DiBlock&, std::uint32_t, std::uint32_t) override {}
    void AddStatement(const DiStatement&) override {}
    void AddSourceLine(const OgStatementInfo&) override {}
    void SetOffset(std::uint32_t) override {}
    void DefineLabelHere(OgAsmLabel&) override {}
    void AddInstruction(const OgAsmLineRecord&, std::uint32_t) override {}
    void AddCall(OgAsmLabel&, const OgFrameTable&, OgAsmLabel*, const OgFrameTable&) override {}
    void WriteCallFrameInfo(const OgCallFrameInfo&) override {}

    std::vector<std::string> lines;
};

class SegmentNotes final : public OgLabelFinder {
public:
    // Finds nothing: only the noted segment names matter to the test.
    bool FindLabel(const std::string&, OgFoundLabel&) override { return false; }
    bool ReferenceLabel(const std::string&) override { return false; }
    bool FindSegment(const std::string&, std::uint32_t&) override { return false; }
    void NoteSegment(const std::string& name) override { names.push_back(name); }
    std::vector<std::string> names;
};

class OgModuleLabelsTest : public OutputTest {
protected:
    OgAfe1 assembler_{0, 0};
    TableFacts facts_;
    // Built from the two members above it, so it has to be declared after them.
    OgModuleLabels labels_{&assembler_, true, facts_};
};

TEST_F(OgModuleLabelsTest, SymbolsGetOneLabelEachOfTheRightKind) {
    // Global and defined here gives a local label with the public flag; putchar, global but not
    // defined here, becomes an external one.
    const PaSymbol& main = facts_.Add({"main", true, true, true});
    const PaSymbol& putchar = facts_.Add({"putchar", true, false, true});
    const PaSymbol& counter = facts_.Add({"counter", false, true});
    const PaSymbol& localStatic = facts_.Add({"n", false, true, false, true});
    const PaSymbol& otherStatic = facts_.Add({"n", false, true, false, true});

    OgAsmLabel* m = labels_.SymbolLabel(main);
    EXPECT_EQ(labels_.SymbolLabel(main), m);
    EXPECT_EQ(labels_.FindSymbolLabel(main), m);
    EXPECT_EQ(m->Kind(), OgAsmLabelConcrete::kLocal);
    EXPECT_EQ(labels_.GetDef(*m).flags, OgModuleLabels::kPublic | OgModuleLabels::kReferenced);
    EXPECT_EQ(labels_.SymbolOf(*m), &main);
    EXPECT_EQ(labels_.SymbolLabel(putchar)->Kind(), OgAsmLabelConcrete::kExternal);
    EXPECT_EQ(labels_.GetDef(*labels_.SymbolLabel(counter)).flags, 0);
    EXPECT_EQ(labels_.SymbolLabel(localStatic)->Name(), "??n");
    EXPECT_EQ(labels_.SymbolLabel(otherStatic)->Name(), "??n_1");
    // The text is appended to the symbol's own label name.
    EXPECT_EQ(labels_.NamedSymbolLabel("_init", main)->Name(), "main_init");
    EXPECT_EQ(labels_.FindSymbolLabel(putchar)->Name(), "putchar");
}

TEST_F(OgModuleLabelsTest, UniqueNamesCountPerBase) {
    struct Case {
        const char* name;
        bool force;
        const char* expected;
    };
    const std::string longName(50, 'a');
    const Case cases[] = {
        {"loop", false, "??loop"},   {"loop", false, "??loop_1"}, {"loop", false, "??loop_2"},
        {"next", true, "??next_0"},  {"next", false, "??next_1"}, {"9lives", false, "?9lives"},
        {"", false, "?"},            {"", true, "?_1"},           {"$x", false, "?$x"},
        {longName.c_str(), false, nullptr},
    };
    for (const Case& c : cases) {
        // The null entry is the long name: of its 50 characters 45 remain after the two question
        // marks.
        const std::string expected = c.expected ? c.expected : "??" + std::string(45, 'a');
        EXPECT_EQ(labels_.InlineAsmLabel(c.name, c.force)->Name(), expected) << c.name;
    }
    // A base whose bare name a local label already holds continues with a number.
    labels_.LocalLabel("??busy");
    EXPECT_EQ(labels_.InlineAsmLabel("busy", false)->Name(), "??busy_1");
    // The bare name belongs to the first loop label, which gains the referenced flag beside its
    // inline assembler flag.
    EXPECT_EQ(labels_.GetDef(*labels_.MarkReferenced("??loop")).flags, OgModuleLabels::kInlineAsm | OgModuleLabels::kReferenced);
}

TEST_F(OgModuleLabelsTest, ExternalsAreNumberedByFirstReferenceAndDeclaredInThatOrder) {
    // Made before abs but referenced after it, so it gets number 1 and abs gets 0.
    OgAsmLabel* b = labels_.ExternalFunctionLabel("?MUL16");
    OgAsmLabel* a = labels_.ExternalLabel("abs");
    OgAsmLabel* unusedOne = labels_.ExternalFunctionLabel("unused");
    OgAsmLabel* used = labels_.ExternalLabel("used");
    EXPECT_EQ(labels_.ExternalLabel("abs"), a);
    EXPECT_EQ(labels_.MarkReferenced("abs"), a);
    EXPECT_EQ(labels_.MarkReferenced("?MUL16"), b);
    EXPECT_EQ(labels_.MarkReferenced("nothing"), nullptr);
    // Asking for the assembler name marks the label as used; it has no number yet.
    EXPECT_EQ(used->AsmName(), "used");  // its name was written into a line
    // Gives the externals that are used but not yet numbered the next numbers, here 2 for used.
    // The untouched one stays at -1 and is not declared.
    labels_.NumberUsedExternals();
    EXPECT_EQ(labels_.ExternalNumber(*unusedOne), -1);

    OgModuleFunctionsConcrete functions;
    labels_.DeclareReferencedFunctions(functions.Builder());
    functions.Close();
    EXPECT_TRUE(functions.Query().IsKnown(b));
    // An external function without a reference is kept out of the function table, just as it is
    // kept out of the declarations.
    EXPECT_FALSE(functions.Query().IsKnown(unusedOne));

    RecordingFilter filter;
    labels_.DeclareExterns(filter);
    EXPECT_EQ(filter.lines, (std::vector<std::string>{"EXTERN abs 0", "EXTERN ?MUL16 1", "EXTERN used 2"}));
}

TEST_F(OgModuleLabelsTest, SegmentOperatorsAreDefinedVerbatimLabelsThatNoOutputDefines) {
    // Segment operator 1 gives SFB and 3 gives SIZEOF, each with the segment name in parentheses.
    const PaSymbol& begin = facts_.Add({"CSTACK", false, true, false, false, 1});
    const PaSymbol& size = facts_.Add({"my seg", false, true, false, false, 3});
    OgAsmLabel* sfb = labels_.SymbolLabel(begin);
    EXPECT_EQ(sfb->Name(), "SFB(CSTACK)");
    EXPECT_EQ(labels_.SymbolLabel(begin), sfb);
    // Only the segment name inside is quoted. Quoting the whole label would turn the operator into
    // an ordinary name.
    EXPECT_EQ(labels_.SymbolLabel(size)->AsmName(), "SIZEOF(`my seg`)");
    EXPECT_EQ(labels_.GetDef(*sfb).flags & OgModuleLabels::kDefined, OgModuleLabels::kDefined);

    OgAsmLabel* here = labels_.PublicLabel("here");
    EXPECT_EQ(labels_.PublicLabel("here"), here);
    OgModuleLabels::Def::Define(labels_, here, nullptr, 0x1234);
    // Never given a value, yet it is written as a local symbol with value 0 and no flags.
    labels_.LocalLabel("never_defined");
    RecordingFilter filter;
    labels_.DefineSymbols(filter);
    // 4660 is 0x1234. Neither operator label appears, although both count as defined.
    EXPECT_EQ(filter.lines, (std::vector<std::string>{"PUBLIC here 4660 flags 7", "LOCAL never_defined 0 flags 0"}));
    SegmentNotes notes;
    labels_.DeclareSegments(notes);
    // The names come without quotes and in the order in which the operators were first used.
    EXPECT_EQ(notes.names, (std::vector<std::string>{"CSTACK", "my seg"}));

    EXPECT_NE(Ending([&] { OgModuleLabels::Def::Define(labels_, here, nullptr, 1); }).find("Label already defined: here"),
              std::string::npos);
    EXPECT_NE(Ending([&] { labels_.InlineAsmLabel("x", false); labels_.SymbolLabel(facts_.Add({"??x", false, true})); })
                  .find("OgModuleLabels -- label already defined"),
              std::string::npos);
}

TEST_F(OgModuleLabelsTest, AssemblerNamesAreQuotedWhereTheAssemblerNeedsIt) {
    struct Case {
        const char* name;
        const char* asmName;
    };
    // Quoting is needed for a blank, a leading digit, a backquote or a backslash. Inside the
    // quotes the last two get a backslash in front, while question marks and underscores need
    // nothing.
    const Case cases[] = {{"main", "main"}, {"has space", "`has space`"}, {"9lives", "`9lives`"},
                          {"a`b\\c", "`a\\`b\\\\c`"}, {"?ok_1", "?ok_1"}};
    for (const Case& c : cases) {
        OgAsmLabel* label = labels_.LocalLabel(c.name);
        // Name leaves the label unused and AsmName marks it. Code that only wants to look at a
        // label must therefore call Name, or an external could be declared without need.
        EXPECT_FALSE(label->IsUsed());
        EXPECT_EQ(label->Name(), c.name);
        EXPECT_FALSE(label->IsUsed());
        EXPECT_EQ(label->AsmName(), c.asmName);
        EXPECT_TRUE(label->IsUsed());
    }
    OgAsmLabelConcrete first("a", &assembler_, 0, false), second("b", &assembler_, 0, false);
    // Serials go up by one per label made, so no other label may be made between these two.
    EXPECT_EQ(second.Serial(), first.Serial() + 1);
    // The last argument asks for the name as it stands, without quotes.
    EXPECT_EQ(OgAsmLabelConcrete("has space", &assembler_, 0, true).AsmName(), "has space");
}

}  // namespace
