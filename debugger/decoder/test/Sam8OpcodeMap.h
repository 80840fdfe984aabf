/*
 * Supplies the expected side of the table tests as a map from opcode and sub-table row to
 * mnemonic, length and cycles. ExpectedMap parses the irregular opcodes from text, then adds by
 * loop the two regular areas: the columns with low digits 8 to E and the arithmetic blocks. An
 * encoding without an entry is expected to be undefined, so a row left out here changes what the
 * tests demand.
 */
#pragma once
#include <map>
#include <sstream>
#include <string>

// Shared by the tests of the decoder and of the disassembler.
namespace sam8test {

// The opcode map as the processor's manual tabulates it, written independently of the decoder's
// tables: opcode (with /s for the sub-table row of a prefixed opcode), mnemonic, length, cycles
// of the sam8 family, cycles of the sam8xrc family, kept by the ri cores (y/n), and the
// sam8xrcri cycles where they differ from sam8xrc.
inline const char* const kOtherOpcodes = R"(
00 DEC 2 6 4 y
01 DEC 2 6 4 y
07/0 BOR 3 10 6 n
07/1 BOR 3 10 6 n
0F NEXT 1 14 10 n
10 RLC 2 6 4 y
11 RLC 2 6 4 y
17 BCP 3 10 6 n
1F ENTER 1 20 14 n
20 INC 2 6 4 y
21 INC 2 6 4 y
27/0 BXOR 3 10 6 n
27/1 BXOR 3 10 6 n
2F EXIT 1 22 14+2n n
30 JP 2 10 8 y
31/0 SRP 2 6 4 n
31/1 SRP1 2 6 4 n
31/2 SRP0 2 6 4 n
37/0 BTJRF 3 16+2n 10 n
37/1 BTJRT 3 16+2n 10 n
3F WFI 1 6 4 n
40 DA 2 6 4 n
41 DA 2 6 4 n
47/0 LDB 3 10 6 n
47/1 LDB 3 10 6 n
4F SB0 1 6 4 n
50 POP 2 10 8 y
51 POP 2 10 8 y
57 BITC 2 8 4 n
5F SB1 1 6 4 n
60 COM 2 6 4 y
61 COM 2 6 4 y
67/0 BAND 3 10 6 n
67/1 BAND 3 10 6 n
6F IDLE 1 3 4 y
70 PUSH 2 10+2n 8 y
71 PUSH 2 12+2n 8 y
77/0 BITR 2 8 4 n
77/1 BITS 2 8 4 n
7F STOP 1 3 4 y
80 DECW 2 10 8 n
81 DECW 2 10 8 n
82 PUSHUD 3 10 8 n
83 PUSHUI 3 10 8 n
84 MULT 3 24 22 n
85 MULT 3 24 22 n
86 MULT 3 24 22 n
87 LD 3 10 6 y
8F DI 1 6 4 y
90 RL 2 6 4 y
91 RL 2 6 4 y
92 POPUD 3 10 8 n
93 POPUI 3 10 8 n
94 DIV 3 12+16n 10+16n n
95 DIV 3 12+16n 10+16n n
96 DIV 3 12+16n 10+16n n
97 LD 3 10 6 y
9F EI 1 6 4 y
A0 INCW 2 10 8 n
A1 INCW 2 10 8 n
A7/0 LDC 4 20 14 y
A7/1 LDE 4 20 14 y
AF RET 1 14 8+2n y 8
B0 CLR 2 6 4 y
B1 CLR 2 6 4 y
B7/0 LDC 4 20 14 y
B7/1 LDE 4 20 14 y
BF IRET 1 6+10n 6+4n y 6
C0 RRC 2 6 4 y
C1 RRC 2 6 4 y
C2 CPIJE 3 16+2n 12 n
C3/0 LDC 2 12 10 y
C3/1 LDE 2 12 10 y
C4 LDW 3 10 8 n
C5 LDW 3 10 8 n
C6 LDW 4 12 8 n
C7 LD 2 6 4 y
CF RCF 1 6 4 y
D0 SRA 2 6 4 y
D1 SRA 2 6 4 y
D2 CPIJNE 3 16+2n 12 n
D3/0 LDC 2 12 10 y
D3/1 LDE 2 12 10 y
D4 CALL 2 20 14 n
D6 LD 3 10 6 y
D7 LD 2 6 4 y
DF SCF 1 6 4 y
E0 RR 2 6 4 y
E1 RR 2 6 4 y
E2/0 LDCD 2 16 10 y
E2/1 LDED 2 16 10 y
E3/0 LDCI 2 16 10 y
E3/1 LDEI 2 16 10 y
E4 LD 3 10 6 y
E5 LD 3 10 6 y
E6 LD 3 10 6 y
E7/0 LDC 3 18 12 y
E7/1 LDE 3 18 12 y
EF CCF 1 6 4 y
F0 SWAP 2 8 4 n
F1 SWAP 2 8 4 n
F2/0 LDCPD 2 16 14 n
F2/1 LDEPD 2 16 14 n
F3/0 LDCPI 2 16 14 n
F3/1 LDEPI 2 16 14 n
F4 CALL 2 18 12 y
F5 LD 3 10 6 y
F6 CALL 3 18 14 y
F7/0 LDC 3 18 12 y
F7/1 LDE 3 18 12 y
FF NOP 1 6 4 y
)";

