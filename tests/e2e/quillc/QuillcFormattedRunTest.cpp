// printf, sprintf, scanf and sscanf on each of the kit's formatters, which the linker's renaming
// options choose: a program compiled at the lowest and the highest level for a sam8 and a sam8xri
// core with both data models and run in the simulator prints what the host's build of it prints.
// The host's library is the oracle of the full formatters; for the smaller ones the host prints
// its own conversions of the formats reduced as those formatters read them: a float conversion
// prints nothing (the medium and small writers) or ends the reading (the medium reader), and the
// small writer reads no width, no precision and no flag that acts only with a width. Floats are
// IEEE single on the target: the values are floats on the host too, printed to the digits a
// single holds. scanf reads the terminal's input, which the host reads from its standard input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// Host-only helpers: the format as the smaller formatter reads it.
const char kReduced[] = R"(#ifndef __QUILLC__
#include <string.h>
static char reduced[64];
static int conversion_char(char c) { return strchr("diuoxXcspfFeEgGn%", c) != 0; }
static int float_char(char c) { return strchr("fFeEgG", c) != 0; }
/* The format with what the formatter leaves out taken out. */
static const char *reduce(const char *f) {
    char *to = reduced;
    while (*f) {
        const char *start = f;
        if (*f != '%') { *to++ = *f++; continue; }
        ++f;
        while (*f && !conversion_char(*f)) ++f;
#if defined(NO_FLOATS)
        if (float_char(*f)) { ++f; continue; }
#endif
#if defined(NO_WIDTH)
        *to++ = '%';
        for (++start; start < f; ++start)
            if (*start == '+' || *start == ' ' || *start == '#' || *start == 'h' || *start == 'l') *to++ = *start;
            else if (*start == '.') while (start[1] >= '0' && start[1] <= '9') ++start;
        *to++ = *f++;
        continue;
#endif
#if defined(NO_FLOAT_READ)
        if (float_char(*f)) break;
#endif
        while (start <= f) *to++ = *start++;
        ++f;
    }
    *to = 0;
    return reduced;
}
#else
#define reduce(f) (f)
#endif
)";

// The brackets make padding visible, and some return values are printed too. The values print
// alike where int has 16 bits and where it has 32: signed ones lie within -32768 to 32767, %hx
// cuts -1 to ffff on both sides, and no negative value goes to %lx, which would give 16 digits
// with a 64-bit long. Each call reduces one format only, since reduce returns the same 64-byte
// buffer each time. The "*" formats bypass reduce: it would drop the star but leave its argument,
// so the NO_WIDTH host prints plain conversions instead.
const char kWrite[] = R"(#include <stdio.h>
const char *signed_formats[] = {"[%d]", "[%i]", "[%6d]", "[%-6d]", "[%06d]", "[%+d]", "[% d]", "[%.3d]",
    "[%8.4d]", "[%-+7d]", "[%+06d]", "[%.0d]", "[%hd]", "[%hx]", "[%ho]", "[%hu]", "[%-08d]"};
int signed_values[] = {0, 1, -1, 42, -42, 32767, -32768, 1234};
const char *unsigned_formats[] = {"[%u]", "[%o]", "[%#o]", "[%x]", "[%#x]", "[%X]", "[%#X]", "[%#08x]",
    "[%-#8x]", "[%.5x]", "[%#.0o]", "[%5u]", "[%.0x]"};
unsigned unsigned_values[] = {0, 1, 8, 255, 4660, 32767, 40000, 65535};
const char *long_formats[] = {"[%ld]", "[%li]", "[%+ld]", "[%12ld]", "[%-12ld]", "[%012ld]", "[%.11ld]"};
long long_values[] = {0L, 70000L, -70000L, 123456789L, -123456789L, 2147483647L, -2147483647L - 1};
const char *ulong_formats[] = {"[%lu]", "[%lx]", "[%#lX]", "[%lo]", "[%14lu]"};
unsigned long ulong_values[] = {0UL, 65536UL, 2147483648UL, 3000000000UL, 4294967295UL, 0x89abcdefUL};
const char *float_formats[] = {"[%f]", "[%.0f]", "[%.1f]", "[%.3f]", "[%10.2f]", "[%-10.2f]", "[%+f]",
    "[%010.3f]", "[%#.0f]", "[%e]", "[%.0e]", "[%.2e]", "[%E]", "[%12.3e]", "[%+.4e]", "[%g]", "[%.3g]",
    "[%G]", "[%#g]", "[%10g]", "[%-10.2g]", "[% .5g]", "[%.1g]"};
