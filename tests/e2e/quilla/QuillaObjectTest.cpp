/*
 * Assembles short modules and looks for exact byte sequences in the object files they produce.
 * Bytes spells out an expected sequence, and ArcReversed recomputes the module checksum
 * independently of the assembler. Most sequences are searched for anywhere in the file; the
 * module's head and tail are checked at fixed positions. Other tests cover repeatable output,
 * expressions left to the linker, debug and function records, and runs that must leave no object
 * file.
 */
#include <gtest/gtest.h>

#include <array>

#include "tests/e2e/quilla/QuillaRun.h"

// Object modules: the records the assembler writes, and the module checksum checked with an
// implementation of its own (CRC-16/ARC by table, reflected, then its 16 bits reversed).

namespace quilla_e2e {
namespace {

// Table entry i is the remainder of the single byte i after eight shifts; entry 1 goes from A001h
// to C0C1h. The register starts at zero, so empty input gives 0. The final reversal moves bit i to
// bit 15 - i, turning BB3Dh for "123456789" into BCDDh.
uint16_t ArcReversed(const std::string& bytes) {
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
        table[static_cast<size_t>(i)] = c;
    }
    uint16_t crc = 0;
    for (unsigned char b : bytes) crc = static_cast<uint16_t>((crc >> 8) ^ table[(crc ^ b) & 0xFF]);
    uint16_t reversed = 0;
    for (int i = 0; i < 16; ++i)
        if (crc & (1u << i)) reversed = static_cast<uint16_t>(reversed | (1u << (15 - i)));
    return reversed;
}

// The string carries its own length, so zero bytes inside a sequence take part in find and in
// comparisons.
std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

TEST(QuillaObject, ChecksumOracleKnowsTheReferenceValues) {
    EXPECT_EQ(ArcReversed("abc"), 0x1CE9);
    EXPECT_EQ(ArcReversed("123456789"), 0xBCDD);
}

TEST(QuillaObject, ModuleRecordsAndChecksum) {
    Sandbox box;
    box.Write("o.msa",
              "        NAME obj\n        EXTERN ext\n        PUBLIC pub\n        RSEG CODE\npub:    NOP\n"
              "        DW ext\n        DB \"ab\"\n        DW \"abc\"\n        DP 123456h\n        END pub\n");
    Result r = box.Run({"o.msa", "-c#", "-l", "o.lst"});
    ASSERT_EQ(r.code, 0) << r.out;
    std::string obj = box.Read("o.r18");
    // Guards the fixed offsets below: on a shorter file the subtractions from size() could wrap.
    ASSERT_GT(obj.size(), 40u);
    // Module begin: program module, format 9, flags 2, processor 0, 28 Nov 1990, name.
    EXPECT_EQ(obj.substr(0, 12), Bytes({1, 9, 2, 0, 28, 11, 90, 3, 'o', 'b', 'j', 0xBD}));
    EXPECT_EQ(obj.substr(12, 10), Bytes({9, 1, 0, 0, 83, 0, 1, 84, 0x08, 0x00}));
    EXPECT_NE(obj.find(Bytes({75, 0, 0, 0, 0x21, 4, 'C', 'O', 'D', 'E'})), std::string::npos);
    EXPECT_NE(obj.find(Bytes({0xC7, 0, 0, 0, 0, 0, 0, 54, 0xFF})), std::string::npos);
    EXPECT_NE(obj.find(Bytes({93, 0, 0, 0, 0, 0, 0, 91})), std::string::npos);
    // A 54 precedes each literal byte. `DW "abc"` has an odd length and is filled up to whole
    // words with a zero.
    EXPECT_NE(obj.find(Bytes({54, 'a', 54, 'b', 54, 'a', 54, 'b', 54, 'c', 54, 0})), std::string::npos);
    EXPECT_NE(obj.find(Bytes({0xA3, 0x12, 0x34, 0x56, 0})), std::string::npos);
    // The 12 counts the bytes after it: four, the name length, three of name and four of FFh. In
    // the debug test the longer name loop makes it 13.
    EXPECT_NE(obj.find(Bytes({205, 0, 0, 0, 12, 1, 0, 0, 0, 3, 'p', 'u', 'b', 0xFF, 0xFF, 0xFF, 0xFF})),
              std::string::npos);
    EXPECT_NE(obj.find(Bytes({206, 0, 0, 0, 16, 2, 0, 0, 0, 0, 0, 0})), std::string::npos);
    // The module ends with its start address, the checksum, and the end byte of the file.
    ASSERT_EQ(static_cast<unsigned char>(obj.back()), 0xFF);
    std::string module = obj.substr(0, obj.size() - 3);
    EXPECT_EQ(module.substr(module.size() - 7), Bytes({200, 0, 0, 0, 0, 0, 0}));
    // The checksum is stored high byte first and covers everything before itself. The casts stop a
    // signed char from spreading its sign into the upper bits.
    uint16_t crc = static_cast<uint16_t>((static_cast<unsigned char>(obj[obj.size() - 3]) << 8) |
                                         static_cast<unsigned char>(obj[obj.size() - 2]));
    EXPECT_EQ(crc, ArcReversed(module));
    char text[16];
    snprintf(text, sizeof text, "CRC:%X", crc);
    EXPECT_NE(box.Read("o.lst").find(text), std::string::npos);
}

TEST(QuillaObject, ReproducibleOutputWithTheTestLetter) {
    Sandbox box;
    box.Write("r.msa", "        RSEG CODE\n        NOP\n        END\n");
    ASSERT_EQ(box.Run({"r.msa", "-c#", "-l", "r.lst", "-o", "a.r18"}).code, 0);
    // Both results are read now because the second run writes r.lst again.
    std::string first = box.Read("a.r18"), list1 = box.Read("r.lst");
    ASSERT_EQ(box.Run({"r.msa", "-c#", "-l", "r.lst", "-o", "b.r18"}).code, 0);
    EXPECT_EQ(first, box.Read("b.r18"));
    std::string list2 = box.Read("r.lst");
    // The comparison stops at "Object file", since the two runs were given different output names.
    EXPECT_EQ(list1.substr(0, list1.find("Object file")), list2.substr(0, list2.find("Object file")));
}

TEST(QuillaObject, UnsolvedOperandsGoToTheLinker) {
    Sandbox box;
    box.Write("u.msa",
              "        RSEG CODE\n        JP far\n        RSEG OTHER\nfar:    NOP\n        END\n");
    ASSERT_EQ(box.Run({"u.msa"}).code, 0);
    std::string obj = box.Read("u.r18");
    // 8Dh is the opcode of JP, 94 refers to segment 1, where far is at offset 0, and 157 starts a
    // check. A length byte and the message text follow, then 115 with the bounds 0 and FFFFh.
    std::string check = Bytes({54, 0x8D, 94, 0, 1, 0, 0, 0, 0, 157});
    size_t at = obj.find(check);
    ASSERT_NE(at, std::string::npos);
    // Without the cast a length above 127 could turn negative and become a huge size_t.
    size_t len = static_cast<unsigned char>(obj[at + check.size()]);
    std::string message = obj.substr(at + check.size() + 1, len);
    EXPECT_NE(message.find("\n Address out of range. Valid range is 0 to 65535 (0xFFFF).\n File: u.msa, Line: 2 \n Source:"),
              std::string::npos)
        << message;
    std::string tail = obj.substr(at + check.size() + 1 + len, 17);
    EXPECT_EQ(tail, Bytes({115, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 157, 0, 97, 0, 0, 0xFF, 0xFF, 104}));
    EXPECT_EQ(static_cast<unsigned char>(obj[at + check.size() + 1 + len + 17]), 91);
}

TEST(QuillaObject, OnlyPlusAndMinusKeepASegment) {
    // An absolute value times a relocatable one is the linker's to compute, not a relocatable
    // value of the segment.
    Sandbox box;
    box.Write("m.msa", "three   EQU 3\n        RSEG CODE\nlab:    DW three*lab\n        DW lab+2\n        END\n");
    Result r = box.Run({"m.msa", "-l", "m.lst"});
    ASSERT_EQ(r.code, 0) << r.out;
    std::string obj = box.Read("m.r18");
    EXPECT_NE(obj.find(Bytes({97, 0, 0, 0, 3, 94, 0, 0, 0, 0, 0, 0, 101, 91})), std::string::npos);
    // lab is at offset 0, so lab+2 folds into one segment reference with offset 2, while the
    // product above stays as two operands and an operator.
    EXPECT_NE(obj.find(Bytes({94, 0, 0, 0, 0, 0, 2, 91})), std::string::npos);
}

TEST(QuillaObject, ExternalStartAddressIsAnError) {
    Sandbox box;
    box.Write("x.msa", "        EXTERN e\n        RSEG CODE\n        NOP\n        END e\n");
    Result r = box.Run({"x.msa", "-c!"});
    EXPECT_NE(r.out.find("Error[64]: Extern or unsolved expression"), std::string::npos) << r.out;
    std::string obj = box.Read("x.r18");
    ASSERT_GE(obj.size(), 4u);
    // The last byte before the two checksum bytes and the end byte; 63 stands here in place of a
    // start address.
    EXPECT_EQ(static_cast<unsigned char>(obj[obj.size() - 4]), 63);
}

TEST(QuillaObject, DebugRecordsWithR) {
    Sandbox box;
    box.Write("d.msa", "#define SIZE 4\n        RSEG CODE\nloop:   NOP\n        JR loop\n        END\n");
    ASSERT_EQ(box.Run({"-c#", "d.msa", "-r"}).code, 0);
    std::string obj = box.Read("d.r18");
    EXPECT_NE(obj.find(Bytes({82, 0, 185, 0, 0, 0, 5, 'd', '.', 'm', 's', 'a', 80, 8, 17, 7, 20, 0})), std::string::npos);
    EXPECT_NE(obj.find(Bytes({78, 4, 'S', 'I', 'Z', 'E', 0, 1, '4'})), std::string::npos);
    EXPECT_NE(obj.find(Bytes({205, 0, 0, 0, 13, 1, 0, 0, 0, 4, 'l', 'o', 'o', 'p'})), std::string::npos);
    EXPECT_NE(obj.find(Bytes({206, 0, 0, 0, 16, 4, 0, 0, 0, 0, 0, 0})), std::string::npos);
    EXPECT_NE(obj.find(Bytes({186, 0, 0, 71, 0, 3, 0, 1, 0, 3, 0, 11, 0x0F, 54, 0xFF})), std::string::npos);
    EXPECT_NE(obj.find(Bytes({71, 0, 4, 0, 1, 0, 4, 0, 15, 0x0F, 54, 0x8B})), std::string::npos);
    // Without -r no local symbols and no source records.
    ASSERT_EQ(box.Run({"d.msa", "-o", "n.r18"}).code, 0);
    EXPECT_EQ(box.Read("n.r18").find(Bytes({71, 0, 3})), std::string::npos);
    EXPECT_EQ(box.Read("n.r18").find(Bytes({205, 0, 0, 0, 13})), std::string::npos);
}

TEST(QuillaObject, FunctionRecords) {
    Sandbox box;
    box.Write("f.msa",
              "        NAME fn\n        PUBLIC main\n        EXTERN sub\n        RSEG CSTACK:DATA\n        RSEG CODE\n"
              "        FUNCTION main,0201h\n        ARGFRAME CSTACK, 2, STACK\n        LOCFRAME CSTACK, 4, STACK\n"
              "        FUNCTION sub,0\n        FUNCALL main, sub\n        LOCFRAME CSTACK, 6, STATIC\n"
              "main:   CALL sub\n        RET\n        END\n");
    Result r = box.Run({"f.msa", "-l", "f.lst"});
    ASSERT_EQ(r.code, 0) << r.out;
    std::string obj = box.Read("f.r18");
    // main: function 0 with its argument frame (stack, kind 1) and local frame (stack, kind 0).
    EXPECT_NE(obj.find(Bytes({176, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 2, 1, 0, 0, 196, 0, 0, 0, 1, 202, 0, 0, 0, 0, 0, 2,
                              0, 1, 196, 0, 0, 0, 1, 202, 0, 0, 0, 0, 0, 4, 0, 0})),
              std::string::npos);
    EXPECT_NE(obj.find(Bytes({177, 0, 1, 0, 0, 0, 0, 196, 0, 0, 0, 0})), std::string::npos);
    // The frame size 6 is followed by kind 2 for STATIC, where the STACK frames above have 1 and
    // 0.
    EXPECT_NE(obj.find(Bytes({203, 0, 0, 0, 1, 0, 0, 196, 0, 0, 0, 1, 202, 0, 0, 0, 0, 0, 6, 0, 2, 196, 0, 0, 0, 0})),
              std::string::npos);
    // Here a and b are defined as labels but have no FUNCTION line, and FUNCALL must refuse them.
    box.Write("g.msa", "        RSEG CODE\n        FUNCALL a, b\na:      NOP\nb:      NOP\n        END\n");
    r = box.Run({"g.msa"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("Error[88]: Label ''a'' not defined with DEFFN"), std::string::npos) << r.out;
}

// Both ways to fail are tried after a valid NOP: an operand error ends with code 2, `#error` with
// code 3. Separate file names keep the two existence checks apart.
TEST(QuillaObject, FailedRunLeavesNoObjectFile) {
    Sandbox box;
    box.Write("f.msa", "        RSEG CODE\n        NOP\n        LD R1,#999\n        END\n");
    Result r = box.Run({"f.msa"});
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(box.Exists("f.r18"));
    box.Write("g.msa", "        RSEG CODE\n        NOP\n#error stop\n        END\n");
    r = box.Run({"g.msa"});
    EXPECT_EQ(r.code, 3);
    EXPECT_FALSE(box.Exists("g.r18"));
}

}  // namespace
}  // namespace quilla_e2e
