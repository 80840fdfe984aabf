// Multiplication, division, remainder and shifts by a variable count of every integer type,
// which the SAM8 does through the tool kit's runtime routines (and through MULT or short
// sequences where the compiler can), compiled at the lowest and the highest level for a sam8
// and a sam8xri core with both data models (and the large code model on the sam8), linked with
// the tool kit and run in the simulator.
// Each program prints what the host's build of it prints. The operands come from tables the
// optimizer cannot see through, so the target computes them; results are stored into their
// type before they are printed, since the host's int is wider than the target's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// The types; tables in code memory (the register file of the small data model cannot hold
// them); the most negative long divided by -1 as the target gives it: the routine wraps to the
// dividend with the remainder 0, where the host's division traps.
constexpr char kTypes[] =
    "typedef signed char sc; typedef unsigned char uc; typedef short ss; typedef unsigned short us;\n"
    "typedef long sl; typedef unsigned long ul;\n"
    "#define SL_MIN (-2147483647L - 1)\n"
    "#ifdef __QUILLC__\n"
    "#define ROM __code const\n"
    "#define SL_DIV(a, b) ((a) / (b))\n"
    "#define SL_MOD(a, b) ((a) % (b))\n"
    "#else\n"
    "#define ROM const\n"
    "#define SL_DIV(a, b) ((b) == -1 ? (sl)(0ul - (ul)(a)) : (a) / (b))\n"
    "#define SL_MOD(a, b) ((b) == -1 ? 0 : (a) % (b))\n"
    "#endif\n";

const std::string kMultiplyDivide = std::string(kTypes) + R"(
ROM sc sca[] = {0, 1, -1, 7, -7, 7, -7, 127, -128, -128, -128, 100, -100, 127, 3};
ROM sc scb[] = {1, -1, 1, 3, 3, -3, -3, -128, -1, 1, 127, 10, 64, 2, -100};
ROM uc uca[] = {0, 1, 255, 255, 200, 17, 128, 255, 254, 3, 100};
ROM uc ucb[] = {1, 255, 1, 255, 3, 5, 2, 16, 127, 200, 100};
ROM ss ssa[] = {0, 1, -32768, -32768, 32767, 1000, -1000, -1000, 12345, -32768, 255, -1, 300, 32767};
ROM ss ssb[] = {1, -1, -1, 1, -32768, -7, 7, -7, 123, 256, 256, 2, 300, 32767};
ROM us usa[] = {0, 65535, 65535, 65535, 40000, 1, 256, 50000, 12345, 32768, 255};
ROM us usb[] = {1, 1, 65535, 2, 3, 65535, 256, 123, 65534, 32767, 255};
ROM sl sla[] = {0, 1, SL_MIN, SL_MIN, 2147483647L, 100000, -100000, -123456789, 0x12345678, -1, 65536,
            SL_MIN, 987654321, -987654321};
ROM sl slb[] = {1, -1, -1, 1, SL_MIN, -7, 7, -1000, 0x1234, 2, 65536, 65536, 123456789, -10};
ROM ul ula[] = {0, 0xFFFFFFFFul, 0xFFFFFFFFul, 0xFFFFFFFFul, 3000000000ul, 1, 65536, 0x80000000ul, 123456789,
            4000000000ul, 0xDEADBEEFul};
