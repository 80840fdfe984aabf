/*
 * Checks a whole module's way through the output, from BeginModule over its parts, labels and
 * settings to the object file written by EndModule. The fake object writer makes fake parts and a
 * filter that notes each step as a line in a journal and in the output stream. The tests compare
 * that journal, so they check the order of the steps and the numbers given to segments and
 * externals, not real object code. They also cover what one module leaves for the next, label
 * lookup for the inline assembler, and an error that stops the object file.
 */
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <map>
#include <memory>

#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/OgModuleLabels.h"
#include "core/compiler_core/src/output/OgObjectWriter.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgOutputFilter.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/output/test/OgFakePartBase.h"
#include "core/compiler_core/src/output/OgSymbolFacts.h"
#include "core/compiler_core/src/output/test/OutputTestSupport.h"
#include "core/compiler_core/src/path/PaRunFiles.h"
#include "core/compiler_core/src/target/asmbridge/OgAfe1.h"

namespace fs = std::filesystem;

namespace {

// Every output sees the module as these lines.
using Journal = std::vector<std::string>;

// How often each part was verified and assembled, by name: kept by the writer, since the
// output frees a module's parts when the module ends.
using Verifications = std::map<std::string, int>;

// A part that defines one label at offset 2 and, when it has a function, publishes it.
class FakePart final : public OgFakePartBase {
public:
    // Takes the writer's counters by reference, so the writer must outlive its parts.
    FakePart(std::string name, std::uint8_t type, std::string kind, OgOutputConcrete& output,
             Verifications& verified)
        : name_(std::move(name)), type_(type), kind_(std::move(kind)), output_(output), verified_(verified) {}

    const std::string& Name() const override { return name_; }
    std::int32_t SegmentType() const override { return type_; }
    std::int32_t Index() const override { return index_; }
    // Called from outside: the output numbers the parts before the journal shows them, and a test
    // may set a number by hand.
    void SetIndex(std::int32_t index) override { index_ = index; }
    std::uint32_t Size() const override { return 4; }
    std::uint8_t WeakKind() const override { return 0; }
    bool IsFreestanding() const override { return true; }
    bool HasStatements() const override { return false; }
    DiSourceRange SourceRange(OgModuleLabels&) override { return {}; }
    std::string FirstLabelName(OgModuleLabels&) override { return {}; }
    // Labels are only collected until now. Defining them here ties each to this part at offset 2,
    // which the journal shows as #3+2 for main.
    void Publish(OgModuleLabels& labels, OgVariableLocations&, OgModuleFunctions& functions) override {
        for (OgAsmLabel* label : defines) {
            OgModuleLabels::Def::Define(labels, label, this, 2);
            // Each published label is also entered as a function, with empty frames and no
            // attributes.
            OgModuleFunctions::Definition function;
            function.label = label;
            functions.DefineFunction(function, this, 2);
        }
    }
    void DefineLabel(OgAsmLabel* label, std::int32_t) override { defines.push_back(label); }
    void AddLine(const std::string& text, std::uint32_t) override { lines.push_back(text); }
    std::uint32_t AddInlineAsmLine(const std::string& text) override {
        lines.push_back(text);
        return 0;
    }
    // Counts only. A count above 1 would mean that the output assembled the same part twice.
    void VerifyAndAssemble() override { ++verified_[name_]; }
    // Differs from Size on purpose of the sum: four parts give 20 by this value and 16 by Size.
    std::size_t AssembledBytes() const override { return 5; }
    bool BeginInFilter(OgOutputFilter& filter) override;
    // A fake part has no contents, so putting it out is no more than opening its segment.
    void Emit(OgOutputFilter& filter, OgModuleLabels&) override { BeginInFilter(filter); }

