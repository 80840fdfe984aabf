#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolUtil/debuginfo/test/CfiFixture.h"
#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "ToolUtil/tavroformat/TvChecksum.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSymbol.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/tavro/TvDescrambler.h"
#include "debugger/kernel/tavro/TvSymbolSet.h"
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"
#include "debugger/kernel/tavroinfo/DuTavroVarInfo.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "tests/tavrowriter/TavroExeWriter.h"

using namespace dbginfo;

namespace {

using namespace tavrotest;

constexpr std::uint32_t kDataZone = 1;
constexpr std::uint32_t kCodeZone = 2;

// The name indices of the program the fixtures describe.
struct Names {
    std::uint32_t main = 0;
    std::uint32_t counter = 0;
    std::uint32_t start = 0;
    std::uint32_t local = 0;
    std::uint32_t held = 0;
    std::uint32_t mainType = 0;
    std::uint32_t block = 0;
    std::uint32_t inner = 0;
};

// What a fixture changes in the standard program.
struct Shape {
    std::array<std::uint8_t, 4> secondAbsVar = {0, 0, 0x80, 0};
    std::array<std::uint8_t, 4> firstAbsVar = {0, 0, 0x80, 0};
    std::array<std::uint8_t, 6> header = {0, 0, 0, 0, 0, 0};
    Bytes code = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    std::string mapped = "first";
    // main's last four code bytes form a lexical block that declares `inner`, four bytes below
    // the frame address.
    bool innerBlock = false;
    // counter is an unsigned char kept in R3 over main's CODE 0x104 to 0x105, at home again from
    // 0x106 on.
    bool cachedCounter = false;
    // No call-frame records, so no names block for frame and register locations.
    bool noFrames = false;
    // The frame sizes main's record lists.
    std::vector<FrameSize> mainFrameSizes;
    // held is an int in the register pair R2:R3: register number 1 names the file's second
    // resource-tuple record (the first one does not decode), not R1.
    bool heldInPair = false;
};

// A program of two modules: "app" with main (a function with call-frame and statement
// information and eight code bytes at CODE 0x100), a global int counter at DATA 0x20, a macro
// and the module records the drivers ask for; and "?ABS_ENTRY_MOD" with the label start.
Bytes Program(TavroExeWriter& w, Names& n, const Shape& shape = Shape{}) {
    n.main = w.AddName("main");
    n.counter = w.AddName("counter");
    n.start = w.AddName("start");
    n.local = w.AddName("local", n.main);
    n.held = w.AddName("held", n.main);
    n.mainType = w.AddFunctionType(BasicType::kInt, {});
    if (shape.innerBlock) {
        n.block = w.AddBlockName(n.main, 1);
        n.inner = w.AddName("inner", n.block);
    }
    w.AddOverloadName(n.main, n.mainType);
    w.SetFileHeaderBytes(shape.header);
    w.AddMappedName("who", shape.mapped);
    w.AddSegmentInfo({{MemoryType::kCode, 0, "CODE", {{0x100, 0x20}}}, {MemoryType::kData, 0, "DATA", {{0x20, 2}}}});
    w.AddMacroGroup(7, {{"A", "1"}, {"B", "two"}});
    w.AddResourceTuple({1, 2, 3});
    if (shape.heldInPair) w.AddResourceTuple(ResourceTupleBody({2, 3}));

    CfiFixture cfi;
    OgCallFrameInfo frames(cfi.common, 8, std::string("main"));

    TavroSourceLines lines;
    lines.AddFile({"/src/main.c", 0, {0, 0, 12, 1, 1, 126}, 1});
    lines.Enter(1, 0);

    TavroExeWriter::Module& m = w.AddModule("app");
    m.SetDebug(5);
    m.SetAux(1);
    m.SetAux1(0x0800, "opt");
    m.AddAbsVar(shape.firstAbsVar);
    m.AddAbsVar(shape.secondAbsVar);
    m.AddMacro("VERSION", "3");
    m.AddMacroGroupRef(7);
    m.AddSourceLines(lines);
    if (shape.mainFrameSizes.empty()) {
        m.AddFunction(n.main, n.mainType, MemoryType::kCode, 0x100);
    } else {
        SymbolRecord main;
        main.place = static_cast<std::uint8_t>(OgSegmentConstants::KindCode(MemoryType::kCode));
        main.value = 0x100;
        main.name = n.main;
        main.type = n.mainType;
        main.functionAttributes = 0;
        main.frameSizes = shape.mainFrameSizes;
        m.AddSymbol(main);
    }
    if (!shape.cachedCounter) m.AddVariable(n.counter, BasicType::kInt, MemoryType::kData, 0x20);
    m.SetLocation(MemoryType::kCode, 0x100);
    if (!shape.noFrames) m.AddCallFrameInfo(frames, n.main);
    if (shape.cachedCounter) {
        // Live ranges count from the position at which the symbol record stands; the register
        // range needs the names block that the call-frame records bring.
        SymbolRecord counter;
        counter.place = static_cast<std::uint8_t>(OgSegmentConstants::KindCode(MemoryType::kData));
        counter.value = 0x20;
        counter.name = n.counter;
        counter.type = BasicType::kUnsignedChar;
        counter.ranges = {{MemoryType::kCode, 0x104, StorageClass::kRegister, 0, 0, 3},
                          {MemoryType::kCode, 0x106, StorageClass::kPublicAbsolute, 0, counter.place, 0x20}};
        m.AddSymbol(counter);
    }
    m.AddStatementCommon(StatementCommon{});
    TavroStatementProgram program(0, 8, n.main + 1);
    program.Row(0, 1, 1, 5);
    program.Row(4, 2, 1, 5);
    m.AddStatementProgram(program);
    m.BeginBlock(n.main, SourceRange{1, 0, 1, 0});
    m.AddFrameVariable(n.local, BasicType::kInt, -2);
    if (shape.heldInPair)
        m.AddRegisterVariable(n.held, BasicType::kInt, 1);
    else
        m.AddRegisterVariable(n.held, BasicType::kUnsignedChar, 3);
    m.AddCode(Bytes(shape.code.begin(), shape.code.begin() + 4));
    m.AddAsmModeChange(2);
    if (shape.innerBlock) {
        m.BeginBlock(n.block);
        m.AddFrameVariable(n.inner, BasicType::kInt, -4);
    }
    m.AddCode(Bytes(shape.code.begin() + 4, shape.code.end()));
    if (shape.innerBlock) m.EndBlock();
    m.EndBlock();
    m.SetEntry(0x100);

    TavroExeWriter::Module& second = w.AddModule("?ABS_ENTRY_MOD");
    second.AddLabel(n.start, MemoryType::kCode, 0x100);
    return w.Build();
}

// The target of the fixtures: DATA and CODE zones, R0-R3, SP and PC in DATA, the program stopped
// in main at CODE 0x104 with SP 0x80 (main's frame at 0x82).
struct TavroLoad : ::testing::Test {
    void SetUp() override {
        target.AddZone({kDataZone, "DATA", 0, 0xFFFF, 8, true});
        target.AddZone({kCodeZone, "CODE", 0, 0xFFFF, 8, true});
        target.memoryTypeZone = {{1, kCodeZone}, {3, kDataZone}};
        target.registers = {{"R0", {kDataZone, 0}}, {"R1", {kDataZone, 1}}, {"R2", {kDataZone, 2}},
                            {"R3", {kDataZone, 3}}, {"SP", {kDataZone, 0x10}}, {"PC", {kDataZone, 0x20}}};
        target.pc = {kCodeZone, 0x104};
        target.Poke({kDataZone, 0x10}, {0x00, 0x80});
        previousFactory = DuSetReaderFactory(&DuTavroReader);
        previousHandler = GeSetInternalErrorHandler([](const char*) {});
        InitDebugInfo();
        InitContexts();
    }
    void TearDown() override {
        FreeContexts();
        FreeDebugInfo();
        DuSetReaderFactory(previousFactory);
        GeSetInternalErrorHandler(previousHandler);
    }

