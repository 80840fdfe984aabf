#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ToolUtil/debuginfo/OgTavroCfiWriter.h"
#include "ToolUtil/debuginfo/test/CfiFixture.h"
#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/TvPut.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/OgStatementInfo.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/tavro/TvSymbolSet.h"
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "tests/e2e/joinex/LinkRun.h"
#include "tests/tavrowriter/TavroSourceLines.h"
#include "tests/tavrowriter/TavroStatementProgram.h"

// Relocatable modules laid out as the compiler writes them (names block, types, source-line
// sequence, blocks with their symbols, variables located by location lists, register lists,
// statement information, call-frame records; version 9 or 10) are linked by joinex, and the
// debugger's own reader finds in the executable what each module described, at the addresses
// the linker gave it and under the file-wide numbers of its names, types and lists.

using namespace dbginfo;

namespace {

using link_e2e::Result;
using link_e2e::Sandbox;
using tavrotest::Bytes;

constexpr std::uint32_t kDataZone = 1;
constexpr std::uint32_t kCodeZone = 2;
constexpr std::uint8_t kCodeSegmentType = (1 << 5) | 1;  // relocatable, code
constexpr std::uint8_t kTypeFunction = 20;
constexpr std::uint8_t kNameRecord = 1;
constexpr std::uint32_t kNoName = 0xFFFFFFFF;
constexpr std::uint32_t kInt = 6;
constexpr std::uint32_t kUnsignedChar = 1;

// A location-list entry of a module's symbol record.
struct Location {
    std::uint32_t start = 0;  // offset in segment 0
    std::uint8_t kind = 0;
    std::uint32_t index = 0;
    std::uint32_t value = 0;
};

// Writes one relocatable module record by record, in the compiler's order; index numbers in the
// width of the module's version.
class ModuleWriter {
public:
    ModuleWriter(std::string name, std::uint8_t version) : name_(std::move(name)), version_(version) {
        out_ = {tavro::t_beg_pgm, version_, 0, 0x10, 17, 12, 126};
        TvPutString8(name_, out_);
        out_.insert(out_.end(), {tavro::t_version, version_, std::uint8_t(version_ == 9 ? 1 : 0), 0, 0});
        out_.push_back(tavro::t_aux);
        TvPut16(0, out_);
        out_.push_back(tavro::t_aux_1);
        TvPut16(0x0800, out_);
        TvPutString8("", out_);
        out_.insert(out_.end(), {tavro::t_debug, 5});
    }

