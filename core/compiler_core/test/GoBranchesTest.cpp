// The passes over branches and stores before lowering, through the tree dump: tests combined,
// boolean values stored by a test and tested again, stores turned into compound assignments.
#include "TreeDumpRun.h"

namespace {

using treedump::Compile;
using treedump::Compiled;
using treedump::ExpectContains;
using treedump::Section;

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

TEST(GoBranchCombiner, SingleBitTestsOfOneWordBecomeOneMaskedTest) {
    const Compiled r = Compile("int g(int);\n"
                               "int any(int x) { if ((x & 2) || (x & 4)) return g(1); return 0; }\n"
                               "int both(int x) { if ((x & 2) && (x & 4)) return g(1); return 0; }\n"
                               "int oneNotOther(int x) { if ((x & 2) && !(x & 4)) return g(1); return 0; }\n"
                               "int overlapping(int x) { if ((x & 6) || (x & 4)) return g(1); return 0; }\n"
                               "int twoWords(int x, int y) { if ((x & 2) || (y & 8)) return g(1); return 0; }\n",
                               "-z9");
    // Either bit set: the masked word is not 0. Both set: it is the mask. Bit 1 set and bit 2
    // clear: it is 2. The test's outcome decides the call as the two tests did.
    // The masked word is tested in the low byte, which holds every bit the mask keeps.
    const std::string low = "and(conv:unsigned char(load:int __tiny(&x)), 6:unsigned char)";
    ExpectContains(Section(r.out, "function any level 4"), {"if eq!(" + low + ", 0:unsigned char) goto"});
    ExpectContains(Section(r.out, "function both level 4"), {"if ne(" + low + ", 6:unsigned char) goto"});
    ExpectContains(Section(r.out, "function oneNotOther level 4"), {"if ne(" + low + ", 2:unsigned char) goto"});
    // Masks that share a bit, and tests of two words, keep their two tests; the words' tests
    // combined into one boolean test are tested one by one again before lowering, where the
    // target finds two bit tests cheaper than the shifts of the combined value.
    for (const char* name : {"function overlapping level 4", "function twoWords level 4"}) {
        const std::string f = Section(r.out, name);
        EXPECT_EQ(Count(f, "  if "), 2u) << f;
        EXPECT_FALSE(Has(f, "shr(")) << f;
    }
    ExpectContains(Section(r.out, "function twoWords level 4"),
                   {"and(load:int __tiny(&x), 2:int)", "and(load:int __tiny(&y), 8:int)"});
}

TEST(GoBranchCombiner, AStoredTestResultIsTestedAgainWithoutShifts) {
    const Compiled r = Compile("int set(int x) { int f; f = (x & 4) != 0; return f; }\n"
                               "int clear(int x) { int f = !(x & 4); return f; }\n",
                               "-z9");
    // The diamond that stores 1 or 0 becomes one store of the bit's value, and that value goes
    // back into a test of the bit, whose arms store 1 and 0 into a boolean temporary: the bit is
    // never shifted down.
    for (const char* name : {"function set level 4", "function clear level 4"}) {
        const std::string f = Section(r.out, name);
        ExpectContains(f, {"and(load:int __tiny(&x), 4:int)", "store:bool(&t1, 1:bool)", "store:bool(&t1, 0:bool)",
                           "return-value conv:int(load:bool(&t1))"});
        EXPECT_FALSE(Has(f, "shr(")) << f;
    }
    ExpectContains(Section(r.out, "function set level 4"), {"if eq!(and(load:int __tiny(&x), 4:int)"});
    ExpectContains(Section(r.out, "function clear level 4"), {"if ne!(and(load:int __tiny(&x), 4:int)"});
}

TEST(GoBranchCombiner, ArmsThatStoreOneAndZeroButGoOnToDifferentBlocksStay) {
    // The arm storing 0 skips the call: one store of the test's value in place of both arms
    // would call g whatever the bit.
    const Compiled r = Compile("int g(int);\n"
                               "int h(int x, int y) {\n"
                               "    int f;\n"
                               "    if (y) { f = 5; goto call; }\n"
                               "    if (x & 4) f = 1; else { f = 0; goto skip; }\n"
                               "call:\n"
                               "    f = g(f);\n"
                               "skip:\n"
                               "    return f;\n"
                               "}\n",
                               "-z9");
    const std::string h = Section(r.out, "function h level 4");
    ExpectContains(h, {"store:int(&f, 1:int)", "store:int(&f, 0:int)", "call(g, arg(load:int __tiny(&f), nil))"});
    EXPECT_FALSE(Has(h, ":bool")) << h;
}

TEST(GoCompoundAssignment, AStoreOfAnOperationOnItsOwnValueBecomesACompoundAssignment) {
    const Compiled r = Compile("int x;\n"
                               "void plus(int y) { x = x + y; }\n"
                               "void turned(int y) { x = (y + x) + 2; }\n"
                               "void minus(int y) { x = x - y; }\n"
                               "void other(int y) { x = y - x; }\n"
                               "void through(int *p, int y) { *p = *p + y; }\n",
                               "-z9");
    ExpectContains(Section(r.out, "function plus level 4"), {"add=(&x, load:int __tiny(&y))"});
    // The chain turns so that the read of x comes first: x += y + 2.
    ExpectContains(Section(r.out, "function turned level 4"), {"add=(&x, add(load:int __tiny(&y), 2:int))"});
    ExpectContains(Section(r.out, "function minus level 4"), {"sub=(&x, load:int __tiny(&y))"});
    ExpectContains(Section(r.out, "function other level 4"),
                   {"store:int(&x, sub(load:int __tiny(&y), load:int __tiny(&x)))"});
    // Through a pointer the store stays: the target updates only named objects in place.
    EXPECT_FALSE(Has(Section(r.out, "function through level 4"), "add=")) << r.out;
    // So does a local variable's store: its frame slot is not updated in place.
    EXPECT_FALSE(Has(Compile("int f(int a, int b) { int s[2]; s[0] = a; s[0] = s[0] + b; return s[0]; }\n", "-z9").out,
                     "add=("));
}

TEST(GoAutoIncrement, StepsOfPointersFoldIntoTheirReadsWhereTheTargetCanStepThem) {
    const std::string source =
        "void copy(char *d, const char *s, int n) { while (n-- > 0) { *d = *s; d = d + 1; s = s + 1; } }\n"
        "long sum(const int *p, int n) { long s = 0; int i; for (i = 0; i < n; i++) { s += *p; p++; } return s; }\n";
    // With the optimizer's own target control (a step of the accessed size at a dereference):
    // *d++ = *s++, and the int pointer steps by its two bytes.
    const Compiled r = Compile(source, "--auto-increments -z9");
    ExpectContains(Section(r.out, "function copy level 4"),
                   {"store:char(postinc{1}(&d), load:const char(postinc{1}(&s)))"});
    const std::string sum = Section(r.out, "function sum level 4");
    ExpectContains(sum, {"load:const int(postinc{2}(&p))"});
    EXPECT_FALSE(Has(sum, "(&p, addoff(")) << sum;
    // The SAM8 steps no frame variable in place; below the high levels no target is asked.
    EXPECT_FALSE(Has(Compile(source, "-z9").out, "postinc")) << source;
    EXPECT_FALSE(Has(Compile(source, "--auto-increments -z3").out, "postinc")) << source;
}

TEST(TGoStatementMerging, AStoreReadOnceByTheNextStoreToItsAddressFoldsIntoIt) {
    const Compiled r = Compile("struct S { unsigned a : 3; unsigned b : 5; };\n"
                               "void fields(struct S *q) { q->a = 0; q->b = 31; q->a = 5; }\n"
                               "void pair(int *p, int k) { *p = k; *p = *p * 3 + 1; }\n"
                               "int alias(int *p, int *q) { *p = 5; *p = *p + *q; return *p; }\n"
                               "void port(volatile int *p) { *p = 1; *p = *p + 1; }\n",
                               "-z9");
    // The three assignments of fields of one word read and write it once.
    const std::string fields = Section(r.out, "function fields level 4");
    EXPECT_EQ(Count(fields, "store:"), 1u) << fields;
    EXPECT_EQ(Count(fields, "load:unsigned int("), 1u) << fields;
    ExpectContains(Section(r.out, "function pair level 4"),
                   {"store:int(load:int *__tiny(&p), add(mul(load:int __tiny(&k), 3:int), 1:int))"});
    // *q may be *p, and a volatile word is written and read again as the program says.
    EXPECT_EQ(Count(Section(r.out, "function alias level 4"), "store:int(load"), 2u) << r.out;
    EXPECT_EQ(Count(Section(r.out, "function port level 4"), "store:int(load:volatile"), 2u) << r.out;
    // With debug information, or at the low levels where each statement keeps its own debug
    // step, each statement keeps its store.
    const Compiled debug = Compile("void pair(int *p, int k) { *p = k; *p = *p * 3 + 1; }\n", "-z9 -r");
    EXPECT_EQ(Count(Section(debug.out, "function pair level 4"), "store:int(load"), 2u) << debug.out;
    const Compiled low = Compile("void pair(int *p, int k) { *p = k; *p = *p * 3 + 1; }\n", "-z3");
    EXPECT_EQ(Count(Section(low.out, "function pair level 2"), "store:int(load"), 2u) << low.out;
}

}  // namespace
