// The optimizer's passes on small C units through the real front end, as the tree dump shows
// what they leave: the calls they replace and the statements they make in their places.
#include "TreeDumpRun.h"

namespace {

using treedump::Compile;
using treedump::Compiled;
using treedump::ExpectContains;
using treedump::Section;

const char* const kKit = "-I " QUILLC_KIT_INCLUDE " ";

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

TEST(GoTailRecursion, ASelfCallWhoseResultIsReturnedBecomesParameterAssignmentsAndAJumpBack) {
    const Compiled r = Compile("int f(int n, int a) { if (n == 0) return a; return f(n - 1, a * n); }\n", "-z9");
    const std::string f = Section(r.out, "function f level 4");
    // Both arguments are evaluated before either parameter changes; then the parameters take
    // them, the last first, and the jump goes back behind the function's entry. The temporaries
    // of the arguments are forwarded into the parameters' stores: a's product reads n before n
    // changes. The loop this makes is laid out with its test at the bottom: the entry jumps to
    // the test, the parameters' stores fall through into it.
    ExpectContains(f, {
                          "  enter\n  sync FuncBegin\n  goto L1\n",
                          "  store:int(&a, mul(load:int __tiny(&a), load:int __tiny(&n)))\n"
                          "  store:int(&n, add(load:int __tiny(&n), -1:int))\n"
                          "  L1:\n",
                      });
    EXPECT_FALSE(Has(f, "call(")) << f;
    // Below the high levels the call stays.
    const Compiled low = Compile("int f(int n, int a) { if (n == 0) return a; return f(n - 1, a * n); }\n", "-z3");
    EXPECT_TRUE(Has(Section(low.out, "function f level 2"), "call(f,")) << low.out;
}

TEST(GoTailRecursion, TheResultMayPassThroughLocalsAndTwoCallsShareOneStart) {
    const Compiled r =
        Compile("long h(long x) { long r1, r2; if (x < 2) return x; r1 = h(x - 1); r2 = r1; return r2; }\n"
                "void v(int n) { if (n) v(n - 1); }\n"
                "int two(int n) { if (n > 10) return two(n - 2); if (n > 0) return two(n - 1); return n; }\n",
                "-z9");
    for (const char* name : {"function h level 4", "function v level 4", "function two level 4"}) {
        const std::string f = Section(r.out, name);
        EXPECT_FALSE(Has(f, "call(")) << f;
        EXPECT_TRUE(Has(f, "  enter\n  sync FuncBegin\n  goto L1\n")) << f;
    }
    // The entry block is split once: one start label for both calls.
    const std::string two = Section(r.out, "function two level 4");
    EXPECT_EQ(two.find("enter"), two.rfind("enter")) << two;
    ExpectContains(
        two, {"store:int(&n, add(load:int __tiny(&n), -2:int))", "store:int(&n, add(load:int __tiny(&n), -1:int))"});
}

TEST(GoTailRecursion, CallsThatAreNotTheLastWordStay) {
    const Compiled r = Compile("int g(int);\n"
                               "int other(int n) { if (n) return g(n - 1); return 0; }\n"
                               "int after(int n) { int r; if (!n) return 0; r = after(n - 1); g(r); return r; }\n"
                               "int varargs(int n, ...) { if (n) return varargs(n - 1, 1, 2); return 0; }\n"
                               // The frame of x must stay: g may keep its address for the call below.
                               "int escapes(int n) { int x = n; g((int)&x); if (n) return escapes(n - 1); return x; }\n"
                               // A static result is seen after the return: its store cannot be skipped.
                               "static int seen;\n"
                               "int global(int n) { if (!n) return 0; seen = global(n - 1); return seen; }\n"
                               "int changed(int n) { int r; if (!n) return 0; r = changed(n - 1); return r + 1; }\n",
                               "-z9");
    for (const char* name : {"function other level 4", "function after level 4", "function varargs level 4",
                             "function escapes level 4", "function global level 4", "function changed level 4"}) {
        const std::string f = Section(r.out, name);
        EXPECT_TRUE(Has(f, "call(")) << f;
        EXPECT_FALSE(Has(f, "  enter\n  sync FuncBegin\n  L1:\n") || Has(f, "  enter\n  sync FuncBegin\n  goto L1\n"))
            << f;
    }
}

TEST(GoIntrinsicFolder, TheLengthOfAConstantStringIsAConstant) {
    const Compiled r =
        Compile(std::string("#include <string.h>\n") + "static const char s[10] = \"abc\";\n"
                                                       "const char two[2] = \"ab\";\n"
                                                       "const char chars[3] = {'a', 'b', 0};\n"
                                                       "char writable[5] = \"xy\";\n"
                                                       "const char twice[2][3] = {\"ab\", \"c\"};\n"
                                                       "const volatile char shaky[4] = \"abc\";\n"
                                                       "unsigned lit(void) { return strlen(\"hello\"); }\n"
                                                       "unsigned ten(void) { return strlen(s); }\n"
                                                       "unsigned noNul(void) { return strlen(two); }\n"
                                                       "unsigned byChars(void) { return strlen(chars); }\n"
                                                       "unsigned mayChange(void) { return strlen(writable); }\n"
                                                       "unsigned rows(void) { return strlen(twice[0]); }\n"
                                                       "unsigned vol(void) { return strlen((const char *)shaky); }\n",
                std::string(kKit) + "-z9");
    // The length's temporary is read as the constant it holds, and then no longer stored.
    ExpectContains(Section(r.out, "function lit level 4"), {"return-value 5:size_t"});
    ExpectContains(Section(r.out, "function ten level 4"), {"return-value 3:size_t"});
    // An array without its NUL ends the count at its end.
    ExpectContains(Section(r.out, "function noNul level 4"), {"return-value 2:size_t"});
    // Anything but one string element, or an object that may change, keeps the call.
    for (const char* name :
         {"function byChars level 4", "function mayChange level 4", "function rows level 4", "function vol level 4"})
        EXPECT_TRUE(Has(Section(r.out, name), "call(strlen,")) << Section(r.out, name);
    // The folding runs from the lowest optimizing level on.
    const Compiled low =
        Compile("#include <string.h>\nunsigned lit(void) { return strlen(\"hello\"); }\n", std::string(kKit) + "-z1");
    ExpectContains(Section(low.out, "function lit level 1"), {"5:size_t"});
}

TEST(GoIntrinsicFolder, SmallAlignedCopiesBecomeOneLoadAndOneStore) {
    const Compiled r =
        Compile(std::string("#include <string.h>\n") + "int a, b; long la, lb; int arr[4]; char c3[3], d3[3];\n"
                                                       "void words(void) { memcpy(&a, &b, 2); }\n"
                                                       "void longs(void) { memmove(&la, &lb, sizeof la); }\n"
                                                       "void element(int i) { memcpy(&arr[i], &b, 2); }\n"
                                                       "void three(void) { memcpy(c3, d3, 3); }\n"
                                                       "void size(unsigned n) { memcpy(&a, &b, n); }\n"
                                                       "void *used(void) { return memcpy(&a, &b, 2); }\n",
                std::string(kKit) + "-z9");
    ExpectContains(Section(r.out, "function words level 4"), {"store:int(&a, load:int __tiny(&b))"});
    ExpectContains(Section(r.out, "function longs level 4"), {"store:long(&la, load:long __tiny(&lb))"});
    for (const char* name : {"function words level 4", "function longs level 4"})
        EXPECT_FALSE(Has(Section(r.out, name), "call(")) << Section(r.out, name);
    // A size that is no scalar's, a size not known, or a result that is used keep the call.
    for (const char* name : {"function three level 4", "function size level 4", "function used level 4"})
        EXPECT_TRUE(Has(Section(r.out, name), "call(mem")) << Section(r.out, name);
}

TEST(GoDeadCode, StoresNothingReadsAgainGoAndTheirEffectsStay) {
    const std::string source =
        "int g(int);\n"
        "struct S { int a, b; };\n"
        "int f(int x, int y, int *p) {\n"
        "    int unused = x * 3;\n"
        "    int kept = g(x);\n"
        "    int lost;\n"
        "    volatile int seen;\n"
        "    struct S s;\n"
        "    *p = x;\n"
        "    seen = 4;\n"
        "    s.a = 1; s.b = 2; s.a = y;\n"
        "    lost = g(2);\n"
        "    x = 5;\n"
        "    g(s.b);\n"
        "    return s.a + s.b + kept;\n"
        "}\n"
        "int paths(int x, int c) { int t = x * 2; int u = x + 7; if (c) return t; u = 1; return u; }\n"
        "int loop(int n) { int s = 0, i; for (i = 0; i < n; i++) s += i; return s; }\n"
        // A structure of one member is stored whole and read through an offset into it.
        "struct T { char x; };\n"
        "struct T make(void);\n"
        "int member(int c) { struct T t; t = make(); if (c) return 1; return t.x; }\n";
    const Compiled r = Compile(source, "-z9");
    const std::string f = Section(r.out, "function f level 4");
    for (const char* gone : {"&unused", "&lost", "store:int(&x,"}) EXPECT_FALSE(Has(f, gone)) << gone << "\n" << f;
    ExpectContains(f, {
                          // A call's result nobody reads: the call stays, the store goes.
                          "  call(g, arg(2:int, nil))\n",
                          "store:int(&kept, call(g, arg(load:int __tiny(&x), nil)))",
                          // Through a pointer, to a volatile variable, and to a part of a structure: they stay.
                          "store:int(load:int *__tiny(&p), load:int __tiny(&x))",
                          "(&seen, 4:int)",
                          "store:int(addoff(&s, 0:signed char), 1:int)",
                      });
    // t is read on one path only, where its value is now computed; u's first value on none.
    const std::string paths = Section(r.out, "function paths level 4");
    ExpectContains(paths, {"return-value mul(load:int __tiny(&x), 2:int)"});
    EXPECT_FALSE(Has(paths, "&t")) << paths;
    EXPECT_FALSE(Has(paths, "add(load:int __tiny(&x), 7:int)")) << paths;
    // What a loop carries round stays.
    ExpectContains(Section(r.out, "function loop level 4"), {"store:int(&s, add("});
    ExpectContains(Section(r.out, "function member level 4"), {"store:char(&t, call(make, nil))"});
    // Below the medium level nothing goes.
    const Compiled low = Compile(source, "-z3");
    EXPECT_TRUE(Has(Section(low.out, "function f level 2"), "&unused")) << low.out;
}

TEST(GoCopyPropagation, ReadsOfACopyReadItsSourceWhileTheSourceKeepsItsValue) {
    const Compiled r = Compile("int g(int *);\n"
                               "int plain(int s, int y) { int d = s; int x = d + y; return x; }\n"
                               "int chain(int s) { int d = s, e; e = d; return e * 3; }\n"
                               "int changed(int s) { int d = s; s = 5; return d + s; }\n"
                               "int escapes(int s) { int d = s; g(&d); return d; }\n"
                               "int joined(int a, int b, int c) { int d; if (c) d = a; else d = b; return d * 7; }\n",
                               "-z9");
    ExpectContains(Section(r.out, "function plain level 4"), {"add(load:int __tiny(&s), load:int __tiny(&y))"});
    // The second copy reads the source after the first sweep, its reader after the second.
    ExpectContains(Section(r.out, "function chain level 4"), {"mul(load:int __tiny(&s), 3:int)"});
    for (const char* name : {"function plain level 4", "function chain level 4"})
        EXPECT_FALSE(Has(Section(r.out, name), "load:int __tiny(&d)")) << Section(r.out, name);
    // The source changed, the address left, or the copies differ by path: d is read.
    for (const char* name : {"function escapes level 4", "function joined level 4"})
        EXPECT_TRUE(Has(Section(r.out, name), "(&d)")) << Section(r.out, name);
    // The changed source: d's copy of the old s is forwarded into its one read instead.
    ExpectContains(Section(r.out, "function changed level 4"), {"return-value add(load:int __tiny(&s), 5:int"});
}

TEST(GoInliner, ASmallFunctionIsCopiedInPlaceOfItsCalls) {
    const std::string source = "static int square(int x) { return x * x; }\n"
                               "static void bump(int *p) { *p += 3; }\n"
                               "int counter;\n"
                               "int f(int a, int b) { bump(&counter); return square(a + 1) - square(b); }\n";
    const Compiled r = Compile(source, "-z9");
    const std::string f = Section(r.out, "function f level 4");
    EXPECT_FALSE(Has(f, "call(")) << f;
    // The argument goes to the parameter's copy; the result comes from its temporary.
    ExpectContains(f, {"store:int(&t2, add(load:int __tiny(&a), 1:int))",
                       "mul(load:int __tiny(&t2), load:int __tiny(&t2))",
                       // The second copy's parameter is a copy of b, which its reads read.
                       "mul(load:int __tiny(&b), load:int __tiny(&b))"});
    // Every call of them went, and with the calls the static functions.
    EXPECT_FALSE(Has(r.out, "function square")) << r.out;
    // Below the high level the calls stay.
    const Compiled medium = Compile(source, "-z6");
    EXPECT_TRUE(Has(Section(medium.out, "function f level 3"), "call(square,")) << medium.out;
}

TEST(GoInliner, AnInlineRequestIsRemarkedWhereItCannotBeMet) {
    const std::string source = "#pragma inline\n"
                               "int twice(int x) { return x + x; }\n"
                               "#pragma inline\n"
                               "int sum(int n, ...) { return n; }\n"
                               "int f(int a) { return twice(a) + sum(1, 2, 3); }\n";
    const Compiled high = Compile(source, "-z9 --remarks");
    EXPECT_TRUE(Has(high.out, "Remark[Go004]: Could not inline \"sum\"")) << high.out;
    EXPECT_FALSE(Has(high.out, "Could not inline \"twice\"")) << high.out;
    EXPECT_FALSE(Has(Section(high.out, "function f level 4"), "call(twice,")) << high.out;
    const Compiled low = Compile(source, "-z3 --remarks");
    EXPECT_TRUE(Has(low.out, "Remark[Go005]: Too low level of optimization to inline \"twice\"")) << low.out;
}

TEST(GoInliner, AnArgumentNoParameterTakesIsStillEvaluated) {
    // A definition without prototype may be called with more arguments than it names.
    const Compiled r = Compile("int seen;\n"
                               "int next(void) { return ++seen; }\n"
                               "static int first(a) int a; { return a + 1; }\n"
                               "int f(int b) { return first(b, next()); }\n",
                               "-z9");
    const std::string f = Section(r.out, "function f level 4");
    EXPECT_FALSE(Has(f, "call(first,")) << f;
    EXPECT_TRUE(Has(f, "call(next, nil)")) << f;
}

// Value numbering: the function's own scalars are followed through a block, constants folded
// and the identities of equal operands applied.
TEST(GoValueNumbering, AVariableHoldingAConstantIsReadAsItAndConstantsFold) {
    const Compiled r = Compile("int f(int a) { int n = 4; int m = n * 3; return a + m; }\n"
                               // a - a is 0; 0 + 7 folds.
                               "int d(int a) { int b = a; return (b - a) + 7; }\n"
                               // x ^ x is 0, x & x is x, 0 | x is x.
                               "unsigned g(unsigned x) { return (x ^ x) | (x & x); }\n"
                               // A test of two known values is decided, and its dead arm goes.
                               "int k(int a) { int n = 3; if (n < 5) return a; return -a; }\n",
                               "-z9");
    EXPECT_TRUE(Has(Section(r.out, "function f level 4"), "return-value add(load:int __tiny(&a), 12:int")) << r.out;
    EXPECT_TRUE(Has(Section(r.out, "function d level 4"), "return-value 7:int")) << r.out;
    EXPECT_TRUE(Has(Section(r.out, "function g level 4"), "return-value load:unsigned int __tiny(&x)\n")) << r.out;
    const std::string k = Section(r.out, "function k level 4");
    EXPECT_TRUE(Has(k, "return-value load:int __tiny(&a)\n")) << k;
    EXPECT_FALSE(Has(k, "neg(")) << k;
    EXPECT_FALSE(Has(k, "if ")) << k;
    // The low level keeps what the source says.
    EXPECT_TRUE(Has(
        Section(Compile("int f(int a) { int n = 4; return a + n * 3; }\n", "-z3").out, "function f level 2"), "mul("))
        << r.out;
}

TEST(GoValueNumbering, WhatOthersMayChangeIsReadAgain) {
    const Compiled r =
        Compile("int g;\n"
                "void touch(int *p);\n"
                // A static and a variable whose address is taken are read again after
                // a call; a volatile one at every read.
                "int f(void) { int t = 5; volatile int v = 2; g = 3; touch(&t); return g + t + v + v; }\n",
                "-z9");
    const std::string f = Section(r.out, "function f level 4");
    for (const char* read : {"load:int __tiny(&g)", "load:int __tiny(&t)", "load:volatile int __tiny(&v)"})
        EXPECT_TRUE(Has(f, read)) << read << "\n" << f;
}

TEST(GoValueNumbering, ATestThatAnEnclosingTestDecidesGoesWithItsDeadArm) {
    const Compiled r = Compile("int f(int a) { if (a > 10) { if (a > 5) return 1; return 2; } return 3; }\n"
                               "int g(int a) { if (a == 4) { if (a < 9) return a; return -a; } return 0; }\n"
                               "int h(int a, int b) { if (a < b) { if (a >= b) return 7; return 8; } return 9; }\n"
                               // Here the inner test is not decided: both arms stay.
                               "int u(int a) { if (a > 5) { if (a > 10) return 1; return 2; } return 3; }\n",
                               "-z9");
    const std::string f = Section(r.out, "function f level 4");
    EXPECT_FALSE(Has(f, "2:int")) << f;
    EXPECT_TRUE(Has(f, "1:int")) << f;
    EXPECT_FALSE(Has(Section(r.out, "function g level 4"), "neg(")) << r.out;
    EXPECT_FALSE(Has(Section(r.out, "function h level 4"), "7:int")) << r.out;
    const std::string u = Section(r.out, "function u level 4");
    for (const char* value : {"1:int", "2:int", "3:int"}) EXPECT_TRUE(Has(u, value)) << value << "\n" << u;
}

}  // namespace