float float_values[] = {0.0f, 1.0f, -1.5f, 3.14159f, 0.5f, 2.5f, 100.0f, 123456.0f, 0.001234f, 1234567.0f,
    1e10f, 1e-10f, 65536.0f, 0.1f, -0.0625f, 9.5f, 99999.5f, 1.17549435e-38f, 0.25f};
char text[80];
int i, j, n;
int main(void) {
    for (i = 0; i < sizeof signed_formats / sizeof *signed_formats; ++i) {
        for (j = 0; j < sizeof signed_values / sizeof *signed_values; ++j) {
            n = sprintf(text, reduce(signed_formats[i]), signed_values[j]);
            printf("%s%d ", text, n);
        }
        putchar('\n');
    }
    for (i = 0; i < sizeof unsigned_formats / sizeof *unsigned_formats; ++i) {
        for (j = 0; j < sizeof unsigned_values / sizeof *unsigned_values; ++j)
            printf(reduce(unsigned_formats[i]), unsigned_values[j]);
        putchar('\n');
    }
    for (i = 0; i < sizeof long_formats / sizeof *long_formats; ++i) {
        for (j = 0; j < sizeof long_values / sizeof *long_values; ++j)
            printf(reduce(long_formats[i]), long_values[j]);
        putchar('\n');
    }
    for (i = 0; i < sizeof ulong_formats / sizeof *ulong_formats; ++i) {
        for (j = 0; j < sizeof ulong_values / sizeof *ulong_values; ++j)
            printf(reduce(ulong_formats[i]), ulong_values[j]);
        putchar('\n');
    }
    for (i = 0; i < sizeof float_formats / sizeof *float_formats; ++i) {
        for (j = 0; j < sizeof float_values / sizeof *float_values; ++j) {
            n = printf(reduce(float_formats[i]), float_values[j]);
            printf("%d", n);
        }
        putchar('\n');
    }
    n = printf(reduce("[%c|%3c|%-3c|%s|%8s|%-8s|%.2s|%6.3s|%s|%%|%p]"), 'a', 'b', 'c', "text", "right", "left",
               "cut", "field", "", (void *)0x7e);
    printf(" %d\n", n);
    /* Text around the conversions, two floats among integers: the arguments stay in step. */
    printf(reduce("%d and %f, %ld; %e then %s.\n"), 7, 2.75f, 100000L, -0.5f, "done");
#ifdef NO_WIDTH
    printf("[%d|%d|%s]\n", 42, -7, "abcdef");
#else
    printf("[%*d|%-*d|%.*s]\n", 6, 42, 5, -7, 3, "abcdef");
#endif
    n = sprintf(text, "%s", "");
    printf("%d%s|\n", n, text);
    return 0;
}
)";

