// The loop optimizer's scan of a function: basic induction variables and their step records,
// the induction forms of expressions and their conversions, the defining loops of reads, and
// the trip counts the loop records take from them, through the real front end as the tool's
// --loop-analysis dump shows them before the loop transformations.
#include <string>

#include "TreeDumpRun.h"

namespace {

using treedump::Compile;
using treedump::Compiled;
using treedump::ExpectContains;

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The first scan of `function` (the loop optimizer scans again after each phase that changed it).
std::string Analysis(const Compiled& run, const std::string& function) {
    return treedump::Section(run.out, "loop analysis " + function);
}

TEST(GoLoopScan, InductionFormsOfScaledNegatedAndWidenedExpressions) {
    const Compiled r = Compile("int g, a[40];\n"
                               "void f(int k) { int i; for (i = 0; i < 10; i++) { g = i * 4 + k; a[i] = k - i; "
                               "g = (i << 1) + 3; g = -i; } }\n"
                               "void c(int k) { unsigned char j; for (j = 0; j < 100; j++) a[j & 7] = j; }\n",
                               "--loop-analysis -z9");
    const std::string f = Analysis(r, "f");
    ExpectContains(f, {"phi i #1 of L1: step 1, initial 0",
                       // The invariant k is an invariant part, not an offset.
                       "value add(mul(load:int __tiny(&i), 4:int), load:int __tiny(&k)): form 4*i+inv of L1",
                       "value sub(load:int __tiny(&k), load:int __tiny(&i)): form -1*i+inv of L1",
                       "value add(shl(load:int __tiny(&i), 1:unsigned char), 3:int): form 2*i+3 of L1",
                       "value neg(load:int __tiny(&i)): form -1*i of L1",
                       // The update i = i + 1 read after it, and k invariant throughout the loop.
                       "value add(load:int(&i), 1:int): form i+1 of L1", "read load:int __tiny(&k): invariant in L1"});
    EXPECT_FALSE(Has(f, "(&k): invariant in L1 form")) << f;
    // Every value of the 8-bit counter is a value of the int it is widened to.
    ExpectContains(Analysis(r, "c"), {"phi j #1 of L1: step 1, initial 0",
                                      "value conv:int(load:unsigned char __tiny(&j)): form j as 16 bits of L1"});
}

TEST(GoLoopScan, ANarrowingConversionIsAFormOnlyWhileTheLoopsValuesFitTheNarrowerType) {
    // 2*j + 1 for j from 0 to 9 stays below 128; up to 99 it does not.
    const Compiled r = Compile("signed char g;\n"
                               "void fits(void) { unsigned char j; for (j = 0; j < 10; j++) g = 2 * j + 1; }\n"
                               "void wraps(void) { unsigned char j; for (j = 0; j < 100; j++) g = 2 * j + 1; }\n",
                               "--loop-analysis -z9");
    const std::string fits = Analysis(r, "fits");
    ExpectContains(fits, {"count 10 entered", ": form 2*j+1 as 8 bits of L1"});
    const std::string wraps = Analysis(r, "wraps");
    ExpectContains(wraps, {"count 100 entered"});
    EXPECT_FALSE(Has(wraps, "as 8 bits")) << wraps;
}

TEST(GoLoopScan, StepRecordsOfPhisWithAgreeingDifferingAndNonConstantSteps) {
    const Compiled r =
        Compile("int g, a[20];\n"
                // Two back edges, each stepping by one: one valid record (the loop's
                // record counts only loops whose variable has one update, the
                // statement its transformations rewrite).
                "void two(void) { int i = 0; while (i < 20) { if (a[i]) { i++; continue; } g++; i++; } }\n"
                // Steps of 1 and 2 by path meet in a phi: no induction variable.
                "void differ(void) { int i = 0; while (i < 20) { if (a[i]) i += 1; else i += 2; "
                "g = i; } }\n"
                // A doubling is no step; what reads it has no form.
                "void doubles(void) { int i = 1; while (i < 1000) { g = i + 1; i = i * 2; } }\n",
                "--loop-analysis -z9");
    const std::string two = Analysis(r, "two");
    ExpectContains(two, {"phi i #1 of L1: step 1, initial 0", "B3 value add(load:int(&i), 1:int): form i+1 of L1",
                         "B4 value add(load:int(&i), 1:int): form i+1 of L1"});
    const std::string differ = Analysis(r, "differ");
    ExpectContains(differ, {"phi i #1 of L1: no induction"});
    EXPECT_FALSE(Has(differ, "count")) << differ;
    const std::string doubles = Analysis(r, "doubles");
    ExpectContains(doubles, {"phi i #1 of L1: no induction, initial 1"});
    EXPECT_FALSE(Has(doubles, "form")) << doubles;
}

TEST(GoLoopScan, AVariableEnteringFromTwoDefinitionsHasNoInitialValueAndNoCount) {
    const Compiled r = Compile("int g;\n"
                               "void f(int c) { int i; if (c) i = 0; else i = 2; for (; i < 10; i++) g += i; }\n",
                               "--loop-analysis -z9");
    const std::string f = Analysis(r, "f");
    // Both arms go to the loop's test: two entry edges with two definitions. The forms stand;
    // the count, which needs the first value, does not.
    ExpectContains(f, {"phi i #1 of L1: step 1, no initial definition", ": form i of L1"});
    EXPECT_FALSE(Has(f, "count")) << f;
}

TEST(GoDefiningLoopMap, ReadsAreInvariantOutToTheLoopsTheirDefinitionsLieOutside) {
    const Compiled r = Compile("int g, h(void);\n"
                               "void f(int n, int y) { int i, j, x; for (i = 0; i < n; i++) { x = i * 3; "
                               "for (j = 0; j < n; j++) { g = x + y; g = y + h(); } } }\n",
                               "--loop-analysis -z9");
    const std::string f = Analysis(r, "f");
    // x is set in the outer loop before the inner one, y before both loops: x + y keeps its
    // value throughout the inner loop only.
    ExpectContains(f, {"read load:int __tiny(&x): invariant in L2", "read load:int __tiny(&y): invariant in L1",
                       "value add(load:int __tiny(&x), load:int __tiny(&y)): invariant in L2"});
    // A call anywhere makes the whole value vary.
    EXPECT_FALSE(Has(f, "value add(load:int __tiny(&y), call")) << f;
    // n is a parameter nothing in the loops sets.
    ExpectContains(f, {"compared load:int __tiny(&n): invariant in L1"});
}

}  // namespace

