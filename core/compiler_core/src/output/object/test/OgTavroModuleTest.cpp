#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "assembler/AsmMemoryRun.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgSymbolFacts.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/output/test/OutputTestSupport.h"
#include "core/compiler_core/src/path/PaRunFiles.h"
#include "core/compiler_core/src/target/asmbridge/OgObjectOutputSetup.h"
#include "tools/joinex/JxDiagnostics.h"
#include "tools/joinex/JxLinker.h"
#include "tools/joinex/JxObjectReader.h"
#include "tools/joinex/JxOptions.h"

// A module written through the compiler's object writer, from segment parts filled with
// assembler lines, holds the code and relocation records quilla writes for the same lines: the
// assembler file of the same module is assembled by quilla, both objects are read by the
// linker's reader, and every segment's records and every public symbol are compared.

namespace fs = std::filesystem;

namespace {

class NoSymbols final : public OgSymbolFacts {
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

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

joinex::Module ReadModule(const std::string& bytes, const std::string& name) {
    const joinex::Bytes data(bytes.begin(), bytes.end());
    std::vector<joinex::Module> modules = joinex::ReadObjectFile(data, name);
    EXPECT_EQ(modules.size(), 1u) << name;
    return modules.empty() ? joinex::Module() : modules.front();
}

// The name a location or a reference stands for: the segment's name (absolute segments are
// placed memory like the assembler's absolute part), or an external's name.
std::string SegmentName(const joinex::Module& m, std::int32_t segment) {
    if (segment < 0 || static_cast<std::size_t>(segment) >= m.segments.size()) return "<absolute>";
    const joinex::SegmentDecl& decl = m.segments[static_cast<std::size_t>(segment)];
    return decl.absolute ? "<absolute>" : decl.name;
}

std::uint32_t Address(const joinex::Module& m, std::int32_t segment, std::uint32_t offset) {
    if (segment >= 0 && static_cast<std::size_t>(segment) < m.segments.size() &&
        m.segments[static_cast<std::size_t>(segment)].absolute)
        return m.segments[static_cast<std::size_t>(segment)].start + offset;
    return offset;
}

// Every element of the module's code program, one text per element, by the segment it fills.
std::map<std::string, std::vector<std::string>> Program(const joinex::Module& m) {
    std::map<std::string, std::vector<std::string>> program;
    for (const joinex::Element& e : m.program) {
        std::ostringstream text;
        text << Address(m, e.segment, e.offset) << ' ' << int(e.kind) << ' ' << int(e.code) << ' ' << int(e.width)
             << ' ';
        const bool operand = e.kind == joinex::Element::Kind::Operator;
        if (operand && (e.code == tavro::t_push_rel || e.code == tavro::t_push_sfb || e.code == tavro::t_push_sfe))
            text << SegmentName(m, static_cast<std::int32_t>(e.a));
        else if (operand && e.code == tavro::t_push_ext)
            text << (m.External(e.a) ? m.External(e.a)->name : "?");
        else
            text << e.a;
        // A range check's message names the source line: the assembler file's for quilla, the C
        // source's for the compiler.
        std::string message = e.text;
        if (const auto file = message.find(" File: "); file != std::string::npos)
            message.erase(file, message.find('\n', file) - file);
        text << ' ' << e.b << " '" << message << "'";
        for (std::uint8_t byte : e.data) text << ' ' << int(byte);
        program[SegmentName(m, e.segment)].push_back(text.str());
    }
    return program;
}

std::map<std::string, std::string> PublicSymbols(const joinex::Module& m) {
    std::map<std::string, std::string> symbols;
    for (const joinex::Symbol& s : m.symbols)
        if (s.IsPublic())
            symbols[s.name] = std::to_string(s.kind) + " " + (s.IsRelocatable() ? SegmentName(m, s.segment) : "") + " " +
                              std::to_string(Address(m, s.IsRelocatable() ? std::int32_t(s.segment) : -1, s.value));
    return symbols;
}

// The bytes of a link of the modules, by address: each memory type's segments placed in a
// region of their own, absolute parts where they stand.
std::map<std::uint32_t, std::uint8_t> LinkedImage(std::vector<joinex::Module> modules) {
    joinex::Options options;
    std::map<std::uint8_t, std::set<std::string>> segmentsOfType;
    for (const joinex::Module& m : modules)
        for (const joinex::SegmentDecl& decl : m.segments)
            if (decl.declared && !decl.absolute) segmentsOfType[decl.typeCode].insert(decl.name);
    for (const auto& [code, names] : segmentsOfType) {
        joinex::Placement placement;
        placement.typeCode = code;
        for (const std::string& name : names) placement.segments.push_back({name, ""});
        const std::uint32_t start = 0x1000u * (code + 1u);
        placement.ranges = {{start, start + 0xFFF}};
        options.placements.push_back(placement);
    }
    std::vector<std::string> problems;
    joinex::Diagnostics diagnostics([&](char, int, const std::string& line) { problems.push_back(line); });
    joinex::Linker linker(options, diagnostics);
    linker.AddModules(std::move(modules));
    linker.Link();
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    std::map<std::uint32_t, std::uint8_t> image;
    for (const joinex::LinkedSegment& segment : linker.Segments())
        for (std::size_t i = 0; i < segment.content.size(); ++i) image[segment.address + static_cast<std::uint32_t>(i)] = segment.content[i];
    for (const joinex::Linker::AbsoluteBytes& part : linker.AbsoluteParts())
        for (std::size_t i = 0; i < part.bytes.size(); ++i) image[part.address + static_cast<std::uint32_t>(i)] = part.bytes[i];
    return image;
}

class OgTavroModuleTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        // The run's file registry refuses to write a path twice in one process: a folder per test.
        dir_ = fs::temp_directory_path() /
               ("ogtavro-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        settings_.SetObjectFormatLevel(2);
        settings_.SetObjectOutput(true);
        settings_.SetObjectFile((dir_ / "m.r18").string());
        settings_.SetModuleName("m");
        settings_.AddListFile((dir_ / "m.s18").string(), OgListFlags{0, false, false, false});
        OgRegisterObjectOutput(settings_, 0);
    }
    void TearDown() override {
        PaFinishOutputFiles(false);
        fs::remove_all(dir_);
        OutputTest::TearDown();
    }