    std::int16_t Load(const Bytes& bytes, std::uint8_t option = 0) {
        std::istringstream file(std::string(bytes.begin(), bytes.end()));
        target.driverCalls.clear();
        return LoadDebugInfo("app.out", file, option);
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
    std::string Mapped() {
        const char* text = DuCurrentModel().MapName("who");
        return text ? text : "<none>";
    }
    std::string Query(const std::string& module, const std::string& query, int size = 64) {
        std::vector<char> buffer(static_cast<std::size_t>(std::max(size, 1)), '\0');
        const int count = DuCurrentModel().ModuleQuery(module, query, buffer.data(), size);
        return std::string(buffer.data(), static_cast<std::size_t>(count));
    }

    FakeTarget target;
    DuReaderFactory previousFactory = nullptr;
    GeInternalErrorHandler previousHandler = nullptr;
};

TEST_F(TavroLoad, DownloadsCodeAndChecksEachModule) {
    for (std::uint8_t version : {9, 10}) {
        SCOPED_TRACE(static_cast<int>(version));
        TavroExeWriter writer(version);
        Names n;
        ASSERT_EQ(Load(Program(writer, n)), 0);
        EXPECT_EQ(target.driverCalls,
                  (std::vector<std::string>{"BeginDownload app.out", "CheckModule app", "WriteMemory", "WriteMemory",
                                            "CheckModule ?ABS_ENTRY_MOD", "EndDownload 256"}));
        EXPECT_EQ(target.Peek({kCodeZone, 0x100}, 8),
                  (Bytes{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}));
        DcLocation entry;
        ASSERT_TRUE(DuCurrentModel().GetEntryLocation(entry));
        EXPECT_EQ(entry, DcLocation(kCodeZone, 0x100));
        ASSERT_EQ(Model().Modules().size(), 2u);
        EXPECT_EQ(Model().Modules()[1]->Name(), "?ABS_ENTRY_MOD");
        EXPECT_EQ(Model().Modules()[1]->Number(), 1u);
    }
}

// A file that opens with its begin-file record (first byte 0x4D) reads like one that opens with
// the file header; the record counts in the header part's check value.
TEST_F(TavroLoad, FileMayOpenWithItsBeginFileRecord) {
    TavroExeWriter writer(10);
    Names n;
    Bytes file = Program(writer, n);
    const Bytes opening = {0x4D, 0x01, 0x02, 0x03};
    const TavroExeWriter::PartExtent& header = writer.Extents().at(0);
    const std::uint16_t check = TvChecksum(TvChecksum(0, opening.data(), opening.size()), file.data() + header.begin,
                                           header.checkValue - header.begin);
    file[header.checkValue] = static_cast<std::uint8_t>(check >> 8);
    file[header.checkValue + 1] = static_cast<std::uint8_t>(check);
    file.insert(file.begin(), opening.begin(), opening.end());
    ASSERT_EQ(Load(file), 0);
    EXPECT_EQ(target.Peek({kCodeZone, 0x100}, 2), (Bytes{0x10, 0x11}));
}

TEST_F(TavroLoad, ReadOnlyLoadWritesNothingButStillAdvances) {
    TavroExeWriter writer(10);
    Names n;
    ASSERT_EQ(Load(Program(writer, n), 1), 0);
    EXPECT_EQ(std::count(target.driverCalls.begin(), target.driverCalls.end(), "WriteMemory"), 0);
    EXPECT_EQ(target.Peek({kCodeZone, 0x100}, 8), Bytes(8, 0));
    // The mode change stands after the first four bytes: the location moved on without a write.
    EXPECT_EQ(DuCurrentModel().AsmModeAt({kCodeZone, 0x103}), 0);
    EXPECT_EQ(DuCurrentModel().AsmModeAt({kCodeZone, 0x104}), 2);
}

TEST_F(TavroLoad, ModuleRecordsAnswerByName) {
    TavroExeWriter writer(10);
    Names n;
    ASSERT_EQ(Load(Program(writer, n)), 0);
    EXPECT_EQ(Query("app", "T_AUX_1"), std::string("\x08\x00\x03opt", 6));
    EXPECT_EQ(Query("app", "T_AUX_1", 5), "");
    EXPECT_EQ(Query("app", "T_AUX"), std::string("\x00\x01", 2));
    EXPECT_EQ(Query("app", "T_DEBUG"), "\x05");
    EXPECT_EQ(Query("app", "T_ABS_VAR"), std::string("\x00\x00\x80\x00", 4));
    const std::string beg = Query("app", "T_BEG_LIB");
    EXPECT_EQ(beg.size(), 7u + 3u);
    EXPECT_EQ(beg.substr(5), std::string("\x7e\x03" "app", 5));
    EXPECT_EQ(Query("app", "T_BEG_PGM"), beg);
    EXPECT_EQ(Query("?ABS_ENTRY_MOD", "T_AUX_1"), "");
    EXPECT_EQ(Query("nosuch", "T_DEBUG"), "");
    EXPECT_EQ(Query("app", "T_OTHER"), "");
    EXPECT_STREQ(DuCurrentModel().MapName("who"), "first");
}

TEST_F(TavroLoad, SymbolsTypesAndIndexLookups) {
    TavroExeWriter writer(10);
    Names n;
    ASSERT_EQ(Load(Program(writer, n)), 0);
    DuTavroInfo& model = Model();

    const PaFunctionSymbol* main = model.FunctionSymbolByIndex(0, n.main);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Name(), "main");
    EXPECT_EQ(model.FunctionSymbolByIndex(0, n.counter), nullptr);
    EXPECT_EQ(model.FunctionSymbolByIndex(0, 9999), nullptr);
    std::string text = "stale";
    model.NameByIndex(text, n.counter);
    EXPECT_EQ(text, "counter");
    model.NameByIndex(text, 9999);
    EXPECT_EQ(text, "");
    EXPECT_NE(model.FunctionTypeByIndex(n.mainType), nullptr);
    EXPECT_EQ(model.FunctionTypeByIndex(BasicType::kInt), nullptr);
    ASSERT_NE(model.VoidType(), nullptr);
    EXPECT_NE(model.BasicType(6), nullptr);

