// The C library functions of the kit's string.h, stdlib.h and ctype.h, puts and vprintf, compiled with the kit
// for each data model, called by a program compiled at the lowest and the highest level for a
// sam8 and a sam8xri core with both data models and run in the simulator: what it prints must be
// what the host's build prints with the host's library. Cases: zero lengths, overlapping moves
// both ways, bytes above 127 (compared unsigned), the terminating zero searched for, padding by
// strncpy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

const char kProgram[] = R"(#ifndef __QUILLC__
#undef long
#endif
#include <stdio.h>
#include <string.h>
#include <stdlib.h>
#ifndef __QUILLC__
#define long int
#endif
char a[16], b[16];
char digits[] = "0123456789", hello[] = "hello, world", abc[] = "abc", abd[] = "abd", high[] = "ab\xe9z";
int sign(int v) { return v < 0 ? -1 : v > 0; }
void show(const char *s, int n) { int i; for (i = 0; i < n; ++i) putchar(s[i] ? s[i] : '.'); putchar(10); }
int main(void) {
    number(memset(a, 'x', 10) == a); show(a, 12);
    memset(a + 3, 0, 0); show(a, 12);
    number(memcpy(b, hello, 13) == b); show(b, 14);
    memcpy(b, a, 0); show(b, 14);
    strcpy(a, digits); number(memmove(a + 2, a, 6) == a + 2); show(a, 11);
    strcpy(a, digits); memmove(a, a + 3, 7); show(a, 11);
    number(sign(memcmp(abc, abd, 3))); number(sign(memcmp(abd, abc, 3)));
    number(memcmp(abc, abd, 2)); number(memcmp(abc, digits, 0)); number(sign(memcmp(high, abd, 3)));
    number((char *)memchr(hello, 'o', 12) - hello); number(memchr(abc, 'z', 3) == 0);
    number(memchr(abc, 'c', 2) == 0);
    number(strlen(a + 10)); number(strlen(hello)); number(strlen(high));
    number(strcmp(a + 10, a + 10)); number(sign(strcmp(abc, a + 10))); number(sign(strcmp(abc, abd)));
    number(sign(strcmp(high, abd))); number(strcmp(hello, hello));
    number(strncmp(abc, abd, 2)); number(sign(strncmp(abc, abd, 3)));
    number(strncmp(abc, abc, 10)); number(sign(strncmp(abc, hello, 10)));
    memset(a, 'q', 12);
    number(strncpy(a, abc, 6) == a); show(a, 8);
    strncpy(a, hello, 4); show(a, 8);
    strcpy(a, abc); number(strcat(a, abd) == a); show(a, 8); strcat(a, a + 10); show(a, 8);
    number(strchr(hello, 'o') - hello); number(strchr(hello, 'z') == 0); number(strchr(hello, 0) - hello);
    number(strrchr(hello, 'o') - hello); number(strrchr(hello, 'z') == 0); number(strrchr(hello, 0) - hello);
    number(abs(0)); number(abs(-7)); number(abs(32767)); number(abs(-32767));
    number(labs(-100000L)); number(labs(2147483647L)); number(labs(-2147483647L));
    number(puts(hello) >= 0); number(puts(a + 10) >= 0);
    return 0;
}
)";

// The character classes and case mappings of ctype.h over EOF and every character value, its
// 7-bit ASCII classes what the host's library gives, the values above 127 in no class.
const char kCharacterClasses[] = R"(#ifndef __QUILLC__
#undef long
#endif
#include <ctype.h>
#ifndef __QUILLC__
#define long int
#endif
int main(void) {
    int c; long above = 0;
    for (c = -1; c < 256; ++c) {
        long m = !!isalnum(c) | !!isalpha(c) << 1 | !!iscntrl(c) << 2 | !!isdigit(c) << 3 | !!isgraph(c) << 4 |
                 !!islower(c) << 5 | !!isprint(c) << 6 | !!ispunct(c) << 7 | !!isspace(c) << 8 |
                 !!isupper(c) << 9 | !!isxdigit(c) << 10;
        if (c < 128) number(m | (long)tolower(c) << 12 | (long)toupper(c) << 21);
        else above += m + (tolower(c) != c) + (toupper(c) != c);
    }
    number(above);
    return 0;
}
)";

// vprintf over a list that va_start began; %n of the writer and the reader (nothing written or
// read, nothing counted as stored); the reader's scan sets: ranges, an inverted set, a ] first in
// the set, a - at its end, a width, a set that matches nothing (the reading ends), one read and
// not assigned.
const char kFormattedExtras[] = R"(#ifndef __QUILLC__
#undef long
#endif
#include <stdio.h>
#include <stdarg.h>
#ifndef __QUILLC__
#define long int
#endif
int v(const char *f, ...) { va_list ap; int n; va_start(ap, f); n = vprintf(f, ap); va_end(ap); return n; }
char w[6], x[6];
int main(void) {
    int n, k = -1, m = -1, r;
    n = v("[%d%s%n]", -12, "ab", &k); number(n); number(k);
    r = sscanf(" ab-c]x", "%[a-c]%n-%[^]]%n]%1[x]", w, &k, x, &m, w + 4); number(r); number(k); number(m);
    puts(w); puts(x);
    r = sscanf("a]b", "%[]a]%n", w, &k); number(r); number(k); puts(w);
    r = sscanf("x-y", "%2[x-]", w); number(r); puts(w);
    r = sscanf("9", "%[a-z]", w); number(r);
    r = sscanf("12 ab3", "%d%n %*[a-z]%n%d", &k, &m, &n, &r); number(k); number(m); number(n); number(r);
    return 0;
}
)";