    // A generated line, sized by the built-in assembler as code generation sizes it.
    static void Line(OgSegmentPart* part, const std::string& text) { part->AddLine(text, part->MeasureLine(text)); }

    fs::path dir_;
    NoSymbols facts_;
    OgSettingsConcrete settings_;
};

TEST_F(OgTavroModuleTest, SegmentRecordsAndPublicSymbolsAreQuillasForTheSameLines) {
    {
        OgOutputConcrete output(settings_, facts_);
        output.BeginModule({});
        OgAsmLabel* main = output.PublicLabel("main");
        OgAsmLabel* loop = output.LocalLabel("loop");
        OgAsmLabel* table = output.PublicLabel("table");
        OgAsmLabel* shared = output.PublicLabel("shared");
        OgAsmLabel* vector = output.LocalLabel("vector");
        OgAsmLabel* ext = output.ExternalFunctionLabel("ext_f");
        OgAsmLabel* data = output.ExternalLabel("ext_d");

        OgSegmentPart* code = output.CreateSegmentPart("CODE", 0, 1, OgSegmentPart::kPlain, 1);
        code->BeginFunction(main, 0, {}, {}, {}, false, false, false, 0);
        Line(code, "\tLD\tR0,#5");
        code->DefineLabel(loop, 0);
        Line(code, "\tLD\tR1," + data->AsmName());
        code->AddCall({}, ext, {});
        Line(code, "\tCALL\t" + ext->AsmName());
        Line(code, "\tLDW\tRR4,#" + table->AsmName() + "+2");
        Line(code, "\tJP\tNZ," + loop->AsmName());
        Line(code, "\tRET");

        OgSegmentPart* consts = output.CreateSegmentPart("NEAR_C", 2, 2, OgSegmentPart::kAlignSorted, 0);
        consts->DefineLabel(table, 0);
        Line(consts, "\tDB\t1,2,3");
        Line(consts, "\tDW\t" + main->AsmName());
        Line(consts, "\tDW\tSFE(CODE)");
        Line(consts, "\tDW\t" + data->AsmName() + "+1");

        OgSegmentPart* absolute = output.CreateAbsoluteSegmentPart("INTVEC", 0x100, 1, 0, 1);
        absolute->DefineLabel(vector, 0);
        Line(absolute, "\tDW\t" + main->AsmName());
        Line(absolute, "\tDB\t0x55");

        OgSegmentPart* common = output.CreateCommonSegmentPart("COMN", 0, 0, 3, 1);
        Line(common, "\tDB\t7,8");
        common->DefineLabel(shared, 0);
        Line(common, "\tDS\t4");
        output.EndModule(true, true);
    }
    ASSERT_TRUE(PaFinishOutputFiles(true).empty());
    for (const auto& seen : capture_.seen)
        if (seen.kind <= MsMessage::Warning) ADD_FAILURE() << seen.text;

    const std::string file = ReadFile(dir_ / "m.s18");
    quilla::MemoryRun run = quilla::AssembleInMemory({{"m.s18", file}}, {"m.s18", "-o", "q.r18"});
    ASSERT_EQ(run.code, 0) << run.console << file;
    const joinex::Module ours = ReadModule(ReadFile(dir_ / "m.r18"), "m.r18");
    const joinex::Module quillas = ReadModule(run.written["q.r18"], "q.r18");

    const auto program = Program(ours);
    EXPECT_EQ(program, Program(quillas)) << file;
    for (const char* segment : {"CODE", "NEAR_C", "COMN", "<absolute>"}) EXPECT_EQ(program.count(segment), 1u) << segment;
    EXPECT_EQ(PublicSymbols(ours), PublicSymbols(quillas));
    EXPECT_EQ(PublicSymbols(ours).size(), 3u);

    // Linked with a module that defines the externals, both place the same bytes everywhere.
    const std::string helper = "        NAME helper\n        PUBLIC ext_f\n        PUBLIC ext_d\n"
                               "ext_d   EQU 42H\n        RSEG CODE:CODE:NOROOT\next_f:  RET\n        END\n";
    quilla::MemoryRun other = quilla::AssembleInMemory({{"h.s18", helper}}, {"h.s18", "-o", "h.r18"});
    ASSERT_EQ(other.code, 0) << other.console;
    const joinex::Module helperModule = ReadModule(other.written["h.r18"], "h.r18");
    const auto linked = LinkedImage({ours, helperModule});
    EXPECT_EQ(linked, LinkedImage({quillas, helperModule}));
    // The absolute part's first word is main's address: the start of the code region.
    std::uint32_t codeStart = 0;
    for (const joinex::SegmentDecl& decl : ours.segments)
        if (decl.declared && decl.name == "CODE") codeStart = 0x1000u * (decl.typeCode + 1u);
    ASSERT_TRUE(linked.count(0x100) && linked.count(0x101));
    EXPECT_EQ((linked.at(0x100) << 8) | linked.at(0x101), codeStart);
}

// A version-10 module: the version record's patch number says a multiply-defined weak label
// is in it, weak parts give their public labels the weak kinds, the entry is a label's offset,
// and the file ends after the check value with its end byte.
TEST_F(OgTavroModuleTest, VersionTenModuleWithWeakLabelsAndAnEntry) {
    settings_.SetObjectFormatLevel(3);
    settings_.listFiles.clear();
    {
        OgOutputConcrete output(settings_, facts_);
        output.BeginModule({});
        OgAsmLabel* start = output.PublicLabel("start");
        OgSegmentPart* code = output.CreateSegmentPart("CODE", 0, 1, OgSegmentPart::kPlain, 1);
        code->DefineLabel(start, 0);
        Line(code, "\tNOP");
        Line(code, "\tRET");
        OgSegmentPart* weak = output.CreateSegmentPart("CODE", 0, 1, 1, OgSegmentPart::kPlain, 0);
        weak->DefineLabel(output.PublicLabel("weak"), 0);
        Line(weak, "\tRET");
        OgSegmentPart* multi = output.CreateSegmentPart("CODE", 0, 1, 2, OgSegmentPart::kPlain, 0);
        multi->DefineLabel(output.PublicLabel("multi"), 0);
        Line(multi, "\tRET");
        output.SetEntry(start, 1);
        output.EndModule(true, true);
    }
    ASSERT_TRUE(PaFinishOutputFiles(true).empty());
    const std::string bytes = ReadFile(dir_ / "m.r18");
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\x01\x0A", 2));
    const std::string version("\xBD\x0A\x00\x01\x00", 5);  // major 10, minor 0, patch 1, no size table
    EXPECT_EQ(bytes.substr(7 + 1 + 1, 5), version);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes.back()), tavro::TvFileTag::kFileEnd);

    // The linker's reader checks the check value and the records' fields.
    const joinex::Module m = ReadModule(bytes, "m.r18");
    std::map<std::string, int> kinds;
    for (const joinex::Symbol& s : m.symbols) kinds[s.name] = s.kind;
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"multi", 29}, {"start", 2}, {"weak", 24}}));
    EXPECT_EQ(m.entry, joinex::Module::Entry::Relocatable);
    EXPECT_EQ(SegmentName(m, static_cast<std::int32_t>(m.entrySegment)), "CODE");
    EXPECT_EQ(m.entryOffset, 1u);
}