    const PaSymbol* counter = Find("counter");
    ASSERT_NE(counter, nullptr);
    DcLocation at;
    ASSERT_TRUE(model.SymbolLocation(counter, at));
    EXPECT_EQ(at, DcLocation(kDataZone, 0x20));
    ASSERT_EQ(model.SymbolAddressInScope(counter, "main", at), 0);
    EXPECT_EQ(at, DcLocation(kDataZone, 0x20));
    EXPECT_EQ(model.ModuleName(counter), "app");
    EXPECT_EQ(model.ModuleIndex(counter), 0);
    EXPECT_FALSE(model.IsAbsoluteEntryModule(counter));

    const PaSymbol* start = Find("start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(model.ModuleIndex(start), 1);
    EXPECT_TRUE(model.IsAbsoluteEntryModule(start));
    std::vector<const DuSymbol*> found;
    model.SymbolsAtLocation({kCodeZone, 0x100}, found);
    std::vector<std::string> names;
    for (const DuSymbol* symbol : found) names.push_back(symbol->GetName());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"main", "start"}));
    ASSERT_EQ(model.VarInfo()->SymbolsByName("counter", DuSymbolFilterForKind(0), found), 1);
    EXPECT_EQ(found[0]->GetPaSymbol(), counter);
    EXPECT_EQ(model.VarInfo()->SymbolsByName("app\\counter", DuSymbolFilterForKind(0), found), 1);
    EXPECT_EQ(model.VarInfo()->SymbolsByName("?ABS_ENTRY_MOD\\counter", DuSymbolFilterForKind(0), found), 0);
}

