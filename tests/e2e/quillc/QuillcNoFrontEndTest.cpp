// A unit that passes the set-up and the front end reaches the code generation, which refuses
// what the target cannot do; a unit with errors ends with its errors.
#include <gtest/gtest.h>

#include "QuillcRun.h"

TEST(QuillcWithoutFrontEnd, ACodeGenerationErrorEndsTheCompilationAfterTheSetUp) {
    QuillcSandbox box;
    box.Write("main.c", "__bank0 char r[4];\nint main(int a) { return r[a]; }\n");
    const QuillcResult r = box.Run({"--core=sam8xrc", "-z9", "-e", "main.c"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "\nint main(int a) { return r[a]; }\n                  ^\n"
                     "\"main.c\",2  Error[Su004]: __bank0 and __bank1 registers are reached only at\n"
                     "          fixed addresses, never through a pointer or an index (in function\n"
                     "          'main')\n");
    EXPECT_EQ(r.out, "\nErrors: 1\nWarnings: none\n\n");
}

TEST(QuillcWithoutFrontEnd, ThePreprocessorsDiagnosticsComeFirst) {
    QuillcSandbox box;
    box.Write("main.c", "#error not yet\n");
    const QuillcResult r = box.Run({"main.c"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "\n#error not yet\n^\n\"main.c\",1  Error[Pe032]: #error directive: not yet\n");
    EXPECT_EQ(r.out, "\nErrors: 1\nWarnings: none\n\n");
}