namespace {

TEST(GoLoopInfo, ValueRangesOfInductionsMasksInvariantsAndTheTestAheadOfTheLoop) {
    const Compiled r = Compile("int a[40], g;\n"
                               "void f(unsigned n) { unsigned char i; for (i = n & 7; i < 10; i++) a[i] = i; }\n"
                               "void h(int k) { int i; if (k < 5) goto out; for (i = 0; i < 20; i++) { g = i - 4; "
                               "g = k; } out:; }\n",
                               "--loop-analysis -z9");
    const std::string f = Analysis(r, "f");
    // The first value is only known to lie in 0..7: below 10, so the loop is entered, and it
    // runs at most 10 rounds. At the test the variable is at most 7 + 9.
    ExpectContains(f, {"loop L1 header B1 in L0: exits 1, entered, at most 10",
                       "B1 compared conv:int(load:unsigned char __tiny(&i)): form i as 16 bits of L1 range [0, 16]"});
    // No constant count; where the loop begins, 10 - i.
    EXPECT_FALSE(Has(f, ", count ")) << f;
    ExpectContains(f, {"counted sub(10:unsigned int, conv:unsigned int(load:unsigned char __tiny(&i))), last 9"});
    const std::string h = Analysis(r, "h");
    ExpectContains(h, {"count 20 entered", "value add(load:int __tiny(&i), -4:int): form i-4 of L1 range [-4, 15]",
                       // Past the test k < 5 that jumps around the loop, k is at least 5.
                       "read load:int __tiny(&k): invariant in L1 range [5, 32767]"});
}

TEST(GoLoopInfo, UnitStepLoopsWithABoundKnownOnlyAtRunTimeAreCountedWhereTheyBegin) {
    const Compiled r = Compile("char a[200]; int g;\n"
                               "void up(unsigned char n) { unsigned char i; for (i = 0; i < n; i++) a[i] = 0; }\n"
                               // Past the test, n is at least 1: the loop is entered.
                               "void known(unsigned char n) { unsigned char i; if (n < 1) return; "
                               "for (i = 0; i < n; i++) a[i] = 0; }\n"
                               "void down(int k) { int i; for (i = k; i > 0; i--) g += i; }\n"
                               "void upTo(int n) { int i; for (i = 3; i <= n; i++) g += i; }\n"
                               "void upToByte(unsigned char n) { int i; for (i = 3; i <= n; i++) g += i; }\n"
                               // An 8-bit variable never reaches an int bound above 255.
                               "void wraps(int n) { unsigned char i; for (i = 0; i < n; i++) g += i; }\n"
                               "void twice(int n) { int i; for (i = 0; i < n; i += 2) g += i; }\n",
                               "--loop-analysis -z9");
    // Counted in the unsigned type of the comparison's promoted operands; the bit facts narrow
    // it later. The test that the loop is entered holds ahead of the first round.
    ExpectContains(Analysis(r, "up"), {"at most 255, counted sub(conv:unsigned int(conv:int(load:unsigned char "
                                       "__tiny(&n))), conv:unsigned int(load:unsigned char __tiny(&i))) if "
                                       "lt(conv:int(load:unsigned char __tiny(&i)), conv:int(load:unsigned char "
                                       "__tiny(&n))), last 254"});
    const std::string known = Analysis(r, "known");
    ExpectContains(known, {"entered, at most 255, counted sub("});
    EXPECT_FALSE(Has(known, " if ")) << known;
    // i > 0 arrives as i >= 1: i - (1 - 1) rounds, the last at 1.
    ExpectContains(Analysis(r, "down"), {"at most 32767, counted sub(conv:unsigned int(load:int __tiny(&i)), "
                                         "0:unsigned int) if ge(load:int __tiny(&i), 1:int), last 1"});
    // i <= n with n possibly the largest int never ends; a byte bound leaves room for the step.
    EXPECT_FALSE(Has(Analysis(r, "upTo"), "counted")) << Analysis(r, "upTo");
    ExpectContains(Analysis(r, "upToByte"), {"at most 253, counted add(sub(conv:unsigned int(conv:int(load:unsigned "
                                             "char __tiny(&n))), conv:unsigned int(load:int __tiny(&i))), "
                                             "1:unsigned int) if ge(",
                                             "last 255"});
    EXPECT_FALSE(Has(Analysis(r, "wraps"), "counted")) << Analysis(r, "wraps");
    EXPECT_FALSE(Has(Analysis(r, "twice"), "counted")) << Analysis(r, "twice");
}

}  // namespace

