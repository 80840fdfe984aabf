#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/OgStatementInfo.h"
#include "debugger/kernel/model/test/FakeTarget.h"
#include "debugger/kernel/tavro/TvSymbolSet.h"
#include "debugger/kernel/tavroinfo/DuTavroInfo.h"
#include "debugger/kernel/typemodel/PaSymbol.h"
#include "tests/e2e/joinex/LinkRun.h"

// The executable joinex links from quilla's modules is what the debugger's Tavro reader loads:
// its code reaches the target, its symbols, its line records and its entry are the program's.

namespace {

using link_e2e::Result;
using link_e2e::Sandbox;

constexpr std::uint32_t kDataZone = 1;
constexpr std::uint32_t kCodeZone = 2;
constexpr std::uint32_t kPageZone = 3;

constexpr const char* kMain =
    "        NAME    main\n"
    "        PUBLIC  main\n"
    "        EXTERN  helper\n"
    "        RSEG    CODE\n"
    "main:   LD      R0,#0\n"
    "loop:   CALL    helper\n"
    "        JR      loop\n"
    "        END     main\n";
constexpr const char* kHelper =
    "        NAME    helper\n"
    "        PUBLIC  helper\n"
    "        RSEG    CODE\n"
    "helper: XOR     R0,#1\n"
    "        RET\n"
    "        END\n";

struct JoinexTavroLoad : ::testing::Test {
    void SetUp() override {
        target.AddZone({kDataZone, "DATA", 0, 0xFFFF, 8, true});
        target.AddZone({kCodeZone, "CODE", 0, 0xFFFF, 8, true});
        target.AddZone({kPageZone, "PAGE", 0, 0xFFF, 8, true});
        target.memoryTypeZone = {{1, kCodeZone}, {3, kDataZone}, {14, kPageZone}};
        target.registers = {{"SP", {kDataZone, 0xD8}}, {"PC", {kDataZone, 0x20}}};
        target.pc = {kCodeZone, 0x1002};
        previousFactory = DuSetReaderFactory(&DuTavroReader);
        previousHandler = GeSetInternalErrorHandler([](const char*) {});
        InitDebugInfo();
        InitContexts();

        box.Write("main.msa", kMain);
        box.Write("helper.msa", kHelper);
        box.Write("lnk.xcl", "-Z(CODE)CODE=1000-1FFF\n");
        for (const char* name : {"main", "helper"}) {
            const Result r = box.Tool("quilla", {std::string(name) + ".msa", "-r"});
            ASSERT_EQ(r.code, 0) << r.out;
        }
        const Result r = box.Tool("joinex", {"main.r18", "helper.r18", "-f", "lnk.xcl", "-r", "-o", "app.d18"});
        ASSERT_EQ(r.code, 0) << r.out;
    }
    void TearDown() override {
        FreeContexts();
        FreeDebugInfo();
        DuSetReaderFactory(previousFactory);
        GeSetInternalErrorHandler(previousHandler);
    }

