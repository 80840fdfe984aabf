// The stack usage analysis: the read order of the fill scan, and over the real kernel,
// processor descriptor and simulator a quillc program whose recursion uses the stack — the
// usage the analysis measures after the run equals what probixbat's stack log reports for the
// same program, and the warnings come at their thresholds.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "common/resources/ResFormat.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkUle.h"
#include "debugger/plugins/stack/StackData.h"
#include "debugger/plugins/stack/StackSettings.h"
#include "debugger/plugins/stack/StackTexts.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"
#include "tests/e2e/ToolRun.h"

namespace {

TEST(StackReadOrder, ChunksFromTheFarEndTheFirstTakingTheRemainder) {
    using Chunks = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    const auto order = [](std::uint32_t size, bool descending) {
        Chunks chunks;
        for (const StackData::Chunk& c : StackData::ReadOrder(size, descending)) chunks.emplace_back(c.offset, c.length);
        return chunks;
    };
    EXPECT_EQ(order(10, true), (Chunks{{0, 10}}));
    EXPECT_EQ(order(20, false), (Chunks{{10, 10}, {0, 10}}));
    EXPECT_EQ(order(33, true), (Chunks{{0, 9}, {9, 8}, {17, 8}, {25, 8}}));
    EXPECT_EQ(order(33, false), (Chunks{{24, 9}, {16, 8}, {8, 8}, {0, 8}}));
    EXPECT_TRUE(StackData::IsDescendingStack(0));
    EXPECT_TRUE(StackData::IsDescendingStack(1));
    EXPECT_FALSE(StackData::IsDescendingStack(2));
    EXPECT_FALSE(StackData::IsDescendingStack(7));
    EXPECT_TRUE(StackData::IsDescendingStack(8));

    // A stack whose end is not above its start in its zone is never measured (nor filled).
    DkStackInfo stack;
    stack.valid = true;
    stack.start = DcLocation(1, 0x100);
    stack.end = DcLocation(1, 0x120);
    EXPECT_EQ(StackData::SizeOf(stack), 0x20u);
    stack.end = DcLocation(1, 0xF0);
    EXPECT_EQ(StackData::SizeOf(stack), 0u);
    stack.end = DcLocation(2, 0x120);
    EXPECT_EQ(StackData::SizeOf(stack), 0u);
    stack.end = DcLocation(1, 0x120);
    stack.valid = false;
    EXPECT_EQ(StackData::SizeOf(stack), 0u);
}

// Recursion four calls deep below main.
constexpr const char* kProgram = "int depth(int n)\n"
                                 "{\n"
                                 "  if (n == 0) return 0;\n"
                                 "  return 1 + depth(n - 1);\n"
                                 "}\n"
                                 "int main(void)\n"
                                 "{\n"
                                 "  return depth(4) - 4;\n"
                                 "}\n";

class Warnings : public DkLoggingSubscriber {
public:
    void OnLog(std::uint32_t severity, const std::string& text) override {
        std::lock_guard lock(mutex_);
        if (severity == kDkLogWarning) lines_.push_back(text);
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex_);
        return std::move(lines_);
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class StackRun : public SimulatedCProgram {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build("deep", kProgram));
        StackSettings::Instance().SetDefaults();
        StackData::SetMessageBox([this](const std::string& caption, const std::string& text) {
            boxes_.push_back(caption + ": " + text);
        });
    }
    void TearDown() override {
        StackData::Destroy();
        StackData::SetMessageBox(nullptr);
        StackSettings::Instance().SetDefaults();
        SimulatedCProgram::TearDown();
    }

    // What probixbat's stack log says of the run: name, used, size.
    std::string ProbixbatLog() {
        const std::string bin = e2e::DistDir() + "/common/bin/";
        const e2e::RunResult r = e2e::Run({.argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"),
                                                    e2e::ToolPath("mimicdrv.so"), box_.Path("deep.d18"), "--plugin",
                                                    bin + "mimicbatch.so", "--silent", "--stack_file", "stack.log",
                                                    "--backend", "--core", "sam8", "-d", "sim"},
                                           .dir = box_.Dir(),
                                           .splitErr = true});
        EXPECT_EQ(r.code, 0) << r.err;
        return box_.Read("stack.log");
    }

    std::vector<std::string> boxes_;
};

