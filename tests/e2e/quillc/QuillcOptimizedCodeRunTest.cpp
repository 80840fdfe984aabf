// The optimizer's rewrites in programs run in the simulator: each program, compiled at -z2, -z9
// and -s9 on the sam8 and the reduced core sam8xri with both data models, prints what the host's
// build of it prints; the assembler file of -z9 shows that the rewrite happened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// The library's functions declared as both builds take them (the host's headers do not bear
// its long narrowed to int).
#define STRING_FUNCTIONS                                                                                               \
    "unsigned strlen(const char *);\n"                                                                                 \
    "void *memcpy(void *, const void *, unsigned);\n"                                                                  \
    "void *memmove(void *, const void *, unsigned);\n"

// Self calls in tail position, which may become jumps, beside one that must not. gcd(1071, 462)
// goes on with (462, 147), (147, 21) and (21, 0) and prints 21; if a were replaced before a % b is
// taken, 462 % 462 would give 0 and 462 would be printed. down covers a function without a result:
// 9 + 7 + 5 + 3 + 1 leaves 25 in steps. In global the result is still increased after the call
// returns, so it is no tail call: 7 from the innermost call plus five increments prints 12.
const RunProgram kTailCalls = {"TailCalls",
                               "int fact(int n, int a) { if (n == 0) return a; return fact(n - 1, a * n); }\n"
                               // The arguments read the parameters they replace: both are taken before either changes.
                               "unsigned gcd(unsigned a, unsigned b) { if (b == 0) return a; return gcd(b, a % b); }\n"
                               "long sum(const signed char *p, int n, long s) { long r; if (n == 0) return s; r = "
                               "sum(p + 1, n - 1, s + *p); return r; }\n"
                               "char last(char c, char d) { if (c >= d) return c; return last(c + 3, d); }\n"
                               "int steps;\n"
                               "void down(int n) { if (n <= 0) return; steps += n; down(n - 2); }\n"
                               "int collatz(long x, int k) { if (x == 1) return k; if (x & 1) return collatz(3 * x + "
                               "1, k + 1); return collatz(x / 2, k + 1); }\n"
                               "static int seen;\n"
                               "int global(int n) { if (!n) return 7; seen = global(n - 1) + 1; return seen; }\n"
                               "int main(void) {\n"
                               "    static const signed char bytes[] = {5, -3, 100, 27, -128, 1};\n"
                               "    number(fact(7, 1)); number(gcd(1071, 462)); number(gcd(65535u, 4096u));\n"
                               "    number(sum(bytes, 6, 1000000L)); number(last(1, 200)); down(9); number(steps);\n"
                               "    number(collatz(6, 0)); number(global(5)); number(seen);\n"
                               "    return 0;\n"
                               "}\n"};

// Lengths that can be known from an initializer, and two that need care. noNul has no terminator,
// so its length depends on the memory behind it and only "more than 1" is compared. writable is
// not const: it gives 4 at first, then 2 once writable[2] is zeroed, so a length taken from its
// initializer for both calls would print 4 twice.
const RunProgram kStringLengths = {
    "StringLengths",
    STRING_FUNCTIONS "static const char s[10] = \"abc\";\n"
                     "const char noNul[2] = \"ab\";\n"
                     "char writable[8] = \"four\";\n"
                     "int main(void) {\n"
                     "    number(strlen(s)); number(strlen(\"hello, world\")); number(strlen(noNul) > 1);\n"
                     "    number(strlen(\"\")); number(strlen(writable));\n"
                     "    writable[2] = 0; number(strlen(writable));\n"
                     "    return 0;\n"
                     "}\n"};

