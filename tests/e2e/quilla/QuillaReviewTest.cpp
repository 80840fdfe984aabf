#include <gtest/gtest.h>

#include "tests/e2e/quilla/QuillaRun.h"

// Behaviour mended after a review: agent-mode positions, diagnostics before the first
// statement, the register-file reduction of branch targets and LDC's signed short
// displacement.

namespace quilla_e2e {
namespace {

std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Two diagnostics at one position share one column line; the second keeps the column.
TEST(QuillaReview, AgentModeKeepsTheColumnForASecondDiagnostic) {
    Sandbox box;
    box.Write("a.msa", "        ASEG\n        LDC R1,#N:70000h[RR0]\n        END\n");
    Result r = box.Run({"--IDE2", "a.msa"});
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_EQ(Count(r.out, "$$MSG_POS \"2\" \"12\" \"2\" \"12\" $$TYPE \"11\""), 2u) << r.out;
    EXPECT_EQ(Count(r.out, "$$MSG_POS \"2\" \"0\""), 0u) << r.out;
    EXPECT_NE(r.out.find("$$TAG \"429\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("$$TAG \"428\""), std::string::npos) << r.out;
}

// An error found while the module's first line is read, before its statement exists, reaches the
// list file as every other diagnostic does.
TEST(QuillaReview, DiagnosticOfTheFirstLineIsListed) {
    Sandbox box;
    box.Write("l.msa", "; " + std::string(2100, 'x') + "\n        ASEG\n        NOP\n        END\n");
    Result r = box.Run({"l.msa", "-l", "l.lst"});
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("\"l.msa\",1  Error[5]: Too long source line"), std::string::npos) << r.out;
    EXPECT_NE(box.Read("l.lst").find("\"l.msa\",1  Error[5]: Too long source line"), std::string::npos);
}

// A relative branch to an address the linker computes from a register-file symbol takes the
// low 16 bits of the target first, as a solved one does.
TEST(QuillaReview, RegisterFileBranchTargetIsCutTo16Bits) {
    Sandbox box;
    box.Write("s.msa", "        SFR P0 = 0D0h\n        EXTERN ext\n        RSEG CODE\n        JR ext+P0\n        END\n");
    Result r = box.Run({"s.msa"});
    ASSERT_EQ(r.code, 0) << r.out;
    std::string obj = box.Read("s.r18");
    // external, constant 0xD0, plus, constant 0xFFFF, and, then the check of error 405.
    EXPECT_NE(obj.find(Bytes({93, 0, 0, 0, 0, 0, 0, 97, 0, 0, 0, 0xD0, 99, 97, 0, 0, 0xFF, 0xFF, 104, 157})),
              std::string::npos);
}

// The processor reads LDC's short displacement as signed, as LDE's: 128 to 255 take the long
// form, and the linker's check of an unknown one is [-128, 127].
TEST(QuillaReview, LdcShortDisplacementIsSigned) {
    Sandbox box;
    box.Write("c.msa",
              "        ASEG\n        LDC R1,#127[RR2]\n        LDC R1,#128[RR2]\n        LDC R1,#T:-128[RR2]\n"
              "        END\n");
    Result r = box.Run({"c.msa", "-l", "c.lst"});
    ASSERT_EQ(r.code, 0) << r.out;
    std::map<int, std::string> code = CodeColumns(box.Read("c.lst"));
    EXPECT_EQ(code[2], "E7127F");
    EXPECT_EQ(code[3], "A7128000");
    EXPECT_EQ(code[4], "E71280");

    box.Write("x.msa", "        EXTERN d\n        RSEG CODE\n        LDC R1,#T:d[RR2]\n        END\n");
    r = box.Run({"x.msa"});
    ASSERT_EQ(r.code, 0) << r.out;
    std::string obj = box.Read("x.r18");
    size_t text = obj.find("Offset out of range. Valid range is -128 (-0x80) to 127 (0x7F).");
    ASSERT_NE(text, std::string::npos);
    EXPECT_NE(obj.find(Bytes({115, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0x7F}), text), std::string::npos);
    EXPECT_EQ(obj.find("Displacement out of range. Valid range is 0 to 255"), std::string::npos);
}

}  // namespace
}  // namespace quilla_e2e
