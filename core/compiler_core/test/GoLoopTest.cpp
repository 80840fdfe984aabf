// The loop optimizer: its trip counts against the loops run step by step, its state machine,
// and its rewrites on small C units through the real front end, as the tree dump shows them.
#include <cstdint>
#include <optional>

#include "TreeDumpRun.h"
#include "core/compiler_core/src/optimizer/GoCvmConstants.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopInfo.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLoopOptimizerState.h"

namespace {

using C = GoCvmConstants;
using treedump::Compile;
using treedump::Compiled;
using treedump::ExpectContains;
using treedump::Section;

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

struct BruteRun {
    std::optional<std::uint64_t> count;
    bool wrapped = false;
};

// The loop itself: the variable starts at a and steps by d, wrapping inside [minimum, maximum]
// as a variable of that type does, until the condition fails; none when it goes on for longer
// than the type has values.
BruteRun Brute(int op, int side, std::int64_t a, std::int64_t b, std::int64_t d, std::int64_t minimum,
               std::int64_t maximum) {
    BruteRun run;
    const std::int64_t modulus = maximum - minimum + 1;
    std::uint64_t count = 0;
    for (std::int64_t v = a; GoLoopInfo::Holds(op, side, v, b); ++count) {
        if (count > static_cast<std::uint64_t>(modulus) + 1) return run;
        v += d;
        if (v < minimum || v > maximum) {
            run.wrapped = true;
            v = minimum + (((v - minimum) % modulus) + modulus) % modulus;
        }
    }
    run.count = count;
    return run;
}

TEST(GoLoopInfo, TripCountsAgreeWithTheLoopsRunForEveryComparisonSideAndStep) {
    struct Range {
        std::int64_t minimum, maximum;
    };
    int counted = 0;
    for (const Range range : {Range{0, 15}, Range{-8, 7}, Range{0, 255}, Range{-128, 127}}) {
        const std::int64_t stride = range.maximum - range.minimum > 20 ? 7 : 1;
        for (int op : {C::kLess, C::kGreaterEqual, C::kEqual, C::kNotEqual})
            for (int side : {0, 1})
                for (std::int64_t d : {-5, -3, -2, -1, 1, 2, 3, 4, 7})
                    for (std::int64_t a = range.minimum; a <= range.maximum; a += stride)
                        for (std::int64_t b = range.minimum; b <= range.maximum; b += stride) {
                            const auto count =
                                GoLoopInfo::CountFromValues(op, side, a, b, d, range.minimum, range.maximum);
                            const BruteRun run = Brute(op, side, a, b, d, range.minimum, range.maximum);
                            // A count is never wrong, and a loop that ends without wrapping is
                            // always counted.
                            if (count) {
                                ++counted;
                                EXPECT_EQ(count, run.count) << op << " " << side << " " << a << " " << b << " " << d;
                            }
                            if (run.count && !run.wrapped)
                                EXPECT_EQ(count, run.count) << op << " " << side << " " << a << " " << b << " " << d;
                        }
    }
    EXPECT_GT(counted, 10000);
}

TEST(GoLoopInfo, TheEdgesOfTheCounts) {
    // i from 0 while i < 10 by 1: ten rounds; started at the bound: none.
    EXPECT_EQ(GoLoopInfo::CountFromValues(C::kLess, 0, 0, 10, 1, -32768, 32767), 10u);
    EXPECT_EQ(GoLoopInfo::CountFromValues(C::kLess, 0, 10, 10, 1, -32768, 32767), 0u);
    // An equality that holds at first holds once.
    EXPECT_EQ(GoLoopInfo::CountFromValues(C::kEqual, 0, 4, 4, 3, 0, 255), 1u);
    // A step that does not divide the distance to a not-equal bound wraps: no count.
    EXPECT_EQ(GoLoopInfo::CountFromValues(C::kNotEqual, 0, 0, 10, 3, 0, 255), std::nullopt);
    EXPECT_EQ(GoLoopInfo::CountFromValues(C::kNotEqual, 0, 0, 12, 3, 0, 255), 4u);
    // The last step would leave the type: no count.
    EXPECT_EQ(GoLoopInfo::CountFromValues(C::kLess, 0, 250, 255, 10, 0, 255), std::nullopt);
    EXPECT_EQ(GoLoopInfo::CountFromValues(C::kLess, 0, 230, 250, 10, 0, 255), 2u);
    // b >= v up to the type's largest value never fails.
    EXPECT_EQ(GoLoopInfo::CountFromValues(C::kGreaterEqual, 1, 0, 255, 1, 0, 255), std::nullopt);
    // Counting down: v >= 1 from 10 by -1, ten rounds; b < v from 10 to 0 by -2, five.
    EXPECT_EQ(GoLoopInfo::CountFromValues(C::kGreaterEqual, 0, 10, 1, -1, 0, 255), 10u);
    EXPECT_EQ(GoLoopInfo::CountFromValues(C::kLess, 1, 10, 0, -2, 0, 255), 5u);
    // A zero step never ends.
    EXPECT_EQ(GoLoopInfo::CountFromValues(C::kLess, 0, 0, 10, 0, 0, 255), std::nullopt);
}

TEST(GoLoopTempList, NodesTakenOutWaitForTheEndOfTheLoopOptimizer) {
    GoLoopTempList::Clear();
    EXPECT_EQ(GoLoopTempList::Size(), 0u);
    // Null entries are skipped; a sanitizer build sees each node deleted once, none leaked.
    GoLoopTempList::Push(new GoPhiCvm(nullptr, nullptr));
    GoLoopTempList::Push(nullptr);
    GoLoopTempList::Push(new GoPhiCvm(nullptr, nullptr));
    EXPECT_EQ(GoLoopTempList::Size(), 3u);
    GoLoopTempList::Clear();
    EXPECT_EQ(GoLoopTempList::Size(), 0u);
    GoLoopTempList::Clear();
    EXPECT_EQ(GoLoopTempList::Size(), 0u);
}

TEST(GoLoopOptimizerState, TheTransitionsOfThePhases) {
    using State = GoLoopOptimizerState::State;
    using Event = GoLoopOptimizerState::Event;
    GoFunctionOptimizer function(nullptr);
    {
        // A function without loops runs all three phases in one call.
        GoLoopOptimizerState machine(function);
        EXPECT_EQ(machine.Current(), State::kStart);
        EXPECT_FALSE(machine.Optimize());
        EXPECT_EQ(machine.Current(), State::kThird);
    }
    GoLoopOptimizerState machine(function);
    const struct {
        Event event;
        State state;
    } steps[] = {
        {Event::kAdvance, State::kFirst},         {Event::kChanged, State::kFirstChanged},
        {Event::kChanged, State::kFirstChanged},  {Event::kAdvance, State::kSecond},
        {Event::kChanged, State::kSecondChanged}, {Event::kAdvance, State::kThird},
        {Event::kChanged, State::kThird},
    };
    for (const auto& step : steps) EXPECT_EQ(machine.Send(step.event), step.state);
}

TEST(GoLoopInvariantMotion, AnAccumulationBecomesOneProductAheadOfTheLoopAndTheLoopGoes) {
    const Compiled r = Compile("int g(int k) { int s = 0, i; for (i = 0; i < 10; i++) s += k; return s; }\n"
                               "unsigned u(void) { unsigned s = 7; unsigned char i; for (i = 0; i < 5; i++) "
                               "s += 0xFFFFu; return s; }\n"
                               "int d(int k) { int s = 0, i = 0; do { s += k; i++; } while (i < 6); return s; }\n"
                               "int g2;\n"
                               "int e(int k) { int s = 0, i = 0; do { s += k; if (k) g2++; i++; } while (i < 6); "
                               "return s; }\n",
                               "-z9");
    const std::string g = Section(r.out, "function g level 4");
    ExpectContains(g, {"mul(load:int __tiny(&k), 10:int)"});
    EXPECT_FALSE(Has(g, "goto")) << g;
    // Adding all ones is subtracting one, five times.
    ExpectContains(Section(r.out, "function u level 4"), {"return-value 2:unsigned int"});
    // The block of the exit test runs once more than the loop goes on: i is 1 to 5 at the test.
    const std::string d = Section(r.out, "function d level 4");
    ExpectContains(d, {"mul(load:int __tiny(&k), 6:int)"});
    EXPECT_FALSE(Has(d, "goto")) << d;
    // Without an exit test in the header the statements' rounds are not counted.
    const std::string e = Section(r.out, "function e level 4");
    EXPECT_TRUE(Has(e, "goto L1")) << e;
    EXPECT_FALSE(Has(e, "mul(")) << e;
    const Compiled low = Compile("int g(int k) { int s = 0, i; for (i = 0; i < 10; i++) s += k; return s; }\n", "-z3");
    EXPECT_TRUE(Has(Section(low.out, "function g level 2"), "goto L1")) << low.out;
}

TEST(GoLoopInvariantMotion, AnInvariantProductIsComputedOnceAheadOfTheLoop) {
    const std::string source = "int a[20];\n"
                               "void f(int x, int y) { int i; for (i = 0; i < 20; i++) a[i] = x * y; }\n"
                               "int b[20];\n"
                               "void two(int x, int y) { int i; for (i = 0; i < 20; i++) { a[i] = x * y; b[i] = x * y; "
                               "} }\n";
    // Optimizing for speed, one product is worth a temporary.
    const Compiled fast = Compile(source, "-s9");
    const std::string f = Section(fast.out, "function f level 4");
    ExpectContains(f, {"store:int(&t1, mul(load:int __tiny(&x), load:int __tiny(&y)))\n",
                       "store:int(load:int __tiny *(&t2), load:int(&t1))"});
    EXPECT_LT(f.find("mul(load:int __tiny(&x)"), f.find("L1:")) << f;
    // For size only where it serves twice; then the two share it.
    const Compiled small = Compile(source, "-z9");
    EXPECT_FALSE(Has(Section(small.out, "function f level 4"), "&t1, mul(")) << small.out;
    const std::string two = Section(small.out, "function two level 4");
    ExpectContains(two, {"store:int(&t1, mul(load:int __tiny(&x), load:int __tiny(&y)))\n"});
    EXPECT_EQ(two.find("mul(load:int __tiny(&x)"), two.rfind("mul(load:int __tiny(&x)")) << two;
}

TEST(GoLoopCounter, ACountedLoopCountsDownFromItsTripCountToZero) {
    // Loops whose variable is read after them keep their test.
    const struct {
        const char* loop;
        const char* start;
    } cases[] = {
        {"for (i = 0; i < 100; i++) g++;", "100:unsigned char"},
        {"for (i = 3; i <= 9; i += 2) g++;", "4:unsigned char"},
        {"for (i = 10; i > 0; i--) g++;", "10:unsigned char"},
        {"for (i = 0; i != 12; i += 3) g++;", "4:unsigned char"},
        {"for (i = -5; i < 250; i++) g++;", "255:unsigned char"},
        {"for (i = -5; i < 251; i++) g++;", "256:unsigned int"},
        {"for (i = 0; i < 1000; i += 3) g++;", "334:unsigned int"},
    };
    for (const auto& c : cases) {
        const Compiled r = Compile(std::string("int g;\nvoid h(void) { int i; ") + c.loop + " }\n", "-z9");
        const std::string h = Section(r.out, "function h level 4");
        ExpectContains(
            h, {std::string("(&t1, ") + c.start + ")\n",
                "if ne(load:" + std::string(Has(c.start, "char") ? "unsigned char" : "unsigned int") + "(&t1), 0:"});
        EXPECT_FALSE(Has(h, "&i")) << c.loop << "\n" << h;
    }
    for (const char* loop : {"for (i = 0; i != 10; i += 3) g++;", "for (i = 0; i < g; i++) g--;",
                             "for (i = 0; i < 10; i++) g++; g = i;", "for (i = 0; i < 10; i++) if (g++ == 3) break;"}) {
        const Compiled r = Compile(std::string("int g;\nvoid h(void) { int i; ") + loop + " }\n", "-z9");
        EXPECT_TRUE(Has(Section(r.out, "function h level 4"), "&i")) << loop << "\n" << r.out;
    }
}

TEST(GoLoopCounter, ACountKnownOnlyAtRunTimeIsLoadedAheadOfTheLoopAndGuardedForSpeed) {
    const std::string source = "char a[200]; int g;\n"
                               "void up(unsigned char n) { unsigned char i; for (i = 0; i < n; i++) a[i] = 0; }\n"
                               "void known(unsigned char n) { unsigned char i; if (n < 1) return; "
                               "for (i = 0; i < n; i++) a[i] = 0; }\n"
                               "void sum(int n) { int i; for (i = 0; i < n; i++) g += 3; }\n"
                               "int after(int n) { int i; for (i = 0; i < n; i++) g += 3; return i; }\n";
    const Compiled speed = Compile(source, "-s9");
    // Entered only when n > 0: that test leads past the loop, and the counter starts at n,
    // narrowed to the byte that holds the largest count; the element's address steps.
    const std::string up = Section(speed.out, "function up level 4");
    ExpectContains(up, {"store:char __tiny *(&t1, conv:char __tiny *(load:char __tiny [200](&a)))\n"
                        "  if ge!(0:unsigned char, load:unsigned char __tiny(&n)) goto L1\n"
                        "  store:unsigned char(&t2, load:unsigned char __tiny(&n))\n  L2:\n",
                        "store:char(load:char __tiny *(&t1), 0:char)\n",
                        "store:unsigned char(&t2, add(load:unsigned char(&t2), 255:unsigned char))\n"
                        "  if ne(load:unsigned char(&t2), 0:unsigned char) goto L2\n  L1:\n"});
    EXPECT_FALSE(Has(up, "&i")) << up;
    // The variable nothing else reads goes.
    const std::string sum = Section(speed.out, "function sum level 4");
    ExpectContains(sum, {"store:unsigned int(&t1, conv:unsigned int(load:int __tiny(&n)))\n"});
    EXPECT_FALSE(Has(sum, "&i")) << sum;
    EXPECT_FALSE(Has(Section(speed.out, "function after level 4"), "&t1")) << speed.out;
    // Not for size: without the test the count is only used where the loop is known to run.
    const Compiled size = Compile(source, "-z9");
    EXPECT_FALSE(Has(Section(size.out, "function up level 4"), "&t1")) << size.out;
    ExpectContains(Section(size.out, "function known level 4"),
                   {"store:unsigned char(&t1, load:unsigned char __tiny(&n))\n"});
}

}  // namespace
