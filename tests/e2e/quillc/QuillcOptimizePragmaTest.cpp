#include <gtest/gtest.h>

#include "QuillcRun.h"

// The optimize pragma before a function reaches the function's settings in a real compilation:
// its diagnostics are warnings at the pragma's line, shown without any option.
namespace {

TEST(QuillcOptimizePragma, ARaisedLevelAndAnUnknownWordAreReportedAtThePragma) {
    QuillcSandbox box;
    box.Write("o.c", "int x;\n"
                     "#pragma optimize=9\n"
                     "int f(int a) { return a + 1; }\n"
                     "#pragma optimize=z 2 bogus\n"
                     "int g(int a) { x = a; return x; }\n"
                     "int h(int a) { return a; }\n");
    const QuillcResult r = box.Run({"-z3", "o.c"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "\n#pragma optimize=9\n^\n"
                     "\"o.c\",2  Warning[Go003]: Optimization can only be lowered from the default, not\n"
                     "          raised\n"
                     "\n#pragma optimize=z 2 bogus\n^\n"
                     "\"o.c\",4  Warning[Go001]: Unknown token \"bogus\" encountered in #pragma optimize,\n"
                     "          discarded\n");
    // The memory summary, then the diagnostics summary.
    EXPECT_NE(r.out.find(" bytes of CODE  memory\n"), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("\nErrors: none\nWarnings: 2\n\n")) << r.out;
    EXPECT_TRUE(box.Exists("o.r18"));
}

}  // namespace