// clear gives each variable a known value, so one that no conversion reached shows beside the
// returned count: "3;4" against "%d,%d" prints 1, then 3, and i2 still -1, while "12345" against
// "%3d%d" gives 123 and 45. Only the reading formats pass through reduce; ints and floats print
// with the full writer, which the readers' link options leave in place.
const char kRead[] = R"(#include <stdio.h>
int i1, i2, i3, i4, i5;
unsigned u1;
long l1;
unsigned long ul1;
short h1;
char c1, c2, c3, s1[16], s2[16], s3[16];
float f1, f2, f3;
double d1;
void clear(void) { i1 = i2 = i3 = i4 = i5 = -1; u1 = 1; l1 = -1; ul1 = 1; h1 = -1; c1 = c2 = c3 = '.'; s1[0] = s2[0] = s3[0] = 0; f1 = f2 = f3 = -1; d1 = -1; }
void ints(int n) { printf("%d: %d %d %d %d %d %u %ld %lu %hd|%c%c%c|%s|%s|%s\n", n, i1, i2, i3, i4, i5, u1, l1, ul1, h1, c1, c2, c3, s1, s2, s3); }
void floats(int n) { printf("%d: %.4g %.4g %.4g %.4g\n", n, f1, f2, f3, d1); }
int main(void) {
    clear(); ints(sscanf("  42 -17 0x1F 077 -0X2a 9", reduce("%d %i %i %i %i %u"), &i1, &i2, &i3, &i4, &i5, &u1));
    clear(); ints(sscanf("ff 1A 17 +5", reduce("%x %X %o %d"), &i1, &i2, &i3, &i4));
    clear(); ints(sscanf("123456789 4000000000 -300", reduce("%ld %lu %hd"), &l1, &ul1, &h1));
    clear(); ints(sscanf("ab c", reduce("%c%c %c"), &c1, &c2, &c3));
    clear(); ints(sscanf("hello worldwide skip end", reduce("%s %5s %*s %s"), s1, s2, s3));
    clear(); ints(sscanf("12345", reduce("%3d%d"), &i1, &i2));
    clear(); ints(sscanf("3,4", reduce("%d,%d"), &i1, &i2));
    clear(); ints(sscanf("3;4", reduce("%d,%d"), &i1, &i2));
    clear(); ints(sscanf("50% 6", reduce("%d%% %d"), &i1, &i2));
    clear(); ints(sscanf("x1", reduce("%d"), &i1));
    clear(); ints(sscanf("", reduce("%d"), &i1));
    clear(); ints(sscanf("   ", reduce("%d"), &i1));
    clear(); ints(sscanf("7 8", reduce("%*d %d"), &i1));
    clear(); ints(sscanf("1 2.5 3", reduce("%d %f %d"), &i1, &f1, &i2));
    clear(); floats(sscanf("3.25 -1.5e3 .000125 2.5E-2", reduce("%f %e %g %lf"), &f1, &f2, &f3, &d1));
    clear(); floats(sscanf("1e10 -7 12.5e-3 314159e-5", reduce("%f %g %e %lf"), &f1, &f2, &f3, &d1));
    clear(); ints(scanf(reduce("%d %s %c"), &i1, s1, &c1));
    clear(); floats(scanf(reduce("%f"), &f1));
    clear(); ints(scanf(reduce("%d%c"), &i1, &c1));
    clear(); ints(scanf(reduce("%d"), &i1));
    return 0;
}
)";

// The small data model keeps data in the register file: its programs are short.
const char kWriteShort[] = R"(#include <stdio.h>
char b[12];
int n;
int main(void) {
    n = sprintf(b, reduce("%5d|%-4x"), -42, 255u);
    printf(reduce("%s %d %ld %+.2e %lX\n"), b, n, -70000L, 2.5f, 0xabcdefUL);
    return 0;
}
)";

// b serves twice in the second read: %s stores "abc" and its zero in b[0] to b[3], and %c puts the
// x in b[4], so the input's word may have three letters at most. Where the reading ends at %f, n
// is 3 and not 4, and f keeps the 0 a global starts with.
const char kReadShort[] = R"(#include <stdio.h>
char b[6];
int n, k;
float f;
int main(void) {
    n = sscanf("-12 ab", reduce("%d %s"), &k, b);
    printf("%d %d %s\n", n, k, b);
    n = scanf(reduce("%d %s %c %f"), &k, b, b + 4, &f);
    printf("%d %d %s %g\n", n, k, b, f);
    return 0;
}
)";

// The scanf calls of kRead use this up in turn. With the full reader they take 12, abc and x, then
// 3.5, then -7 with the newline after it, and the last meets the end of the input. With the medium
// reader the %f call takes nothing, so the next %d%c finds 3 and the point, and the last call
// reads 5.
const char kInput[] = "12 abc x 3.5\n-7\n";

// One row ties a link to its oracle: linkerOptions pick the target's formatter and hostFlags are
// the macros that make reduce imitate it. A change to one needs the matching change to the other.
struct Formatter {
    const char* name;
    const char* source;       // with the large data model
    const char* shortSource;  // with the small one
    std::vector<std::string> linkerOptions;
    std::vector<std::string> hostFlags;
};