// What the object format cannot hold ends the compilation with the format's limit error, and
// no object file is left. The errors stay counted in the process: this test comes last, and the
// frame, refused as an error of the program before the object pass, is the last case.
TEST_F(OgTavroModuleTest, AValueTheFormatCannotHoldEndsTheCompilationAndWritesNothing) {
    struct Case {
        const char* what;
        std::uint32_t frame;
        std::uint8_t weakKind;
        const char* error;
    };
    const Case cases[] = {
        {"a multiply-defined weak label below version 10", 2, 2, "Cannot use Multweak symbols in TAVRO before 10.0.1"},
        {"a frame of 64 KiB", 0x10000, 0, "Object format limit exceeded (value 65536 > 65535)"},
    };
    settings_.listFiles.clear();
    for (const Case& c : cases) {
        const fs::path object = dir_ / (std::string(c.what, 3) + ".r18");
        settings_.SetObjectFile(object.string());
        const std::string text = Ending([&] {
            OgOutputConcrete output(settings_, facts_);
            output.BeginModule({});
            OgFrameKind* stack = output.AddStackFrameKind({"CSTACK", 3}, 0);
            OgSegmentPart* frames = output.CreateSegmentPart("CSTACK", 0, 3, OgSegmentPart::kPlain, 0);
            Line(frames, "\tDS\t2");
            OgFrameTable arguments;
            arguments.Set(stack->Index(), c.frame);
            OgSegmentPart* code = output.CreateSegmentPart("CODE", 0, 1, c.weakKind, OgSegmentPart::kPlain, 1);
            code->BeginFunction(output.PublicLabel("f"), 0, arguments, {}, {}, false, false, false, 0);
            Line(code, "\tRET");
            output.EndModule(true, true);
        });
        EXPECT_NE(text.find(c.error), std::string::npos) << c.what << ": " << text;
        PaFinishOutputFiles(false);
        EXPECT_FALSE(fs::exists(object)) << c.what;
    }
}

}  // namespace
