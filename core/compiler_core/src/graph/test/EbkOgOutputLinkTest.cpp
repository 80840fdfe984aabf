/*
 * Drives hand-built instruction graphs through the real output generator and checks the assembler
 * list file that results. The fixture points the settings at a LineWriter, so each normal segment
 * part is a LinePart that remembers its lines, their declared sizes and its labels; on emission it
 * replays them into the output filter. The first test has quilla reassemble the file and compares
 * its bytes per line with the sizes the graph declared; the second checks the order of functions
 * and data in the file. In both, the link is dropped before EndModule.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "assembler/AsmMemoryRun.h"
#include "core/compiler_core/src/graph/BeLabel.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/graph/EbkHandler.h"
#include "core/compiler_core/src/graph/EbkOgOutputLink.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgAsmLineRecord.h"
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
#include "core/compiler_core/src/target/instr/TaInstrSet.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpLabel.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaRegisters.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"
#include "core/compiler_core/src/target/asmbridge/OgAfe1.h"
#include "core/compiler_core/test/NamedSymbolFake.h"
#include "core/compiler_core/test/QuillaListing.h"

namespace fs = std::filesystem;

namespace {

using namespace TaResource;
using namespace TaInstrSet;

// A segment part that keeps its lines with their sizes and its labels at the line they precede.
class LinePart final : public OgFakePartBase {
public:
    LinePart(std::string name, std::uint8_t placement) : name_(std::move(name)), placement_(placement) {}
    const std::string& Name() const override { return name_; }
    std::int32_t SegmentType() const override { return 1; }
    std::int32_t Index() const override { return index_; }
    void SetIndex(std::int32_t index) override { index_ = index; }
    std::uint32_t Size() const override { return size_; }
    std::uint8_t WeakKind() const override { return 0; }
    // Only a part placed with kKeepWithNext is tied to its neighbour; other placements count as
    // freestanding.
    bool IsFreestanding() const override { return placement_ != kKeepWithNext; }
    bool HasStatements() const override { return false; }
    DiSourceRange SourceRange(OgModuleLabels&) override { return {}; }
    std::string FirstLabelName(OgModuleLabels&) override { return {}; }
    // A label is an entry of size zero, so it takes up no bytes and its place in the list alone
    // fixes its offset. The second argument is ignored.
    void DefineLabel(OgAsmLabel* label, std::int32_t) override { entries_.push_back({"", 0, label}); }
    // Records the label for the test and then puts it among the entries, so a function's name
    // comes out ahead of the lines added later. The frame tables and flags play no part here.
    void BeginFunction(OgAsmLabel* label, std::int32_t, const OgFrameTable&, const OgFrameTable&, const OgFrameTable&,
                       bool, bool, bool, std::int32_t delta) override {
        functions.push_back(label);
        DefineLabel(label, delta);
    }
    void AddLine(const std::string& text, std::uint32_t size) override {
        entries_.push_back({text, size, nullptr});
        size_ += size;
    }
    // Inline assembler lines get size zero, so they appear in the text without moving the offset
    // of a later label.
    std::uint32_t AddInlineAsmLine(const std::string& text) override {
        AddLine(text, 0);
        return 0;
    }
    // Walks the entries with a running offset, so a label gets the summed sizes of the lines
    // before it: after lines of 2 and 3 bytes it is defined at 5. Labels in a row share one
    // offset.
    void Publish(OgModuleLabels& labels, OgVariableLocations&, OgModuleFunctions&) override {
        std::uint32_t offset = 0;
        for (const Entry& e : entries_) {
            if (e.label != nullptr) OgModuleLabels::Def::Define(labels, e.label, this, static_cast<std::int32_t>(offset));
            offset += e.size;
        }
    }
    void VerifyAndAssemble() override {}
    bool BeginInFilter(OgOutputFilter& filter) override {
        return filter.BeginRelocatableSegment(*this, 0, 0, placement_, false, false);
    }
    void Emit(OgOutputFilter& filter, OgModuleLabels&) override {
        // When the filter declines the part, nothing of it is written, neither labels nor lines.
        if (!BeginInFilter(filter)) return;
        for (const Entry& e : entries_) {
            if (e.label != nullptr) filter.DefineLabelHere(*e.label);
            else filter.AddInstruction(OgAsmLineRecord(false, e.text), e.size);
        }
    }
    // Every line with its declared size, in order.
    std::vector<OgAsmLabel*> functions;  // those begun here, in order
    // Labels are left out, so a test can match the result against the operation rows of the file.
    // It is a copy and may outlive the part.
    std::vector<std::pair<std::string, std::uint32_t>> Lines() const {
        std::vector<std::pair<std::string, std::uint32_t>> lines;
        for (const Entry& e : entries_)
            if (e.label == nullptr) lines.emplace_back(e.text, e.size);
        return lines;
    }

private:
    // A null label marks a line; otherwise the entry is a label and its text stays empty.
    struct Entry {
        std::string text;
        std::uint32_t size;
        OgAsmLabel* label;
    };
    std::string name_;
    std::uint8_t placement_;
    std::int32_t index_ = -1;
    std::uint32_t size_ = 0;
    std::vector<Entry> entries_;
};

// Makes a LinePart for each kind of part, but records only those from NormalPart in `parts`.
// Ownership goes to the caller, so the recorded pointers are valid only while the module's parts
// exist.
class LineWriter final : public OgObjectWriter {
public:
    std::unique_ptr<OgSegmentPart> NormalPart(const std::string& name, std::uint32_t, std::uint8_t, std::uint8_t,
                                              std::uint8_t placement, std::int32_t, const PartContext&) override {
        auto part = std::make_unique<LinePart>(name, placement);
        parts.push_back(part.get());
        return part;
    }
    std::unique_ptr<OgSegmentPart> AbsolutePart(const std::string& name, std::uint32_t, std::uint8_t, std::uint8_t,
                                                std::int32_t, const PartContext&) override {
        return std::make_unique<LinePart>(name, OgSegmentPart::kPlain);
    }
    std::unique_ptr<OgSegmentPart> CommonPart(const std::string& name, std::uint32_t, std::uint32_t, std::uint8_t,
                                              std::uint8_t, std::int32_t, const PartContext&) override {
        return std::make_unique<LinePart>(name, OgSegmentPart::kPlain);
    }
    std::unique_ptr<OgVariableLocations> NewVariableLocations() override {
        return std::make_unique<OgVariableLocations>();
    }
    // Returns no filter: the fixture turns object output off, and the tests read the assembler
    // list file instead.
    std::unique_ptr<OgOutputFilter> ModuleFilter(OgOutputConcrete&, OgVariableLocations&, std::ostream&) override {
        return nullptr;
    }
    std::vector<LinePart*> parts;
};

// Functions are public and defined here, and named as written.
class PublicFunctions final : public OgSymbolFacts {
public:
    // The answer is the same for every symbol, so these facts do not tell the two functions of the
    // second test apart; what marks `helper` as static is the symbol's own IsStatic and
    // IsExternal.
    bool IsGlobal(const quillc::PaSymbol&) const override { return true; }
    bool IsDefinedHere(const quillc::PaSymbol&) const override { return true; }
    bool IsFunction(const quillc::PaSymbol&) const override { return true; }
    std::string LabelName(const quillc::PaSymbol& s) const override { return s.Name(); }
    bool HasDecoratedName(const quillc::PaSymbol&) const override { return false; }
    bool UniqueLabelMark(const quillc::PaSymbol&) const override { return false; }
    bool MarkedWithPlainLinkName(const quillc::PaSymbol&) const override { return false; }
    int SegmentOperator(const quillc::PaSymbol&) const override { return 0; }
    std::string SegmentName(const quillc::PaSymbol&) const override { return {}; }
};

class Function final : public NamedSymbolFake {
public:
    explicit Function(std::string name) : NamedSymbolFake(std::move(name), true) {}
    quillc::PaType* Type() const override { return nullptr; }
};

TaOp* Reg(std::int32_t r) { return TaOpRegister::Create(r); }
TaOp* Imm(std::uint32_t v) { return new TaOpConstantImm(v, 2); }

class EbkOgOutputLinkTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        // A folder of each test's own: a run refuses to write a file that it has written already.
        dir_ = fs::temp_directory_path() / ("ebkoglink-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        settings_.SetObjectFormatLevel(2);
        settings_.SetObjectOutput(false);
        settings_.SetModuleName("m");
        settings_.SetAssemblerFactory(&assemblers_);
        // The writer is needed even with object output off: it makes the segment parts that the
        // tests look into.
        settings_.SetObjectWriter(&writer_);
        settings_.AddListFile((dir_ / "m.s18").string(), OgListFlags{0, false, false, false});
        TaGCRegistry::CollectAll();
    }
    // A failed ASSERT leaves a test before its own PaFinishOutputFiles(true), so the files are
    // finished here as well, ahead of the removal of the folder that holds them.
    void TearDown() override {
        TaGCRegistry::CollectAll();
        PaFinishOutputFiles(false);
        fs::remove_all(dir_);
        OutputTest::TearDown();
    }

    fs::path dir_;
    LineWriter writer_;
    Afe1Factory assemblers_;
    PublicFunctions facts_;
    // Holds the addresses of writer_ and assemblers_; declared after them, it is destroyed before
    // them.
    OgSettingsConcrete settings_;
};

// A function of instruction graphs goes through the output generator into the assembler list
// file; quilla assembles that file, and every instruction takes the bytes the graph gave it.
TEST_F(EbkOgOutputLinkTest, TheAssemblerFileOfAGraphReassemblesToTheDeclaredBytes) {
    OgOutputConcrete output(settings_, facts_);
    // Filled inside the block and compared after it, when the parts that the lines came from are
    // gone.
    std::vector<std::pair<std::string, std::uint32_t>> lines;
    output.BeginModule({});
    {
        auto link = std::make_unique<EbkOgOutputLink>(output);
        Function f("f");
        EbkHandler handler;
        EbkGraphSetup setup;
        setup.functionSymbol = &f;
        setup.segment = "CODE_C";
        EbkGraph* g = handler.NewGraph(setup);
        handler.GraphOrder().InsertGraph(g);
        // Emit takes no graph: it adds to the current container, so the graph must be set before
        // the first instruction and is unset once the last one is in.
        TaSupport::SetCurrentContainer(g);
        // Both labels exist before they have a place in the graph, since the jump to `far` is
        // emitted ahead of its target; NewLabelNode places them later.
        BeLabel* far = new BeLabel;
        BeLabel* loop = new BeLabel;
        TaSupport::Emit(new LD(Reg(R(1)), Imm(10)));
        TaSupport::Emit(new JR(14, new TaOpLabel(far)));
        // These 45 additions separate the jump from `far`, so that the jump needs its long form.
        // The label `loop` lies only one and two instructions before the branches that use it, so
        // the same function also holds short distances.
        for (int i = 0; i < 45; ++i) TaSupport::Emit(new ARITH(TaOpcode::ADD, Reg(R(2)), Imm(3)));
        g->NewLabelNode(far);
        g->NewLabelNode(loop);
        TaSupport::Emit(new ARITH(TaOpcode::INC, Reg(R(3))));
        TaSupport::Emit(new CPIJE(Reg(R(2)), TaOpRegister(R(3)).Indirect(), new TaOpLabel(loop)));
        TaSupport::Emit(new DJNZ(Reg(R(1)), new TaOpLabel(loop)));
        TaSupport::Emit(new RET());
        TaSupport::SetCurrentContainer(nullptr);
        TaGCRegistry::CollectAll();
        g->SetDone();
        // Spans are resolved before the module is generated, because the size declared along with
        // a branch's line depends on the span chosen.
        handler.CrossCallHandler().ResolveBranchSpans(*g);
        handler.GenerateModule();
        ASSERT_EQ(writer_.parts.size(), 1u);
        ASSERT_EQ(writer_.parts[0]->functions.size(), 1u);
        EXPECT_EQ(writer_.parts[0]->functions[0]->Name(), "f");
        lines = writer_.parts[0]->Lines();  // the parts go with the module
        link.reset();
        output.EndModule(true, true);
    }
    // The file is read only after the output files have been finished, and the result must be
    // empty for the test to go on.
    ASSERT_TRUE(PaFinishOutputFiles(true).empty());

    std::ifstream in(dir_ / "m.s18");
    const std::string file(std::istreambuf_iterator<char>(in), {});
    ASSERT_NE(file.find("        PUBLIC `f`\n"), std::string::npos) << file;
    // The newline in front pins the label to the start of a row, so a longer name that merely ends
    // in f cannot match.
    ASSERT_NE(file.find("\nf:\n"), std::string::npos) << file;
    // The text is handed to quilla under the name m.s18, and the listing asked for with -l comes
    // back in run.written.
    quilla::MemoryRun run = quilla::AssembleInMemory({{"m.s18", file}}, {"m.s18", "-S", "-l", "m.lst"});
    ASSERT_EQ(run.code, 0) << run.console << file;

    // Each line of the part, found in the file in order (indented as the file indents an
    // operation), takes in quilla's assembly the bytes the graph declared for it.
    const std::map<int, int> bytes = QuillaBytesPerLine(run.written["m.lst"]);
    // `k` is the next line of the part still to be found, and `number` is the row of the file
    // counted from one, the key into the byte map. Rows that differ from that line, such as labels
    // and directives, are passed over without moving `k`.
    std::size_t k = 0, pos = 0;
    for (int number = 1; pos < file.size() && k < lines.size(); ++number) {
        const std::size_t end = file.find('\n', pos);
        const std::string row = file.substr(pos, end - pos);
        pos = end + 1;
        if (row != "        " + lines[k].first) continue;
        const auto found = bytes.find(number);
        // A row without an entry in the listing counts as zero bytes, which is right only for a
        // line declared with size zero.
        EXPECT_EQ(found == bytes.end() ? 0u : static_cast<std::uint32_t>(found->second), lines[k].second) << row;
        ++k;
    }
    // A line that is missing or out of order stops `k` for good, so reaching the full count shows
    // that all lines were found in sequence.
    EXPECT_EQ(k, lines.size()) << file;
    // Adds up the sizes the graph declared, not those quilla reported; the loop above has compared
    // the two.
    std::uint32_t total = 0;
    for (const auto& line : lines) total += line.second;
    EXPECT_GT(total, 90u);  // the far branch took its long form
}

// A graph written as soon as it is complete comes out where the module's end would have written
// it: the public function first, every code part behind the module's other parts.
TEST_F(EbkOgOutputLinkTest, GraphsWrittenAsTheyAreCompletedComeOutInPlacementOrder) {
    // Answers as a static function that is not external, which is why it is expected after `entry`
    // although it is finished first.
    struct StaticFunction final : NamedSymbolFake {
        explicit StaticFunction(std::string name) : NamedSymbolFake(std::move(name), true) {}
        quillc::PaType* Type() const override { return nullptr; }
        bool IsExternal() const override { return false; }
        bool IsStatic() const override { return true; }
    } helper("helper");
    Function entry("entry");
    OgOutputConcrete output(settings_, facts_);
    output.BeginModule({});
    {
        auto link = std::make_unique<EbkOgOutputLink>(output);
        EbkHandler handler;
        // Builds a graph of two instructions and finishes it at once. The constant tells the two
        // functions apart in the file.
        const auto function = [&](const quillc::PaSymbol& symbol, std::uint32_t value) {
            EbkGraphSetup setup;
            setup.functionSymbol = &symbol;
            setup.segment = "CODE";
            EbkGraph* g = handler.NewGraph(setup);
            handler.GraphOrder().InsertGraph(g);
            TaSupport::SetCurrentContainer(g);
            TaSupport::Emit(new LD(Reg(R(1)), Imm(value)));
            TaSupport::Emit(new RET());
            TaSupport::SetCurrentContainer(nullptr);
            TaGCRegistry::CollectAll();
            g->SetDone();
            handler.FinishGraph(*g);
            // An empty graph shows that FinishGraph has already dealt with the nodes and dropped
            // them, without waiting for GenerateModule.
            EXPECT_EQ(g->FirstNode(), nullptr);
        };
        // The order of creation is helper, data, entry; the order expected in the file is data,
        // entry, helper.
        function(helper, 0x11);
        output.CreateSegmentPart("DATA", 1, 2, OgSegmentPart::kPlain, 0)->AddLine("DB       1", 1);
        function(entry, 0x22);
        // Two code parts and the data part exist before GenerateModule runs: each function has a
        // part of its own, though both name the segment CODE.
        ASSERT_EQ(writer_.parts.size(), 3u);
        handler.GenerateModule();
        link.reset();
        output.EndModule(true, true);
    }
    ASSERT_TRUE(PaFinishOutputFiles(true).empty());
    std::ifstream in(dir_ / "m.s18");
    const std::string file(std::istreambuf_iterator<char>(in), {});
    const std::size_t data = file.find("DB       1");
    // `first` needs no check against npos: npos is the largest size_t value, so the comparison
    // with `second` below would fail.
    const std::size_t first = file.find("\nentry:\n");
    const std::size_t second = file.find("\nhelper:\n");
    ASSERT_NE(data, std::string::npos) << file;
    ASSERT_NE(second, std::string::npos) << file;
    EXPECT_LT(data, first) << file;
    EXPECT_LT(first, second) << file;
    // The search starts at the label of `entry`, and the constant confirms the function: 0x22 is
    // printed as 34, while `helper` loads 0x11, which is 17.
    EXPECT_NE(file.find("LD        R1,#34", first), std::string::npos) << file;
}

}  // namespace