    std::vector<OgAsmLabel*> defines;
    std::vector<std::string> lines;

private:
    std::string name_;
    std::uint8_t type_;
    std::string kind_;
    // Stays at -1 until a number is given.
    std::int32_t index_ = -1;
    OgOutputConcrete& output_;
    Verifications& verified_;
};

class JournalFilter final : public OgOutputFilter {
public:
    // Without a stream the lines go to the journal only.
    explicit JournalFilter(Journal& journal, std::ostream* stream = nullptr) : journal_(journal), stream_(stream) {}
    void BeginModule(const std::string& name, bool program) override {
        Note((program ? "NAME " : "MODULE ") + name);
    }
    void EndModule(bool last, bool hasEntry, OgAsmLabel* entry, std::int32_t offset) override {
        // The entry label is read only when hasEntry is set, since it may be null otherwise.
        Note(std::string(last ? "END" : "ENDMOD") + (hasEntry ? " " + entry->Name() + "+" + std::to_string(offset) : ""));
    }
    void SetHeader(const OgListingHeader&, bool) override {}
    void DeclareSegment(OgSegmentPart* part, bool last) override {
        // A null part is a declared segment without a part here and is written as a dash.
        Note(std::string("SEGMENT ") + (part ? part->Name() + "#" + std::to_string(part->Index()) : "-") +
             (last ? " last" : ""));
    }
    void DeclareExtern(OgAsmLabel& label, std::int32_t number, const OgSymbolInfo&) override {
        Note("EXTERN " + label.Name() + " " + std::to_string(number));
    }
    void EndExterns() override { Note("EXTERNS DONE"); }
    void DefineSymbol(OgAsmLabel& label, OgSegmentPart* part, std::int32_t value, const OgSymbolInfo&,
                      bool isPublic) override {
        // With a part the value is an offset, written after the part's index; without one it is a
        // plain number after an equals sign.
        Note(std::string(isPublic ? "PUBLIC " : "LOCAL ") + label.Name() + " " +
             (part ? "#" + std::to_string(part->Index()) + "+" : "=") + std::to_string(value));
    }
    void EndSymbols() override { Note("SYMBOLS DONE"); }
    void ExpectInstructionBytes(std::size_t bytes) override { Note("INSTRUCTION BYTES " + std::to_string(bytes)); }
    bool BeginRelocatableSegment(OgSegmentPart& part, std::uint32_t, std::uint32_t, std::uint8_t, bool, bool) override {
        Note("RSEG " + part.Name() + "#" + std::to_string(part.Index()));
        // True from this and the two other Begin methods, while the filters of a listing may
        // answer otherwise.
        return true;
    }
    bool BeginAbsoluteSegment(OgSegmentPart& part, std::uint32_t address, bool, bool) override {
        Note("ASEGN " + part.Name() + " " + std::to_string(address));
        return true;
    }
    bool BeginCommonSegment(OgSegmentPart& part, std::uint32_t, std::uint32_t, bool, bool) override {
        Note("COMMON " + part.Name());
        return true;
    }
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

private:
    // Writes each line to both places, so the start of the object file can be compared with the
    // journal.
    void Note(const std::string& line) {
        journal_.push_back(line);
        if (stream_) *stream_ << line << '\n';
    }
    Journal& journal_;
    std::ostream* stream_;
};

// The kind chosen when the part was made decides which segment call the filter gets. An unknown
// kind counts as relocatable, and an absolute part opens at 0x100, shown as 256.
bool FakePart::BeginInFilter(OgOutputFilter& filter) {
    if (kind_ == "absolute") return filter.BeginAbsoluteSegment(*this, 0x100, false, false);
    if (kind_ == "common") return filter.BeginCommonSegment(*this, 1, 0, false, false);
    return filter.BeginRelocatableSegment(*this, 1, 0, kPlain, false, false);
}

// Makes the same fake class for the three sorts of part and tells them apart by the kind text.
// Journal and counters live here because parts and filters end with their module.
class FakeWriter final : public OgObjectWriter {
public:
    std::unique_ptr<OgSegmentPart> NormalPart(const std::string& name, std::uint32_t, std::uint8_t type, std::uint8_t,
                                              std::uint8_t, std::int32_t, const PartContext& c) override {
        return std::make_unique<FakePart>(name, type, "normal", *c.output, verified);
    }
    std::unique_ptr<OgSegmentPart> AbsolutePart(const std::string& name, std::uint32_t, std::uint8_t type, std::uint8_t,
                                                std::int32_t, const PartContext& c) override {
        return std::make_unique<FakePart>(name, type, "absolute", *c.output, verified);
    }
    std::unique_ptr<OgSegmentPart> CommonPart(const std::string& name, std::uint32_t, std::uint32_t, std::uint8_t type,
                                              std::uint8_t, std::int32_t, const PartContext& c) override {
        return std::make_unique<FakePart>(name, type, "common", *c.output, verified);
    }
    std::unique_ptr<OgVariableLocations> NewVariableLocations() override {
        return std::make_unique<OgVariableLocations>();
    }
    std::unique_ptr<OgOutputFilter> ModuleFilter(OgOutputConcrete&, OgVariableLocations&, std::ostream& stream) override {
        // Each filter appends to the same journal, so a test with several modules has to clear it
        // between them.
        return std::make_unique<JournalFilter>(objectJournal, &stream);
    }
    Journal objectJournal;
    Verifications verified;
};

// Fixed answers are enough, as these tests make their labels by name and not from symbols.
class NoFacts final : public OgSymbolFacts {
public:
    bool IsGlobal(const quillc::PaSymbol&) const override { return false; }
    bool IsDefinedHere(const quillc::PaSymbol&) const override { return true; }
    bool IsFunction(const quillc::PaSymbol&) const override { return false; }
    std::string LabelName(const quillc::PaSymbol&) const override { return {}; }
    bool HasDecoratedName(const quillc::PaSymbol&) const override { return false; }
    bool UniqueLabelMark(const quillc::PaSymbol&) const override { return false; }
    bool MarkedWithPlainLinkName(const quillc::PaSymbol&) const override { return false; }
    int SegmentOperator(const quillc::PaSymbol&) const override { return 0; }
    std::string SegmentName(const quillc::PaSymbol&) const override { return {}; }
};

class OgOutputTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        // Process id and test name keep the directories of tests apart, also when several test
        // programs run at once.
        dir_ = fs::temp_directory_path() / ("ogoutput-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        settings_.SetObjectFormatLevel(2);
        settings_.SetObjectFile((dir_ / "m.r18").string());
        settings_.SetModuleName("m");
        settings_.SetSourceBaseName("m");
        settings_.SetObjectWriter(&writer_);
        settings_.SetAssemblerFactory(&assemblers_);
        // Set before an output exists, as a command line would do, so it has to hold for each
        // module.
        settings_.SetRuntimeModelAttribute("__rt_version", "1");
    }
    void TearDown() override {
        // Pending output files are given up before their directory is removed.
        PaFinishOutputFiles(false);
        fs::remove_all(dir_);
        OutputTest::TearDown();
    }
    // The output works with the fixture's settings and facts, so changes to the settings must come
    // before this call, as in the tests below.
    std::unique_ptr<OgOutputConcrete> Output() { return std::make_unique<OgOutputConcrete>(settings_, facts_); }

