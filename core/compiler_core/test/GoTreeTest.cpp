// The optimizer's trees of small C units through the real front end: what the IL translation
// builds and what the canonicalisation, the control-flow clean-up and the final layout leave,
// as the tree dump shows them.
#include "TreeDumpRun.h"

namespace {

using treedump::Compile;
using treedump::Compiled;
using treedump::ExpectContains;
using treedump::Section;

TEST(GoTrees, ConstantsAreFoldedAndStandOnTheRight) {
    const Compiled r = Compile(
        "int f(int x, unsigned u, signed char c) {\n"
        "    int a = 3 + x;\n"
        "    int b = 0 - x;\n"
        "    int d = x - 5;\n"
        "    int e = (x & 0) + (x | 0) + (x << 0) + (x & -1);\n"
        "    if (u < 65535u) a = 1;\n"
        "    if (u >= 1u) a = 2;\n"
        "    if (5 >= x) a = 3;\n"
        "    if (u < 0u) a = 4;\n"
        "    if (c >= 127) a = 5;\n"
        "    if (c < -128) a = 6;\n"
        "    return a + b + d + e;\n"
        "}\n");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    const std::string f = Section(r.out, "function f level 2");
    // Parameters are read from the memory of automatic variables (the small models' __tiny), as
    // locals are.
    ExpectContains(f, {
                          "store:int(&a, add(load:int __tiny(&x), 3:int))",
                          "store:int(&b, neg(load:int __tiny(&x)))",
                          "store:int(&d, add(load:int __tiny(&x), -5:int))",
                          // x & 0 is 0 and drops out of the sum; x | 0, x << 0 and x & -1 are x.
                          "store:int(&e, add(add(load:int __tiny(&x), load:int __tiny(&x)), load:int __tiny(&x)))",
                          // An unsigned int is below its maximum unless it is that, and at least 1 unless 0.
                          "if eq!(load:unsigned int __tiny(&u), 65535:unsigned int) goto",
                          "if eq!(load:unsigned int __tiny(&u), 0:unsigned int) goto",
                          // 5 >= x is x < 6; the jump around the assignment tests the opposite.
                          "if ge!(load:int __tiny(&x), 6:int) goto",
                          // A signed char widened to int keeps its own bounds, and is compared in its own type.
                          "if ne!(load:signed char __tiny(&c), 127:signed char) goto",
                      });
    // u < 0 and c < -128 never hold: the tests and their assignments are gone.
    EXPECT_EQ(f.find("store:int(&a, 4:int)"), std::string::npos) << f;
    EXPECT_EQ(f.find("store:int(&a, 6:int)"), std::string::npos) << f;
}

TEST(GoTrees, PostfixOperatorsYieldTheOldValueAndPrefixOperatorsTheNew) {
    const Compiled r = Compile(
        "int f(int x) {\n"
        "    int a = x++;\n"
        "    int b = ++x;\n"
        "    int c = x--;\n"
        "    int d = --x;\n"
        "    return a + b + c + d;\n"
        "}\n");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    const std::string f = Section(r.out, "function f level 2");
    ExpectContains(f, {
        "store:int(&a, load:int(&x))\n  store:int(&x, add(load:int(&x), 1:int))",
        "store:int(&t1, add(load:int(&x), 1:int))\n  store:int(&x, load:int(&t1))\n  store:int(&b, load:int(&t1))",
        "store:int(&c, load:int(&x))\n  store:int(&x, add(load:int(&x), -1:int))",
        "store:int(&t2, add(load:int(&x), -1:int))\n  store:int(&x, load:int(&t2))\n  store:int(&d, load:int(&t2))",
    });
}

TEST(GoTrees, ConditionsBecomeJumpsOnTheFourCanonicalComparisons) {
    const Compiled r = Compile(
        "int g(int a, int b, int u, int p, int q, int s) {\n"
        "    if (a > b) return 1;\n"
        "    if (!(a == b)) return 2;\n"
        "    if (a < b && u != 0) return 3;\n"
        "    if (p || q || s) return 4;\n"
        "    while (a <= 5) a++;\n"
        "    if (!(p & 1) && !s) return 5;\n"
        "    return !(a == 0 && !(u & 3));\n"
        "}\n");
    // The operand of `!` need not be a test: it is tested against zero.
    EXPECT_EQ(r.exitCode, 2) << r.out;
    const std::string g = Section(r.out, "function g level 2");
    ExpectContains(g, {
                          // a > b is b < a; the jump skips the return when it does not hold.
                          "if ge!(load:int __tiny(&b), load:int __tiny(&a)) goto",
                          "if eq(load:int __tiny(&a), load:int __tiny(&b)) goto",
                          // && splits into two jumps to the statement after the if.
                          "if ge!(load:int __tiny(&a), load:int __tiny(&b)) goto",
                          "if eq!(load:int __tiny(&u), 0:int) goto",
                          // || splits into one jump per operand, tested in order.
                          "if ne(load:int __tiny(&p), 0:int __tiny) goto",
                          "if ne(load:int __tiny(&q), 0:int __tiny) goto",
                          // a <= 5 is a < 6: the loop, its test laid out at its bottom, goes back while a < 6.
                          "if lt(load:int __tiny(&a), 6:int) goto",
                      });
    for (const char* gone : {" gt(", " le(", "iffalse", "not(", "andand", "oror"})
        EXPECT_EQ(g.find(gone), std::string::npos) << gone << "\n" << g;
}

TEST(GoTrees, SwitchesOnSignedValuesSelectInTheUnsignedType) {
    const Compiled r = Compile(
        "int g(signed char c) { switch (c) { case -1: return 1; case 100: return 2; case -128: return 3; }\n"
        "                       return 0; }\n"
        "int h(long l) { switch (l) { case -100000L: return 1; case 7: return 2; } return 0; }\n"
        "int t(void) { switch (2) { case -1: return 1; case 2: return 2; } return 0; }\n"
        "int v(void) { switch (-1) { case 3: return 1; case -1: return 2; } return 0; }\n");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    ExpectContains(r.out,
                   {
                       // The widening to int and the change to unsigned are one conversion.
                       "switch conv:unsigned int(load:signed char __tiny(&c)) default L1 case 65535 L2 case 100 L3 "
                       "case 65408 L4\n",
                       "switch conv:unsigned long(load:long __tiny(&l)) default L1 case 4294867296 L2 case 7 L3\n",
                   });
    // A switch on a constant finds its case among the converted values: -1 is now the largest.
    ExpectContains(Section(r.out, "function t level 2"), {"return-value 2:int"});
    ExpectContains(Section(r.out, "function v level 2"), {"return-value 2:int"});
}

TEST(GoTrees, CaseLabelsInARowAllLeadToTheirStatement) {
    // Thousands of case labels before one statement make a run of blocks that only jump on.
    std::string source = "int f(long i) { int r = 0; switch (i) {\n";
    for (int k = 1; k <= 3000; ++k)
        source += "case " + std::to_string(k) + ":\n";
    source += "r = 1; break; case 5000: r = 2; } return r; }\n";
    const Compiled r = Compile(source);
    EXPECT_EQ(r.exitCode, 2) << r.out.substr(0, 2000);
    const std::string f = Section(r.out, "function f level 2");
    const std::size_t line = f.find("switch conv:unsigned long(load:long __tiny(&i)) default L1 case 1 L2 case 2 L2 ");
    ASSERT_NE(line, std::string::npos) << f.substr(0, 2000);
    const std::string table = f.substr(line, f.find('\n', line) - line);
    EXPECT_NE(table.find(" case 3000 L2 case 5000 L3"), std::string::npos) << table.substr(table.size() - 200);
    EXPECT_EQ(table.find(" L4"), std::string::npos);
}

TEST(GoTrees, BitFieldsAreWordAccessesWithMasksAndShifts) {
    const Compiled r = Compile(
        "struct S { unsigned a : 3; unsigned b : 5; int c : 4; };\n"
        "int h(struct S *q, struct S *w) {\n"
        "    q->a = 0;\n"
        "    q->b = 31;\n"
        "    q->a = 5;\n"
        "    w->b++;\n"
        "    return q->c;\n"
        "}\n");
    const std::string h = Section(r.out, "function h level 2");
    ExpectContains(
        h, {
               // Clearing a field ands the word with the complement of its mask; setting all its bits
               // ors the mask.
               "and(load:unsigned int(addoff(load:struct S *__tiny(&q), 0:signed char)), 65528:unsigned int)",
               "or(load:unsigned int(addoff(load:struct S *__tiny(&q), 0:signed char)), 248:unsigned int)",
               // Another value is merged into the word read once.
               "or(and(load:unsigned int(&t",
               "5:unsigned int)",
               // The increment extracts, adds, shifts back and merges; the mask of the extraction goes,
               // as the bits it clears are shifted out or masked again.
               "and(shl(add(shr(load:unsigned int(&t1), 3:unsigned char), 1:unsigned int), 3:unsigned char), "
               "248:unsigned int)",
               // A signed field is sign-extended from its width.
               "sext:int{0,4}(shr(and(load:int(addoff(load:struct S *__tiny(&q), 0:signed char)), 3840:int), 8:",
           });
    EXPECT_EQ(h.find("bit"), std::string::npos) << h;
}

TEST(GoTrees, AUnitWithOnlyDeclarationsHasDataAndNoFunction) {
    const Compiled r = Compile("int a;\nextern int b;\nint c = 5;\nstatic int d;\nint e(int);\n");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_EQ(r.out.find("function"), std::string::npos) << r.out;
    ExpectContains(r.out, {"data a\n", "data c\n  begin\n  integer:int 5\n  end\n",
                           "compilation is not available yet"});
    // An unreferenced static goes; an extern declaration is no object of this unit.
    EXPECT_EQ(r.out.find("data d"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("data b"), std::string::npos) << r.out;
}

TEST(GoTrees, InlineAssemblerTextReachesItsNode) {
    const Compiled r = Compile("void k(void) {\n    __asm(\"nop\");\n    __asm(\"ld r0, #1\");\n}\n", "-e");
    ExpectContains(Section(r.out, "function k level 2"),
                   {"  sync Assembly\n  asm \"nop\"\n  sync Assembly\n  asm \"ld r0, #1\"\n"});
}

TEST(GoTrees, StaticInitializersOfEveryKind) {
    const Compiled r = Compile(
        "struct P { char c; int i; };\n"
        "struct P p = { 1, 2 };\n"
        "struct B { unsigned x : 3; unsigned y : 5; int z : 4; char t; } bits = { 1, 2, -3, 'x' };\n"
        "int arr[5] = { 1, 2, 3 };\n"
        "char str[8] = \"hi\";\n"
        "union U { int i; char c; } u = { 7 };\n"
        "int *pa = arr;\n"
        "struct Q { char c; long l; } q[2] = { { 1, 2 } };\n"
        "int used(void) { return p.i + bits.t + arr[0] + str[0] + u.i + *pa + q[0].c; }\n");
    ExpectContains(r.out, {
        // Members at their offsets: the target aligns int on 2 bytes, so a byte of padding.
        "data p\n  begin\n  integer:char 1\n  skip 1\n  integer:int 2\n  end\n",
        // Bit-fields of one storage unit merge: 1 + 2 * 8 + (-3 & 15) * 256.
        "data bits\n  begin\n  integer:unsigned int 3345\n  integer:char 120\n  skip 1\n  end\n",
        // Elements not given are padding.
        "data arr\n  begin\n  integer:int 1\n  integer:int 2\n  integer:int 3\n  skip 4\n  end\n",
        "data str\n  begin\n  string 3 \"hi\\0\" 8\n  skip 5\n  end\n",
        "data u\n  begin\n  integer:int 7\n  end\n",
        "data pa\n  begin\n  address:int *__tiny 1 &arr+0\n  end\n",
        // The last element of an array is padded to the array's size by the final padding.
        "data q\n  begin\n  integer:char 1\n  skip 1\n  integer:long 2\n  skip 6\n  end\n",
    });
}

TEST(GoTrees, AddressConstantsCarryTheirObjectAndOffset) {
    const Compiled r = Compile(
        "int arr[4];\n"
        "struct S { char c; int b[3]; } s;\n"
        "char str[] = \"xy\";\n"
        "int g(void);\n"
        "int *p2 = &arr[2];\n"
        "char *pc = (char *)&arr[1] + 1;\n"
        "int *pb = &s.b[1];\n"
        "char *ps = str + 1;\n"
        "char *lit = \"abc\" + 2;\n"
        "int *back = 3 + arr - 1;\n"
        "int *pick = 0 ? &arr[0] : &arr[3];\n"
        "long whole = (long)&arr[1];\n"
        "int (*fn)(void) = &g;\n"
        "int *fixed = (int *)0x1234 + 1;\n"
        "int count = &arr[3] - &arr[1];\n"
        "double third = 1.0f / 3;\n"
        "int used(void) { return *p2 + *pc + *pb + *ps + *lit + *back + *pick + whole + fn() + *fixed + count\n"
        "                        + third; }\n");
    // The objects lie in the small data model's default memory, which their types name.
    ExpectContains(r.out, {
        // int is 2 bytes; the structure's array starts after a byte of padding.
        "data p2\n  begin\n  address:int *__tiny 1 &arr+4\n",
        "data pc\n  begin\n  address:char *__tiny 1 &arr+3\n",
        "data pb\n  begin\n  address:int *__tiny 1 &s+4\n",
        "data ps\n  begin\n  address:char *__tiny 1 &str+1\n",
        "data lit\n  begin\n  address:char *__tiny 2 &<literal>+2\n",
        "data back\n  begin\n  address:int *__tiny 1 &arr+4\n",
        "data pick\n  begin\n  address:int *__tiny 1 &arr+6\n",
        "data whole\n  begin\n  address-integer:long __tiny 1 &arr+2\n",
        "data fn\n  begin\n  address:int (*__tiny)(void) 0 &g+0\n",
        // An absolute address is an integer of the pointer's type (shown in hexadecimal).
        "data fixed\n  begin\n  integer-pointer:int *__tiny 1236\n",
        "data count\n  begin\n  integer:int __tiny 2\n",
        // The float quotient, widened to double (the target's double has float's precision).
        "data third\n  begin\n  float:double 3.33333343E-1\n",
    });
    EXPECT_EQ(r.out.find("&?"), std::string::npos) << r.out;
}

TEST(GoTrees, UnreferencedStaticsGoAndReferencedOnesStay) {
    const Compiled r = Compile(
        "static int helper(int x) { return x + 1; }\n"
        "static int unused(int x) { return helper(x); }\n"
        "static int table = 4;\n"
        "static int (*hook)(int) = helper;\n"
        "int api(void) { return table + hook(1); }\n");
    ExpectContains(r.out, {"function helper level 2", "data table", "data hook", "function api level 2"});
    EXPECT_EQ(r.out.find("function unused"), std::string::npos) << r.out;
}

// The translation hands the memory of the expressions of the bodies it has translated to the
// trees of the next ones. Many bodies alike, with more expressions than one piece of that memory
// holds, translated in an order other than the one they were read in (the prototypes of the
// second half come first, last to first): every body must give the trees of the first.
TEST(GoTrees, BodiesTranslatedOutOfTheirOrderKeepTheirExpressions) {
    constexpr int kBodies = 1500;
    std::string source = "int sink;\n";
    for (int i = kBodies - 1; i >= kBodies / 2; --i)
        source += "int g" + std::to_string(i) + "(int a, int b);\n";
    for (int i = 0; i < kBodies; ++i)
        source += "int g" + std::to_string(i) +
                  "(int a, int b)\n"
                  "{\n"
                  "    int i, s = 0;\n"
                  "    for (i = 0; i < a; i++) {\n"
                  "        if ((b & 3) == (1 + 2))\n"
                  "            s += a * 3 - b;\n"
                  "        else\n"
                  "            s ^= (a << 2) + (int)sizeof(long) + sink;\n"
                  "    }\n"
                  "    switch (s & 3) { case 0: s++; break; case 1: s--; break; default: s = -s; }\n"
                  "    return s + b;\n"
                  "}\n";
    const Compiled r = Compile(source);
    ASSERT_EQ(r.exitCode, 2) << r.out.substr(0, 2000);
    auto body = [&](int i) {
        const std::string section = Section(r.out, "function g" + std::to_string(i) + " level 2");
        return section.substr(section.find('\n') + 1);
    };
    const std::string first = body(0);
    ASSERT_NE(first.find("switch"), std::string::npos) << first;
    for (int i = 1; i < kBodies; ++i)
        ASSERT_EQ(body(i), first) << "g" << i;
}

}  // namespace
