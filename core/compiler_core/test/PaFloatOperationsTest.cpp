// The target floating-point operations the front end folds its floating constants with, and
// the folding itself on whole units.
#include <gtest/gtest.h>

#include <string>

#include "core/compiler_core/src/ir/PaFloatOperations.h"
#include "core/compiler_core/src/parser/frontend/FeFrontEndState.h"
#include "ToolUtil/ssvalue/SsFloatType.h"

namespace {

using fe::FloatKind;
using fe::InternalFloat;

// The target's one 32-bit floating type serves float, double and long double.
const SsFloatType float32(32, 8, true, SsFloatType::ToNearest);

// SetUp ties each of the three floating kinds to float32 before every test, because that mapping
// is global state. float32 lives as long as the program, so the pointers stay valid between tests.
class PaFloat : public testing::Test {
protected:
    void SetUp() override {
        for (int kind = 0; kind < 3; ++kind)
            PaSetFloatKindType(kind, &float32);
    }
    // Reads a literal as a float. The error flag is handed out only on request, and the inexact
    // flag is dropped, so a test that needs that one must call PaFloatFromText itself.
    static InternalFloat FromText(const char* text, int* errorOut = nullptr) {
        InternalFloat value;
        int error = 0, inexact = 0;
        PaFloatFromText(FloatKind::Float, text, value, error, inexact);
        if (errorOut != nullptr)
            *errorOut = error;
        return value;
    }
    static std::string Text(const InternalFloat& value) { return PaFloatToText(FloatKind::Float, value); }
};

TEST_F(PaFloat, LiteralsReportOverflowButNotInexactness) {
    int error = -1;
    // The largest 32-bit float is about 3.4e38, so 1e39 overflows: the error flag is set and the
    // value becomes plus infinity.
    const InternalFloat huge = FromText("1e39", &error);
    EXPECT_EQ(error, 1);
    SsValue value(&float32);
    EXPECT_TRUE(PaFloatToSsValue(value, huge).IsPlusInfinity());
    // 0.1 has no exact binary form, yet rounding it is not an error.
    FromText("0.1", &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Text(FromText("0.5")), "5.0E-1");
}

TEST_F(PaFloat, ArithmeticKeepsTheTargetsPrecision) {
    int error = 0, inexact = 0;
    InternalFloat out;
    // Dividing by zero sets the error flag but still delivers a usable value, plus infinity.
    PaFloatDivide(FloatKind::Float, FromText("1.0"), FromText("0.0"), out, error, inexact);
    SsValue value(&float32);
    EXPECT_TRUE(PaFloatToSsValue(value, out).IsPlusInfinity());
    EXPECT_EQ(error, 1);
    PaFloatSubtract(FloatKind::Float, FromText("3.5"), FromText("1.25"), out, error, inexact);
    EXPECT_EQ(Text(out), "2.25");
    // `error` was 1 after the division, so the 0 shows that each operation writes the flag afresh
    // and doesn't only raise it.
    EXPECT_EQ(error, 0);
    // 16777217 is not a 32-bit float: the sum rounds to even.
    PaFloatAdd(FloatKind::Float, FromText("16777216"), FromText("1"), out, error, inexact);
    EXPECT_EQ(Text(out), Text(FromText("16777216")));
    // A 32-bit float has 24 significant bits, so above 16777216 only even numbers exist. The exact
    // sum lies halfway between 16777216 and 16777218, and the lost 1 is reported here.
    EXPECT_EQ(inexact, 1);
    PaFloatNegate(FloatKind::Float, FromText("2"), out, error);
    EXPECT_EQ(Text(out), "-2.0");
}

TEST_F(PaFloat, ConversionsAndComparisons) {
    int error = -1, inexact = -1, unordered = -1;
    InternalFloat nan, out;
    // Zero divided by zero is the way to a NaN here.
    PaFloatDivide(FloatKind::Float, FromText("0.0"), FromText("0.0"), nan, error, inexact);
    // Both halves start at 7, so the zeros below must have been written by the conversion. A NaN
    // converts to 0 with neither flag set.
    std::uint32_t low = 7, high = 7;
    PaFloatToSigned(FloatKind::Float, nan, low, high, error, inexact);
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(inexact, 0);
    // A result of 0 alone doesn't mean equal: with a NaN the comparison also answers 0, and only
    // `unordered` tells the cases apart.
    EXPECT_EQ(PaFloatCompare(FloatKind::Float, nan, FromText("1.0"), unordered), 0);
    EXPECT_EQ(unordered, 1);
    EXPECT_EQ(PaFloatCompare(FloatKind::Float, FromText("2"), FromText("1.0"), unordered), 1);
    EXPECT_EQ(unordered, 0);
    PaFloatToSigned(FloatKind::Float, FromText("-2.75"), low, high, error, inexact);
    // -2.75 is cut towards zero to -2, and the two halves form a 64-bit two's complement number,
    // so the high half is all ones.
    EXPECT_EQ(low, 0xfffffffeu);
    EXPECT_EQ(high, 0xffffffffu);
    PaFloatFromUnsigned(FloatKind::Double, 0xffffffffu, 0, out, error);
    // 4294967295 needs 32 significant bits, and Double has the same 24 as Float here, so the value
    // rounds up to 4294967296.
    EXPECT_EQ(Text(out), Text(FromText("4294967296")));
    // Both kinds share one format, so the conversion loses nothing and stays exact even for 0.1.
    PaFloatConvert(FromText("0.1"), FloatKind::Float, out, FloatKind::Double, error, inexact);
    EXPECT_EQ(Text(out), Text(FromText("0.1")));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(inexact, 0);
    EXPECT_TRUE(PaFloatIsZero(FloatKind::Float, FromText("-0.0")));
    EXPECT_EQ(PaFloatHash(FromText("1.0")), PaFloatHash(FromText("1.0")));
}

TEST_F(PaFloat, TheFrontEndFoldsFloatingConstantExpressions) {
    // The order matters: old files and settings are cleared first, then the sizes and hooks are
    // set, and only then does the compilation start, since it works with both.
    fe::InitializeOnce();
    fe::ReleaseSourceFiles();
    fe::ResetConfiguration();
    fe::Configuration& c = fe::Config();
    const fe::TypeLayout sizes[11] = {{1, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}, {2, 1},
                                      {2, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}};
    std::copy(std::begin(sizes), std::end(sizes), c.integers);
    for (fe::TypeLayout& f : c.floats)
        f = {4, 1};
    c.dataPointer = {2, 1};
    fe::HookTable hooks;
    // Hands the front end the PaFloat operations, so that the constants below are folded in the
    // target's precision.
    hooks.floats = PaFloatOperationTable();
    fe::InstallHooks(hooks);
    fe::StartCompilationFromText("f.c", "double d = 1.5 * 2 - -0.25;\nfloat h = 1 / 2.0f;\nint i = (int)7.9;\n"
                                        "char a[(int)2.5];\nint t = 1.0 < 2.0;\n");
    fe::TranslateUnit();
    ASSERT_EQ(fe::ErrorCount(), 0u);
    std::string texts;
    for (const fe::Variable* v = fe::Unit().fileScope->variables; v != nullptr; v = v->next) {
        texts += std::string(v->name) + "=";
        texts += v->initializer != nullptr ? fe::ConstantText(*v->initializer) : std::string("-");
        // The array has no initializer, so its entry is the "-" from above followed by its element
        // count: "a=-2" means two elements, not minus two.
        texts += v->name == std::string("a") ? std::to_string(fe::SkipTypeRefs(v->type)->elementCount) : "";
        texts += ";";
    }
    // d is 3.0 + 0.25, h is 1 / 2, and both casts to int drop the fraction: 7.9 gives 7, and 2.5
    // gives the array size 2.
    EXPECT_EQ(texts, "d=3.25;h=5.0E-1;i=7;a=-2;t=1;");
    fe::ReleaseSourceFiles();
    // The hooks are global, so an empty table is put back for the tests that follow.
    fe::InstallHooks(fe::HookTable());
}

}  // namespace
