/*
 * Builds a small module by hand, runs it through the output generator and checks the assembler
 * list file that comes out. The fixture's List method fills scripted segment parts with labels,
 * lines and calls, ends the module and returns the text of the file. The generator reaches the
 * script through Publish, which records labels, functions and calls, and Emit, which replays the
 * same items into an output filter. Publish has to come first, because it sets the function label
 * that Emit uses for calls. The tests compare the text and then let quilla assemble it, so a
 * listing must be valid source as well as look right.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>

#include "assembler/AsmMemoryRun.h"
#include "core/compiler_core/src/ir/DiStatement.h"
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
#include "core/compiler_core/src/target/asmbridge/OgAfe1.h"

namespace fs = std::filesystem;

namespace {

// A segment part filled by a script: labels at the current offset and lines with their sizes,
// a function from its first label on, and calls.
class ScriptPart final : public OgFakePartBase {
public:
    // One entry can carry several fields at once: Emit handles them in the order label, statement,
    // line, callee. The size moves the offsets in Publish even if the line is empty, while Emit
    // passes it on only together with a line.
    struct Item {
        std::string line;  // an assembler line, or empty for a label
        std::uint32_t size = 0;
        OgAsmLabel* label = nullptr;
        OgAsmLabel* callee = nullptr;  // with `line`: a call of it
        const DiStatement* statement = nullptr;  // before the line
    };

    // A negative address makes the part relocatable. The address is a signed 64-bit value so that
    // -1 stays distinct from every 32-bit absolute address.
    ScriptPart(std::string name, std::uint8_t type, std::uint8_t placement, bool root, std::uint32_t alignment,
               std::int64_t address)
        : name_(std::move(name)), type_(type), placement_(placement), root_(root), alignment_(alignment),
          address_(address) {}

    const std::string& Name() const override { return name_; }
    std::int32_t SegmentType() const override { return type_; }
    std::int32_t Index() const override { return index_; }
    void SetIndex(std::int32_t index) override { index_ = index; }
    // Summed anew on each call, so the result stays right when a test assigns the items after the
    // part was created, as List does.
    std::uint32_t Size() const override {
        std::uint32_t size = 0;
        for (const Item& item : items) size += item.size;
        return size;
    }
    std::uint8_t WeakKind() const override { return 0; }
    bool IsFreestanding() const override { return true; }
    bool HasStatements() const override { return false; }
    DiSourceRange SourceRange(OgModuleLabels&) override { return {}; }
    std::string FirstLabelName(OgModuleLabels&) override { return {}; }
    // The running offset is the sum of the sizes before an item and advances only at the end of
    // the loop body, so a call is recorded at the start of its instruction. For the CODE part of
    // List, main and LD are at 0, CALL is at 2 and RET is at 5.
    void Publish(OgModuleLabels& labels, OgVariableLocations&, OgModuleFunctions& functions) override {
        std::uint32_t offset = 0;
        for (const Item& item : items) {
            if (item.label != nullptr) {
                OgModuleLabels::Def::Define(labels, item.label, this, static_cast<std::int32_t>(offset));
                // Only the first label of a code part starts a function. Once the function is set,
                // later labels are plain labels and a repeated Publish does not define it again.
                if (code && function == nullptr) {
                    function = item.label;
                    OgModuleFunctions::Definition d;
                    d.label = function;
                    d.localMax = localFrame;
                    functions.DefineFunction(d, this, offset);
                }
            }
            // The caller is the function found so far, so a call item needs a label before it in a
            // part whose code flag is set.
            if (item.callee != nullptr) {
                labels.MarkReferenced(item.callee->Name());
                OgModuleFunctions::CallInfo call;
                call.caller = function;
                call.callee = item.callee;
                call.callerFrame = localFrame;
                call.calleeFrame = {2};
                functions.AddCall(call, this, offset);
            }
            offset += item.size;
        }
    }
    // The second argument is ignored: the label's offset follows from its place among the items.
    void DefineLabel(OgAsmLabel* label, std::int32_t) override { items.push_back({"", 0, label}); }
    void AddLine(const std::string& text, std::uint32_t size) override { items.push_back({text, size}); }
    // Inline assembler lines count as zero bytes here, so they do not shift the offsets of what
    // follows.
    std::uint32_t AddInlineAsmLine(const std::string& text) override {
        items.push_back({text, 0});
        return 0;
    }
    void VerifyAndAssemble() override {}
    // Address 0 is absolute too, as the test is for zero or above. The alignment and placement go
    // to the filter only for a relocatable part.
    bool BeginInFilter(OgOutputFilter& filter) override {
        if (address_ >= 0) return filter.BeginAbsoluteSegment(*this, static_cast<std::uint32_t>(address_), root_, false);
        return filter.BeginRelocatableSegment(*this, alignment_, 0, placement_, root_, false);
    }
    // Nothing is emitted if the filter declines the segment. Within an item the statement goes out
    // before its line, so that its source text can precede the code, and the call goes out after
    // the line, which puts FUNCALL and the frame lines below the CALL instruction.
    void Emit(OgOutputFilter& filter, OgModuleLabels&) override {
        if (!BeginInFilter(filter)) return;
        for (const Item& item : items) {
            if (item.label != nullptr) filter.DefineLabelHere(*item.label);
            if (item.statement != nullptr) filter.AddStatement(*item.statement);
            if (!item.line.empty()) filter.AddInstruction(OgAsmLineRecord(false, item.line), item.size);
            // Dereferences the label that Publish stored, and passes the same frames that Publish
            // recorded for this call.
            if (item.callee != nullptr) filter.AddCall(*function, localFrame, item.callee, {2});
        }
    }

    std::vector<Item> items;
    // Stays false for data parts, so their labels, such as org in REGS, define no function. It
    // must be set before Publish runs.
    bool code = false;  // its first label is a function's
    OgFrameTable localFrame;
    OgAsmLabel* function = nullptr;

private:
    std::string name_;
    std::uint8_t type_, placement_;
    bool root_;
    std::uint32_t alignment_;
    std::int64_t address_;
    // Holds -1 until SetIndex is called.
    std::int32_t index_ = -1;
};

// Makes a ScriptPart for each kind of segment. Only a root value of 1 makes a root part: in the
// expected text CODE, created with 0, is NOROOT and REGS, created with 1, is ROOT.
class ScriptWriter final : public OgObjectWriter {
public:
    std::unique_ptr<OgSegmentPart> NormalPart(const std::string& name, std::uint32_t alignment, std::uint8_t type,
                                              std::uint8_t, std::uint8_t placement, std::int32_t root,
                                              const PartContext&) override {
        return std::make_unique<ScriptPart>(name, type, placement, root == 1, alignment, -1);
    }
    std::unique_ptr<OgSegmentPart> AbsolutePart(const std::string& name, std::uint32_t address, std::uint8_t type,
                                                std::uint8_t, std::int32_t root, const PartContext&) override {
        // Placement and alignment are 0 as fillers, since BeginInFilter does not pass them on for
        // an absolute segment.
        return std::make_unique<ScriptPart>(name, type, 0, root == 1, 0, address);
    }
    std::unique_ptr<OgSegmentPart> CommonPart(const std::string& name, std::uint32_t alignment, std::uint32_t,
                                              std::uint8_t type, std::uint8_t, std::int32_t root,
                                              const PartContext&) override {
        return std::make_unique<ScriptPart>(name, type, 0, root == 1, alignment, -1);
    }
    std::unique_ptr<OgVariableLocations> NewVariableLocations() override {
        return std::make_unique<OgVariableLocations>();
    }
    // The fixture turns object output off, so this writer offers no filter of its own.
    std::unique_ptr<OgOutputFilter> ModuleFilter(OgOutputConcrete&, OgVariableLocations&, std::ostream&) override {
        return nullptr;
    }
};

// Constant answers are enough because List makes its labels by name and never from a symbol.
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

// Source lines 1 to 4 of one file.
class FourLines : public OneFileSequence {
public:
    bool HasNoSource(std::uint32_t entry) const override { return entry > 4; }
};

class OgAssemblerListingTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("oglisting-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        settings_.SetObjectFormatLevel(2);
        settings_.SetObjectOutput(false);
        settings_.SetModuleName("m");
        settings_.SetAssemblerFactory(&assemblers_);
        settings_.SetObjectWriter(&writer_);
        settings_.SetRuntimeModelAttribute("__rt_version", "1");
    }
    void TearDown() override {
        // Closes the run as unsuccessful while the folder still exists, for a test that stopped
        // before List finished its output files.
        PaFinishOutputFiles(false);
        fs::remove_all(dir_);
        OutputTest::TearDown();
    }

    // A module with a function main in CODE that calls the external f, and an absolute DATA part.
    std::string List(const char* letters, const std::string& file) {
        OgSettingsConcrete settings = settings_;  // one list file per run
        // The letter picks the kind, 0 for a or A and 1 for anything else, and an upper-case
        // letter asks for the source lines as well. So "a" gives 0 without source and "B" gives 1
        // with source.
        settings.AddListFile((dir_ / file).string(), OgListFlags{static_cast<std::uint8_t>(letters[0] == 'a' || letters[0] == 'A' ? 0 : 1),
                                                                  std::isupper(static_cast<unsigned char>(letters[0])) != 0,
                                                                  false, false});
        OgOutputConcrete output(settings, facts_);
        // The source text is made up from the line number, for example "int line2;" for entry 2,
        // so no source file has to exist.
        output.SetSourceLines(DiSourcePosition(1, 0, &lines_),
                              [](const DiSourcePosition& p) { return "int line" + std::to_string(p.Entry()) + ";"; });
        OgModuleDescription module;
        module.declaredSegments = {{"CSTACK", {0x10, 2}}};
        output.BeginModule(module);
        // The downcasts hold because the settings name writer_ as the object writer, and it
        // creates nothing but ScriptPart objects.
        auto* code = static_cast<ScriptPart*>(output.CreateSegmentPart("CODE", 2, 1, OgSegmentPart::kPlain, 0));
        auto* data = static_cast<ScriptPart*>(output.CreateAbsoluteSegmentPart("REGS", 0xF0, 3, 0, 1));
        OgFrameKind* stack = output.AddStackFrameKind({"CSTACK", 3}, 0);
        // The frame kind has to be added first, since its index is the key in the table. The 2
        // comes out as "LOCFRAME CSTACK, 2, STACK".
        code->localFrame.Set(stack->Index(), 2);
        code->code = true;
        OgAsmLabel* main = output.PublicLabel("main");
        OgAsmLabel* f = output.ExternalFunctionLabel("f");
        // The sizes 2, 3 and 1 add up to the 6 bytes of CODE in the listing's tail. The call names
        // f both in its text and as callee, because the part does not parse the line.
        code->items = {{"", 0, main},
                       {"\tLD\tR0,#1", 2, nullptr, nullptr, &secondLine_},
                       {"\tCALL\tf", 3, nullptr, f},
                       {"\tRET", 1}};
        data->items = {{"", 0, output.LocalLabel("org")}, {"\tDS8\t2", 2}};
        // The listing shows LIMIT before TEN although TEN is defined first.
        output.DefineLabel(output.LocalLabel("TEN"), 10);
        output.DefineLabel(output.LocalLabel("LIMIT"), 7);  // a directive's name
        // The entry label is what makes the last directive "END main" instead of a bare END.
        output.SetEntry(main, 0);
        output.EndModule(true, true);
        // An output file takes its final place only when the run is finished with true, so the
        // file can be read only after this. An empty result means that nothing went wrong.
        EXPECT_TRUE(PaFinishOutputFiles(true).empty());
        std::ifstream in(dir_ / file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Cuts the text behind its first blank line, skipping both newlines. Without a blank line the
    // whole text comes back, so a failed comparison still shows it.
    static std::string AfterHeader(const std::string& text) {
        const std::size_t at = text.find("\n\n");
        return at == std::string::npos ? text : text.substr(at + 2);
    }

    fs::path dir_;
    ScriptWriter writer_;
    Afe1Factory assemblers_;
    NoFacts facts_;
    FourLines lines_;
    // A statement on lines 1 and 2 of the source: its code follows line 2.
    DiSimpleStatement secondLine_{kDiExpression, DiSourceRange(DiSourcePosition(1, 0, &lines_), DiSourcePosition(2, 3, &lines_))};
    OgSettingsConcrete settings_;
};

TEST_F(OgAssemblerListingTest, AFullFileIsTheModuleAsAssemblerSource) {
    const std::string text = List("a", "m.s18");
    const std::string expected =
        "        NAME m\n"
        "\n"
        "        RTMODEL \"__rt_version\", \"1\"\n"
        "\n"
        "        RSEG CSTACK:DATA:REORDER:NOROOT(1)\n"  // the stack declares itself, and only here
        "\n"
        "        EXTERN `f`\n"
        "        FUNCTION `f`,0200H\n"  // the object's attribute word: no memory attribute marked
        "        ARGFRAME CSTACK, 2, STACK\n"
        "\n"
        "LIMIT:  EQU 7\n"  // quilla takes a directive's name in the label field as the directive
        "TEN     EQU 10\n"
        "        PUBLIC main\n"
        "        FUNCTION main,021200H\n"  // and a direct call
        "        LOCFRAME CSTACK, 2, STACK\n"
        "\n"
        "        ASEGN REGS:DATA:ROOT,0f0H\n"
        "org:\n"  // also a directive's name, in any case
        "\tDS8\t2\n"
        "\n"
        "        RSEG `CODE`:CODE:REORDER:NOROOT(1)\n"  // a word of the assembler's, quoted
        "main:\n"
        "\tLD\tR0,#1\n"
        "\tCALL\tf\n"
        "        FUNCALL main, `f`\n"
        "        LOCFRAME CSTACK, 2, STACK\n"
        "        ARGFRAME CSTACK, 2, STACK\n"
        "\tRET\n"
        "\n"
        "        END main\n"
        // The tail: bytes per segment, then per memory, the counts aligned on their right edge.
        "// \n"
        "// 6 bytes in segment CODE\n"
        "// 2 bytes in segment REGS\n"
        "// 6 bytes of CODE memory\n"
        "// 2 bytes of DATA memory\n"
        "//\n"
        "//Errors: none\n"
        "//Warnings: none\n";
    EXPECT_EQ(AfterHeader(text), expected);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with a rule of 78 slashes.
    EXPECT_EQ(text.rfind("//" + std::string(76, '/'), 0), 0u);
    EXPECT_NE(text.find("List file"), std::string::npos);

    // quilla takes the file as its own source and encodes the code as the built-in assembler does.
    const quilla::MemoryRun run = quilla::AssembleInMemory({{"m.s18", text}}, {"m.s18", "-o", "m.r18"});
    // Stops the test here on failure, because looking up m.r18 below throws if quilla wrote no
    // such file.
    ASSERT_EQ(run.code, 0) << run.console;
    const std::string& object = run.written.at("m.r18");
    OgAfe1 bridge(0, 0);
    // Knows the external label f and no segments. The two lines encoded below name no label, so
    // nothing more is needed.
    struct Finder final : OgLabelFinder {
        bool FindLabel(const std::string& name, OgFoundLabel& found) override {
            found = {};
            found.flag = kOgLabelExternal;
            return name == "f";
        }
        bool ReferenceLabel(const std::string&) override { return true; }
        bool FindSegment(const std::string&, std::uint32_t&) override { return false; }
        void NoteSegment(const std::string&) override {}
    } finder;
    // Neither line has a symbol operand, so its bytes need no address filled in and can be looked
    // for in the object as they are.
    for (const char* line : {"\tLD\tR0,#1", "\tRET"}) {
        OgAsmLineRecord record(false, line);
        bridge.BeginSegment(1, 0);
        bridge.SetLineLocation(1, 0);
        bridge.AsmLine(record, finder, DiSourceRange());
        ASSERT_FALSE(record.Items().empty());
        for (const OgAsmLineItem& item : record.Items()) {
            if (item.bytes.empty()) continue;
            // The code bytes follow the record tag and its count.
            const std::string code(item.bytes.end() - item.byteCount, item.bytes.end());
            EXPECT_NE(object.find(code), std::string::npos) << line;
        }
    }
}

TEST_F(OgAssemblerListingTest, ABasicFileWithSourceHasNoCallGraphButTheCSourceAsComments) {
    const std::string text = AfterHeader(List("B", "m.s18"));
    // These directives all occur in the full listing of the same module, so their absence shows
    // what the basic kind leaves out.
    for (const char* absent : {"RTMODEL", "FUNCTION", "ARGFRAME", "LOCFRAME", "FUNCALL"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_NE(text.find("        PUBLIC main\n\n\n"), std::string::npos) << text;  // one empty line for the frames section
    EXPECT_NE(text.find("main:\n//    1 int line1;\n//    2 int line2;\n\tLD\tR0,#1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("END main\n//    3 int line3;\n//    4 int line4;\n"), std::string::npos) << text;
    // Runs List again for the variant without source, under another file name, and hands the text
    // to quilla as m.s18.
    const quilla::MemoryRun run = quilla::AssembleInMemory({{"m.s18", List("b", "n.s18")}}, {"m.s18", "-o", "m.r18"});
    EXPECT_EQ(run.code, 0) << run.console;
}

}  // namespace