// Copies of one object of 1, 2 or 4 bytes, which can be done as a plain assignment. The loop
// copies each element from its right neighbour in ascending order, so every source is read before
// it is overwritten: {1, 2, 3, 4} becomes {2, 3, 4, 4} and prints 2344.
const RunProgram kSmallCopies = {
    "SmallCopies", STRING_FUNCTIONS
    "short a = 1, b = -2; long la = 5, lb = 0x12345678L; char c = 'x', d = 'y'; short arr[4] = {1, 2, 3, 4};\n"
    "int main(void) {\n"
    "    int i;\n"
    "    memcpy(&a, &b, sizeof a); memmove(&la, &lb, sizeof la); memcpy(&c, &d, 1);\n"
    "    for (i = 0; i < 3; i++) memcpy(&arr[i], &arr[i + 1], sizeof arr[0]);\n"
    "    number(a); number(la); number(c); number(arr[0] * 1000 + arr[1] * 100 + arr[2] * 10 + arr[3]);\n"
    "    return 0;\n"
    "}\n"};

// In mix, e is a copy of d and d a copy of s, but both originals change in the loop. mix(100000,
// 6) adds 0 to 5 to d and negates s at t == 3, so it returns 100015 + 100000 - 100000 = 100015;
// reading d in place of e would give 100030. The value stored in lost is never read, yet the call
// of g has to stay because it counts: calls prints 2. In paths, d must keep the old a after a = 9,
// so paths(4, 1) is 13 and not 18.
const RunProgram kCopiesAndDeadStores = {
    "CopiesAndDeadStores",
    "int calls;\n"
    "int g(int x) { calls++; return x + 1; }\n"
    "long mix(long s, int n) {\n"
    "    long d = s, e, unused = s * 7; int i, t, lost;\n"
    "    e = d;\n"
    "    lost = g(n);\n"
    "    for (i = 0; i < n; i++) { t = i; d += t; if (t == 3) s = -s; }\n"
    "    unused = d;\n"
    "    return d + e + s;\n"
    "}\n"
    "int paths(int a, int c) { int d = a, u = a * 5; if (c) { a = 9; return d + a; } u = 2; return u + d; }\n"
    "int main(void) {\n"
    "    volatile int v; int w;\n"
    "    v = 5; w = v; v = w + 1;\n"
    "    number(mix(100000L, 6)); number(mix(-7, 2)); number(calls);\n"
    "    number(paths(4, 1)); number(paths(4, 0)); number(v);\n"
    "    return 0;\n"
    "}\n"};

// Inlining has to keep each argument evaluated once and each parameter a variable of its own. v
// goes from 5 to 14 with square(3), then to 17 in the loop, while seen reaches 4. square(-v + 1)
// must multiply the whole argument, (-16) * (-16) = 256, so 289 - 256 prints 33. scale changes its
// own k and r: 12345 becomes 999985 after four rounds. The extra argument next() raises seen to 5,
// and fib calls itself, so inlining it cannot remove every call.
const RunProgram kInlinedCalls = {
    "InlinedCalls",
    // The functions are public: a unit whose static functions are declared before its public
    // ones is listed in another order than its object places them, at any level.
    "int seen, v = 5;\n"
    "int square(int x) { return x * x; }\n"
    "long scale(long v, int k) { long r = v; while (k-- > 0) r = r * 3 + 1; return r; }\n"
    "void bump(int *p, int by) { *p += by; seen++; }\n"
    "int inner(int a) { return a - 7; }\n"
    "int outer(int a) { return inner(a) * inner(a + 1); }\n"
    // A definition without prototype may be called with more arguments than it names; the
    // further ones are still evaluated.
    "int first(a) int a; { return a + 100; }\n"
    "int next(void) { return ++seen; }\n"
    "int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\n"
    "int main(void) {\n"
    "    int i;\n"
    "    bump(&v, square(3));\n"
    "    for (i = 0; i < 3; i++) bump(&v, i);\n"
    "    number(v); number(square(v) - square(-v + 1)); number(scale(12345L, 4));\n"
    "    number(outer(v)); number(first(v, next())); number(seen); number(fib(9));\n"
    "    return 0;\n"
    "}\n"};