TEST(GoValueForwarding, AValueStoredForOneLaterReadMovesIntoTheReadingStatement) {
    const Compiled r = Compile("int g(void);\n"
                               "int glob;\n"
                               "int chain(int a, int b) { int t = a + b; int x = t * 2; return x; }\n"
                               "int across(int x) { int t = x + 1; g(); return t; }\n"
                               "int loaded(int *p) { int t = *p; return t * t; }\n"
                               "struct S { int u, v; };\n"
                               "int part(int a) { struct S s; s.u = a * 3; s.v = 1; return s.u + s.v; }\n"
                               // What the value reads is written between: a keeps its old value only in t.
                               "int written(int a, int b) { int t = a + b; a = a * 3; return t * a + a; }\n"
                               "int called(void) { int t = g(); return t + 1; }\n"
                               "int memory(int x) { int t = glob + x; g(); return t; }\n"
                               "int twice(int a, int b) { int t = a + b; return t * t; }\n"
                               "int vol(volatile int *p) { int t = *p; return t + 1; }\n",
                               "-z9");
    // Chains of stores collapse into the one statement that reads the last of them; a call
    // that cannot reach the stored variable or what its value reads does not stop it; a load
    // may be read twice; the members of a structure are ranges of their own.
    ExpectContains(Section(r.out, "function chain level 4"),
                   {"  return-value mul(add(load:int __tiny(&a), load:int __tiny(&b)), 2:int)\n"});
    ExpectContains(Section(r.out, "function across level 4"),
                   {"  call(g, nil)\n", "  return-value add(load:int __tiny(&x), 1:int)\n"});
    ExpectContains(Section(r.out, "function loaded level 4"),
                   {"  return-value mul(load:int(load:int *__tiny(&p)), load:int(load:int *__tiny(&p)))\n"});
    ExpectContains(Section(r.out, "function part level 4"),
                   {"  return-value add(mul(load:int __tiny(&a), 3:int), 1:int)\n"});
    for (const char* name :
         {"function chain level 4", "function across level 4", "function loaded level 4", "function part level 4"})
        EXPECT_FALSE(Has(Section(r.out, name), "store:")) << Section(r.out, name);
    // Left: a changed input, a call's result, memory a call may change, an expression read
    // twice, a volatile read.
    ExpectContains(Section(r.out, "function written level 4"), {"store:int(&t, add("});
    ExpectContains(Section(r.out, "function called level 4"), {"store:int(&t, call(g, nil))"});
    ExpectContains(Section(r.out, "function memory level 4"), {"store:int(&t, add(load:int __tiny(&glob)"});
    ExpectContains(Section(r.out, "function twice level 4"), {"mul(load:int __tiny(&t), load:int __tiny(&t))"});
    // (The volatile read itself leaves its temporary for the store that reads it, before lowering.)
    ExpectContains(
        Section(r.out, "function vol level 4"),
        {"store:int(&t, load:volatile int(load:volatile int *__tiny(&p)))", "add(load:int __tiny(&t), 1:int)"});
    // Below the high levels the stores stay.
    const Compiled low = Compile("int chain(int a, int b) { int t = a + b; int x = t * 2; return x; }\n", "-z3");
    ExpectContains(Section(low.out, "function chain level 2"), {"store:int(&t, "});
}

