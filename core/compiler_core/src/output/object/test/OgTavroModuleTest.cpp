#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/tavro/TvRecordTags.h"
#include "assembler/AsmMemoryRun.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgModuleFunctions.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgSymbolFacts.h"
#include "core/compiler_core/src/output/object/OgSegmentPart.h"
#include "core/compiler_core/src/output/test/OutputTestSupport.h"
#include "core/compiler_core/src/path/PaRunFiles.h"
#include "core/compiler_core/src/target/asmbridge/OgObjectOutputSetup.h"
#include "tools/joinex/JxObjectReader.h"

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

class OgTavroModuleTest : public OutputTest {
protected:
    void SetUp() override {
        OutputTest::SetUp();
        dir_ = fs::temp_directory_path() / ("ogtavro-" + std::to_string(::getpid()));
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
}

}  // namespace