TEST_F(TavroLoad, StatementsFramesMacrosAndSegments) {
    TavroExeWriter writer(10);
    Names n;
    ASSERT_EQ(Load(Program(writer, n)), 0);
    DuTavroInfo& model = Model();

    std::vector<const DuStatInfo::Program*> programs;
    EXPECT_EQ(model.StatementsAtLocation({kCodeZone, 0x104}, programs), 1);
    EXPECT_EQ(model.StatementsAtLocation({kCodeZone, 0x108}, programs), 0);

    // The call-frame block of main covers the stop location and names its function.
    const DuContext& context = DuContext::Global();
    const PaSymbol* function = context.GetFunction();
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->Name(), "main");
    CfiFixture cfi;
    DcLocation frame;
    ASSERT_TRUE(context.FrameLocation(cfi.cfa.Index(), frame));
    EXPECT_EQ(frame, DcLocation(kDataZone, 0x82));

    std::string value;
    ASSERT_EQ(model.LookupNameInScope("VERSION", context, value), 0);
    EXPECT_EQ(value, "3");
    ASSERT_EQ(model.LookupNameInScope("B", context, value), 0);
    EXPECT_EQ(value, "two");
    EXPECT_EQ(model.LookupNameInScope("NONE", context, value), -1);

    const DuDebugInfo::Segment* segment = model.FirstSegment();
    ASSERT_NE(segment, nullptr);
    std::string name;
    DcLocation begin, end;
    std::uint32_t word = 0;
    segment = model.NextSegment(segment, name, begin, end, word);
    EXPECT_EQ(name, "CODE");
    EXPECT_EQ(begin, DcLocation(kCodeZone, 0x100));
    EXPECT_EQ(end, DcLocation(kCodeZone, 0x120));
    EXPECT_EQ(word, 1u);
    ASSERT_NE(segment, nullptr);
    // A caller's short buffer gets the name cut to fit; after the last segment the walk ends.
    char small[3] = {'x', 'x', 'x'};
    segment = model.TavroVarInfo().NextSegment(segment, small, sizeof small, begin, end, word);
    EXPECT_STREQ(small, "DA");
    EXPECT_EQ(begin, DcLocation(kDataZone, 0x20));
    EXPECT_EQ(segment, nullptr);
    // A walk may stop at any segment, as a search for one name does: a handle owns nothing.
    ASSERT_NE(model.NextSegment(model.FirstSegment(), name, begin, end, word), nullptr);
    EXPECT_EQ(name, "CODE");
}