TEST(GoGcse, AnExpressionComputedTwiceIsComputedOnceIntoATemporary) {
    const Compiled r =
        Compile("int one(int a, int b, int c) { int x = a * b + c; int y = a * b - c; return x ^ y; }\n"
                // Both arms compute a * b: one store before the test serves them.
                "int arms(int a, int b, int c) { int r; if (c) r = a * b + 1; else r = a * b - 1; "
                "return r; }\n"
                // a changes in one arm before its product: the arms keep their own.
                "int changed(int a, int b, int c) { int r; if (c) { a = c; r = a * b + 1; } else r = "
                "a * b - 1; return r; }\n"
                // (a + 1) occurs only inside (a + 1) * b: the larger expression is shared.
                "int inner(int a, int b) { int x = (a + 1) * b; int y = (a + 1) * b; return x - y * 3; }\n"
                // Calls and assignments are never shared, nor loads through pointers.
                "int g(int);\n"
                "int calls(int a, int *p) { return g(a) + g(a) + *p * *p; }\n",
                "-z9");
    const std::string one = Section(r.out, "function one level 4");
    ExpectContains(one, {"  store:int(&t1, mul(load:int __tiny(&a), load:int __tiny(&b)))\n",
                         "add(load:int(&t1), load:int __tiny(&c)), sub(load:int(&t1), load:int __tiny(&c))"});
    const std::string arms = Section(r.out, "function arms level 4");
    ExpectContains(arms, {"  store:int(&t1, mul(load:int __tiny(&a), load:int __tiny(&b)))\n  if ",
                          "add(load:int(&t1), 1:int)", "add(load:int(&t1), -1:int)"});
    const std::string changed = Section(r.out, "function changed level 4");
    EXPECT_FALSE(Has(changed, "&t1")) << changed;
    const std::string inner = Section(r.out, "function inner level 4");
    ExpectContains(inner, {"  store:int(&t1, mul(add(load:int __tiny(&a), 1:int), load:int __tiny(&b)))\n"});
    EXPECT_FALSE(Has(inner, "&t2")) << inner;
    const std::string calls = Section(r.out, "function calls level 4");
    ExpectContains(calls, {"store:int(&t1, call(g, ", "store:int(&t2, call(g, ",
                           "mul(load:int(load:int *__tiny(&p)), load:int(load:int *__tiny(&p)))"});
    EXPECT_FALSE(Has(calls, "&t3")) << calls;
    // Below the high levels every occurrence is computed.
    const Compiled low =
        Compile("int one(int a, int b, int c) { int x = a * b + c; int y = a * b - c; return x ^ y; }\n", "-z3");
    EXPECT_FALSE(Has(Section(low.out, "function one level 2"), "&t1")) << low.out;
}