namespace {

TEST(GoLoopIdiomReplacement, ACopyOfWholeArraysBecomesOneCopyAndOtherLoopsStay) {
    const Compiled r = Compile("char a[10], b[10], c[9];\n"
                               "void whole(void) { int i; for (i = 0; i < 10; i++) a[i] = b[i]; }\n"
                               "void part(void) { int i; for (i = 0; i < 9; i++) a[i] = b[i]; }\n"
                               "void shifted(void) { int i; for (i = 0; i < 9; i++) a[i + 1] = b[i]; }\n"
                               "void sizes(void) { int i; for (i = 0; i < 9; i++) c[i] = b[i]; }\n"
                               "void self(void) { int i; for (i = 0; i < 10; i++) a[i] = a[i]; }\n"
                               "int after(void) { int i; for (i = 0; i < 10; i++) a[i] = b[i]; return i; }\n"
                               "void two(void) { int i; for (i = 0; i < 10; i++) { a[i] = b[i]; b[i] = 0; } }\n"
                               "void fill(void) { int i; for (i = 0; i < 10; i++) a[i] = 7; }\n",
                               "-z9");
    const std::string whole = treedump::Section(r.out, "function whole level 4");
    ExpectContains(whole, {"store:char __tiny [10](&a, load:char __tiny [10](&b))"});
    EXPECT_FALSE(Has(whole, "goto")) << whole;
    // Fewer elements than the array, an offset start, arrays of other sizes, one array into
    // itself, a counter read after the loop, a second store and a fill are no copy the target
    // does at once.
    for (const char* name : {"part", "shifted", "sizes", "self", "after", "two", "fill"}) {
        const std::string loop = treedump::Section(r.out, std::string("function ") + name + " level 4");
        EXPECT_TRUE(Has(loop, "goto L1")) << name << "\n" << loop;
        EXPECT_FALSE(Has(loop, " [10](&a, load")) << name << "\n" << loop;
    }
}

}  // namespace

namespace {

TEST(GoStrengthReduction, WithTheCounterSwitchTheSteppedPointerEndsTheLoopAtItsFinalValue) {
    const std::string source = "int a[20]; long b[12];\n"
                               "void f(int k) { int i; for (i = 0; i < 20; i++) a[i] = k; }\n"
                               "void g(long k) { int i = 0; do { b[i] = k; i++; } while (i < 12); }\n"
                               "int h(int k) { int i; for (i = 0; i < 20; i++) a[i] = k; return i; }\n";
    const Compiled on = Compile(source, "--switch-on=14 -s9");
    // Tested before the update: 20 rounds of 2 bytes; after it (a do-while): 12 of 4 bytes.
    const std::string f = treedump::Section(on.out, "function f level 4");
    ExpectContains(f, {"store:int __tiny *(&t2, addoff(load:int __tiny *(&t1), 40:signed char))",
                       "(conv:unsigned char(load:int __tiny *(&t1)), conv:unsigned char(load:int __tiny *(&t2)))"});
    EXPECT_FALSE(Has(f, "&i")) << f;
    const std::string g = treedump::Section(on.out, "function g level 4");
    ExpectContains(g, {"store:long __tiny *(&t2, addoff(load:long __tiny *(&t1), 48:signed char))",
                       "if ne(conv:unsigned char(load:long __tiny *(&t1)), conv:unsigned char(load:long __tiny "
                       "*(&t2))) goto L1"});
    // A variable read after the loop keeps its test.
    const std::string h = treedump::Section(on.out, "function h level 4");
    EXPECT_TRUE(Has(h, "lt(load:int __tiny(&i), 20:int)") || Has(h, "ge(load:int __tiny(&i), 20:int)")) << h;
    // Without the switch the loop counts down, and no final value is computed.
    const Compiled off = Compile(source, "-s9");
    const std::string plain = treedump::Section(off.out, "function f level 4");
    ExpectContains(plain, {"store:unsigned char(&t2, 20:unsigned char)"});
    EXPECT_FALSE(Has(plain, "40:signed char")) << plain;
}

}  // namespace