// The debugger's file requests keep the registers the compiler keeps its locals in across calls
// (R6 to R9): the loop's counters and sums stay right around every request. No debugger serves
// the requests here, so their results are not used; the host's build has stubs in their place.
const char kFileRequestsKeepRegisters[] = R"(#ifdef __QUILLC__
int __open(const char *name, int mode);
int __close(int handle);
unsigned __read(int handle, unsigned char *buffer, unsigned count);
unsigned __write(int handle, const unsigned char *buffer, unsigned count);
long __lseek(int handle, long offset, int origin);
#else
#undef long
int __open(const char *name, int mode) { return 0; }
int __close(int handle) { return 0; }
unsigned __read(int handle, unsigned char *buffer, unsigned count) { return 0; }
unsigned __write(int handle, const unsigned char *buffer, unsigned count) { return 0; }
long __lseek(int handle, long offset, int origin) { return 0; }
#define long int
#endif
unsigned char c[1] = {'x'};
int main(void) {
    int i;
    long total = 0;
    for (i = 0; i < 4; ++i) {
        int h = i * 3;
        __open("f", i); total += h;
        __write(1, c, 1); total += i;
        __read(0, c, 0); total += h + i;
        __lseek(1, 5L, 0); total += 2 * i;
        __close(7); total += 1;
        number(total);
    }
    number(i);
    return 0;
}
)";

class QuillcLibraryRun : public QuillcProgramRun {};

TEST_P(QuillcLibraryRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) { ExpectPrintsWhatTheHostPrints(); }

INSTANTIATE_TEST_SUITE_P(Programs, QuillcLibraryRun,
                         ::testing::ValuesIn(RunCases({{"Library", kProgram},
                                                       {"CharacterClasses", kCharacterClasses},
                                                       {"FileRequestsKeepRegisters", kFileRequestsKeepRegisters}},
                                                      {2, 9}, {"ss", "sl"})),
                         RunCaseName);

// Variable argument lists need the stack in the reach of data pointers, the code model and the
// data model alike; the program's texts and the formatters' state outgrow the small data model's
// register file, so the large models on the core with a stack in external data.
std::vector<RunCase> LargeModelCases() {
    std::vector<RunCase> cases;
    for (int level : {2, 9}) cases.push_back({{"FormattedExtras", kFormattedExtras}, level, kRunCores[0], "ll"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LargeModels, QuillcLibraryRun, ::testing::ValuesIn(LargeModelCases()), RunCaseName);

// A float printf two calls deep in the small code model stays inside the 64-byte stack of the
// register file (its lowest bytes, in the second area, are filled first and must keep some of
// the fill), with its arguments on the stack; the formatter's path through the float conversion
// took the whole stack and more.
const char kFloatPrintfDepth[] = R"(#ifndef __QUILLC__
#undef long
#endif
#include <stdio.h>
#ifndef __QUILLC__
#define long int
#endif
#ifdef __QUILLC__
#define STACK(i) (*(char __tiny2 *)(0xC0 + (i)))
#else
static char stack[32];
#define STACK(i) stack[i]
#endif
void fill(void) { unsigned char i; for (i = 0; i < 32; ++i) STACK(i) = 0x5A; }
int untouched(void) { unsigned char i = 0; while (i < 32 && STACK(i) == 0x5A) ++i; return i; }
float f[3] = {3.14159f, -2.5e-7f, 12345.678f};
int inner(int k, float x) { return printf("[%d %e]\n", k, x) + k; }
int outer(int k) { int a = k * 3, b = inner(k, f[k]); return a + b; }
int main(void) {
    int k, s = 0;
    for (k = 0; k < 3; ++k) { fill(); s += outer(k); number(untouched() > 0); }
    number(s);
    return 0;
}
)";

class QuillcFloatPrintfDepth : public ::testing::TestWithParam<RunCase> {};

TEST_P(QuillcFloatPrintfDepth, TheStackHoldsIt) {
    const RunCase& c = GetParam();
    QuillcSandbox box;
    ::ExpectPrintsWhatTheHostPrints(box, c.program.source, c.level, c.core, c.models, {"-e"});
}

INSTANTIATE_TEST_SUITE_P(SmallModels, QuillcFloatPrintfDepth,
                         ::testing::ValuesIn(RunCases({{"FloatPrintfDepth", kFloatPrintfDepth}}, {2, 9})), RunCaseName);

}  // namespace