TEST_F(StackRun, UsageAfterTheRunIsWhatProbixbatLogs) {
    const std::string log = ProbixbatLog();
    std::istringstream fields(log);
    std::string name;
    std::uint32_t used = 0, size = 0;
    ASSERT_TRUE(std::getline(fields, name, '\t') && fields >> used >> size) << log;
    ASSERT_GT(used, 6u);  // four frames of the recursion

    ASSERT_NO_FATAL_FAILURE(Start());
    StackData& data = StackData::Instance();  // as at the first application load
    EXPECT_TRUE(data.IsActive());
    EXPECT_FALSE(data.IsSpValid());  // until main is reached
    std::vector<DkStackInfo> stacks;
    ASSERT_EQ(data.GetStacks(stacks), 1);
    EXPECT_EQ(stacks[0].name, name);
    EXPECT_EQ(StackData::SizeOf(stacks[0]), size);
    EXPECT_DOUBLE_EQ(data.GetUsage(0), 0.0);

    Warnings warnings;
    ASSERT_NO_FATAL_FAILURE(RunTo("exit"));
    EXPECT_TRUE(data.IsSpValid());  // the trigger at main fired and the run went on
    StackInfo info;
    data.GetStackInfo(0, info);
    EXPECT_EQ(info.used, used);
    EXPECT_DOUBLE_EQ(data.GetUsage(0), static_cast<double>(used) / size);
    EXPECT_EQ(data.GetUsage(-1), -1.0);
    // The start-up code jumps to exit with main's frame gone: the stack pointer is back at the
    // stack's end (the 8-bit pointer wrapped to 0 at the top of the page).
    EXPECT_DOUBLE_EQ(data.GetSpPosition(0), 0.0);
    EXPECT_EQ(info.stackPointer, stacks[0].end);
    EXPECT_TRUE(warnings.Take().empty());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(StackRun, AThresholdPassedIsLoggedAndShownWhenAsked) {
    ASSERT_NO_FATAL_FAILURE(Start());
    StackSettings& settings = StackSettings::Instance();
    settings.WarningThreshold = 5;
    settings.WarnHow = 1;
    settings.UseTrigger = false;
    StackData& data = StackData::Instance();
    EXPECT_TRUE(data.IsSpValid());
    Warnings warnings;
    ASSERT_NO_FATAL_FAILURE(RunTo("exit"));
    StackInfo info;
    data.GetStackInfo(0, info);
    std::vector<DkStackInfo> stacks;
    data.GetStacks(stacks);
    const std::uint32_t size = StackData::SizeOf(stacks[0]);
    const double fraction = data.GetUsage(0);
    ASSERT_GT(fraction * 100, 5.0);
    EXPECT_EQ(warnings.Take(), (std::vector<std::string>{ResFormatStr(
                                   ResFormat(kStackOverThreshold) % stacks[0].name % static_cast<int>(fraction * 100) %
                                   info.used % static_cast<std::uint64_t>(size) % 5u)}));
    EXPECT_EQ(boxes_, (std::vector<std::string>{std::string(kStackCaption) + ": " + kStackWarningsLogged}));

    // Switched off, the usage cannot be read; on again, it waits for the next reset.
    settings.Enabled = false;
    GeEvent<StackSettingsEvent>::Notify(StackSettingsEvent());
    EXPECT_FALSE(data.IsActive());
    EXPECT_EQ(data.GetUsage(0), -1.0);
    settings.Enabled = true;
    GeEvent<StackSettingsEvent>::Notify(StackSettingsEvent());
    EXPECT_FALSE(data.IsActive());
    ASSERT_EQ(DkReset(), 0);
    EXPECT_TRUE(data.IsActive());
    EXPECT_DOUBLE_EQ(data.GetUsage(0), 0.0);
}

TEST_F(StackRun, ATriggerThatNamesNoFunctionIsReportedAndTracksNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    StackSettings::Instance().TriggerName = "no_such_function";
    StackData& data = StackData::Instance();
    EXPECT_FALSE(data.IsSpValid());
    EXPECT_EQ(boxes_, (std::vector<std::string>{std::string(kStackCaption) + ": " +
                                                ResFormatStr(ResFormat(kStackTriggerMissing) % "no_such_function")}));
    ASSERT_NO_FATAL_FAILURE(RunTo("exit"));
    EXPECT_FALSE(data.IsSpValid());
    StackSettings::Instance().UseTrigger = false;
    GeEvent<StackSettingsEvent>::Notify(StackSettingsEvent());
    EXPECT_TRUE(data.IsSpValid());
}

}  // namespace