// Stores forwarded into their one reader and expressions computed once into a temporary.
// Tests of bits of one word merged, stored test results, arms that go on to different
// blocks, and stores of an operation on a static's own value.
const RunProgram kBranchesAndCompounds = {
    "BranchesAndCompounds",
    "int calls;\n"
    "int g(int v) { calls++; return v * 3 + 1; }\n"
    "int any(int x) { if ((x & 2) || (x & 4)) return g(x); return 0; }\n"
    "int both(unsigned x) { if ((x & 2) && (x & 0x4000)) return 1; return 0; }\n"
    "int oneNotOther(long x) { if ((x & 2) && !(x & 0x10000L)) return 1; return 0; }\n"
    "int twoWords(int x, int y) { if ((x & 2) || (y & 8)) return 1; return 0; }\n"
    "int set(int x) { int f; f = (x & 4) != 0; return f; }\n"
    "int clear(unsigned char x) { int f = !(x & 0x80); return f; }\n"
    "int diverging(int x, int y) { int f; if (y) { f = 5; goto call; } if (x & 4) f = 1; else { f = 0; goto skip; }\n"
    "call: f = g(f);\n"
    "skip: return f; }\n"
    "static int s; long l; unsigned u;\n"
    "void update(int y) { s = s + y; s = (y + s) + 2; l = l - y; u = u ^ y; u = u | 0x100; u = u & 0xFF0F; }\n"
    "int main(void) {\n"
    "    int x, y;\n"
    "    for (x = 0; x < 8; x++)\n"
    "        for (y = 0; y < 2; y++) {\n"
    "            number(any(x)); number(both(x * 0x2001u)); number(oneNotOther((long)x * 0x8001L)); number(twoWords(x, "
    "y * 8));\n"
    "            number(set(x)); number(clear((unsigned char)(x * 37))); number(diverging(x, y));\n"
    "            update(x - y); number(s); number(l); number(u);\n"
    "        }\n"
    "    number(calls);\n"
    "    return 0;\n"
    "}\n"};

// A temporary may be replaced by its expression only while the operands still hold the same
// values. In swap, t has to be read before *p is overwritten; reading *p again for *q = t would
// leave other at 9 instead of 5. In bytes, s holds 300 cut to 8 bits, 44, while a + b in the
// return is 300, so the result is 300 * 44 + 300 = 13500 and s cannot stand for the sum.
// changed(6, 7, 2) gives 42 + 14 = 56, where sharing one product would give 84.
const RunProgram kForwardedAndShared = {
    "ForwardedAndShared",
    "int calls;\n"
    "int g(int x) { calls++; return x * 2; }\n"
    "int chain(int a, int b) { int t = a + b; int x = t * 2; return x - 1; }\n"
    "int across(int x) { int t = x + 1; g(x); return t; }\n"
    "int swap(int *p, int *q) { int t = *p; *p = *q; *q = t; return t; }\n"
    "struct S { int u; char v; long w; };\n"
    "long part(int a) { struct S s; s.u = a * 3; s.v = (char)a; s.w = s.u + 1L; return s.u + s.v + s.w; }\n"
    "int twice(int a, int b, int c) { int x = a * b + c; int y = a * b - c; return x ^ y; }\n"
    "long arms(long a, long b, int c) { long r; if (c) r = a * b + 1; else r = a * b - 1; return r + a * b; }\n"
    // a changes on one path between the products: each keeps its own.
    "int changed(int a, int b, int c) { int r = a * b; if (c) a = c; return r + a * b; }\n"
    "unsigned char bytes(unsigned char a, unsigned char b) { unsigned char s = a + b; return (a + b) * s + (a + b); }\n"
    "int loop(int n, int k) { int i, s = 0; for (i = 0; i < n; i++) s += (k + 3) * i + (k + 3); return s; }\n"
    // Both arms store into x; t is computed on the one path that reads it.
    "int pick(int c, int a, int b) { int x; x = c ? a * 2 : b + 1; return g(x) + x; }\n"
    "long later(long a, int c) { long t = a * 3; if (c) g(c); return t; }\n"
    "int later2(int a, int c) { int t = a * 3; if (c) a = g(c); return t + a; }\n"
    "struct In { int p, q; };\n"
    "struct Out { int z; struct In in; };\n"
    "int nested(int a, int b) { struct Out o; o.in.p = a; o.in.q = b; return o.in.p * o.in.q - o.in.q; }\n"
    "union U { struct { unsigned r:1, s:1; } f; unsigned w[2]; };\n"
    "unsigned decayed(int k) { union U u; u.f.s = 1; u.w[1] = 22 + k; return u.w[1] + u.f.s; }\n"
    "int cell = 5, other = 9;\n"
    "int main(void) {\n"
    "    number(chain(20, -3)); number(across(41)); number(swap(&cell, &other)); number(cell); number(other);\n"
    "    number(part(-7)); number(twice(12, -5, 3)); number(arms(300L, 7L, 1)); number(arms(-3L, 1000L, 0));\n"
    "    number(changed(6, 7, 0)); number(changed(6, 7, 2)); number(bytes(200, 100)); number(loop(5, 2));\n"
    "    number(pick(1, 21, 0)); number(pick(0, 21, -8)); number(later(-70000L, 1)); number(later(5L, 0));\n"
    "    number(later2(4, 3)); number(later2(4, 0)); number(nested(-6, 7)); number(decayed(3)); number(calls);\n"
    "    return 0;\n"
    "}\n"};