// main's automatic variables: local two bytes below the frame address, held in R3.
TEST_F(TavroLoad, AutomaticVariablesAreReadInTheirFrameAndRegister) {
    TavroExeWriter writer(10);
    Names n;
    ASSERT_EQ(Load(Program(writer, n)), 0);
    target.Poke({kDataZone, 0x80}, {0xAB, 0xCD});
    target.Poke({kDataZone, 3}, {0x5A});
    const PaSymbol* local = Find("local");
    const PaSymbol* held = Find("held");
    ASSERT_NE(local, nullptr);
    ASSERT_NE(held, nullptr);
    const DuContext& context = DuContext::Global();
    const DuVarInfo& variables = *Model().VarInfo();
    std::uint8_t bytes[2] = {};
    ASSERT_EQ(variables.ReadBytes(local, 0, 2, bytes, context), 0);
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(bytes[1], 0xCD);
    ASSERT_EQ(variables.ReadBytes(held, 0, 1, bytes, context), 0);
    EXPECT_EQ(bytes[0], 0x5A);
    DuVariableSymbol::Info info;
    variables.DescribeVariableLocation(local, &context, info);
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.location, DcLocation(kDataZone, 0x80));
    // Outside main's code the variables have no state.
    target.pc = {kCodeZone, 0x10};
    variables.DescribeVariableLocation(local, &context, info);
    EXPECT_FALSE(info.valid);
}