ROM ul ulb[] = {1, 1, 0xFFFFFFFFul, 2, 3, 0xFFFFFFFFul, 65536, 0x7FFFFFFFul, 10, 65535, 0x100};
#define COUNT(t) (sizeof t / sizeof t[0])
int main(void) {
    unsigned i;
    for (i = 0; i < COUNT(sca); ++i) {
        sc a = sca[i], b = scb[i], p = a * b, q = a / b, r = a % b;
        number(p); number(q); number(r);
        number(a / b + 0L); number(a % b + 0L);
        p = a; p *= b; number(p);
        q = a; q /= b; number(q);
        r = a; r %= b; number(r);
    }
    for (i = 0; i < COUNT(uca); ++i) {
        uc a = uca[i], b = ucb[i], p = a * b, q = a / b, r = a % b;
        number(p); number(q); number(r);
        p = a; p *= b; number(p);
        q = a; q /= b; number(q);
        r = a; r %= b; number(r);
    }
    for (i = 0; i < COUNT(ssa); ++i) {
        ss a = ssa[i], b = ssb[i], p = a * b, q = a / b, r = a % b;
        number(p); number(q); number(r);
        p = a; p *= b; number(p);
        q = a; q /= b; number(q);
        r = a; r %= b; number(r);
    }
    for (i = 0; i < COUNT(usa); ++i) {
        us a = usa[i], b = usb[i], p = (unsigned)a * b, q = (unsigned)a / b, r = (unsigned)a % b;
        number(p); number(q); number(r);
        p = a; p *= (unsigned)b; number(p);
        q = a; q /= b; number(q);
        r = a; r %= b; number(r);
    }
    for (i = 0; i < COUNT(sla); ++i) {
        sl a = sla[i], b = slb[i], p = (sl)((ul)a * (ul)b), q = SL_DIV(a, b), r = SL_MOD(a, b);
        number(p); number(q); number(r);
    }
    for (i = 0; i < COUNT(ula); ++i) {
        ul a = ula[i], b = ulb[i], p = a * b, q = a / b, r = a % b;
        number(p); number(q); number(r);
        p = a; p *= b; number(p);
        q = a; q /= b; number(q);
        r = a; r %= b; number(r);
    }
    /* By constants: powers of two (a shift for unsigned values, rounding toward zero for signed
       ones), one, minus one and others. */
    for (i = 0; i < COUNT(ssa); ++i) {
        ss a = ssa[i], v;
        sc c = sca[i];
        sl l = sla[i];
        v = a / 1; number(v); v = a / 2; number(v); v = a / 8; number(v); v = a / 256; number(v);
        v = a % 2; number(v); v = a % 8; number(v); v = a % 256; number(v); v = a / -1; number(v);
        v = a * 3; number(v); v = a * 10; number(v); v = a * -1; number(v); v = a * 256; number(v);
        v = a / 10; number(v); v = a % 10; number(v); v = a * 8; number(v); v = a * 0; number(v);
        c = c / 4; number(c); c = sca[i] % 4; number(c); c = sca[i] * 5; number(c);
        number(l / 2); number(l / 1024); number(l % 16); number(l / 65536); number(l % 65536);
        number((sl)((ul)l * 12)); number(l / 1000); number(l % 1000);
        number((us)ssa[i] / 16); number((us)ssa[i] % 16); number((ul)sla[i] / 4096);
        number((ul)sla[i] % 4096); number((ul)sla[i] / 10);
    }
    return 0;
}
)";

const std::string kShifts = std::string(kTypes) + R"(
ROM sc scv[] = {0, 1, -1, 0x55, -128, 127, -86};
ROM uc ucv[] = {0, 1, 255, 0x81, 0x7F, 0xAA};
ROM ss ssv[] = {0, 1, -1, 0x1234, -32768, 32767, -12345};
ROM us usv[] = {0, 1, 65535, 0x8001, 0x7FFF, 0xA5C3};
ROM sl slv[] = {0, 1, -1, 0x12345678, SL_MIN, 2147483647L, -123456789};
ROM ul ulv[] = {0, 1, 0xFFFFFFFFul, 0x80000001ul, 0x7FFFFFFFul, 0xA5C3F00Ful};
ROM unsigned char counts8[] = {0, 1, 2, 3, 4, 6, 7};
ROM unsigned char counts16[] = {0, 1, 3, 7, 8, 9, 15};
ROM unsigned char counts32[] = {0, 1, 5, 8, 15, 16, 17, 24, 31};
#define COUNT(t) (sizeof t / sizeof t[0])
int main(void) {
    unsigned i, j;
    for (i = 0; i < COUNT(scv); ++i)
        for (j = 0; j < COUNT(counts8); ++j) {
            unsigned char n = counts8[j];
            sc a = scv[i], l = a << n, r = a >> n;
            number(l); number(r);
            l = a; l <<= n; number(l);
            r = a; r >>= n; number(r);
        }
    for (i = 0; i < COUNT(ucv); ++i)
        for (j = 0; j < COUNT(counts8); ++j) {
            unsigned char n = counts8[j];
            uc a = ucv[i], l = a << n, r = a >> n;
            number(l); number(r);
            l = a; l <<= n; number(l);
            r = a; r >>= n; number(r);
        }
    for (i = 0; i < COUNT(ssv); ++i)
        for (j = 0; j < COUNT(counts16); ++j) {
            int n = counts16[j];
            ss a = ssv[i], l = a << n, r = a >> n;
            number(l); number(r);
            l = a; l <<= n; number(l);
            r = a; r >>= n; number(r);
        }
    for (i = 0; i < COUNT(usv); ++i)
        for (j = 0; j < COUNT(counts16); ++j) {
            int n = counts16[j];
            us a = usv[i], l = a << n, r = a >> n;
            number(l); number(r);
            l = a; l <<= n; number(l);
            r = a; r >>= n; number(r);
        }
    for (i = 0; i < COUNT(slv); ++i)
        for (j = 0; j < COUNT(counts32); ++j) {
            sl n = counts32[j];
            sl a = slv[i], l = (sl)((ul)a << n), r = a >> n;
            number(l); number(r);
            r = a; r >>= n; number(r);
        }
    for (i = 0; i < COUNT(ulv); ++i)
        for (j = 0; j < COUNT(counts32); ++j) {
            unsigned char n = counts32[j];
            ul a = ulv[i], l = a << n, r = a >> n;
            number(l); number(r);
            l = a; l <<= n; number(l);
            r = a; r >>= n; number(r);
        }
    /* By constants the routines serve too. */
    for (i = 0; i < COUNT(ssv); ++i) {
        ss a = ssv[i];
        sl b = slv[i];
        uc c = ucv[i % COUNT(ucv)];
        us v;
        v = a << 3; number(v); v = a >> 3; number(v); v = (us)a >> 3; number(v); v = a >> 15; number(v);
        v = (us)a >> 15; number(v); v = a << 15; number(v); v = a >> 9; number(v); v = (us)a >> 12; number(v);
        number(b >> 31); number((ul)b >> 31); number((sl)((ul)b << 31)); number(b >> 7); number((ul)b >> 20);
        number((sl)((ul)b << 12)); number(b >> 16); number((ul)b >> 16); number((sl)((ul)b << 16));
        c = c >> 5; number(c); c = (uc)(ucv[i % COUNT(ucv)] << 5); number(c);
    }
    return 0;
}
)";

