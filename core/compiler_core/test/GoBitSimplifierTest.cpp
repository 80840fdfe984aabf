// The bit-fact simplifier through the tree dump: truncated arithmetic done in the narrow type,
// comparisons decided or narrowed from the bits their operands can hold, operations that change
// no used bit dropped, constants of a chain joined, and values with effects kept.
#include "TreeDumpRun.h"

namespace {

using treedump::Compile;
using treedump::Compiled;
using treedump::ExpectContains;
using treedump::Section;

const char* const kUnit = "unsigned char a, b, c; signed char sc; int x, i; unsigned u, v, w; int *p, *q;\n"
                          "int g(void);\n"
                          "void bytes(void) { c = a + b * 3; c = ~a ^ b; c = p - q; }\n"
                          "void compares(void) { if (a == 30) x = 1; if (a == 300) x = 2; if (i == 300) x = 3;\n"
                          "    if (sc < -5) x = 4; if (((a | 0x80) & 0x80) != 0x80) x = 5; }\n"
                          "void quotients(void) { x = a / 10 + b % c; x = sc / 3; }\n"
                          "void masks(void) { u = (a & 0xFF) | 0x100; w = ((v + 1) + 2) ^ 1; c = (a | 0x0F) & 0x3F;\n"
                          "    c = i | (g() | 0xFF); }\n";

TEST(GoBitSimplifier, TruncatedArithmeticIsDoneInTheNarrowType) {
    for (const char* level : {"-z3", "-z9"}) {
        const Compiled r = Compile(kUnit, level);
        const std::string f = Section(r.out, std::string("function bytes level ") + (level[2] == '3' ? "2" : "4"));
        ExpectContains(
            f, {
                   // The byte values are no longer widened to int for a sum whose low byte is stored.
                   "store:unsigned char(&c, add(load:unsigned char __tiny(&a), mul(load:unsigned char __tiny(&b), "
                   "3:unsigned char)))",
                   "store:unsigned char(&c, xor(compl(load:unsigned char __tiny(&a)), load:unsigned char __tiny(&b)))",
                   // A difference of pointers keeps its scaled operands and truncates each of them.
                   "store:unsigned char(&c, sub(conv:unsigned char(div(conv:unsigned short(load:int *__tiny(&p)), "
                   "2:unsigned "
                   "short)), conv:unsigned char(div(",
               });
        EXPECT_EQ(f.find("conv:int"), std::string::npos) << f;
    }
}

TEST(GoBitSimplifier, ComparisonsAreDecidedOrNarrowedByTheBitsOfTheirOperands) {
    const Compiled r = Compile(kUnit, "-z9");
    const std::string f = Section(r.out, "function compares level 4");
    ExpectContains(f, {
                          // An unsigned char equals 30 in its own type.
                          "if ne!(load:unsigned char __tiny(&a), 30:unsigned char) goto",
                          // 300 needs 16 bits: an int compared with it stays an int comparison.
                          "if ne!(load:int __tiny(&i), 300:int) goto",
                          "if ge!(load:signed char __tiny(&sc), -5:signed char) goto",
                          "store:int(&x, 1:int)",
                          "store:int(&x, 3:int)",
                          "store:int(&x, 4:int)",
                      });
    // An unsigned char never has bit 8 set, and a value or-ed with 0x80 always has bit 7: both
    // tests are decided, and their stores go.
    EXPECT_EQ(f.find("store:int(&x, 2:int)"), std::string::npos) << f;
    EXPECT_EQ(f.find("store:int(&x, 5:int)"), std::string::npos) << f;
}

TEST(GoBitSimplifier, QuotientsOfValuesOfOneNarrowUnsignedTypeAreMadeThere) {
    const Compiled r = Compile(kUnit, "-z9");
    const std::string f = Section(r.out, "function quotients level 4");
    ExpectContains(f, {
                          "conv:int(div(load:unsigned char __tiny(&a), 10:unsigned char))",
                          "conv:int(rem(load:unsigned char __tiny(&b), load:unsigned char __tiny(&c)))",
                          // A signed char may be negative: its quotient stays an int one.
                          "div(conv:int(load:signed char __tiny(&sc)), 3:int)",
                      });
}

TEST(GoBitSimplifier, MasksThatChangeNoUsedBitGoAndConstantsOfAChainJoin) {
    const Compiled r = Compile(kUnit, "-z9");
    const std::string f = Section(r.out, "function masks level 4");
    ExpectContains(
        f, {
               // a & 0xFF of a byte is the byte.
               "store:unsigned int(&u, conv:unsigned int(or(conv:int(load:unsigned char __tiny(&a)), 256:int)))",
               "store:unsigned int(&w, xor(add(load:unsigned int __tiny(&v), 3:unsigned int), 1:unsigned int))",
               "store:unsigned char(&c, and(or(load:unsigned char __tiny(&a), 15:unsigned char), 63:unsigned char))",
               // Of i | (g() | 0xFF) only the low byte is stored, which the constant fills: i goes, the
               // call stays.
               "call(g, nil)",
               "store:unsigned char(&c, 255:unsigned char)",
           });
    EXPECT_EQ(f.find("and(conv:int(load:unsigned char __tiny(&a)), 255"), std::string::npos) << f;
    EXPECT_EQ(f.find("(&i)"), std::string::npos) << f;
}

}  // namespace