// Known values have to be carried with the width and the place they belong to. In fold, c wraps
// from 300 to 44, so fold(-50) is -50 + 12 + 44 = 6. loop(6) adds 5, 5, 4, 3, 2 and 1 and ends
// with k at 0, printing 20; taking k as 5 throughout would give 35. In pointers, *p is read back
// as 1, t becomes 8 and is stored again, so the result is 16 and cell is 8.
const RunProgram kValueNumbers = {
    "ValueNumbers",
    "int calls;\n"
    "int g(int x) { calls++; return x; }\n"
    "int fold(int a) { int n = 4, m = n * 3; unsigned char c = 200; c = c + 100; return a + m + c; }\n"
    "long same(long a, long b) { long d = a - a, e = b ^ b; return d + e + (a & a) + (b | b) + (a == a) + (b < b); }\n"
    // The second store of t is what t holds; u = u likewise.
    "int stores(int a) { int t = a, u; t = a; u = g(t); u = u; return t + u; }\n"
    // k is known in the loop's body from its store on, not at the body's start.
    "int loop(int n) { int i, s = 0, k = 5; for (i = 0; i < n; i++) { s += k; k = 5 - i; } return s + k; }\n"
    "unsigned shifts(unsigned x) { unsigned z = 0; return (x << z) + (x >> z) + x * 1 + x / 1 + (x - z) + (z | x); }\n"
    "int decided(int a) { int n = 3; if (n < 5) a += 1; else a -= 1; if (n == 3) a *= 2; return a; }\n"
    // A division by a known zero is no constant: it stays where it is never reached.
    "int guarded(int a) { int z = 0; if (a > 100) return a / z; return a - z; }\n"
    "int pointers(int *p) { int t = 7; *p = 1; t = t + *p; *p = t; return t + *p; }\n"
    "int cell;\n"
    "int main(void) {\n"
    "    number(fold(-50)); number(same(123456L, -9)); number(same(-1, 0)); number(stores(-4)); number(calls);\n"
    "    number(loop(0)); number(loop(6)); number(shifts(1234u)); number(decided(-8)); number(guarded(9));\n"
    "    number(pointers(&cell)); number(cell);\n"
    "    return 0;\n"
    "}\n"};