// Many operand pairs of every type, drawn by a linear congruential generator, folded into one
// checksum per type and operation.
const std::string kRandom = std::string(kTypes) + R"(
ul seed = 12345;
ul next(void) { seed = seed * 1103515245ul + 12345ul; return seed ^ (seed >> 16); }
ul h[6][5];
void fold(int t, int op, ul r) { h[t][op] = (h[t][op] << 5) + h[t][op] + r; }
int main(void) {
    int i, t, op;
    for (i = 0; i < 48; ++i) {
        ul x = next(), y = next();
        unsigned char n = (unsigned char)y;
        { sc a = (sc)x, b = (sc)y ? (sc)y : 1, v;
          v = a * b; fold(0, 0, v); v = a / b; fold(0, 1, v); v = a % b; fold(0, 2, v);
          v = a << (n & 7); fold(0, 3, v); v = a >> (n & 7); fold(0, 4, v); }
        { uc a = (uc)x, b = (uc)y ? (uc)y : 1, v;
          v = a * b; fold(1, 0, v); v = a / b; fold(1, 1, v); v = a % b; fold(1, 2, v);
          v = a << (n & 7); fold(1, 3, v); v = a >> (n & 7); fold(1, 4, v); }
        { ss a = (ss)x, b = (ss)y ? (ss)y : 1, v;
          v = a * b; fold(2, 0, v); v = a / b; fold(2, 1, v); v = a % b; fold(2, 2, v);
          v = a << (n & 15); fold(2, 3, v); v = a >> (n & 15); fold(2, 4, v); }
        { us a = (us)x, b = (us)y ? (us)y : 1, v;
          v = (unsigned)a * b; fold(3, 0, v); v = (unsigned)a / b; fold(3, 1, v); v = (unsigned)a % b; fold(3, 2, v);
          v = a << (n & 15); fold(3, 3, v); v = a >> (n & 15); fold(3, 4, v); }
        { sl a = (sl)x, b = (sl)(y >> (n & 31)) ? (sl)(y >> (n & 31)) : 1, v;
          v = (sl)((ul)a * (ul)b); fold(4, 0, v); v = SL_DIV(a, b); fold(4, 1, v); v = SL_MOD(a, b); fold(4, 2, v);
          v = (sl)((ul)a << (n & 31)); fold(4, 3, v); v = a >> (n & 31); fold(4, 4, v); }
        { ul a = x, b = (y >> (n & 31)) ? (y >> (n & 31)) : 1, v;
          v = a * b; fold(5, 0, v); v = a / b; fold(5, 1, v); v = a % b; fold(5, 2, v);
          v = a << (n & 31); fold(5, 3, v); v = a >> (n & 31); fold(5, 4, v); }
    }
    for (t = 0; t < 6; ++t)
        for (op = 0; op < 5; ++op) number(h[t][op]);
    return 0;
}
)";

const std::vector<RunProgram> kPrograms = {
    {"MultiplyDivide", kMultiplyDivide.c_str()},
    {"Shifts", kShifts.c_str()},
    {"Random", kRandom.c_str()},
};

// Both data models on both cores, and the large code model (whose calls and returns take the
// stack in external data) on the sam8, the reduced core having none.
std::vector<RunCase> Cases() {
    std::vector<RunCase> cases;
    for (const RunProgram& program : kPrograms)
        for (int level : {2, 9}) {
            for (const RunCore& core : kRunCores)
                for (const char* models : {"ss", "sl"}) cases.push_back({program, level, core, models});
            cases.push_back({program, level, kRunCores[0], "ll"});
        }
    return cases;
}

class QuillcArithmeticRun : public QuillcProgramRun {};

// The programs print some thousand lines, each some 15000 cycles of the number printer.
TEST_P(QuillcArithmeticRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) {
    const RunCase& c = GetParam();
    ::ExpectPrintsWhatTheHostPrints(box_, c.program.source, c.level, c.core, c.models, {"-e"}, {}, "40000000");
}

INSTANTIATE_TEST_SUITE_P(Programs, QuillcArithmeticRun, ::testing::ValuesIn(Cases()), RunCaseName);

}  // namespace
