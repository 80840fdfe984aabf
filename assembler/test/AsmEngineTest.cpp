#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "assembler/AsmEngine.h"

// Engine routines that the end-to-end tests cannot reach from a source file.

namespace quilla {
namespace {

TEST(AsmEngine, ChecksumOfReferenceTexts) {
    auto crc = [](const std::string& s) {
        return AsmEngine::UpdateChecksum(0, reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    EXPECT_EQ(crc("abc"), 0x1CE9);
    EXPECT_EQ(crc("123456789"), 0xBCDD);
    EXPECT_EQ(crc(""), 0);
}

// The checksum taken bit by bit as defined: polynomial 0x8005, the data bits of each byte going
// in from the low bit up, shifted out from the top of the register. Every length up to a few
// whole blocks of the table-driven version, from every register value it can start with here.
TEST(AsmEngine, ChecksumMatchesItsBitwiseDefinition) {
    auto bitwise = [](uint16_t reg, const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            for (int bit = 0; bit < 8; ++bit) {
                bool in = ((data[i] >> bit) & 1) != 0;
                bool out = (reg & 0x8000) != 0;
                reg = static_cast<uint16_t>(reg << 1);
                if (in != out) reg ^= 0x8005;
            }
        return reg;
    };
    uint8_t data[40];
    uint32_t seed = 12345;
    for (uint8_t& b : data) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    for (uint16_t start : {0x0000, 0x1234, 0xFFFF})
        for (size_t n = 0; n <= sizeof data; ++n)
            EXPECT_EQ(AsmEngine::UpdateChecksum(start, data, n), bitwise(start, data, n)) << "length " << n;
}

// In agent mode an internal error ends the run with code 3, no object file and no temporary file.
TEST(AsmEngine, InternalErrorInAgentModeIsFatal) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilla-internal-error-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/x.r18";
    AsmOptions agentMode;
    agentMode.agent = true;
    AsmEngine a(agentMode);
    std::string reason;
    a.objFile = a.io.create(path, reason);
    ASSERT_NE(a.objFile, nullptr) << reason;
    a.objName = path;
    std::string console;
    a.io.console = [&](const std::string& t) { console += t; };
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
    a.io.console = [&](const std::string& t) { console += t; };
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