struct Expected {
    std::string mnemonic;
    int length;
    // Kept as text such as "6" or "10+2n", so a mismatch in base or in unit shows up in one string
    // comparison.
    std::string sam8Cycles, rcCycles, rcriCycles;
    bool inRi;
};

// Key: opcode * 4 + sub-table row (0 for an opcode without sub-table).
inline std::map<int, Expected> ExpectedMap() {
    std::map<int, Expected> map;
    std::istringstream in(kOtherOpcodes);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream row(line);
        std::string code, ri, rcri;
        Expected e;
        // The last field is optional. When a row ends early, rcri stays empty and the sam8xrc
        // cycles are used: RET yields 8 for sam8xrcri, while a row without the field repeats its
        // rc value.
        row >> code >> e.mnemonic >> e.length >> e.sam8Cycles >> e.rcCycles >> ri >> rcri;
        e.inRi = ri == "y";
        e.rcriCycles = rcri.empty() ? e.rcCycles : rcri;
        // A code such as "31/2" splits into the hex opcode 0x31 and the digit after the slash,
        // giving the key 49 * 4 + 2 = 198.
        const int opcode = std::stoi(code.substr(0, 2), nullptr, 16);
        const int sub = code.size() > 2 ? code[3] - '0' : 0;
        map[opcode * 4 + sub] = e;
    }
    // Low opcode digit, mnemonic, length, sam8 cycles, rc cycles, kept by ri. The high digit is an
    // operand in these columns, so one line stands for 16 opcodes.
    const char* columns[][6] = {
        {"8", "LD", "2", "6", "4", "y"},     {"9", "LD", "2", "6", "4", "y"},
        {"A", "DJNZ", "2", "10+2n", "8", "n"}, {"B", "JR", "2", "10+2n", "6", "y"},
        {"C", "LD", "2", "6", "4", "y"},     {"D", "JP", "3", "10+2n", "8", "y"},
        {"E", "INC", "1", "6", "4", "y"}};
    // x is the high digit: x = 6 with column B gives 0x6B, a JR.
    for (int x = 0; x < 16; ++x)
        for (auto& c : columns)
            map[(x << 4 | std::stoi(c[0], nullptr, 16)) * 4] =
                Expected{c[1], std::stoi(c[2]), c[3], c[4], c[4], c[5][0] == 'y'};
    // The index is the high opcode digit. The entries for 8 and 9 are empty because 0x82 to 0x86
    // and 0x92 to 0x96 belong to other instructions from the text, which the loop would otherwise
    // overwrite.
    const char* arithmetic[] = {"ADD", "ADC", "SUB", "SBC", "OR", "AND", "TCM", "TM", "", "", "CP", "XOR"};
    // Low digit, sam8 cycles, rc cycles, length; the length comes last here, unlike in the columns
    // above. 0x04 thus becomes ADD with length 3 and 10 or 6 cycles.
    const char* block[][4] = {{"2", "6", "4", "2"}, {"3", "6", "6", "2"}, {"4", "10", "6", "3"},
                              {"5", "10", "6", "3"}, {"6", "10", "6", "3"}};
    for (int row = 0; row < 12; ++row) {
        if (!*arithmetic[row]) continue;
        for (auto& b : block)
            map[(row << 4 | std::stoi(b[0])) * 4] = Expected{arithmetic[row], std::stoi(b[3]), b[1], b[2], b[2], true};
    }
    return map;
}

}  // namespace sam8test