    Sandbox box;
    FakeTarget target;
    DuReaderFactory previousFactory = nullptr;
    GeInternalErrorHandler previousHandler = nullptr;
};

TEST_F(JoinexTavroLoad, TheKernelLoadsCodeSymbolsLinesAndEntry) {
    std::istringstream file(box.Read("app.d18"));
    ASSERT_EQ(LoadDebugInfo("app.d18", file, 0), 0);
    EXPECT_EQ(target.Peek({kCodeZone, 0x1000}, 10),
              (std::vector<std::uint8_t>{0x0C, 0x00, 0xF6, 0x10, 0x07, 0x8B, 0xFB, 0xB6, 0xC0, 0x01}));
    EXPECT_NE(std::find(target.driverCalls.begin(), target.driverCalls.end(), "CheckModule helper"), target.driverCalls.end());
    DcLocation entry;
    ASSERT_TRUE(DuCurrentModel().GetEntryLocation(entry));
    EXPECT_EQ(entry, DcLocation(kCodeZone, 0x1000));

    auto* model = dynamic_cast<DuTavroInfo*>(&DuCurrentModel());
    ASSERT_NE(model, nullptr);
    std::vector<std::string> names;
    for (const dbginfo::PaSymbol* symbol : model->SymbolSet().Symbols()) names.push_back(symbol->Name());
    for (const char* name : {"main", "loop", "helper"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    // The CALL at 0x1002 is line 6 of main.msa; the RET at 0x100A line 5 of helper.msa.
    struct Case {
        std::uint32_t address;
        std::uint32_t line;
        const char* file;
    };
    for (const Case& c : {Case{0x1002, 6, "main.msa"}, Case{0x100A, 5, "helper.msa"}}) {
        std::vector<const DuStatInfo::Program*> programs;
        ASSERT_EQ(model->StatementsAtLocation({kCodeZone, c.address}, programs), 1) << std::hex << c.address;
        const DuStatInfo::Program& program = *programs[0];
        const OgStatementInfo& info = *program.info;
        const std::uint32_t offset = c.address - static_cast<std::uint32_t>(program.base.GetAddress());
        const OgStatementStep step = info.StepAt(info.StepIndexAt(offset));
        EXPECT_EQ(step.PrimaryRange().Start().Line(), c.line) << std::hex << c.address;
        ASSERT_NE(step.PrimaryRange().Start().File(), nullptr);
        const std::string name = step.PrimaryRange().Start().File()->Name();
        EXPECT_EQ(name.substr(name.size() - std::string(c.file).size()), c.file);
    }
}

// A function with call-frame directives, linked behind another module so that its block moves:
// in the executable the block starts at the function's final address and names its function.
constexpr const char* kFramed =
    "        NAME    framed\n"
    "        PUBLIC  main\n"
    "        FUNCTION main,0203\n"
    "        CFI NAMES n0\n"
    "        CFI STACKFRAME CFA SP DATA\n"
    "        CFI RESOURCE SP:16, PC:16\n"
    "        CFI ENDNAMES n0\n"
    "        CFI COMMON c0 USING n0\n"
    "        CFI CODEALIGN 1\n"
    "        CFI DATAALIGN 1\n"
    "        CFI RETURNADDRESS PC CODE\n"
    "        CFI CFA SP+2\n"
    "        CFI PC FRAME(CFA, -2)\n"
    "        CFI ENDCOMMON c0\n"
    "        RSEG    CODE\n"
    "main:\n"
    "        CFI BLOCK b0 USING c0\n"
    "        CFI FUNCTION main\n"
    "        NOP\n"
    "        NOP\n"
    "        CFI CFA SP+3\n"
    "        NOP\n"
    "        CFI ENDBLOCK b0\n"
    "        RET\n"
    "        END\n";

TEST_F(JoinexTavroLoad, CallFrameBlocksStartAtTheFunctionsFinalAddress) {
    box.Write("framed.msa", kFramed);
    Result r = box.Tool("quilla", {"framed.msa", "-r"});
    ASSERT_EQ(r.code, 0) << r.out;
    r = box.Tool("joinex", {"helper.r18", "framed.r18", "-f", "lnk.xcl", "-r", "-o", "framed.d18"});
    ASSERT_EQ(r.code, 0) << r.out;
    std::istringstream file(box.Read("framed.d18"));
    ASSERT_EQ(LoadDebugInfo("framed.d18", file, 0), 0);

    // helper's four bytes come first: main is at 0x1004. SP is 0x80; the return address is saved
    // at CFA - 2, where CFA is SP + 2 on entry and SP + 3 after the two NOPs.
    target.Poke({kDataZone, 0xD8}, {0x00, 0x80});
    target.Poke({kDataZone, 0x80}, {0x12, 0x34, 0x56});
    struct Case {
        std::uint32_t pc;
        std::uint32_t caller;
    };
    for (const Case& c : {Case{0x1004, 0x1234}, Case{0x1006, 0x3456}}) {
        target.pc = {kCodeZone, c.pc};
        target.Poke({kDataZone, 0x20}, {static_cast<std::uint8_t>(c.pc >> 8), static_cast<std::uint8_t>(c.pc)});
        DcLocation caller;
        ASSERT_EQ(DuContext::Global().Caller().GetLocation(caller), 0) << std::hex << c.pc;
        EXPECT_EQ(caller, DcLocation(kCodeZone, c.caller)) << std::hex << c.pc;
    }

    // The block record follows the location record of main's address and names main by its name
    // in the executable's name table (plus one). Assembler labels are not function symbols, so
    // the kernel's frames cannot show the name: read it from the record.
    const std::string bytes = box.Read("framed.d18");
    const std::string at = std::string("\x51\x01\x00\x00\x10\x04\xD4", 7);
    const std::size_t found = bytes.find(at);
    ASSERT_NE(found, std::string::npos);
    // length, sub-tag 3 (a block), common 0, code length 3, then the function (one-byte LEBs here).
    const std::size_t body = found + at.size() + 1;
    ASSERT_LT(body + 3, bytes.size());
    EXPECT_EQ(bytes[body], 3);
    EXPECT_EQ(bytes[body + 2], 3);
    const auto function = static_cast<std::uint8_t>(bytes[body + 3]);
    ASSERT_GT(function, 0);
    auto* model = dynamic_cast<DuTavroInfo*>(&DuCurrentModel());
    ASSERT_NE(model, nullptr);
    std::string name;
    model->NameByIndex(name, function - 1u);
    EXPECT_EQ(name, "main");
}

// The executable lists its segments and marks each one's ends with symbols: a stack that only
// the configuration reserves is found by name, as the debugger looks for the program's stacks.
TEST_F(JoinexTavroLoad, SegmentsAndTheirEndSymbolsAreListed) {
    box.Write("stack.xcl", "-Z(CODE)CODE=1000-1FFF\n-Z(IDATA)CSTACK2+20#C0-FF\n");
    Result r = box.Tool("joinex", {"main.r18", "helper.r18", "-f", "stack.xcl", "-r", "-o", "stack.d18"});
    ASSERT_EQ(r.code, 0) << r.out;
    std::istringstream file(box.Read("stack.d18"));
    ASSERT_EQ(LoadDebugInfo("stack.d18", file, 0), 0);

    struct Range {
        DcLocation start, end;
    };
    std::map<std::string, Range> segments;
    const DuDebugInfo::Segment* handle = DuCurrentModel().FirstSegment();
    for (int guard = 0; handle && guard < 100; ++guard) {
        std::string name;
        Range range;
        std::uint32_t word = 0;
        handle = DuCurrentModel().NextSegment(handle, name, range.start, range.end, word);
        segments[name] = range;
    }
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments["CODE"].start, DcLocation(kCodeZone, 0x1000));
    EXPECT_EQ(segments["CODE"].end, DcLocation(kCodeZone, 0x100B));
    EXPECT_EQ(segments["CSTACK2"].start, DcLocation(kPageZone, 0xE0));
    EXPECT_EQ(segments["CSTACK2"].end, DcLocation(kPageZone, 0x100));

    auto* model = dynamic_cast<DuTavroInfo*>(&DuCurrentModel());
    ASSERT_NE(model, nullptr);
    std::map<std::string, DcLocation> symbols;
    for (const dbginfo::PaSymbol* symbol : model->SymbolSet().Symbols()) {
        DcLocation at;
        if (model->SymbolLocation(symbol, at)) symbols[symbol->Name()] = at;
    }
    EXPECT_EQ(symbols["CSTACK2$$Base"], DcLocation(kPageZone, 0xE0));
    EXPECT_EQ(symbols["CSTACK2$$Limit"], DcLocation(kPageZone, 0x100));
    EXPECT_EQ(symbols["CODE$$Base"], DcLocation(kCodeZone, 0x1000));
    EXPECT_EQ(symbols["CODE$$Limit"], DcLocation(kCodeZone, 0x100B));
}

}  // namespace