// The tuple record stands before the call-frame names block that its registers index.
TEST_F(TavroLoad, RegisterVariablesNamingAResourceTupleLiveInTheRegisterPair) {
    TavroExeWriter writer(10);
    Names n;
    Shape shape;
    shape.heldInPair = true;
    ASSERT_EQ(Load(Program(writer, n, shape)), 0);
    target.registers["R2:R3"] = {kDataZone, 2};
    target.Poke({kDataZone, 1}, {0xEE});
    target.Poke({kDataZone, 2}, {0x12, 0x34});
    const PaSymbol* held = Find("held");
    ASSERT_NE(held, nullptr);
    const DuContext& context = DuContext::Global();
    const DuVarInfo& variables = *Model().VarInfo();
    std::uint8_t bytes[2] = {};
    ASSERT_EQ(variables.ReadBytes(held, 0, 2, bytes, context), 0);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    DuVariableSymbol::Info info;
    variables.DescribeVariableLocation(held, &context, info);
    EXPECT_TRUE(info.valid);
    EXPECT_TRUE(info.located);
    EXPECT_EQ(info.text, "R2:R3");
    EXPECT_EQ(info.location, DcLocation(kDataZone, 2));
}

// A variable of a lexical block inside main has its state from the block's start on, not before.
TEST_F(TavroLoad, VariablesOfNestedBlocksAreLocatedInsideTheBlock) {
    TavroExeWriter writer(10);
    Names n;
    Shape shape;
    shape.innerBlock = true;
    ASSERT_EQ(Load(Program(writer, n, shape)), 0);
    target.Poke({kDataZone, 0x7E}, {0x12, 0x34});
    const PaSymbol* inner = Find("inner");
    ASSERT_NE(inner, nullptr);
    const DuContext& context = DuContext::Global();
    const DuVarInfo& variables = *Model().VarInfo();
    struct Case {
        std::uint64_t pc;
        bool located;
    };
    for (const Case& c : {Case{0x100, false}, Case{0x103, false}, Case{0x104, true}, Case{0x107, true}}) {
        SCOPED_TRACE(c.pc);
        target.pc = {kCodeZone, c.pc};
        DuVariableSymbol::Info info;
        variables.DescribeVariableLocation(inner, &context, info);
        EXPECT_EQ(info.valid, c.located);
        if (!c.located) continue;
        EXPECT_EQ(info.location, DcLocation(kDataZone, 0x7E));
        std::uint8_t bytes[2] = {};
        ASSERT_EQ(variables.ReadBytes(inner, 0, 2, bytes, context), 0);
        EXPECT_EQ(bytes[0], 0x12);
        EXPECT_EQ(bytes[1], 0x34);
    }
}

