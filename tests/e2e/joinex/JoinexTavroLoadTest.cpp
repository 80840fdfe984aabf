#include <gtest/gtest.h>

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
        target.memoryTypeZone = {{1, kCodeZone}, {3, kDataZone}};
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

}  // namespace