TEST(GoVariableWebs, EachIndependentUseOfAVariableGetsAVariableOfItsOwn) {
    const std::string source =
        "int g(int);\n"
        "int two(int n) { int i, s = 0; for (i = 0; i < n; i++) s += g(i); for (i = n; i > 0; i--) s ^= g(i); "
        "return s; }\n"
        // The incoming value keeps the parameter; the later value of a is a copy of its own.
        "int param(int a) { int r = g(a); a = g(r); return g(a) + r; }\n"
        // Both arms' values meet in one read: one web.
        "int joined(int c, int a) { int t; if (c) t = g(a); else t = g(2); return g(t); }\n"
        // A part of w written through its address: w is never split.
        "int part(int a) { int w = g(a); g(w); w = 3; *((char *)&w) = 1; return w; }\n";
    const Compiled r = Compile(source, "--switch-on=22 -z9");
    const std::string two = Section(r.out, "function two level 4");
    ExpectContains(two, {"store:int(&i#1, 0:int)", "store:int(&i#1, add(load:int(&i#1), 1:int))",
                         "store:int(&i, load:int __tiny(&n))", "store:int(&i, add(load:int(&i), -1:int))"});
    ExpectContains(Section(r.out, "function param level 4"),
                   {"store:int(&r, call(g, arg(load:int __tiny(&a), nil)))",
                    "store:int(&a#1, call(g, arg(load:int __tiny(&r), nil)))", "arg(load:int __tiny(&a#1), nil)"});
    for (const char* name : {"function joined level 4", "function part level 4"})
        EXPECT_FALSE(Has(Section(r.out, name), "#1")) << Section(r.out, name);
    // The SAM8 configuration leaves the switch off.
    EXPECT_FALSE(Has(Compile(source, "-z9").out, "#1"));
}