    fs::path dir_;
    FakeWriter writer_;
    Afe1Factory assemblers_;
    NoFacts facts_;
    // Declared last and so destroyed first, as it is given pointers to the writer and the
    // assembler factory.
    OgSettingsConcrete settings_;
};

TEST_F(OgOutputTest, EveryOutputSeesTheModuleInOneOrder) {
    settings_.AddPublicSymbol("LIMIT", 99);
    auto output = Output();
    OgModuleDescription module;
    // DECLARED gets no part from the test, but the output makes one: it appears as RSEG
    // DECLARED#4.
    module.declaredSegments = {{"CODE", {0x10, 0}}, {"DECLARED", {0x20, 1}}};
    output->BeginModule(module);
    // The cast relies on FakeWriter making each part a FakePart. The pointer must not be used
    // after EndModule.
    auto* code = static_cast<FakePart*>(output->CreateSegmentPart("CODE", 1, 1, OgSegmentPart::kPlain, 0));
    output->CreateAbsoluteSegmentPart("VECTOR", 0x100, 1, 0, 1);
    output->CreateCommonSegmentPart("SHARED", 1, 0, 3, 0);
    OgAsmLabel* main = output->PublicLabel("main");
    // Publish reads this list during EndModule, so the label has to be added before.
    code->defines.push_back(main);
    output->ExternalFunctionLabel("?MUL16");
    output->ExternalLabel("unused");
    // The reference is what gets ?MUL16 declared; the external named unused has none and is
    // missing from the journal.
    EXPECT_TRUE(output->ReferenceLabel("?MUL16"));
    output->AddStackFrameKind({"CSTACK", 3}, 0);
    output->SetEntry(main, 0);
    output->EndModule(true, true);

    // Declarations come first, then externals, symbols and the byte count, and only then the
    // contents. Absolute parts go before common and relocatable ones, although CODE was created
    // first.
    const Journal expected = {
        "NAME m",
        "SEGMENT - last",  // CSTACK: a frame's segment without a part of this module
        "EXTERN ?MUL16 0",
        "EXTERNS DONE",
        "PUBLIC LIMIT =99",
        "PUBLIC main #3+2",
        "SYMBOLS DONE",
        "INSTRUCTION BYTES 20",  // the four parts' records
        "ASEGN VECTOR 256",
        "COMMON SHARED",
        "RSEG CODE#3",
        "RSEG DECLARED#4",
        "END main+0",
    };
    EXPECT_EQ(writer_.objectJournal, expected);
    EXPECT_EQ(writer_.verified["CODE"], 1);
    // The object file has to be finished before it is read back; an empty result means that
    // nothing failed.
    EXPECT_TRUE(PaFinishOutputFiles(true).empty());
    std::ifstream object(settings_.objectFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(object), {}).substr(0, 7), "NAME m\n");
}