// Without flags reduce copies a format unchanged. NO_FLOATS cuts float conversions out, so "[%f]"
// becomes "[]"; NO_WIDTH turns "[%+06d]" into "[%+d]"; NO_FLOAT_READ ends the format at the first
// float conversion, so "%d %f %d" becomes "%d ".
const Formatter kFormatters[] = {
    {"FullWrite", kWrite, kWriteShort, {}, {}},
    {"MediumWrite", kWrite, kWriteShort, {"-e_medium_write=_formatted_write"}, {"-DNO_FLOATS"}},
    {"SmallWrite", kWrite, kWriteShort, {"-e_small_write=_formatted_write"}, {"-DNO_FLOATS", "-DNO_WIDTH"}},
    {"FullRead", kRead, kReadShort, {}, {}},
    {"MediumRead", kRead, kReadShort, {"-e_medium_read=_formatted_read"}, {"-DNO_FLOAT_READ"}},
};

// formatter points into kFormatters, which lives as long as the program, so cases can be copied
// freely. In models the first letter is the code model and the second the data model.
struct Case {
    const Formatter* formatter;
    int level;
    RunCore core;
    const char* models;
};

// GoogleTest finds this overload through the namespace of Case and uses it to describe the
// parameter in its reports, in place of a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.formatter->name << " at -z" << c.level << " on " << c.core.core << " with models " << c.models;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    // The loop variable must be a reference: its address is kept in the case, and a copy would be
    // gone after the iteration. Each core gets 20 cases: five formatters, two levels and two model
    // pairs.
    for (const Formatter& formatter : kFormatters)
        for (int level : {2, 9})
            for (const RunCore& core : kRunCores)
                for (const char* models : {"ss", "sl"}) cases.push_back({&formatter, level, core, models});
    return cases;
}

class QuillcFormattedRun : public ::testing::TestWithParam<Case> {};

// The same p.c is built twice: gcc's build gives the expected text and quillc's, simulated with
// the same input, must match it exactly. Building, linking and the host's run are ASSERTs because
// later steps need their results; the target's run has EXPECTs, so a failed run still shows how
// its output differs.
TEST_P(QuillcFormattedRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) {
    const Case& c = GetParam();
    QuillcSandbox box;
    const std::string models = c.models;
    // kReduced comes first because the programs call reduce. Under quillc, __QUILLC__ turns reduce
    // into its plain argument, so the target's formatter gets the full format and has to leave
    // things out by itself.
    box.Write("p.c", std::string(kReduced) + (models[1] == 'l' ? c.formatter->source : c.formatter->shortSource));
    box.Write("input.txt", kInput);
    std::vector<std::string> build = {"gcc", "-w", "-funsigned-char", "p.c", "-o", "host"};
    build.insert(build.begin() + 2, c.formatter->hostFlags.begin(), c.formatter->hostFlags.end());
    const e2e::RunResult built = e2e::Run({.argv = build, .dir = box.Dir()});
    ASSERT_EQ(built.code, 0) << built.out;
    const e2e::RunResult expected =
        e2e::Run({.argv = {box.Path("host")}, .dir = box.Dir(), .input = box.Path("input.txt")});
    ASSERT_EQ(expected.code, 0) << expected.out;

    // "sl" gives --code_model=s and --data_model=l. The library name in the link below is put
    // together from the same core and models and must stay in step with these options.
    const auto compiled =
        box.Tool("quillc", {"-z" + std::to_string(c.level), std::string("--core=") + c.core.core,
                            "--code_model=" + models.substr(0, 1), "--data_model=" + models.substr(1, 1), "-I",
                            e2e::DistDir() + "/sam8/inc", "p.c", "--silent", "-o", "p.r18"});
    ASSERT_EQ(compiled.code, 0) << compiled.out;
    const TargetRun target = LinkAndRun(box, "p.r18", c.core.core, "cl" + std::string(c.core.core) + models + ".r18",
                                        "200000000", false, c.formatter->linkerOptions, box.Path("input.txt"));
    ASSERT_EQ(target.link.code, 0) << target.link.out;
    EXPECT_EQ(target.run.code, 0) << target.run.err;
    // Exit code 0 is not enough: the word "limit" in the simulator's error text fails the case
    // too.
    EXPECT_EQ(target.run.err.find("limit"), std::string::npos) << target.run.err;
    EXPECT_EQ(target.run.out, expected.out);
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcFormattedRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique. A case with "ss" carries no model suffix; the other pair
                             // adds "_sl" at the end.
                             const Case& c = info.param;
                             std::string name = std::string(c.formatter->name) + "_z" + std::to_string(c.level) +
                                                "_" + c.core.core;
                             return std::string(c.models) != "ss" ? name + "_" + c.models : name;
                         });

}  // namespace
