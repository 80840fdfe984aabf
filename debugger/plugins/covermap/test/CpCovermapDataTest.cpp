// The coverage model over the real kernel, processor descriptor and simulator driver, on a C
// program built by quillc with debug information: after a run whose input never takes one
// branch, the statements the model counts as not executed are those on the lines gcov (the
// host's gcc --coverage build of the same source and input) marks "#####".
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "common/resources/ResFormat.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkUle.h"
#include "debugger/plugins/covermap/CpCovermapData.h"
#include "debugger/plugins/covermap/CpTexts.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"
#include "tests/e2e/ToolRun.h"

namespace {

// The branch of classify for values above ten is never taken.
constexpr const char* kProgram = "int putchar(int c);\n"              // 1
                                 "int classify(int v)\n"              // 2
                                 "{\n"                                // 3
                                 "  if (v > 10) {\n"                  // 4
                                 "    putchar('b');\n"                // 5
                                 "    return 2;\n"                    // 6
                                 "  }\n"                              // 7
                                 "  putchar('s');\n"                  // 8
                                 "  return 1;\n"                      // 9
                                 "}\n"                                // 10
                                 "int main(void)\n"                   // 11
                                 "{\n"                                // 12
                                 "  int i, sum = 0;\n"                // 13
                                 "  for (i = 0; i < 3; i++)\n"        // 14
                                 "    sum += classify(i);\n"          // 15
                                 "  return sum - 3;\n"                // 16
                                 "}\n";                               // 17

// The lines gcov counts as never executed, and those it counts at all.
struct GcovLines {
    std::set<std::uint32_t> unexecuted, executable;
};

GcovLines Gcov(const e2e::Folder& box) {
    GcovLines lines;
    box.Write("host/cover.c", kProgram);
    const std::string dir = box.Path("host");
    if (e2e::Run({.argv = {"gcc", "--coverage", "-O0", "-o", "cover", "cover.c"}, .dir = dir}).code != 0) return lines;
    e2e::Run({.argv = {"./cover"}, .dir = dir});
    if (e2e::Run({.argv = {"gcov", "cover.c"}, .dir = dir}).code != 0) return lines;
    std::ifstream in(dir + "/cover.c.gcov");
    const std::regex row(R"(^\s*([^:]+):\s*(\d+):)");
    for (std::string text; std::getline(in, text);) {
        std::smatch match;
        if (!std::regex_search(text, match, row)) continue;
        const std::string count = match[1].str();
        const auto line = static_cast<std::uint32_t>(std::stoul(match[2].str()));
        if (count == "-") continue;
        lines.executable.insert(line);
        if (count.find("#####") != std::string::npos) lines.unexecuted.insert(line);
    }
    return lines;
}

class Covermap : public SimulatedCProgram {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build("cover", kProgram));
        ASSERT_NO_FATAL_FAILURE(Start());
    }
};

TEST_F(Covermap, TheStatementsNotRunAreThoseGcovMarks) {
    CpCovermapData& data = CpCovermapData::Instance();
    ASSERT_TRUE(data.Attach());
    ASSERT_TRUE(data.SetEnabled(true));
    EXPECT_TRUE(data.IsEnabled());
    ASSERT_NO_FATAL_FAILURE(RunTo("exit"));
    data.Load();
    // No project variable is known here.
    EXPECT_EQ(data.name, kCpNoProject);

    // The module of the program, with its two functions in name order, and the invariants of
    // the counts.
    const CpModuleRecord* cover = nullptr;
    std::uint32_t total = 0;
    for (size_t i = 0; i < data.ModuleCount(); ++i) {
        const CpModuleRecord& module = data.GetModule(i);
        if (i > 0) EXPECT_LT(data.GetModule(i - 1).name, module.name);
        if (module.name == "cover") cover = &module;
        std::uint32_t sum = 0;
        for (const CpFunctionRecord& function : module.functions) {
            EXPECT_EQ(function.total, function.statements.size());
            EXPECT_FALSE(function.statements.empty());
            sum += function.total;
        }
        EXPECT_EQ(module.total, sum);
        total += sum;
    }
    EXPECT_EQ(data.total, total);
    ASSERT_NE(cover, nullptr);
    ASSERT_EQ(cover->functions.size(), 2u);
    EXPECT_EQ(cover->functions[0].name, "classify");
    EXPECT_EQ(cover->functions[1].name, "main");

    data.UpdateExecuted();
    std::set<std::uint32_t> unexecuted, lines;
    for (const CpFunctionRecord& function : cover->functions)
        for (const CpStatementRecord& statement : function.statements) {
            lines.insert(statement.start.GetLine());
            if (statement.executed == 0) unexecuted.insert(statement.start.GetLine());
        }
    EXPECT_EQ(unexecuted, (std::set<std::uint32_t>{5, 6}));
    const GcovLines gcov = Gcov(box_);
    // gcc builds this tree, and gcov comes with it.
    ASSERT_FALSE(gcov.executable.empty());
    EXPECT_EQ(unexecuted, gcov.unexecuted);
    for (std::uint32_t line : lines) EXPECT_EQ(gcov.executable.count(line), 1u) << line;
    EXPECT_LT(data.executed, data.total);

    // The functions of the file by line; another file has none.
    const std::vector<CpFunctionRecord*>* functions = data.FunctionsOfFile(cover->functions[0].start.GetFile());
    ASSERT_NE(functions, nullptr);
    ASSERT_EQ(functions->size(), 2u);
    EXPECT_EQ((*functions)[0]->name, "classify");
    EXPECT_LT((*functions)[0]->start.GetLine(), (*functions)[1]->start.GetLine());
    EXPECT_EQ(data.FunctionsOfFile("other.c"), nullptr);

    // A statement's text gives its place and address.
    const CpStatementRecord& first = cover->functions[1].statements.front();
    EXPECT_EQ(first.name, ResFormatStr(ResFormat(kCpStatementOnLine) % first.start.GetColumn() %
                                       first.end.GetColumn() % first.start.GetLine() % first.location.GetAddress()));

    // Clearing the driver's marks leaves the model's; clearing the model's and counting again
    // with collection off finds nothing.
    const std::uint32_t before = data.executed;
    EXPECT_TRUE(data.Clear());
    data.UpdateExecuted();
    EXPECT_EQ(data.executed, before);
    ASSERT_TRUE(data.SetEnabled(false));
    EXPECT_FALSE(data.IsEnabled());
    EXPECT_TRUE(data.SetEnabled(false));
    data.ClearExecuted();
    data.UpdateExecuted();
    EXPECT_EQ(data.executed, 0u);
    // Collection on again, after the driver's marks were erased: nothing has run since.
    ASSERT_TRUE(data.SetEnabled(true));
    data.UpdateExecuted();
    EXPECT_EQ(data.executed, 0u);
}

}  // namespace