TEST_F(OgOutputTest, ModuleStateStartsAfreshWhileCommandLineSettingsStay) {
    // One run writes one object file once: these modules go to the standard output.
    settings_.SetObjectFile("-");
    // Catches the standard output, so its buffer must stay alive until the old one is put back.
    std::ostringstream standardOutput;
    std::streambuf* previous = std::cout.rdbuf(standardOutput.rdbuf());
    auto output = Output();
    struct Case {
        std::int32_t nameKind;
        const char* text;
        const char* expected;
    };
    // Kind 2 takes the module's own text and kind 1 a name made with a question mark; both win
    // over the later SetModuleName. Kind 0 lets that call decide.
    const Case cases[] = {{2, "own", "NAME own"}, {1, "own", "NAME ?m"}, {0, "own", "NAME renamed"}};
    for (const Case& c : cases) {
        writer_.objectJournal.clear();
        OgModuleDescription module;
        module.moduleNameKind = c.nameKind;
        module.moduleName = c.text;
        module.runtimeModel = {{"__cpu", "sam8"}};
        output->BeginModule(module);
        EXPECT_EQ(output->GetRuntimeModelAttribute("__rt_version"), "1");
        EXPECT_FALSE(output->HasRuntimeModelAttribute("__cpu"));  // a module's own come at its end
        // Set while the module is open, so it belongs to this module and must be gone after
        // EndModule.
        output->SetRuntimeModelAttribute("__later", "x");
        output->SetModuleName("renamed");
        output->EndModule(true, true);
        ASSERT_FALSE(writer_.objectJournal.empty());
        EXPECT_EQ(writer_.objectJournal.front(), c.expected);
        // A bare END also shows that no entry label was carried over.
        EXPECT_EQ(writer_.objectJournal.back(), "END");  // no entry: SetEntry was for another module
        EXPECT_FALSE(output->HasRuntimeModelAttribute("__later"));
        EXPECT_FALSE(output->HasRuntimeModelAttribute("__cpu"));
        // The attribute from the settings outlasts the module, unlike the two others.
        EXPECT_TRUE(output->HasRuntimeModelAttribute("__rt_version"));
    }
    // Put back before standardOutput goes out of scope; otherwise std::cout would keep a buffer
    // that no longer exists.
    std::cout.rdbuf(previous);
    EXPECT_EQ(standardOutput.str().substr(0, 9), "NAME own\n");
    output->BeginModule({});
    // Asking for an attribute without a value ends with this message, so a caller that is not sure
    // asks HasRuntimeModelAttribute first.
    EXPECT_NE(Ending([&] { output->GetRuntimeModelAttribute("__none"); })
                  .find("The runtime model attribute '__none' does not have a value!"),
              std::string::npos);
}

