// Until the C front end is connected, a run that passes the set-up ends with a fatal error
// (this test goes when the front end comes).
#include <gtest/gtest.h>

#include "QuillcRun.h"

TEST(QuillcWithoutFrontEnd, ACompilationEndsWithAFatalErrorAfterTheSetUp) {
    QuillcSandbox box;
    box.Write("main.c", "int main(void) { return 0; }\n");
    const QuillcResult r = box.Run({"--core=sam8xrc", "-z9", "main.c"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "\nFatal error[Su004]: compilation is not available yet (no C front end)\n"
                     "Fatal error detected, aborting.\n");
    EXPECT_EQ(r.out, "\nErrors: 1\nWarnings: none\n\n");
}