    void Num(std::uint32_t value, Bytes& out) const {
        if (version_ >= 10)
            TvPutULeb(value, out);
        else
            TvPut16(value, out);
    }
    void Leb(std::uint8_t tag, const Bytes& body) {
        out_.push_back(tag);
        TvPutULeb(body.size(), out_);
        out_.insert(out_.end(), body.begin(), body.end());
    }
    std::uint32_t Name(const std::string& text, std::uint32_t parent = kNoName) {
        Bytes body{kNameRecord};
        TvPut32(static_cast<std::uint32_t>(text.size()), body);
        body.insert(body.end(), text.begin(), text.end());
        TvPut32(parent, body);
        out_.push_back(tavro::t_scoped_name);
        TvPut32(static_cast<std::uint32_t>(body.size()), out_);
        out_.insert(out_.end(), body.begin(), body.end());
        return names_++;
    }
    std::uint32_t FunctionType(std::uint32_t result) {
        out_.push_back(tavro::t_type);
        Num(types_, out_);
        out_.push_back(kTypeFunction);
        Num(result, out_);
        out_.insert(out_.end(), {0, 0});  // flags, no parameters
        return types_++;
    }
    void CodeSegment() {
        out_.push_back(tavro::t_seg);
        out_.push_back(0);
        Num(0, out_);
        out_.push_back(kCodeSegmentType);
        TvPutString8("CODE", out_);
    }
    void Symbol(std::uint8_t kind, std::uint32_t offset, std::uint32_t name, std::uint32_t type,
                const std::vector<Location>& locations = {}) {
        Bytes rest{kind};
        Num(0, rest);
        TvPut32(offset, rest);
        TvPut32(name, rest);
        Num(type, rest);
        TvPut16(static_cast<std::uint32_t>(locations.size()), rest);
        for (const Location& location : locations) {
            Num(0, rest);
            TvPut32(location.start, rest);
            rest.push_back(location.kind);
            Num(location.index, rest);
            TvPut32(location.value, rest);
        }
        rest.push_back(0);
        out_.push_back(tavro::t_symbol_def2);
        TvPut32(static_cast<std::uint32_t>(rest.size()), out_);
        out_.insert(out_.end(), rest.begin(), rest.end());
    }
    // The function record after a function's symbol, with empty argument and local frame lists.
    void Function(std::uint16_t number) {
        out_.push_back(tavro::t_sub_def_func);
        TvPut16(number, out_);
        TvPut16(0, out_);
        TvPut16(1, out_);
        TvPut32(0, out_);
        out_.insert(out_.end(), {0, 0});
        for (int i = 0; i < 2; ++i) {
            out_.push_back(tavro::t_count);
            TvPut32(0, out_);
        }
    }
    void PartStart() {
        out_.push_back(tavro::t_org_rel1);
        Num(0, out_);
        TvPut32(0, out_);
    }
    void Code(const Bytes& bytes) {
        for (std::uint8_t byte : bytes) out_.insert(out_.end(), {tavro::t_abs_8, byte});
    }
    void BlockBegin(std::uint32_t name, std::uint32_t symbols) {
        out_.push_back(tavro::t_count);
        TvPut32(symbols, out_);
        out_.push_back(tavro::t_block_begin3);
        TvPut32(name, out_);
        Leb(tavro::t_source_range1, {1, 0, 1, 0});
    }
    void BlockEnd() { out_.push_back(tavro::t_block_end); }
    void Raw(const Bytes& bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

    Bytes Finish() {
        out_.push_back(tavro::t_end);
        TvPutCheckValue(0, out_);
        out_.push_back(tavro::TvFileTag::kFileEnd);
        return out_;
    }

private:
    std::string name_;
    std::uint8_t version_;
    Bytes out_;
    std::uint32_t names_ = 0;
    std::uint32_t types_ = 100;
};

Bytes LineSequence(const std::string& file) {
    tavrotest::TavroSourceLines lines;
    lines.AddFile({file, 0, {0, 0, 12, 1, 1, 126}, 0});
    lines.Enter(1, 0);
    return lines.Payload();
}

// One module with one function of `code` at offset 0 of CODE: the function's block holds the
// variables, its statement program has a row per `rows` entry (code offset, line), and its
// call-frame block covers the code. `shared` adds a multi-weak (or weak) label at offset 0.
struct FunctionModule {
    std::string module;
    std::string function;
    Bytes code;
    std::vector<std::pair<std::uint32_t, std::int32_t>> rows;
    bool withPair = false;  // a variable in the register pair R2:R3 from offset 2 on
    std::uint8_t sharedKind = 0;
};

Bytes WriteModule(const FunctionModule& m, std::uint8_t version) {
    ModuleWriter w(m.module, version);
    w.Leb(tavro::t_source_line_sequence, LineSequence("/src/" + m.module + ".c"));
    const std::uint32_t function = w.Name(m.function);
    const std::uint32_t local = w.Name("local", function);
    const std::uint32_t reg = w.Name("reg", function);
    const std::uint32_t pair = m.withPair ? w.Name("pair", function) : kNoName;
    const std::uint32_t shared = m.sharedKind ? w.Name("shared") : kNoName;
    const std::uint32_t type = w.FunctionType(kInt);
    w.CodeSegment();

    CfiFixture cfi;
    OgTavroCfiWriter frames;
    Bytes cfiRecords;
    frames.WriteCommon(cfi.common, cfiRecords);
    w.Raw(cfiRecords);
    if (m.withPair) w.Leb(tavro::t_resource_tuple, tavrotest::ResourceTupleBody({2, 3}));

    w.Symbol(tavro::TvSymbolKind::kPublicSegment, 0, function, type);
    w.Function(0);
    if (m.sharedKind) w.Symbol(m.sharedKind, 0, shared, 0);

    w.PartStart();
    w.BlockBegin(function, m.withPair ? 3 : 2);
    // local: two bytes below the frame address (frame kind 0) over the whole function.
    w.Symbol(tavro::TvSymbolKind::kFrame, 0, local, kInt, {{0, 25, 0, 0xFFFE}});
    // reg: in R1 (resource 1 of the names block) over the whole function.
    w.Symbol(tavro::TvSymbolKind::kFrame, 0, reg, kUnsignedChar, {{0, 27, 1, 0}});
    if (m.withPair)
        w.Symbol(tavro::TvSymbolKind::kFrame, 0, pair, kInt,
                 {{0, tavro::TvSymbolKind::kNoLocation, 0, 0}, {2, tavro::TvSymbolKind::kRegister, 6, 0}});
    w.Code(m.code);
    w.BlockEnd();

    Bytes block;
    frames.WriteBlock(OgCallFrameInfo(cfi.common, static_cast<std::uint32_t>(m.code.size()), m.function), function,
                      block);
    w.Raw(block);
    w.Leb(tavro::t_statement_info, tavrotest::StatementCommonPayload(tavrotest::StatementCommon{}));
    tavrotest::TavroStatementProgram program(0, static_cast<std::uint32_t>(m.code.size()), function + 1);
    for (const auto& [offset, line] : m.rows) program.Row(offset, line, 1, 5);
    w.Leb(tavro::t_statement_info, program.Payload());
    return w.Finish();
}

struct JoinexDebugRecords : ::testing::Test {
    void SetUp() override {
        target.AddZone({kDataZone, "DATA", 0, 0xFFFF, 8, true});
        target.AddZone({kCodeZone, "CODE", 0, 0xFFFF, 8, true});
        target.memoryTypeZone = {{1, kCodeZone}, {3, kDataZone}};
        target.registers = {{"R0", {kDataZone, 0}}, {"R1", {kDataZone, 1}}, {"R2", {kDataZone, 2}},
                            {"R3", {kDataZone, 3}}, {"R2:R3", {kDataZone, 2}}, {"SP", {kDataZone, 0x10}},
                            {"PC", {kDataZone, 0x20}}};
        target.Poke({kDataZone, 0x10}, {0x00, 0x80});
        previousFactory = DuSetReaderFactory(&DuTavroReader);
        previousHandler = GeSetInternalErrorHandler([](const char*) {});
        InitDebugInfo();
        InitContexts();
        box.Write("lnk.xcl", "-Z(CODE)CODE=1000-1FFF\n");
    }
    void TearDown() override {
        FreeContexts();
        FreeDebugInfo();
        DuSetReaderFactory(previousFactory);
        GeSetInternalErrorHandler(previousHandler);
    }
    void WriteFile(const std::string& name, const Bytes& bytes) {
        box.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    DuTavroInfo& Model() {
        auto* model = dynamic_cast<DuTavroInfo*>(&DuCurrentModel());
        EXPECT_NE(model, nullptr);
        return *model;
    }
    const PaSymbol* Find(const std::string& name) {
        for (const PaSymbol* symbol : Model().SymbolSet().Symbols())
            if (symbol->Name() == name) return symbol;
        return nullptr;
    }
    Sandbox box;
    FakeTarget target;
    DuReaderFactory previousFactory = nullptr;
    GeInternalErrorHandler previousHandler = nullptr;
};

struct JoinexDebugRecordsByVersion : JoinexDebugRecords, ::testing::WithParamInterface<std::uint8_t> {};

const FunctionModule kFirst{"first", "main", {0xFF, 0xFF, 0xFF, 0xAF}, {{0, 3}, {2, 4}}, false, 0};
const FunctionModule kSecond{"second", "helper", {0x0C, 0x01, 0xAF}, {{0, 7}, {1, 9}}, true, 0};

TEST_P(JoinexDebugRecordsByVersion, SymbolsTypesStatementsAndVariablesReachTheDebugger) {
    const std::uint8_t version = GetParam();
    FunctionModule first = kFirst;
    FunctionModule second = kSecond;
    // Version 10 allows multi-weak labels: both modules define one, the first definition holds.
    if (version >= 10) first.sharedKind = second.sharedKind = tavro::TvSymbolKind::kPublicMultiWeak;
    WriteFile("first.r18", WriteModule(first, version));
    WriteFile("second.r18", WriteModule(second, version));
    const Result r = box.Tool("joinex", {"first.r18", "second.r18", "-f", "lnk.xcl", "-r", "-o", "app.d18"});
    ASSERT_EQ(r.code, 0) << r.out;
    std::istringstream file(box.Read("app.d18"));
    ASSERT_EQ(LoadDebugInfo("app.d18", file, 0), 0);
    DuTavroInfo& model = Model();

    // main at 0x1000 (four bytes), helper behind it at 0x1004; each is a function of its type.
    EXPECT_EQ(target.Peek({kCodeZone, 0x1000}, 7), (Bytes{0xFF, 0xFF, 0xFF, 0xAF, 0x0C, 0x01, 0xAF}));
    struct Function {
        const char* name;
        std::uint32_t address;
    };
    for (const Function& f : {Function{"main", 0x1000}, Function{"helper", 0x1004}}) {
        const PaSymbol* symbol = Find(f.name);
        ASSERT_NE(symbol, nullptr) << f.name;
        DcLocation at;
        ASSERT_TRUE(model.SymbolLocation(symbol, at)) << f.name;
        EXPECT_EQ(at, DcLocation(kCodeZone, f.address)) << f.name;
        EXPECT_NE(dynamic_cast<const PaFunctionSymbol*>(symbol), nullptr) << f.name;
    }
    if (version >= 10) {
        const PaSymbol* shared = Find("shared");
        ASSERT_NE(shared, nullptr);
        DcLocation at;
        ASSERT_TRUE(model.SymbolLocation(shared, at));
        EXPECT_EQ(at, DcLocation(kCodeZone, 0x1000));
    }

    // Each function's statement program stands at its address, names its function, and its
    // rows give the lines of its own module's file (the sequence enters the file at its entry 1:
    // entry e is line e - 1).
    struct Row {
        std::uint32_t address;
        std::uint32_t line;
        const char* function;
        const char* file;
    };
    for (const Row& row : {Row{0x1002, 3, "main", "first.c"}, Row{0x1005, 8, "helper", "second.c"}}) {
        std::vector<const DuStatInfo::Program*> programs;
        ASSERT_EQ(model.StatementsAtLocation({kCodeZone, row.address}, programs), 1) << std::hex << row.address;
        const OgStatementInfo& info = *programs[0]->info;
        ASSERT_NE(info.Function(), nullptr);
        EXPECT_EQ(info.Function()->Name(), row.function);
        const std::uint32_t offset = row.address - static_cast<std::uint32_t>(programs[0]->base.GetAddress());
        const OgStatementStep step = info.StepAt(info.StepIndexAt(offset));
        EXPECT_EQ(step.PrimaryRange().Start().Line(), row.line) << std::hex << row.address;
        ASSERT_NE(step.PrimaryRange().Start().File(), nullptr);
        const std::string name = step.PrimaryRange().Start().File()->Name();
        EXPECT_EQ(name.substr(name.size() - std::string(row.file).size()), row.file);
    }

    // Stopped in helper with SP 0x80: the frame address is SP + 2, so local is at 0x80; reg is
    // R1; from helper's third byte on pair lives in R2:R3.
    target.Poke({kDataZone, 0x80}, {0xAB, 0xCD});
    target.Poke({kDataZone, 1}, {0x5A});
    target.Poke({kDataZone, 2}, {0x12, 0x34});
    target.pc = {kCodeZone, 0x1006};
    target.Poke({kDataZone, 0x20}, {0x10, 0x06});
    const DuContext& context = DuContext::Global();
    ASSERT_NE(context.GetFunction(), nullptr);
    EXPECT_EQ(context.GetFunction()->Name(), "helper");
    const DuVarInfo& variables = *model.VarInfo();
    std::vector<const PaSymbol*> locals;
    for (const PaSymbol* symbol : model.SymbolSet().Symbols())
        if (symbol->Name() == "local" || symbol->Name() == "reg" || symbol->Name() == "pair") locals.push_back(symbol);
    EXPECT_EQ(locals.size(), 5u);  // local and reg in both functions, pair in helper
    struct Variable {
        const char* name;
        Bytes expected;
    };
    for (const Variable& v : {Variable{"local", {0xAB, 0xCD}}, Variable{"reg", {0x5A}}, Variable{"pair", {0x12, 0x34}}}) {
        bool read = false;
        for (const PaSymbol* symbol : locals) {
            if (symbol->Name() != v.name) continue;
            DuVariableSymbol::Info info;
            variables.DescribeVariableLocation(symbol, &context, info);
            if (!info.valid) continue;  // main's variable, outside its function
            Bytes bytes(v.expected.size());
            ASSERT_EQ(variables.ReadBytes(symbol, 0, static_cast<std::uint32_t>(bytes.size()), bytes.data(), context), 0)
                << v.name;
            EXPECT_EQ(bytes, v.expected) << v.name;
            read = true;
        }
        EXPECT_TRUE(read) << v.name;
    }
    // Before its third byte pair has no location.
    target.pc = {kCodeZone, 0x1004};
    for (const PaSymbol* symbol : locals) {
        if (symbol->Name() != "pair") continue;
        DuVariableSymbol::Info info;
        variables.DescribeVariableLocation(symbol, &context, info);
        EXPECT_FALSE(info.valid && info.located);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, JoinexDebugRecordsByVersion, ::testing::Values(9, 10));

// A multi-weak label needs a version-10 module: in a version-9 module it is refused, and
// nothing is written.
TEST_F(JoinexDebugRecords, MultiWeakLabelsNeedVersionTen) {
    FunctionModule first = kFirst;
    first.sharedKind = tavro::TvSymbolKind::kPublicMultiWeak;
    WriteFile("first.r18", WriteModule(first, 9));
    const Result r = box.Tool("joinex", {"first.r18", "-f", "lnk.xcl", "-r", "-o", "app.d18"});
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.out.find("multi-weak symbol shared in a module of format version 9"), std::string::npos) << r.out;
    EXPECT_FALSE(box.Exists("app.d18"));
}

}  // namespace