TEST_F(OgOutputTest, TheAssemblerFindsLabelsAsTheModuleDefinesThem) {
    auto output = Output();
    output->BeginModule({});
    auto* code = static_cast<FakePart*>(output->CreateSegmentPart("CODE", 1, 1, OgSegmentPart::kPlain, 0));
    // Set by hand, as the module is not ended here. The lookup gives this number back as value16.
    code->SetIndex(5);
    OgAsmLabel* here = output->LocalLabel("here");
    OgModuleLabels::Def::Define(*output->Labels(), here, code, 6);
    output->DefineLabel(output->LocalLabel("ten"), 10);
    // Made but never defined, so the assembler must not find it.
    output->LocalLabel("later");
    // b is made before a, but the cases look up a first: externals are numbered by first use, so a
    // gets 0 and b gets 1. Changing the order of the cases would change these numbers.
    output->ExternalLabel("b");
    output->ExternalLabel("a");
    struct Case {
        const char* name;
        bool found;
        std::uint8_t flag;
        std::uint16_t value16;
        std::uint32_t value1;
    };
    // For a relocatable label value16 is the part's index and value1 the offset in it; for an
    // absolute one value1 is the value itself; for an external value16 is its number.
    const Case cases[] = {
        {"here", true, kOgLabelRelocatable, 5, 6}, {"ten", true, kOgLabelAbsolute, 0, 10},
        {"later", false, 0, 0, 0},                  {"a", true, kOgLabelExternal, 0, 0},
        {"b", true, kOgLabelExternal, 1, 0},       {"nowhere", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        OgFoundLabel found;
        ASSERT_EQ(output->FindLabel(c.name, found), c.found) << c.name;
        // When nothing is found only the result counts, not the fields of found.
        if (!c.found) continue;
        EXPECT_EQ(found.flag, c.flag) << c.name;
        EXPECT_EQ(found.value16, c.value16) << c.name;
        EXPECT_EQ(found.value1, c.value1) << c.name;
        EXPECT_EQ(found.value2, 0xFFFFFFFFu) << c.name;
    }
    // The assembler sizes inline lines with the module's names.
    EXPECT_EQ(output->AssembleInlineLine("\tLD R0,#ten"), 2u);
    EXPECT_EQ(output->AbsoluteLabelName("PORT"), "_A_PORT");
}

// Leaves an error counted: the last test of its program.
TEST_F(OgOutputTest, APublicEquateThatIsALabelIsAnErrorAndNoObjectIsWritten) {
    // The equate comes from the settings and the label of the same name from the module, so the
    // clash can only show once both are known.
    settings_.AddPublicSymbol("main", 1);
    auto output = Output();
    output->BeginModule({});
    output->DefineLabel(output->PublicLabel("main"), 0);
    output->EndModule(true, true);
    ASSERT_FALSE(capture_.seen.empty());
    EXPECT_NE(capture_.seen.back().text.find("Public equ \"main\" is in conflict with another symbol"), std::string::npos);
    // An empty journal means that the error came before the filter saw any step of the module.
    EXPECT_TRUE(writer_.objectJournal.empty());
    // Asks for the files to be kept, yet no object file may appear, since none was written.
    PaFinishOutputFiles(true);
    EXPECT_FALSE(fs::exists(settings_.objectFile));
}

}  // namespace
