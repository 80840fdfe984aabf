// Backtrace values, rows, calling conventions and the merger of thread tables.
#include <gtest/gtest.h>

#include "core/compiler_core/src/backend/backtrace/BtRowData.h"
#include "core/compiler_core/src/backend/backtrace/BtThreadMerger.h"
#include "core/compiler_core/src/backend/backtrace/test/BtTestSupport.h"

namespace {

using bttest::InternalErrors;
using bttest::Names;
using bttest::Recorder;
using Lines = std::vector<std::string>;

// Checks interning by comparing the returned pointers, and then the printed form of the kinds of
// value.
TEST(BtValue, FactoryInternsAndValuesPrint) {
    Names n;
    EXPECT_EQ(n.factory.FrameCell(n.stack, 2, 8), n.factory.FrameCell(n.stack, 2, 8));
    EXPECT_NE(n.factory.FrameCell(n.stack, 2, 8), n.factory.FrameCell(n.stack, 2, 16));
    EXPECT_EQ(n.factory.Void(), n.factory.Void());
    EXPECT_TRUE(n.factory.HideoutCell(3, 8)->IsCell());
    EXPECT_FALSE(n.factory.CfaAddress(n.stack, 1)->IsCell());
    // One frame: no CFA name; sizes differ among the registers (8 and 16 bits): the size shows.
    EXPECT_EQ(n.factory.FrameCell(n.stack, -2, 8)->Print(), "[-2]:8");
    EXPECT_EQ(n.factory.ResourceCell(n.r1)->Print(), "R1");
    EXPECT_EQ(n.factory.HideoutCell(3, 8)->Print(), "Hideout_3");
    EXPECT_EQ(n.factory.Void()->Print(), "void");
    EXPECT_EQ(n.factory.CfaAddress(n.stack, 4)->Print(), "CFA+4");

    // In this second block both resources have 8 bits, so the common size is 8 and the cell prints
    // without its size.
    OgCfiNamesPtr bytes = OgCfiNames::Create();
    const OgCfiResourceRef sp = bytes.AddResource("SPL", 8);
    bytes.AddResource("R0", 8);
    const OgCfiFrameRef stack = bytes.AddStackFrame(sp, 14);
    EXPECT_EQ(n.factory.FrameCell(stack, -2, 8)->Print(), "[-2]");
}

// Checks which rules Replay, ReplayRow and EmitChanges write, and when the stack pointer's own
// rule is left out.
TEST(BtRowData, ReplayCoversTheStackPointerAndReportsUnsetRules) {
    Names n;
    {
        InternalErrors errors;
        Recorder r;
        BtRowData(n.names).Replay(r);
        EXPECT_TRUE(r.lines.empty());
        // The stack frame's rule, even unset, covers its stack pointer.
        EXPECT_EQ(errors.texts(), (Lines{"Illegal backtrace cfa rule for CFA", "Illegal backtrace rule for R0",
                                         "Illegal backtrace rule for R1", "Illegal backtrace rule for ?RET"}));
    }
    // This row has a rule for SPL, yet the expected lines lack it, because the stack frame's CFA
    // rule covers the stack pointer.
    BtRowData row(n.names);
    n.Fill(row);
    row.SetValue(n.sp, n.factory.ResourceCell(n.sp));
    Recorder whole;
    row.Replay(whole);
    EXPECT_EQ(whole.lines, (Lines{"CFA = SPL+2", "R0 undefined", "R1 in R1", "?RET in [-2]:16"}));

    // A rule given by the convention does not hide the stack pointer's own rule.
    BtCallingConvention convention(n.Description());
    n.Fill(convention);
    convention.SetValue(n.sp, n.factory.ResourceCell(n.sp));
    // Coming after the SetCfa in Fill, this hands the CFA rule to the convention: the CFA line
    // goes and the SPL line appears.
    convention.CfaUsed(n.stack);
    Recorder entry;
    convention.ReplayRow(entry);
    EXPECT_EQ(entry.lines, (Lines{"R0 undefined", "R1 in R1", "SPL in SPL", "?RET in [-2]:16"}));

    BtRowData next = row;
    next.SetValid(false);
    Recorder changes;
    // Only differences from the given row are written; the copy differs in validity alone, so one
    // line results.
    next.EmitChanges(row, changes);
    EXPECT_EQ(changes.lines, Lines{"invalid"});
    next.SetCfa(n.stack, n.sp, 3);
    next.SetUndefined(n.r1);
    changes.lines.clear();
    next.EmitChanges(row, changes);
    // The comparison is still against the unchanged first row, so "invalid" is written again,
    // after the CFA and resource changes.
    EXPECT_EQ(changes.lines, (Lines{"CFA = SPL+3", "R1 undefined", "invalid"}));
}

TEST(BtCallingConvention, OperationsBeforeRowsAndOneExportedCommon) {
    Names n;
    // Runs both orders, because the later of CfaUsed and SetCfa decides the frame's rule.
    for (const bool usedLast : {true, false}) {
        BtCallingConvention c(n.Description());
        n.Fill(c);
        if (usedLast) {
            c.CfaUsed(n.stack);
        } else {
            c.CfaUsed(n.stack);
            c.SetCfa(n.stack, n.sp, 2);
        }
        // The expected lines have no "invalid": replaying a convention does not pass this flag on.
        c.SetValid(false);
        c.SetCfaOffset(n.stack, 2);
        // With the convention's rule last, the stack pointer is not covered: its missing rule
        // is reported.
        InternalErrors errors;
        Recorder r;
        c.Replay(r);
        const Lines expected = usedLast ? Lines{"CFA used", "CFA offset 2", "R0 undefined", "R1 in R1", "?RET in [-2]:16"}
                                        : Lines{"CFA used", "CFA offset 2", "CFA = SPL+2", "R0 undefined", "R1 in R1",
                                                "?RET in [-2]:16"};
        EXPECT_EQ(r.lines, expected);
        EXPECT_EQ(errors.texts(), usedLast ? Lines{"Illegal backtrace rule for SPL"} : Lines());
    }
    BtConventionDescription d = n.Description(-1);
    // Without an entry of its own the frame takes the general data alignment, here -1; the entry
    // set next overrides it with 2.
    EXPECT_EQ(d.FrameDataAlign(n.stack), -1);
    d.frameDataAlignment[n.stack] = 2;
    EXPECT_EQ(d.FrameDataAlign(n.stack), 2);

    BtCallingConvention c(n.Description());
    n.Fill(c);
    const OgCallFrameInfo::CommonPtr first = c.ExportedCommon();
    // Equal pointers show that the second call returns the same object instead of building
    // another.
    EXPECT_EQ(first.Get(), c.ExportedCommon().Get());
    EXPECT_EQ(first->DataAlign(), 1);
    EXPECT_EQ(first->ReturnAddress(), n.ret);
    // Mirrors Fill: CFA at SPL+2, R0 lost, R1 kept and the return address at CFA-2.
    OgCallFrameInfoData expected(n.names);
    expected.CfaResourceOffset(n.stack, n.sp, 2);
    expected.Undefined(n.r0);
    expected.SameValue(n.r1);
    expected.AtFrame(n.ret, n.stack, -2);
    EXPECT_TRUE(first->InitialProgram() == expected);
}

// Checks that a single thread comes through with its changes intact, and then how a thread that
// starts later is joined.
TEST(BtThreadMerger, ReproducesOneThreadAndJoinsOthers) {
    Names n;
    BtCallingConvention c(n.Description());
    n.Fill(c);
    {
        BtThreadMerger merger;
        BtTableBuilder& t = merger.AddThread(c, 0);
        t.Advance(2);
        // No code is passed here, so the CFA change still belongs to the row that starts at 2; the
        // rows start at 0, 2 and 3.
        t.Advance(0);
        t.SetCfa(n.stack, n.sp, 3);
        t.Advance(1);
        t.SetValue(n.r1, n.factory.FrameCell(n.stack, -3, 8));
        Recorder r;
        merger.Finish(r);
        // The merger advances before every row, also the one at offset 0, which gives the leading
        // "advance 0".
        EXPECT_EQ(r.lines, (Lines{"advance 0", "advance 2", "CFA = SPL+3", "advance 1", "R1 in [-3]:8"}));
    }
    {
        // A thread without changes still gives its starting row; a thread starting later joins
        // there: its defined R0 wins over the undefined one, its other CFA makes the row invalid.
        BtThreadMerger merger;
        merger.AddThread(c, 0);
        BtTableBuilder& second = merger.AddThread(c, 4);
        // Set before any Advance, this goes into the thread's first row at offset 4 and makes no
        // row of its own.
        second.SetValue(n.r0, n.factory.ResourceCell(n.r0));
        second.Advance(2);
        second.SetCfa(n.stack, n.sp, 5);
        Recorder r;
        merger.Finish(r);
        // Rows begin at 0, 4 and 6, hence the advances 0, 4 and 2. At 6 the merged row keeps the
        // first thread's CFA of SPL+2, so only "invalid" is written and no CFA line.
        EXPECT_EQ(r.lines, (Lines{"advance 0", "advance 4", "R0 in R0", "advance 2", "invalid"}));
    }
}

}  // namespace