TEST(GoValueForwarding, AcrossBlocksBothArmsStoreIntoTheCopysDestination) {
    const Compiled r = Compile("int g(int);\n"
                               "int arms(int c, int a, int b) { int x; x = c ? a * 2 : b + 1; return g(x) + x; }\n"
                               // An arm of two statements reads x: its store cannot take x's place.
                               "int reads(int c, int b) { int x = g(0), y = 0, t; if (c) { t = b * 2; y = x; } "
                               "else t = b + 1; x = t; return g(x) + x + y; }\n"
                               // t is read only after the test: it is computed there.
                               "int later(int a, int c) { int t = a * 3; if (c) g(c); return t; }\n"
                               // What t's value reads changes on one path: t stays.
                               "int changed(int a, int c) { int t = a * 3; if (c) a = g(c); return t + a; }\n",
                               "-z9");
    const std::string arms = Section(r.out, "function arms level 4");
    ExpectContains(
        arms, {"store:int(&x, mul(load:int __tiny(&a), 2:int))", "store:int(&x, add(load:int __tiny(&b), 1:int))"});
    EXPECT_FALSE(Has(arms, "store:int(&x, load:int")) << arms;
    ExpectContains(Section(r.out, "function reads level 4"), {"store:int(&t, mul(load:int __tiny(&b), 2:int))"});
    const std::string later = Section(r.out, "function later level 4");
    ExpectContains(later, {"  L1:\n", "return-value mul(load:int __tiny(&a), 3:int)"});
    EXPECT_FALSE(Has(later, "&t")) << later;
    ExpectContains(Section(r.out, "function changed level 4"), {"store:int(&t, mul(load:int __tiny(&a), 3:int))"});
}

TEST(GoValueForwarding, MembersReachedThroughOffsetsAndArraysReadAsAddressesKeepTheirBytes) {
    const Compiled r =
        Compile("struct In { int p, q; };\n"
                "struct Out { int z; struct In in; };\n"
                "int nested(int a, int b) { struct Out o; o.in.p = a; o.in.q = b; return o.in.p * o.in.q; }\n"
                // Two words of one union, one written through its array: neither
                // store is taken for the other.
                "union U { struct { unsigned r:1, s:1; } f; unsigned w[2]; };\n"
                "unsigned decayed(void) { union U u; u.f.s = 1; u.w[1] = 22; return u.w[1] + u.f.s; }\n",
                "-z9");
    ExpectContains(Section(r.out, "function nested level 4"),
                   {"  return-value mul(load:int __tiny(&a), load:int __tiny(&b))\n"});
    const std::string decayed = Section(r.out, "function decayed level 4");
    ExpectContains(decayed, {"store:unsigned int(addoff(addoff(&u, 0:signed char), 0:signed char), or(",
                             "2:int), 22:unsigned int)"});
}