// An inner test whose answer follows from the outer one can be dropped: a > 10 implies a > 5, and
// a signed char is never below -128. u is the counterexample, because a > 5 does not settle a >
// 10; u(7) has to give 2 and u(11) has to give 1. In loop, i < n holds throughout the body, so
// loop(10) prints 45 and the -100 arm is not taken.
const RunProgram kDecidedTests = {
    "DecidedTests",
    "int f(int a) { if (a > 10) { if (a > 5) return 1; return 2; } return 3; }\n"
    "int g(int a) { if (a == 4) { if (a < 9) return a; return -a; } return 0; }\n"
    "int h(int a, int b) { if (a < b) { if (a >= b) return 7; return 8; } return 9; }\n"
    "int u(int a) { if (a > 5) { if (a > 10) return 1; return 2; } return 3; }\n"
    "unsigned w(unsigned a) { if (a >= 3u) { if (a < 2u) return 5; return 6; } return a; }\n"
    "int s(signed char c) { if (c < -100) { if (c >= -128) return 1; return 2; } return c != 5; }\n"
    "int loop(int n) { int i, t = 0; for (i = 0; i < n; i++) { if (i < n) t += i; else t -= 100; } return t; }\n"
    "int main(void) {\n"
    "    number(f(11)); number(f(6)); number(f(-3)); number(g(4)); number(g(5)); number(h(1, 2)); number(h(2, 1));\n"
    "    number(u(7)); number(u(11)); number(u(0)); number(w(0)); number(w(3)); number(w(65535u));\n"
    "    number(s(-128)); number(s(5)); number(s(6)); number(loop(10));\n"
    "    return 0;\n"
    "}\n"};

// Integer operations done in the narrowest type that holds what is used of them, operations
// that change no used bit, constants of chains joined, and comparisons decided or narrowed by
// what is known of their bits.
const RunProgram kBitFacts = {
    "BitFacts",
    "unsigned char a8(unsigned char x, unsigned char y) { unsigned char r = x + y * 3; return r; }\n"
    "signed char s8(signed char x, signed char y) { signed char r = (x - y) ^ 0x55; return ~r; }\n"
    "int cmp(unsigned char x, signed char y) { int n = 0; if (x == 30) n += 1; if (x == 300) n += 2;\n"
    "    if (y < -5) n += 4; if (x > 200) n += 8; if ((unsigned)y > 200u) n += 16; if (y == (signed char)0xF0) n "
    "+= 32;\n"
    "    if ((unsigned char)y < x) n += 64; return n; }\n"
    "unsigned masks(unsigned char x, unsigned y) { return ((x & 0xFF) | 0x100) + ((y | 0x0F) & 0x3F) + ((x + 1) + "
    "2) +\n"
    "    ((y ^ 3) ^ 5) + ((x << 4) & 0x0F) + ((y & 0xF0) & 0x3C); }\n"
    "unsigned char shifts(unsigned char x, int y) { unsigned char r = (x << 3) + (unsigned char)(y >> 2); return r; "
    "}\n"
    "int known(unsigned char x) { if (((x | 0x80) & 0x80) != 0x80) return 9; return (x & 0x100) == 0x100 ? 5 : 7; "
    "}\n"
    "long wide(long v, unsigned char c) { unsigned char t = (unsigned char)(v * 5 + c); return t + (v & 0xFF00L); }\n"
    "int diff(int *p, int *q) { unsigned char d = p - q; return d; }\n"
    "int q8(unsigned char x, unsigned char y) { return x / (y | 1) + x % 7; }\n"
    "int sdiv(signed char x, unsigned char y) { return x / 3 + y % 5 + x % 4; }\n"
    "int calls;\n"
    "int g(int v) { calls++; return v; }\n"
    "int kept(int x) { unsigned char r = x | (g(1) | 0xFF); return (g(x) & 0) + r; }\n"
    "int table[8];\n"
    "int main(void) {\n"
    "    int i, j;\n"
    "    for (i = 0; i < 260; i += 37)\n"
    "        for (j = -130; j < 130; j += 53) {\n"
    "            number(a8(i, j)); number(s8(i, j)); number(cmp(i, j)); number(masks(i, (j + 130) * 100));\n"
    "            number(shifts(i, j * 100)); number(known(i)); number(wide(i * 1000L - j, j));\n"
    "            number(q8(i, j)); number(sdiv(j, i));\n"
    "        }\n"
    "    number(diff(table + 7, table + 2)); number(kept(3)); number(calls);\n"
    "    return 0;\n"
    "}\n"};

