// The memory summary on the console and the list files' tails and tables.
#include <gtest/gtest.h>

#include <string>

#include "QuillcRun.h"

namespace {

// Data only: its sizes do not move with the code generator.
constexpr char kData[] = "char buf[100];\nint x;\n__near char n[1000];\n";

TEST(QuillcListFiles, TheConsoleShowsBytesPerMemoryAndTheListFileBytesPerSegmentToo) {
    QuillcSandbox box;
    box.Write("d.c", kData);
    const QuillcResult r = box.Run({"-e", "d.c", "-la", "d.s18"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, " 1 000 bytes of XDATA memory\n"
                     "   102 bytes of IDATA memory\n"
                     "\nErrors: none\nWarnings: none\n\n");
    const std::string list = box.Read("d.s18");
    const std::string tail = "        END\n"
                             "// \n"
                             "// 1 000 bytes in segment NEAR_Z\n"
                             "//   102 bytes in segment TINY_Z\n"
                             "// 1 000 bytes of XDATA memory\n"
                             "//   102 bytes of IDATA memory\n"
                             "//\n//Errors: none\n//Warnings: none\n";
    ASSERT_GE(list.size(), tail.size());
    EXPECT_EQ(list.substr(list.size() - tail.size()), tail);
}

TEST(QuillcListFiles, AModuleWithErrorsHasNoSummary) {
    QuillcSandbox box;
    box.Write("d.c", std::string(kData) + "int y = ;\n");
    const QuillcResult r = box.Run({"-e", "d.c"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out.find("memory"), std::string::npos) << r.out;
}

}  // namespace
