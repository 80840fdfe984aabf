// Profiling over the real kernel, processor descriptor and simulator: a quillc program that
// computes fib(10) by plain recursion. The counts follow from the recursion (177 calls of fib,
// one of them by main), and every cycle between enabling and the last event is booked to
// exactly one row.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkUle.h"
#include "debugger/plugins/profiling/PrProfiling.h"
#include "debugger/plugins/testing/SimulatedCProgram.h"
#include "tests/e2e/ToolRun.h"

namespace {

constexpr const char* kProgram = "int fib(int n)\n"
                                 "{\n"
                                 "  if (n < 2) return n;\n"
                                 "  return fib(n - 1) + fib(n - 2);\n"
                                 "}\n"
                                 "int main(void)\n"
                                 "{\n"
                                 "  return fib(10) - 55;\n"
                                 "}\n";

// Calls of fib(n) by plain recursion: c(n) = 1 + c(n-1) + c(n-2), c(0) = c(1) = 1.
int Calls(int n) { return n < 2 ? 1 : 1 + Calls(n - 1) + Calls(n - 2); }

class Profiling : public SimulatedCProgram {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build("fib", kProgram));
        ASSERT_NO_FATAL_FAILURE(Start());
    }
    void TearDown() override {
        PrProfilingState::Destroy();
        PrBreakpointStore::Destroy();
        PrInfoTable::Instance().Reset();
        PrIndexManager::Instance().ClearAll();
        SimulatedCProgram::TearDown();
    }
    int IndexOf(const std::string& name) const {
        const PrInfoTable& table = PrInfoTable::Instance();
        for (int i = 0; i < table.FunctionCount(); ++i)
            if (table.GetName(i) == name) return i;
        return -1;
    }
    PrFunctionRow Row(int index) const {
        PrFunctionRow row;
        row.key.callee = row.key.caller = index;
        PrInfoTable::Instance().FillRow(row);
        return row;
    }
};

TEST_F(Profiling, FibCallsAndTheirCyclesAreBookedOnce) {
    std::uint64_t start = 0;
    ASSERT_EQ(DkGetCycleCounter(start), 0);
    PrProfilingState& state = PrProfilingState::Instance();
    ASSERT_EQ(state.Enable(), PrProfilingState::kTiming);
    EXPECT_EQ(state.Enable(), PrProfilingState::kTiming);  // enabled already: nothing happens
    ASSERT_NO_FATAL_FAILURE(RunTo("exit"));
    EXPECT_EQ(state.State(), PrProfilingState::kTiming);

    const int fib = IndexOf("fib"), main = IndexOf("main");
    ASSERT_GE(fib, 0);
    ASSERT_GE(main, 0);
    const PrInfoTable& table = PrInfoTable::Instance();
    const PrFunctionRow fibRow = Row(fib), mainRow = Row(main);
    EXPECT_EQ(fibRow.name, "fib");
    EXPECT_EQ(fibRow.calls, static_cast<std::uint64_t>(Calls(10)));
    EXPECT_EQ(fibRow.calls, 177u);
    EXPECT_EQ(mainRow.calls, 1u);
    // main entered from the start-up code counts in its outside cell; only other functions
    // entered from outside are marked.
    EXPECT_FALSE(mainRow.mark);
    EXPECT_FALSE(fibRow.mark);
    EXPECT_EQ(table.MatrixCell(fib, main).count, 1u);
    EXPECT_EQ(table.MatrixCell(fib, fib).count, 176u);
    EXPECT_EQ(table.GetOutsideCount(main), 1u);

    // fib calls only itself: it is on the stack exactly while it is the newest entry; main is
    // on the stack while it or fib runs.
    EXPECT_GT(fibRow.flatTime, 0u);
    EXPECT_EQ(fibRow.accumulatedTime, fibRow.flatTime);
    EXPECT_EQ(mainRow.accumulatedTime, mainRow.flatTime + fibRow.flatTime);
    PrFunctionRow root;
    root.key.root = true;
    table.FillRow(root);
    std::uint64_t booked = root.flatTime;
    for (int i = 0; i < table.FunctionCount(); ++i) booked += Row(i).flatTime;
    EXPECT_EQ(booked, PrIndexManager::Instance().LastTime() - start);
    // main has returned: only the root entry is left.
    EXPECT_EQ(PrIndexManager::Instance().Size(), 1u);

    // Percentages of the whole cycle counter.
    std::uint64_t now = 0;
    DkGetCycleCounter(now);
    EXPECT_DOUBLE_EQ(fibRow.flatPercent, static_cast<double>(fibRow.flatTime) / now * 100);

    // Clearing zeroes the counts; disabling removes the breakpoints and keeps the table.
    state.Clear(true);
    EXPECT_EQ(Row(fib).calls, 0u);
    EXPECT_TRUE(state.Disable());
    EXPECT_EQ(state.State(), PrProfilingState::kDisabled);
    EXPECT_EQ(IndexOf("fib"), fib);
    PrBreakpointStore& store = PrBreakpointStore::Instance();
    for (size_t i = 0; i < store.EntryCount(); ++i) EXPECT_FALSE(store.Entry(i).IsSet());
}

// Enabled while stopped inside the recursion: the stack is rebuilt from the frames, main with
// the outside and main flags at the bottom, each fib called by the one before it.
TEST_F(Profiling, EnablingInsideTheRecursionRebuildsTheStack) {
    ASSERT_NO_FATAL_FAILURE(RunTo("fib"));  // fib(10), called by main
    ASSERT_NO_FATAL_FAILURE(RunTo("fib"));  // fib(9), called by fib(10)
    PrProfilingState& state = PrProfilingState::Instance();
    ASSERT_EQ(state.Enable(), PrProfilingState::kTiming);
    const int fib = IndexOf("fib"), main = IndexOf("main");
    const std::vector<PrCallEntry>& stack = PrIndexManager::Instance().Entries();
    ASSERT_EQ(stack.size(), 4u);
    EXPECT_TRUE(stack[0].root);
    EXPECT_EQ(stack[1].callee, main);
    EXPECT_TRUE(stack[1].outside && stack[1].main);
    EXPECT_EQ(stack[2].callee, fib);
    EXPECT_EQ(stack[2].caller, main);
    EXPECT_EQ(stack[3].callee, fib);
    EXPECT_EQ(stack[3].caller, fib);
    // Return breakpoints where fib(9) returns into fib(10), fib(10) into main, and main into
    // the start-up code.
    EXPECT_EQ(PrBreakpointStore::Instance().ReturnCount(), 3u);

    ASSERT_NO_FATAL_FAILURE(RunTo("exit"));
    EXPECT_EQ(state.State(), PrProfilingState::kTiming);
    EXPECT_EQ(PrIndexManager::Instance().Size(), 1u);
    // The calls made after enabling: all of fib(9)'s but itself, and fib(8)'s whole tree.
    EXPECT_EQ(Row(fib).calls, static_cast<std::uint64_t>(Calls(9) - 1 + Calls(8)));
}

}  // namespace