// Stores through one address merged into the next store that reads it, and the stores left
// alone where another read may see the first.
const RunProgram kMergedStores = {
    "MergedStores",
    "struct S { unsigned a : 3; unsigned b : 5; int c : 4; };\n"
    "void fields(struct S *q, int v) { q->a = 0; q->b = 31; q->a = v; q->c = -v; }\n"
    "void pair(int *p, int k) { *p = k; *p = *p * 3 + 1; }\n"
    "int alias(int *p, int *q) { *p = 5; *p = *p + *q; return *p; }\n"
    "int local(int *p) { int t[2]; t[0] = 1; *p = 4; *p = *p + t[0]; return *p; }\n"
    // Static, so that the large data model's default pointers reach them.
    "struct S s = {1, 2, 3};\n"
    "int c = 7, d = 8;\n"
    "int main(void) {\n"
    "    fields(&s, 3); number(s.a); number(s.b); number(s.c);\n"
    "    pair(&c, 4); number(c); number(alias(&c, &c)); number(alias(&c, &d)); number(local(&d)); number(d);\n"
    "    return 0;\n"
    "}\n"};

// One run of one program: what to compile, at which option, for which core and with which models.
// Each combination is a test of its own, so a failure names the exact configuration.
struct OptimizedCase {
    RunProgram program;
    // Has to be a dash, a letter and one digit, as the test picks out the characters at 1 and 2.
    const char* option;
    RunCore core;
    // The cases differ in the second letter only, "ss" against "sl".
    const char* models;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptimizedCase. Without it a failing parameter would be shown as raw bytes.
void PrintTo(const OptimizedCase& c, std::ostream* out) {
    *out << c.program.name << " at " << c.option << " on " << c.core.core << " with models " << c.models;
}

// The full product: 11 programs, 3 options and 2 model pairs make 66 cases for each core. A new
// program is run only once it is added to the list here.
std::vector<OptimizedCase> Cases() {
    std::vector<OptimizedCase> cases;
    for (const RunProgram& program :
         {kTailCalls, kStringLengths, kSmallCopies, kCopiesAndDeadStores, kInlinedCalls, kValueNumbers, kDecidedTests,
          kForwardedAndShared, kBranchesAndCompounds, kBitFacts, kMergedStores})
        for (const char* option : {"-z2", "-z9", "-s9"})
            for (const RunCore& core : kRunCores)
                for (const char* models : {"ss", "sl"}) cases.push_back({program, option, core, models});
    return cases;
}

class QuillcOptimizedRun : public ::testing::TestWithParam<OptimizedCase> {
protected:
    // GoogleTest builds a new fixture object for each case, so the cases do not share a box.
    QuillcSandbox box_;
};

TEST_P(QuillcOptimizedRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) {
    const OptimizedCase& c = GetParam();
    const std::string option = c.option;
    // A -z option is passed on as a number: for "-z2", '2' - '0' gives 2, which works for a single
    // digit only. "-s9" has no such number, so the level is passed as 0 and the option itself goes
    // along in the list of extra options.
    if (option[1] == 'z')
        ExpectPrintsWhatTheHostPrints(box_, c.program.source, option[2] - '0', c.core, c.models);
    else
        ExpectPrintsWhatTheHostPrints(box_, c.program.source, 0, c.core, c.models, {option});
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcOptimizedRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OptimizedCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the dash is skipped: "-z2" on a core named sam8 with
                             // models "ss" gives TailCalls_z2_sam8_ss. The names must also differ
                             // from each other, which is why all four parts of a case are in them.
                             std::string option = info.param.option + 1;
                             return std::string(info.param.program.name) + "_" + option + "_" + info.param.core.core +
                                    "_" + info.param.models;
                         });

