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
    // them, the last first, and the jump goes back behind the function's entry.
    ExpectContains(f, {
                          "  enter\n  sync FuncBegin\n  L1:\n",
                          "store:int(&t1, add(load:int __tiny(&n), -1:int))\n"
                          "  store:int(&t2, mul(load:int __tiny(&a), load:int __tiny(&n)))\n"
                          "  store:int(&a, load:int(&t2))\n"
                          "  store:int(&n, load:int(&t1))\n"
                          "  goto L1\n",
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
        EXPECT_TRUE(Has(f, "  enter\n  sync FuncBegin\n  L1:\n")) << f;
    }
    // The entry block is split once: one start label for both calls.
    const std::string two = Section(r.out, "function two level 4");
    EXPECT_EQ(two.find("enter"), two.rfind("enter")) << two;
    ExpectContains(
        two, {"store:int(&n, load:int(&t", "add(load:int __tiny(&n), -2:int)", "add(load:int __tiny(&n), -1:int)"});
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
        EXPECT_FALSE(Has(f, "  enter\n  sync FuncBegin\n  L1:\n")) << f;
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
    ExpectContains(Section(r.out, "function lit level 4"), {"store:size_t(&t1, 5:size_t)"});
    ExpectContains(Section(r.out, "function ten level 4"), {"store:size_t(&t1, 3:size_t)"});
    // An array without its NUL ends the count at its end.
    ExpectContains(Section(r.out, "function noNul level 4"), {"store:size_t(&t1, 2:size_t)"});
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

}  // namespace
