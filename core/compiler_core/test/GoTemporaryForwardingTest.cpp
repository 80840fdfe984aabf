// Single-use temporaries of the compiler giving way to their values before lowering, as the tree
// dump shows the functions: reads of volatile ports at every level, other values at the low levels
// only, and the temporaries and values that must stay.
#include "TreeDumpRun.h"

namespace {

using treedump::Compile;
using treedump::Compiled;
using treedump::Section;

TEST(GoTemporaryForwarding, AVolatileReadMovesIntoTheExpressionThatUsesItAtEveryLevel) {
    const std::string source = "volatile unsigned char PORT, PORT2;\n"
                               "int f(void) { return PORT + 1; }\n"
                               "int h(void) { return PORT - PORT2; }\n";
    for (const char* level : {"-z2", "-z9"}) {
        const Compiled r = Compile(source, level);
        const std::string suffix = level[2] == '2' ? " level 1" : " level 4";
        EXPECT_EQ(Section(r.out, "function f" + suffix),
                  "function f" + suffix +
                      "\n"
                      "  enter\n  sync FuncBegin\n  sync Return\n"
                      "  return-value add(conv:int(load:volatile unsigned char __tiny(&PORT)), 1:int)\n"
                      "  return\n")
            << level;
        // Both reads move, the nearer first; the ports are read in their order still.
        EXPECT_EQ(Section(r.out, "function h" + suffix),
                  "function h" + suffix +
                      "\n"
                      "  enter\n  sync FuncBegin\n  sync Return\n"
                      "  return-value sub(conv:int(load:volatile unsigned char __tiny(&PORT)), conv:int(load:volatile "
                      "unsigned char __tiny(&PORT2)))\n"
                      "  return\n")
            << level;
    }
}

TEST(GoTemporaryForwarding, WhatIsReadAgainOrWouldMovePastAnEffectStays) {
    // The old value of *p is read twice; a port read stays before the call that follows it in
    // the statement, and before a store into the value's source.
    const std::string source = "volatile unsigned char PORT;\n"
                               "int g;\n"
                               "int e(void);\n"
                               "int q(int *p) { return (*p)++ + g; }\n"
                               "int c(void) { return e() + PORT; }\n";
    for (const char* level : {"-z2", "-z9"}) {
        const Compiled r = Compile(source, level);
        const std::string suffix = level[2] == '2' ? " level 1" : " level 4";
        const std::string q = Section(r.out, "function q" + suffix);
        EXPECT_NE(q.find("store:int(&t1, load:int(load:int *__tiny(&p)))"), std::string::npos) << level << q;
        const std::string c = Section(r.out, "function c" + suffix);
        EXPECT_NE(c.find("(&t"), std::string::npos) << level << c;
    }
}

}  // namespace