// The assembler file of a unit compiled at `option`.
std::string Assembler(const QuillcSandbox& box, const std::string& source, const std::string& option) {
    // The file names are fixed, so a second call in the same box replaces the first one's files.
    // Callers can still compare two levels because the text is returned by value.
    box.Write("u.c", source);
    const auto compiled = box.Tool("quillc", {option, "u.c", "--silent", "-o", "u.r18", "-la", "u.s18"});
    // An ASSERT macro cannot be used here, since it returns without a value and this function
    // returns a string. A failed compilation is therefore recorded and the function goes on to
    // read the file.
    EXPECT_EQ(compiled.code, 0) << compiled.out;
    return box.Read("u.s18");
}

// Each rewrite is shown by what is absent from the text at the high level. The searches include
// the exact column spacing of the assembler file, so a change of its layout would make the checks
// for absence pass without proving anything.
TEST(QuillcOptimizedCode, ATailCallOfItselfBecomesAJumpAndAConstantStringsLengthAConstant) {
    QuillcSandbox box;
    const std::string source = "int f(int n, int a) { if (n == 0) return a; return f(n - 1, a * n); }\n"
                               "unsigned strlen(const char *);\n"
                               "unsigned g(void) { return strlen(\"twelve chars\"); }\n";
    const std::string high = Assembler(box, source, "-z9");
    EXPECT_EQ(high.find("CALL      `f`"), std::string::npos) << high;
    // The name itself must be gone, not just the call, so a leftover external declaration would
    // fail too.
    EXPECT_EQ(high.find("strlen"), std::string::npos) << high;
    // 12, the length, is the result.
    EXPECT_NE(high.find("LDW       RR14,#12"), std::string::npos) << high;
    // The low levels call themselves.
    const std::string low = Assembler(box, source, "-z2");
    // The counterpart of the check for absence: it proves that the searched text is how such a
    // call is written.
    EXPECT_NE(low.find("CALL      `f`"), std::string::npos) << low;
}

// n is never changed after its initializer, so n * 3 becomes 4 * 3 = 12 and only the addition to a
// remains.
TEST(QuillcOptimizedCode, AVariableKnownToHoldAConstantIsReadAsItAndTheProductFolds) {
    QuillcSandbox box;
    const std::string source = "int f(int a) { int n = 4; return a + n * 3; }\n";
    const std::string high = Assembler(box, source, "-z9");
    // The multiplication is a library call, so its name disappears from the file when the product
    // is folded. The -z3 compilation below shows that it is there otherwise.
    EXPECT_EQ(high.find("?S_MUL"), std::string::npos) << high;
    EXPECT_NE(high.find("#12"), std::string::npos) << high;
    EXPECT_NE(Assembler(box, source, "-z3").find("?S_MUL"), std::string::npos);
}

TEST(QuillcOptimizedCode, ASmallStaticFunctionIsInlinedAndARequestThatCannotBeMetIsRemarked) {
    QuillcSandbox box;
    const std::string source = "static int twice(int x) { return x + x; }\n"
                               "int f(int a) { return twice(a + 1) + 1; }\n";
    const std::string high = Assembler(box, source, "-z9");
    EXPECT_EQ(high.find("CALL"), std::string::npos) << high;
    // With its only call replaced, nothing refers to the static function any more, so its body and
    // its name are expected to be gone as well.
    EXPECT_EQ(high.find("twice"), std::string::npos) << high;
    EXPECT_NE(Assembler(box, source, "-z2").find("CALL      twice"), std::string::npos);

    // Two requests with different outcomes: twice can be inlined once the level is high enough,
    // while sum takes a variable argument list and is refused even at -z9.
    box.Write("r.c", "#pragma inline\n"
                     "int twice(int x) { return x + x; }\n"
                     "#pragma inline\n"
                     "int sum(int n, ...) { return n; }\n"
                     "int f(int a) { return twice(a) + sum(1, 2, 3); }\n");
    // The level alone is the obstacle here. The exit code stays 0, because an unmet request is
    // only remarked on.
    const auto low = box.Tool("quillc", {"-z3", "--remarks", "r.c", "-o", "r.r18"});
    EXPECT_EQ(low.code, 0) << low.out;
    EXPECT_NE(low.out.find("Remark[Go005]: Too low level of optimization to inline \"twice\""), std::string::npos)
        << low.out;
    const auto top = box.Tool("quillc", {"-z9", "--remarks", "r.c", "-o", "r.r18"});
    EXPECT_EQ(top.code, 0) << top.out;
    EXPECT_NE(top.out.find("Remark[Go004]: Could not inline \"sum\""), std::string::npos) << top.out;
    // Both remarks end in the word inline and the quoted name, so this one search rules out the
    // message about the level as well as the one about a failed inlining.
    EXPECT_EQ(top.out.find("inline \"twice\""), std::string::npos) << top.out;
}

}  // namespace

