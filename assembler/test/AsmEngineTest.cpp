#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "assembler/AsmEngine.h"

// Engine routines that the end-to-end tests cannot reach from a source file.

namespace quilla {
namespace {

// In agent mode an internal error ends the run with code 3, no object file and no temporary file.
TEST(AsmEngine, InternalErrorInAgentModeIsFatal) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilla-internal-error-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/x.r18";
    AsmOptions agentMode;
    agentMode.agent = true;
    AsmEngine a(agentMode);
    a.OpenObject("", path, "r18");
    ASSERT_FALSE(std::filesystem::is_empty(folder));
    std::string console;
    a.Io().console = [&](const std::string& t) { console += t; };
    try {
        a.InternalError("test_routine", "impossible state");
        FAIL() << "InternalError returned";
    } catch (const AsmExit& e) {
        EXPECT_EQ(e.code, 3);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

TEST(AsmEngine, InternalErrorInPlainMode) {
    AsmEngine a;
    std::string console;
    a.Io().console = [&](const std::string& t) { console += t; };
    try {
        a.InternalError("calc_code_offsets in A03", "Illegal type", 13, 0);
        FAIL();
    } catch (const AsmExit& e) {
        EXPECT_EQ(e.code, 3);
    }
    EXPECT_NE(console.find("* * *   I N T E R N A L   E R R O R   * * *"), std::string::npos);
    EXPECT_NE(console.find("\nIn function: calc_code_offsets in A03\nDiagnostic: Illegal type\nLine: 0   P0: 13    P1: 0\n"),
              std::string::npos);
    EXPECT_NE(console.find("T H A N K   Y O U !"), std::string::npos);
}

}  // namespace
}  // namespace quilla
