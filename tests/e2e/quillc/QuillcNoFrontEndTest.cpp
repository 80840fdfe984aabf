// Until code generation joins the compiler, a compilation that passes the set-up and the
// front end ends with a fatal error; a unit with errors ends with its errors.
#include <gtest/gtest.h>

#include "QuillcRun.h"

TEST(QuillcWithoutFrontEnd, ACompilationEndsWithAFatalErrorAfterTheSetUp) {
    QuillcSandbox box;
    box.Write("main.c", "int main(void) { return 0; }\n");
    const QuillcResult r = box.Run({"--core=sam8xrc", "-z9", "main.c"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "\nFatal error[Su004]: compilation is not available yet (no code generation)\n"
                     "Fatal error detected, aborting.\n");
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