// Counts occurrences that do not overlap: the search goes on behind each match, so "aa" is found
// twice in "aaaa". piece must not be empty, or the position would never advance and the loop would
// not end.
static std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

// Presence alone cannot tell one computation from two, so the library calls are counted.
TEST(QuillcOptimizedCode, ARepeatedProductIsComputedOnceAndAStoredTemporaryIsNotReadBack) {
    QuillcSandbox box;
    // The product's library call comes once at -z9 and -s9, twice at -z3.
    const std::string twice = "int f(int a, int b, int c) { int x = a * b + c; int y = a * b - c; return x ^ y; }\n";
    for (const char* option : {"-z9", "-s9"}) {
        const std::string high = Assembler(box, twice, option);
        EXPECT_EQ(Count(high, "CALL      ?S_MUL"), 1u) << option << "\n" << high;
    }
    EXPECT_EQ(Count(Assembler(box, twice, "-z3"), "CALL      ?S_MUL"), 2u);
    // The members stored and read back at once: at -z9 the values go straight to the result, the
    // structure keeps no bytes in the frame and nothing is read back through its address.
    const std::string members = "struct S { int u, v; };\n"
                                "int f(int a) { struct S s; s.u = a + 3; s.v = a; return s.u ^ s.v; }\n";
    const std::string low = Assembler(box, members, "-z3");
    const std::string high = Assembler(box, members, "-z9");
    EXPECT_NE(low.find(",@R"), std::string::npos) << low;
    // The search is wider than the one at -z3, without the comma, so an indirect operand in either
    // position fails it.
    EXPECT_EQ(high.find("@R"), std::string::npos) << high;
    // The frame is 2 bytes, while the two ints of the structure alone would take 4.
    EXPECT_NE(high.find("LOCFRAME CSTACK2, 2, STACK"), std::string::npos) << high;
}

TEST(QuillcOptimizedCode, BitTestsOfOneWordAreOneTestAndAStaticIsUpdatedInPlace) {
    QuillcSandbox box;
    // s is static, so get is its only reader outside update, whereas l is public and can be read
    // by other units.
    const std::string source = "int g(int);\n"
                               "int any(int x) { if ((x & 2) || (x & 4)) return g(x); return 0; }\n"
                               "static int s; long l;\n"
                               "void update(int y) { s = s + y; l = l - y; }\n"
                               "int get(void) { return s; }\n";
    for (const char* option : {"-z9", "-s9"}) {
        const std::string high = Assembler(box, source, option);
        // One mask of both bits, one test of it.
        EXPECT_EQ(Count(high, ",#6\n"), 1u) << option << "\n" << high;
        EXPECT_EQ(high.find(",#4\n"), std::string::npos) << option << "\n" << high;
        EXPECT_EQ(high.find(",#2\n"), std::string::npos) << option << "\n" << high;
        // s += y and l -= y add into the variables' own registers, without a load and a store.
        EXPECT_NE(high.find("ADD       LOW(s+1),R15"), std::string::npos) << option << "\n" << high;
        EXPECT_NE(high.find("ADC       LOW(s),R14"), std::string::npos) << option << "\n" << high;
        EXPECT_NE(high.find("SUB       LOW(l+3),"), std::string::npos) << option << "\n" << high;
        // The destination is written first, so this matches a store into s. The load in get names
        // s as the source and does not match.
        EXPECT_EQ(high.find("LDW       LOW(s),"), std::string::npos) << option << "\n" << high;
    }
}
