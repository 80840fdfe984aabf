// The loop transformations: unroll counts and peeling splits on their own (the splits against
// the loops run step by step), and strength reduction, peeling and unrolling on small C units
// through the real front end, as the tree dump shows them.
#include <cstdint>
#include <optional>
#include <string>

#include "TreeDumpRun.h"
#include "core/compiler_core/src/optimizer/GoCvmConstants.h"
#include "core/compiler_core/src/optimizer/GoInductionTests.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopPeeler.h"
#include "core/compiler_core/src/optimizer/GoLoopUnroller.h"

namespace {

using C = GoCvmConstants;
using treedump::Compile;
using treedump::Compiled;
using treedump::ExpectContains;
using treedump::Section;

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

int Count(const std::string& text, const std::string& piece) {
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

TEST(GoLoopUnroller, UnrollCounts) {
    struct Case {
        std::uint64_t count;
        std::int32_t size;
        bool withRemainder;
        std::int32_t sizeLimit, factorLimit;
        bool topTest;
        std::int64_t copies;
        bool full;
    };
    const Case cases[] = {
        // Count 3 tested at the bottom runs the body 4 times: 3 copies do not divide 4, 2 do.
        {3, 10, false, 100, 3, false, 1, false},
        {3, 10, false, 100, 1, false, 0, false},
        {3, 10, true, 100, 1, false, 0, false},
        // A body above half the size limit is not copied.
        {5, 18, false, 35, 3, false, 0, false},
        {5, 17, false, 35, 3, false, 1, false},
        // Copies that cover every run unroll fully.
        {2, 10, false, 100, 8, false, 2, true},
        {4, 10, false, 100, 8, true, 3, true},
        // Top test: the body runs as often as the count; 4 does not divide 6, 3 does.
        {6, 10, false, 100, 4, true, 2, false},
        // With the first round ahead: (100 - 10) / 10 = 9 copies at most, 6 runs left.
        {7, 10, true, 100, 3, true, 2, false},
        {7, 10, true, 100, 9, true, 5, true},
        // A prime number of runs leaves no copies.
        {7, 10, false, 100, 3, true, 0, false},
        // Nothing left to run, or no factor at all, unrolls nothing.
        {0, 10, true, 100, 3, false, 0, false},
        {9, 10, false, 100, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        bool full = true;
        EXPECT_EQ(GoLoopUnroller::ChooseUnrollCount(c.count, c.size, c.withRemainder, c.sizeLimit, c.factorLimit,
                                                    c.topTest, full),
                  c.copies)
            << c.count << " " << c.size << " " << c.factorLimit;
        EXPECT_EQ(full, c.full) << c.count << " " << c.size << " " << c.factorLimit;
    }
}

// How many times the exit test lets a loop go on, run value by value (never past `limit`).
std::uint64_t Rounds(int op, int side, std::int64_t first, std::int64_t bound, std::int64_t step, std::uint64_t limit) {
    std::uint64_t rounds = 0;
    for (std::int64_t v = first; rounds <= limit && GoLoopInfo::Holds(op, side, v, bound); v += step) ++rounds;
    return rounds;
}

TEST(GoLoopPeeler, SplitsAgreeWithTheLoopsRunForEveryStepAndComparison) {
    struct Range {
        std::int64_t minimum, maximum;
    };
    int splits = 0;
    for (const Range range : {Range{0, 15}, Range{-8, 7}})
        for (int exitOp : {C::kLess, C::kGreaterEqual, C::kNotEqual})
            for (int side : {0, 1})
                for (std::int64_t step : {-3, -2, -1, 1, 2, 3, 5})
                    for (std::int64_t initial = range.minimum; initial <= range.maximum; initial += 2)
                        for (std::int64_t bound = range.minimum; bound <= range.maximum; bound += 2)
                            for (std::int64_t exitOffset : {std::int64_t{0}, step}) {
                                const std::int64_t first = initial + exitOffset;
                                if (first < range.minimum || first > range.maximum) continue;
                                const auto count = GoLoopInfo::CountFromValues(exitOp, side, first, bound, step,
                                                                               range.minimum, range.maximum);
                                if (!count || *count < 2) continue;
                                for (int innerOp : {C::kLess, C::kGreaterEqual, C::kEqual, C::kNotEqual})
                                    for (std::int64_t innerOffset : {std::int64_t{0}, step})
                                        for (std::int64_t k = range.minimum; k <= range.maximum; ++k) {
                                            // The inner test's outcome round by round: where it first
                                            // changes, and whether it changes back.
                                            const auto outcome = [&](std::uint64_t round) {
                                                return GoLoopPeeler::Outcome(
                                                    innerOp,
                                                    initial + static_cast<std::int64_t>(round) * step + innerOffset, k);
                                            };
                                            std::optional<std::uint64_t> change;
                                            bool again = false;
                                            for (std::uint64_t r = 1; r < *count; ++r) {
                                                if (!change && outcome(r) != outcome(0)) change = r;
                                                if (change && outcome(r) != outcome(*change)) again = true;
                                            }
                                            GoLoopPeeler::Shape shape;
                                            shape.exitOperation = exitOp;
                                            shape.exitSide = side;
                                            shape.exitFirst = first;
                                            shape.exitBound = bound;
                                            shape.initial = initial;
                                            shape.step = step;
                                            shape.count = *count;
                                            shape.minimum = range.minimum;
                                            shape.maximum = range.maximum;
                                            shape.boundMinimum = -32768;
                                            shape.boundMaximum = 32767;
                                            shape.innerOperation = innerOp;
                                            shape.innerOffset = innerOffset;
                                            shape.innerConstant = k;
                                            const auto split = GoLoopPeeler::SplitAt(shape);
                                            const std::string what =
                                                std::to_string(exitOp) + " " + std::to_string(side) + " " +
                                                std::to_string(initial) + " " + std::to_string(bound) + " " +
                                                std::to_string(step) + " " + std::to_string(innerOp) + " " +
                                                std::to_string(k);
                                            ASSERT_EQ(split.has_value(), change.has_value() && !again) << what;
                                            if (!split) continue;
                                            ++splits;
                                            EXPECT_EQ(split->firstRounds, *change) << what;
                                            EXPECT_EQ(split->value, initial + static_cast<std::int64_t>(*change) * step)
                                                << what;
                                            EXPECT_EQ(split->firstOutcome, outcome(0)) << what;
                                            EXPECT_EQ(split->secondOutcome, outcome(*change)) << what;
                                            // The first loop ends at the split with its new bound, the
                                            // second, from the split value, where the loop ended.
                                            EXPECT_EQ(Rounds(exitOp, side, first, split->bound, step, *count), *change)
                                                << what;
                                            EXPECT_EQ(
                                                Rounds(exitOp, side, split->value + exitOffset, bound, step, *count),
                                                *count - *change)
                                                << what;
                                        }
                            }
    EXPECT_GT(splits, 10000);
}

TEST(GoLoopPeeler, ABoundTheExitTestCannotHoldIsNoSplit) {
    // i from 0 by 1 while i != 15 in a type of 0..15, tested against i < 15: the first loop would
    // stop at 15, the second at 15 again — fine; but a bound type of 0..14 cannot hold 15.
    GoLoopPeeler::Shape shape;
    shape.exitOperation = C::kNotEqual;
    shape.exitFirst = 0;
    shape.exitBound = 15;
    shape.initial = 0;
    shape.step = 1;
    shape.count = 15;
    shape.minimum = 0;
    shape.maximum = 15;
    shape.boundMinimum = 0;
    shape.boundMaximum = 255;
    shape.innerOperation = C::kLess;
    shape.innerConstant = 10;
    ASSERT_TRUE(GoLoopPeeler::SplitAt(shape).has_value());
    EXPECT_EQ(GoLoopPeeler::SplitAt(shape)->bound, 10);
    shape.boundMaximum = 9;
    EXPECT_FALSE(GoLoopPeeler::SplitAt(shape).has_value());
}

TEST(GoStrengthReduction, AnElementsAddressBecomesAPointerSteppedByTheElementsSize) {
    const std::string source = "long b[10];\n"
                               "void f(long k) { int i; for (i = 0; i < 10; i++) b[i] = k; }\n"
                               "int a[30];\n"
                               "void s(int k) { int i; for (i = 0; i < 30; i += 3) { a[i] = k; a[i] = a[i] + 1; } }\n"
                               "void u(void) { int i; for (i = 0; i < 8; i++) a[i + 1] = i + 1; }\n"
                               "int x[40];\n"
                               "void p(void) { int i; for (i = 0; i < 30; i++) x[i] = a[i + 1] + a[i + 3]; }\n";
    const Compiled fast = Compile(source, "-s9");
    // The product of the index and the element's size is gone: the pointer starts at the first
    // element (its offset of 0 dropped before lowering) and steps by 4 bytes; the loop's
    // variable goes, as nothing else reads it.
    const std::string f = Section(fast.out, "function f level 4");
    ExpectContains(f, {"store:long __tiny *(&t1, conv:long __tiny *(load:long __tiny [10](&b)))\n",
                       "store:long(load:long __tiny *(&t1), load:long __tiny(&k))\n",
                       "store:long __tiny *(&t1, addoff(load:long __tiny *(&t1), 4:signed char))\n"});
    EXPECT_FALSE(Has(f, "mul(")) << f;
    EXPECT_FALSE(Has(f, "(&i")) << f;
    // Three reads of one element's address share one pointer, stepped by three elements.
    const std::string s = Section(fast.out, "function s level 4");
    EXPECT_EQ(Count(s, "addoff(load:int __tiny *(&t"), 1) << s;
    ExpectContains(s, {"addoff(load:int __tiny *(&t1), 6:signed char))\n"});
    EXPECT_FALSE(Has(s, "mul(")) << s;
    // A sum of the variable and a constant is too small to be worth a variable; the address is not.
    const std::string u = Section(fast.out, "function u level 4");
    ExpectContains(u, {"addoff(conv:int __tiny *(load:int __tiny [30](&a)), 2:signed char))\n",
                       "add(load:int __tiny(&i), 1:int)"});
    // Elements a constant apart share one pointer: the second reads it plus two elements.
    const std::string p = Section(fast.out, "function p level 4");
    ExpectContains(p, {"store:int __tiny *(&t2, addoff(conv:int __tiny *(load:int __tiny [30](&a)), 2:signed char))\n",
                       "load:int __tiny(addoff(load:int __tiny *(&t2), 4:signed char))"});
    EXPECT_EQ(Count(p, "addoff(load:int __tiny *(&t2), 2:signed char))\n"), 1) << p;
    // Optimizing for size, the products stay.
    EXPECT_TRUE(Has(Section(Compile(source, "-z9").out, "function f level 4"), "mul(")) << source;
}

TEST(GoStrengthReduction, WithoutACountAnIntStepsTheAddressesAndAByteDoesNot) {
    const std::string source =
        "void isort(int *a, int n) { int i, j, v; for (i = 1; i < n; i++) { v = a[i]; "
        "for (j = i - 1; j >= 0 && a[j] > v; j--) a[j + 1] = a[j]; a[j + 1] = v; } }\n"
        "int len(const char *s) { int i; for (i = 0; s[i] != 0; i++) ; return i; }\n"
        // An 8-bit index may wrap where a stepped pointer would not; two variables stepping
        // alike leave no one variable to step by.
        "int lenb(const char *s) { unsigned char i; for (i = 0; s[i] != 0; i++) ; return i; }\n"
        "int two(const char *s) { int i, k = 0; for (i = 0; s[i] != 0; i++) k += 2; return i + k; }\n";
    const Compiled fast = Compile(source, "-s9");
    // The inner loop leaves on two tests and has no count: its element pointer steps back by
    // one element, and the element behind it is read as that pointer plus one.
    ExpectContains(Section(fast.out, "function isort level 4"),
                   {"store:int(addoff(load:int *(&t3), 2:int __tiny), load:int(load:int *(&t3)))\n",
                    "store:int *(&t3, addoff(load:int *(&t3), -2:int __tiny))\n",
                    "if lt(load:int __tiny(&v), load:int(load:int *(&t3))) goto L4\n"});
    ExpectContains(Section(fast.out, "function len level 4"),
                   {"store:const char *(&t1, load:const char *__tiny(&s))\n",
                    "store:const char *(&t1, addoff(load:const char *(&t1), 1:int __tiny))\n"});
    EXPECT_FALSE(Has(Section(fast.out, "function lenb level 4"), "&t1")) << fast.out;
    EXPECT_FALSE(Has(Section(fast.out, "function two level 4"), "&t1")) << fast.out;
}

TEST(GoLoopPeeler, ALoopSplitsWhereItsInnerTestChangesAndEachPartKeepsOneArm) {
    const std::string source =
        "int g, h;\n"
        "void f(void) { unsigned char i; for (i = 0; i < 100; i++) { if (i < 10) g++; else h++; } }\n"
        "void e(void) { unsigned char i; for (i = 0; i < 50; i++) { if (i == 0) g++; else h++; } }\n"
        "void d(void) { int i; for (i = 40; i > 0; i -= 2) { if (i >= 25) g += i; else h++; } }\n"
        "void two(void) { int i; for (i = 0; i < 50; i++) { if (i < 20) g++; else h++; if (i < 30) h++; } }\n"
        "void far(void) { int i; for (i = 0; i < 50; i++) { if (i < 80) g++; else h++; if (g) h = i; } }\n";
    const Compiled r = Compile(source, "-z9");
    const struct {
        const char* function;
        const char* first;
        const char* second;
    } cases[] = {
        {"f", "(&t1, 10:unsigned char)", "(&t2, 90:unsigned char)"},
        {"e", "(&t1, 1:unsigned char)", "(&t2, 49:unsigned char)"},
        // 40 down to 26 adds, 24 down to 2 counts.
        {"d", "(&t1, 8:unsigned char)", "(&t2, 12:unsigned char)"},
    };
    for (const auto& c : cases) {
        const std::string dump = Section(r.out, std::string("function ") + c.function + " level 4");
        ExpectContains(dump, {c.first, c.second});
        // No test of the variable is left; the first part adds to g only, the second to h.
        EXPECT_FALSE(Has(dump, "if ge") || Has(dump, "if lt") || Has(dump, "if eq")) << dump;
        EXPECT_LT(dump.rfind("=(&g, "), dump.find("=(&h, ")) << dump;
    }
    // Two inner tests, or one the loop never changes, leave the loop as it was.
    ExpectContains(Section(r.out, "function two level 4"), {"if ge!(load:int __tiny(&i), 20:int)"});
    EXPECT_FALSE(Has(Section(r.out, "function far level 4"), "goto L4")) << r.out;
}

TEST(GoLoopUnroller, CopiesOfTheBodyReplaceRoundsOfTheLoop) {
    const std::string source = "int g;\n"
                               "void b3(void) { int i = 0; do { g += 3; i++; } while (i < 4); }\n"
                               "void t6(void) { int i; for (i = 0; i < 6; i++) g += i; }\n"
                               "void t1(void) { int i; for (i = 0; i < 1; i++) g += 7; }\n"
                               "void t7(void) { int i; for (i = 0; i < 7; i++) g ^= i; }\n"
                               "void t2(void) { int i; for (i = 0; i < 2; i++) g ^= i; }\n";
    // The target leaves unrolling off; the test turns it on.
    const Compiled r = Compile(source, "--switch-on=3 -s9");
    // Four runs of a bottom-tested body: two copies a round, the copies' sums folded.
    const std::string b3 = Section(r.out, "function b3 level 4");
    ExpectContains(b3, {"add=(&g, 6:int)\n", "goto L1"});
    // Six runs of a top-tested body: three copies a round.
    const std::string t6 = Section(r.out, "function t6 level 4");
    EXPECT_EQ(Count(t6, "add=(&g, load:int __tiny(&i))"), 3) << t6;
    EXPECT_EQ(Count(t6, "  if "), 1) << t6;
    // A body that runs once loses the loop.
    const std::string t1 = Section(r.out, "function t1 level 4");
    EXPECT_FALSE(Has(t1, "goto")) << t1;
    ExpectContains(t1, {"add=(&g, 7:int)\n"});
    // Seven runs: the first ahead of the loop, then three copies a round.
    const std::string t7 = Section(r.out, "function t7 level 4");
    ExpectContains(t7, {"store:int(&i, 1:int)\n  goto L1\n"});
    EXPECT_EQ(Count(t7, "xor=(&g, load:int __tiny(&i))"), 3) << t7;
    // Copies covering every run leave no test.
    const std::string t2 = Section(r.out, "function t2 level 4");
    EXPECT_FALSE(Has(t2, "goto")) << t2;
    // Without the switch, the loops stay.
    const Compiled off = Compile(source, "-s9");
    EXPECT_EQ(Count(Section(off.out, "function t6 level 4"), "add=(&g, load:int __tiny(&i))"), 1) << off.out;
}

TEST(GoLoopOptimizer, ALoopTestedAtItsTopIsTestedAtItsBottom) {
    const std::string source = "int g;\n"
                               "int r(void) { int i; for (i = 0; i < 10; i++) g += i; return i; }\n"
                               "int w(int n) { int s = 0; while (n > 0) { s += n; n -= 2; } return s; }\n"
                               "int z(void) { int i; for (i = 5; i < 3; i++) g += i; return i; }\n";
    const Compiled r = Compile(source, "-z9");
    // Known to go on when entered, the loop is entered past its test, which then ends the body.
    const std::string known = Section(r.out, "function r level 4");
    ExpectContains(known, {"store:int(&i, 0:int)\n  L1:\n", "if lt(load:int __tiny(&i), 10:int) goto L1\n"});
    EXPECT_EQ(Count(known, "goto"), 1) << known;
    // Otherwise the entry jumps to the test, laid out behind the body.
    const std::string unknown = Section(r.out, "function w level 4");
    ExpectContains(unknown, {"store:int(&s, 0:int)\n  goto L1\n  L2:\n",
                             "L1:\n  sync While\n  if ge(load:int __tiny(&n), 1:int) goto L2\n"});
    // A loop that never runs keeps its test on entry.
    ExpectContains(Section(r.out, "function z level 4"), {"store:int(&i, 5:int)\n  goto L1\n"});
}

TEST(GoInductionTests, OutcomesOverTheValuesOfALoop) {
    struct Case {
        int op;
        std::int64_t constant, low, high, origin, step;
        std::optional<bool> outcome;
    };
    const Case cases[] = {
        // i from 0 to 9: i < 100 holds, i < 0 fails, i < 5 depends.
        {C::kLess, 100, 0, 9, 0, 1, true},
        {C::kLess, 0, 0, 9, 0, 1, false},
        {C::kLess, 5, 0, 9, 0, 1, std::nullopt},
        {C::kLess, 10, 0, 9, 0, 1, true},
        {C::kGreaterEqual, 0, 0, 9, 0, 1, true},
        {C::kGreaterEqual, 10, 0, 9, 0, 1, false},
        {C::kGreaterEqual, 9, 0, 9, 0, 1, std::nullopt},
        // i == 20 never holds, i != 20 always; 9 is one of the values.
        {C::kEqual, 20, 0, 9, 0, 1, false},
        {C::kNotEqual, 20, 0, 9, 0, 1, true},
        {C::kEqual, 9, 0, 9, 0, 1, std::nullopt},
        // Stepping by 3 from 1, the variable is never 5.
        {C::kEqual, 5, 1, 28, 1, 3, false},
        {C::kNotEqual, 7, 1, 28, 1, 3, std::nullopt},
        // Other comparisons are left alone.
        {C::kLessEqual, 100, 0, 9, 0, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GoInductionTests::Decide(c.op, c.constant, c.low, c.high, c.origin, c.step), c.outcome)
            << c.op << " " << c.constant;
}

TEST(GoInductionTests, AGuardTheLoopAlwaysPassesOrAlwaysFailsGoes) {
    const std::string source =
        "int g, h;\n"
        "int k(void) { int i; for (i = 0; i < 10; i++) { if (i < 100) g++; if (i == 20) h++; "
        "if (h) g = i; } return i; }\n"
        "int m(void) { int i; for (i = 0; i < 10; i++) { if (i < 5) g++; if (h) g = i; } return i; "
        "}\n";
    const Compiled r = Compile(source, "-z9");
    const std::string k = Section(r.out, "function k level 4");
    EXPECT_FALSE(Has(k, "100:int")) << k;
    EXPECT_FALSE(Has(k, "20:int")) << k;
    EXPECT_EQ(Count(k, "(&h, add"), 0) << k;
    // An outcome that changes stays a test (two tests in the loop: it is not split either).
    ExpectContains(Section(r.out, "function m level 4"), {"5:int)"});
}

TEST(GoReassociate, TheInvariantOperandsOfAChainComeTogetherAndLeaveTheLoop) {
    const std::string source = "int g[10]; int k[10];\n"
                               "void f(int a, int b) { int i; for (i = 0; i < 10; i++) g[i] = a + k[i] + b; }\n"
                               "void x(int a, int b) { int i; for (i = 0; i < 10; i++) g[i] = (a ^ k[i]) ^ b; }\n"
                               "void c(int a) { int i; for (i = 0; i < 10; i++) g[i] = (k[i] + 3) + a; }\n"
                               "void m(int a, int b) { int i; for (i = 0; i < 10; i++) g[i] = (a + k[i]) * b; }\n";
    const Compiled r = Compile(source, "-s9");
    // a + b is computed once ahead of the loop; the loop adds the element to it.
    const struct {
        const char* function;
        const char* hoisted;
    } cases[] = {
        {"f", "(&t1, add(load:int __tiny(&a), load:int __tiny(&b)))\n"},
        {"x", "(&t1, xor(load:int __tiny(&a), load:int __tiny(&b)))\n"},
        {"c", "(&t1, add(load:int __tiny(&a), 3:int))\n"},
    };
    for (const auto& c : cases) {
        const std::string dump = Section(r.out, std::string("function ") + c.function + " level 4");
        ExpectContains(dump, {c.hoisted, "load:int(&t1)"});
        EXPECT_LT(dump.find(c.hoisted), dump.find("L1:")) << dump;
    }
    // Mixed operations are not regrouped.
    const std::string m = Section(r.out, "function m level 4");
    ExpectContains(m, {"mul(add(load:int __tiny(&a), load:int __tiny(load:int __tiny *(&t2))), load:int __tiny(&b))"});
}

}  // namespace