// A static variable that the code keeps in a register for a while is read there over that code
// only; elsewhere it lives at its static address.
TEST_F(TavroLoad, StaticVariablesFollowTheirLiveRanges) {
    TavroExeWriter writer(10);
    Names n;
    Shape shape;
    shape.cachedCounter = true;
    ASSERT_EQ(Load(Program(writer, n, shape)), 0);
    target.Poke({kDataZone, 0x20}, {0x11});
    target.Poke({kDataZone, 3}, {0x5A});
    const PaSymbol* counter = Find("counter");
    ASSERT_NE(counter, nullptr);
    const DuContext& context = DuContext::Global();
    const DuVarInfo& variables = *Model().VarInfo();
    struct Case {
        std::uint64_t pc;
        std::uint8_t value;
        DcLocation home;
    };
    const DcLocation memory{kDataZone, 0x20};
    const DcLocation r3{kDataZone, 3};
    for (const Case& c : {Case{0x10, 0x11, memory}, Case{0x100, 0x11, memory}, Case{0x103, 0x11, memory},
                          Case{0x104, 0x5A, r3}, Case{0x105, 0x5A, r3}, Case{0x106, 0x11, memory},
                          Case{0x107, 0x11, memory}}) {
        SCOPED_TRACE(c.pc);
        target.pc = {kCodeZone, c.pc};
        std::uint8_t byte = 0;
        ASSERT_EQ(variables.ReadBytes(counter, 0, 1, &byte, context), 0);
        EXPECT_EQ(byte, c.value);
        DuVariableSymbol::Info info;
        variables.DescribeVariableLocation(counter, &context, info);
        EXPECT_TRUE(info.valid);
        EXPECT_EQ(info.location, c.home);
    }

    // Without the names block the register range cannot be named: the variable is read at home.
    shape.noFrames = true;
    TavroExeWriter unnamed(10);
    ASSERT_EQ(Load(Program(unnamed, n, shape)), 0);
    target.pc = {kCodeZone, 0x104};
    std::uint8_t byte = 0;
    ASSERT_EQ(Model().VarInfo()->ReadBytes(Find("counter"), 0, 1, &byte, context), 0);
    EXPECT_EQ(byte, 0x11);
}

// Only the sizes flagged to be kept reach the function's frame-size map; a function whose record
// lists none has no map.
TEST_F(TavroLoad, FunctionsKeepTheFrameSizesTheirRecordsFlag) {
    TavroExeWriter writer(10);
    Names n;
    Shape shape;
    shape.mainFrameSizes = {{1, 0x10, 2}, {2, 0x20, 0}, {7, 0x30, 3}, {1, 0x12, 2}};
    ASSERT_EQ(Load(Program(writer, n, shape)), 0);
    const auto& variables = dynamic_cast<const DuTavroVarInfo&>(*Model().VarInfo());
    const DuTavroVarInfo::FrameSizeMap* sizes = variables.FrameSizes(Find("main"));
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(*sizes, (DuTavroVarInfo::FrameSizeMap{{1, 0x12}, {7, 0x30}}));

    TavroExeWriter plain(10);
    ASSERT_EQ(Load(Program(plain, n)), 0);
    EXPECT_EQ(dynamic_cast<const DuTavroVarInfo&>(*Model().VarInfo()).FrameSizes(Find("main")), nullptr);
}

TEST_F(TavroLoad, ScrambledCodeIsDescrambledOnTheWay) {
    Shape shape;
    shape.header = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    shape.firstAbsVar = shape.secondAbsVar = {0, 0, 0x01, 0};
    const Bytes plain = shape.code;
    TvDescrambler scrambler(shape.header.data());
    for (std::size_t i = 0; i < shape.code.size(); ++i)
        shape.code[i] = scrambler.Scramble(plain[i], static_cast<std::uint32_t>(0x100 + i));
    ASSERT_NE(shape.code, plain);
    TavroExeWriter writer(10);
    Names n;
    ASSERT_EQ(Load(Program(writer, n, shape)), 0);
    EXPECT_EQ(target.Peek({kCodeZone, 0x100}, 8), plain);
}

