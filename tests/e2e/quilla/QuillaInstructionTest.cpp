/*
 * Runs the assembler on small programs and compares its output with fixed expectations. One table
 * of statements and expected bytes drives three tests: Source turns it into a program, CheckMask
 * assembles that and reads the listing's code column back line by line, and a third test picks
 * rows that the reduced set must refuse. The other tests write their own programs for operand
 * ranges, branch reach and the SRP warning. A Sandbox object takes the source, runs the assembler
 * and hands back exit code, output and files.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/e2e/quilla/QuillaRun.h"

// Every form of every mnemonic assembles to the bytes of the encoding tables, on both
// processor masks, and the operand range checks report their errors.

namespace quilla_e2e {
namespace {

// One row is one form, not one mnemonic: CALL has rows in both sets. A row must fill a single
// listing line, because CheckMask pairs rows with lines by position.
struct Case {
    const char* source;
    // Compared as text with the listing, so the digits are upper case and unseparated. `BTJRF
    // $,R1.3` is three bytes long, so its displacement is -3 and the last byte FD; the two bytes
    // of `JR $` give -2, or FE.
    const char* bytes;  // hexadecimal
    bool fullOnly;      // absent from the reduced instruction set (-v3, -v4)
};

// `$` is the address of the instruction itself, so a branch to `$` has the displacement
// minus the instruction's length.
const Case kCases[] = {
    // Arithmetic: every form with ADD, the first form with every mnemonic.
    {"ADD R1,R2", "0212", false}, {"ADD R1,@R2", "0312", false}, {"ADD R1,20h", "0420C1", false},
    {"ADD 20h,R1", "04C120", false}, {"ADD 20h,30h", "043020", false}, {"ADD R1,@20h", "0520C1", false},
    {"ADD 20h,@R1", "05C120", false}, {"ADD 20h,@30h", "053020", false}, {"ADD R1,#5", "06C105", false},
    {"ADD 20h,#5", "062005", false}, {"ADD R1,T:20h", "0420C1", false}, {"ADD R1,#T:5", "06C105", false},
    {"ADC R1,R2", "1212", false}, {"AND R1,R2", "5212", false}, {"CP R1,R2", "A212", false},
    {"OR R1,R2", "4212", false}, {"SBC R1,R2", "3212", false}, {"SUB R1,R2", "2212", false},
    {"TCM R1,R2", "6212", false}, {"TM R1,R2", "7212", false}, {"XOR R1,R2", "B212", false},
    // Bit logic and bit compare.
    {"BAND R1,R2.3", "6716C2", true}, {"BAND R1,20h.3", "671620", true}, {"BAND R1.3,R2", "6727C1", true},
    {"BAND 20h.3,R2", "672720", true}, {"BOR R1,R2.3", "0716C2", true}, {"BXOR R1,R2.3", "2716C2", true},
    {"LDB R1,R2.3", "4716C2", true}, {"LDB R1,T:20h.3", "471620", true}, {"BCP R1,R2.3", "1716C2", true},
    {"BCP R1,20h.3", "171620", true},
    // Bit set and bit test.
    {"BITC R1.3", "5716", true}, {"BITR R1.3", "7716", true}, {"BITS R1.3", "7717", true},
    {"BTJRF $,R1.3", "3716FD", true}, {"BTJRT $,R1.3", "3717FD", true},
    // Calls.
    {"CALL 1234h", "F61234", false}, {"CALL N:1234h", "F61234", false}, {"CALL @RR4", "F4C4", false},
    {"CALL @20h", "F420", false}, {"CALL #20h", "D420", true},
    // No operand.
    {"CCF", "EF", false}, {"DI", "8F", false}, {"EI", "9F", false}, {"ENTER", "1F", true},
    {"EXIT", "2F", true}, {"IDLE", "6F", false}, {"IRET", "BF", false}, {"NEXT", "0F", true},
    {"NOP", "FF", false}, {"RCF", "CF", false}, {"RET", "AF", false}, {"SB0", "4F", true},
    {"SB1", "5F", true}, {"SCF", "DF", false}, {"STOP", "7F", false}, {"WFI", "3F", true},
    // Single operand.
    {"CLR R1", "B0C1", false}, {"CLR 20h", "B020", false}, {"CLR @R1", "B1C1", false},
    {"CLR @20h", "B120", false}, {"COM R1", "60C1", false}, {"DA R1", "40C1", true},
    {"DEC R1", "00C1", false}, {"POP R1", "50C1", false}, {"PUSH R1", "70C1", false},
    {"RL R1", "90C1", false}, {"RLC R1", "10C1", false}, {"RR R1", "E0C1", false},
    {"RRC R1", "C0C1", false}, {"SRA R1", "D0C1", false}, {"SWAP R1", "F0C1", true},
    // Compare and jump, word increment, multiply and divide, decrement and jump, increment.
    {"CPIJE R1,@R2,$", "C221FD", true}, {"CPIJNE R1,@R2,$", "D221FD", true},
    {"DECW RR2", "80C2", true}, {"DECW 20h", "8020", true}, {"DECW @R2", "81C2", true},
    {"DECW @20h", "8120", true}, {"INCW RR2", "A0C2", true},
    {"DIV RR2,R1", "94C1C2", true}, {"DIV 20h,R1", "94C120", true}, {"DIV RR2,30h", "9430C2", true},
    {"DIV 20h,30h", "943020", true}, {"DIV RR2,@R1", "95C1C2", true}, {"DIV 20h,@R1", "95C120", true},
    {"DIV RR2,@30h", "9530C2", true}, {"DIV 20h,@30h", "953020", true}, {"DIV RR2,#5", "9605C2", true},
    {"DIV 20h,#5", "960520", true}, {"MULT RR2,R1", "84C1C2", true},
    {"DJNZ R1,$", "1AFE", true},
    {"INC R1", "1E", false}, {"INC 20h", "2020", false}, {"INC @R1", "21C1", false}, {"INC @20h", "2120", false},
    // Jumps.
    {"JP Z,1234h", "6D1234", false}, {"JP NZ,N:1234h", "ED1234", false}, {"JP C,1234h", "7D1234", false},
    {"JP EQ,1234h", "6D1234", false}, {"JP @RR4", "30C4", false}, {"JP @20h", "3020", false},
    {"JP N:1234h", "8D1234", false}, {"JP 1234h", "8D1234", false},
    {"JR Z,$", "6BFE", false}, {"JR $", "8BFE", false}, {"JR T,$", "8BFE", false}, {"JR ULT,$", "7BFE", false},
    // Loads.
    {"LD R3,#5", "3C05", false}, {"LD R1,R2", "18C2", false}, {"LD R1,20h", "1820", false},
    {"LD 20h,R1", "1920", false}, {"LD R1,@R2", "C712", false}, {"LD @R1,R2", "D712", false},
    {"LD 20h,30h", "E43020", false}, {"LD R1,@20h", "E520C1", false}, {"LD 20h,@R1", "E5C120", false},
    {"LD 20h,@30h", "E53020", false}, {"LD 3,#5", "E60305", false}, {"LD @R1,#5", "D6C105", false},
    {"LD @20h,#5", "D62005", false}, {"LD @20h,R1", "F5C120", false}, {"LD @R1,30h", "F530C1", false},
    {"LD @20h,30h", "F53020", false}, {"LD R1,#T:10h[R2]", "871210", false},
    {"LD #T:10h[R2],R1", "971210", false}, {"LD R1,#10h[R2]", "871210", false},
    {"LD #10h[R2],R1", "971210", false}, {"LD R1,#0[R2]", "C712", false},
    // Program and external memory.
    {"LDC R1,@RR2", "C312", false}, {"LDE R1,@RR2", "C313", false}, {"LDC @RR2,R1", "D312", false},
    {"LDC R1,#T:10h[RR2]", "E71210", false}, {"LDC #T:10h[RR2],R1", "F71210", false},
    {"LDC R1,#N:1234h[RR2]", "A7123412", false}, {"LDC #N:1234h[RR2],R1", "B7123412", false},
    {"LDC R2,#200[RR4]", "A724C800", false}, {"LDE R2,#200[RR4]", "A725C800", false},
    {"LDC R1,#0[RR2]", "C312", false}, {"LDC R1,1234h", "A7103412", false}, {"LDE 1234h,R1", "B7113412", false},
    {"LDCD R1,@RR2", "E212", false}, {"LDED R1,@RR2", "E213", false}, {"LDCI R1,@RR2", "E312", false},
    {"LDEI R1,@RR2", "E313", false}, {"LDCPD @RR2,R1", "F212", true}, {"LDEPD @RR2,R1", "F213", true},
    {"LDCPI @RR2,R1", "F312", true}, {"LDEPI @RR2,R1", "F313", true},
    // Word load.
    {"LDW RR2,RR4", "C4C4C2", true}, {"LDW RR2,20h", "C420C2", true}, {"LDW 20h,RR4", "C4C420", true},
    {"LDW 20h,30h", "C43020", true}, {"LDW RR2,@R4", "C5C4C2", true}, {"LDW RR2,@30h", "C530C2", true},
    {"LDW 20h,@R4", "C5C420", true}, {"LDW 20h,@30h", "C53020", true}, {"LDW RR2,#1234h", "C6C21234", true},
    {"LDW 20h,#1234h", "C6201234", true},
    // User stacks.
    {"POPUD R1,@R2", "92C2C1", true}, {"POPUD R1,@20h", "9220C1", true}, {"POPUD 20h,@R2", "92C220", true},
    {"POPUD 20h,@30h", "923020", true}, {"POPUI R1,@R2", "93C2C1", true},
    {"PUSHUD @R1,R2", "82C1C2", true}, {"PUSHUD @R1,30h", "82C130", true}, {"PUSHUD @20h,R2", "8220C2", true},
    {"PUSHUD @20h,30h", "822030", true}, {"PUSHUI @R1,R2", "83C1C2", true},
    // Register pointer.
    {"SRP #20h", "3120", true}, {"SRP0 #20h", "3122", true}, {"SRP1 #20h", "3121", true},
};

// Appends a pointer to order for each row it writes, so order[i] is the row behind the i-th
// statement. The caller passes an empty vector, as leftovers would shift that pairing. The
// pointers lead into kCases and stay valid after the return.
std::string Source(bool fullSet, std::vector<const Case*>& order) {
    std::string src = "        ASEG\n        ORG 100h\n";
    for (const Case& c : kCases) {
        if (!fullSet && c.fullOnly) continue;
        order.push_back(&c);
        src += std::string("        ") + c.source + "\n";
    }
    return src + "        END\n";
}

// fullSet has to agree with the processor mask in option: if it were true under a reduced mask,
// the full-only rows would be errors and the exit code check would end the function.
void CheckMask(const char* option, bool fullSet) {
    Sandbox box;
    std::vector<const Case*> order;
    box.Write("all.msa", Source(fullSet, order));
    Result r = box.Run({option, "all.msa", "-l", "all.lst"});
    ASSERT_EQ(r.code, 0) << r.out;
    auto columns = CodeColumns(box.Read("all.lst"));
    for (size_t i = 0; i < order.size(); ++i) {
        int line = static_cast<int>(i) + 3;
        EXPECT_EQ(columns[line], order[i]->bytes) << option << ": " << order[i]->source;
    }
}

TEST(QuillaInstructions, EveryFormOnTheFullSet) { CheckMask("-v0", true); }

TEST(QuillaInstructions, EveryFormOnTheReducedSet) { CheckMask("-v3", false); }

// Expects one Error[40] from each full-only mnemonic. CALL is held back because the reduced set
// knows the mnemonic and lacks only the `#20h` form, which is added at the end and must give
// Error[43] instead.
TEST(QuillaInstructions, FullSetMnemonicsAreUnknownInTheReducedSet) {
    Sandbox box;
    std::string src = "        ASEG\n";
    int expected = 0;
    std::set<std::string> seen;
    for (const Case& c : kCases) {
        // For a mnemonic without operands, such as ENTER, find returns npos and substr takes the
        // whole string.
        std::string mnemonic = std::string(c.source).substr(0, std::string(c.source).find(' '));
        // insert comes last, so only full-only mnemonics enter the set, and a repeat makes its
        // second member false. The ten DIV rows thus add one line and raise expected by one.
        if (!c.fullOnly || mnemonic == "CALL" || !seen.insert(mnemonic).second) continue;
        src += std::string("        ") + c.source + "\n";
        ++expected;
    }
    src += "        CALL #20h\n        END\n";
    box.Write("r.msa", src);
    Result r = box.Run({"-v4", "r.msa", "-E1000"});
    EXPECT_EQ(r.code, 2);
    // The search moves pos one past the start of each hit; otherwise find would return the same
    // hit for ever.
    size_t bad = 0, pos = 0;
    while ((pos = r.out.find("Error[40]: Bad instruction", pos)) != std::string::npos) ++bad, ++pos;
    EXPECT_EQ(bad, static_cast<size_t>(expected));
    EXPECT_NE(r.out.find("Error[43]: Illegal effective address"), std::string::npos);
    EXPECT_FALSE(box.Exists("r.r18"));
}

// Each bad operand is assembled alone, so the error of one case cannot stand in for that of
// another.
TEST(QuillaInstructions, OperandRangeErrors) {
    struct RangeCase {
        const char* source;
        // The number in the message's brackets. Zero is a real value, not a mark for no error: `LD
        // R1,` must report Error[0].
        int error;
    };
    // `JR 10h` stands at 100h and is two bytes long, so its displacement would be 10h - 102h =
    // -242, below the -128 of a signed byte. `LDC R1,#T:200[RR2]` fails because T: holds it to the
    // short form, which ends at 127, while `LDC R2,#200[RR4]` in the table above gets the long
    // form.
    const RangeCase cases[] = {
        {"LD R1,#300", 403},          {"LD 300,R1", 419},           {"BITC R1.8", 404},
        {"CALL #7", 424},             {"CALL #300", 423},           {"JP 70000h", 420},
        {"LDW RR2,#70000h", 430},     {"LDC R1,#N:1234h[RR0]", 429}, {"SRP #300", 431},
        {"CALL @21h", 422},           {"CALL @300", 421},           {"LD R1,#T:300[R2]", 425},
        {"LDC R1,#T:300[RR2]", 426},  {"LDC R1,#T:200[RR2]", 426},   {"LDC R1,#T:-129[RR2]", 426},  {"LDE R1,#-200[RR2]", 426},   {"LDE R1,#T:-129[RR2]", 426},
        {"LDC R1,#N:70000h[RR2]", 428}, {"LDC R1,70000h", 420},     {"JR 10h", 412},
        {"ADD R1,R2,R3", 43},         {"LD R1,", 0},
    };
    for (const RangeCase& c : cases) {
        Sandbox box;
        box.Write("e.msa", std::string("        ASEG\n        ORG 100h\n        ") + c.source + "\n        END\n");
        Result r = box.Run({"e.msa"});
        EXPECT_EQ(r.code, 2) << c.source << "\n" << r.out;
        // The closing bracket belongs to the search, so 43 is not satisfied by Error[430].
        EXPECT_NE(r.out.find("Error[" + std::to_string(c.error) + "]"), std::string::npos) << c.source << "\n" << r.out;
        EXPECT_FALSE(box.Exists("e.r18")) << c.source;
    }
}

TEST(QuillaInstructions, RelativeBranchLimits) {
    Sandbox box;
    box.Write("j.msa",
              "        ASEG\n        ORG 0\n        JR fwd\n        DS 127\nfwd:    NOP\n"
              "        JR far\n        DS 128\nfar:    NOP\n        END\n");
    Result r = box.Run({"j.msa", "-l", "j.lst"});
    EXPECT_EQ(r.code, 2);
    auto columns = CodeColumns(box.Read("j.lst"));
    EXPECT_EQ(columns[3], "8B7F");
    EXPECT_NE(r.out.find("\"j.msa\",6  Error[412]"), std::string::npos) << r.out;
}

// The low three bits of 23h, worth 3, are cleared to leave 20h, so the bytes equal those of `SRP
// #20h`. As a mere warning it keeps the exit code at 0.
TEST(QuillaInstructions, SrpWarnsAboutLowBits) {
    Sandbox box;
    box.Write("s.msa", "        ASEG\n        SRP #23h\n        END\n");
    Result r = box.Run({"s.msa", "-l", "s.lst"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("Warning[403]: Value of 3 LSB ignored. Set by assembler."), std::string::npos);
    EXPECT_EQ(CodeColumns(box.Read("s.lst"))[2], "3120");
}

}  // namespace
}  // namespace quilla_e2e
