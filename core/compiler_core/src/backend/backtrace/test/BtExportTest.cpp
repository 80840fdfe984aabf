// Export of backtrace rows and tables into the call-frame information of the object writer.
#include <gtest/gtest.h>

#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationLoad.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "core/compiler_core/src/backend/backtrace/BtExporters.h"
#include "core/compiler_core/src/backend/backtrace/test/BtTestSupport.h"

namespace {

using bttest::InternalErrors;
using bttest::Names;

// Runs one sequence through the table exporter and compares the result with frame information
// built by hand. Offsets whose sign fits the alignment become the plain forms, the others become
// location expressions.
TEST(BtExport, RowsTranslateByTheSignOfTheDataAlignment) {
    Names n;
    OgCallFrameInfoData got(n.names);
    BtTableExporter e(true, got);
    e.SetCfa(n.stack, n.sp, 3);
    e.Advance(3);
    // An advance of 0 leaves no trace: the relative steps 3, 0 and 2 become the absolute positions
    // 3 and 5.
    e.Advance(0);
    e.SetCfa(n.stack, n.sp, -1);
    e.Advance(2);
    e.SetValue(n.ret, n.factory.FrameCell(n.stack, -2, 16));
    e.SetValue(n.r1, n.factory.FrameCell(n.stack, 1, 8));
    e.SetValue(n.r0, n.factory.ResourceCell(n.r0));
    e.SetValid(false);

    OgCallFrameInfoData want(n.names);
    want.CfaResourceOffset(n.stack, n.sp, 3);
    want.AdvanceTo(3);
    // The offset 3 was written as resource plus offset, while -1 needs register plus signed
    // literal.
    want.CfaExpression(n.stack, OgLocationRegister::Create(n.sp) + OgLocationLiteral::CreateSigned(-1));
    want.AdvanceTo(5);
    want.AtFrame(n.ret, n.stack, -2);
    want.ResourceExpression(
        n.r1, OgLocationLoad::Create(OgLocationFrameAddress::Create(n.stack) + OgLocationLiteral::CreateSigned(1), 1, 14));
    // R0 held in its own cell means the register is unchanged.
    want.SameValue(n.r0);
    want.Invalid();
    EXPECT_TRUE(got == want);
}

TEST(BtExport, UnexpectedValuesAreReported) {
    Names n;
    OgCallFrameInfoData got(n.names);
    BtRowExporter e(true, got);
    // Must be alive before the calls below, since it replaces the error handler.
    InternalErrors errors;
    e.SetValue(n.r0, n.factory.CfaAddress(n.stack, 2));
    e.SetValue(n.r0, n.factory.HideoutCell(1, 8));
    EXPECT_EQ(errors.texts(), (std::vector<std::string>{"BtRowConverter - unexpected value: CFA+2",
                                                        "BtRowConverter - unexpected cell: Hideout_1"}));
    // A reported value writes nothing, so the data still equals a fresh one.
    EXPECT_TRUE(got == OgCallFrameInfoData(n.names));
}

}  // namespace