// A load that fails leaves the model of the last good load answering.
TEST_F(TavroLoad, DamagedFilesFailAndKeepThePreviousModel) {
    {
        TavroExeWriter writer(10);
        Names n;
        ASSERT_EQ(Load(Program(writer, n)), 0);
    }
    struct Case {
        const char* what;
        void (*damage)(TavroExeWriter&);
        std::int16_t status;
    };
    const Case cases[] = {
        {"header check value", [](TavroExeWriter& w) { w.FlipCheckValueBit(TavroExeWriter::Part::Header(), 0); }, -1},
        {"module check value", [](TavroExeWriter& w) { w.FlipCheckValueBit(TavroExeWriter::Part::OfModule(1), 9); },
         -1},
        {"version 8", [](TavroExeWriter& w) { w.SetVersionByteOverride(8); }, -1},
        {"version 11", [](TavroExeWriter& w) { w.SetVersionByteOverride(11); }, -1},
        {"marker byte", [](TavroExeWriter& w) { w.SetVersionMarkerByte(0xBC); }, -1},
        {"no file end", [](TavroExeWriter& w) { w.OmitFileEnd(); }, -1},
        // A name-map length far beyond the file is refused before anything is sized by it.
        {"name-map length", [](TavroExeWriter& w) { w.AddHeaderRaw({0xC9, 0xFF, 0xFF, 0xFF, 0xF0, 'x'}); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TavroExeWriter writer(10);
        Names n;
        Shape shape;
        shape.mapped = "second";
        Program(writer, n, shape);
        c.damage(writer);
        EXPECT_EQ(Load(writer.Build()), c.status);
        EXPECT_EQ(Mapped(), "first");
        if (!target.driverCalls.empty() && target.driverCalls.front().rfind("BeginDownload", 0) == 0) {
            EXPECT_EQ(target.driverCalls.back(), "EndDownload none");
        }
    }
}

// Every cut of a good file fails; every single damaged byte either loads or fails cleanly, and a
// failed load leaves the previous model answering.
TEST_F(TavroLoad, CutAndDamagedFilesNeverCrash) {
    TavroExeWriter writer(10);
    Names n;
    const Bytes good = Program(writer, n);
    ASSERT_EQ(Load(good), 0);
    for (std::size_t size = 0; size < good.size(); ++size) {
        EXPECT_NE(Load(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size))), 0) << size;
        EXPECT_EQ(Mapped(), "first");
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (std::uint8_t mask : {0x01, 0x80, 0xFF}) {
            Bytes damaged = good;
            damaged[at] ^= mask;
            if (Load(damaged) != 0) {
                EXPECT_EQ(Mapped(), "first") << at;
            }
            ASSERT_EQ(Load(good), 0);
        }
    }
}

TEST_F(TavroLoad, RepeatedAbsVarMustAgree) {
    Shape same;
    same.firstAbsVar = same.secondAbsVar = {0x80, 0xFF, 0x80, 0x90};
    {
        TavroExeWriter writer(10);
        Names n;
        EXPECT_EQ(Load(Program(writer, n, same)), 0);
    }
    Shape other = same;
    other.secondAbsVar[3] = 0x91;
    other.mapped = "other";
    TavroExeWriter writer(10);
    Names n;
    // The whole file is read before the load is refused.
    EXPECT_EQ(Load(Program(writer, n, other)), -2);
    EXPECT_EQ(target.driverCalls.back(), "EndDownload 256");
    EXPECT_EQ(Mapped(), "first");
}

std::int32_t RefuseApp(const char* name) { return std::strcmp(name, "app") == 0 ? 1 : 0; }

TEST_F(TavroLoad, RefusedModulesAndDriverStatuses) {
    TavroExeWriter writer(10);
    Names n;
    const Bytes file = Program(writer, n);

    target.processor.CheckModule = &RefuseApp;
    EXPECT_EQ(Load(file), -1);
    EXPECT_EQ(target.driverCalls,
              (std::vector<std::string>{"BeginDownload app.out", "EndDownload none"}));

    target.processor.CheckModule = [](const char*) -> std::int32_t { return 0; };
    target.driverStatus = -4;
    // Driver statuses come back as the driver gave them.
    EXPECT_EQ(Load(file), -4);
    target.driverStatus = 0;
    EXPECT_EQ(Load(file), 0);
}

TEST(TavroReader, ClaimsOnlyItsFirstBytes) {
    EXPECT_NE(DuTavroReader(0xA5), nullptr);
    EXPECT_NE(DuTavroReader(0x4D), nullptr);
    EXPECT_EQ(DuTavroReader(0x7F), nullptr);
    EXPECT_EQ(DuTavroReader(':'), nullptr);
}

}  // namespace
