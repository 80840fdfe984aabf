/*
 * Feeds small assembler programs to quilla, one fresh sandbox per program, and checks the exit
 * code, the messages and the listing. Every test goes through Assemble, which runs the tool and
 * fills an Assembled with the run result, the raw listing and a map from source line to code
 * bytes. Tests then look up bytes by line number, or search the messages and listing with Has and
 * Count when the exact layout matters or when the lines come from a macro. Since the line numbers
 * are those of the source string, inserting a line into a program shifts each lookup below it.
 * Many tests loop over a table of faulty snippets, each with the message it must cause.
 */
#include <gtest/gtest.h>

#include "tests/e2e/quilla/QuillaRun.h"

// Directives, expressions and operators, modules and segments, macros, repeat blocks,
// conditional assembly and the preprocessor, each with its errors.

namespace quilla_e2e {
namespace {

// Plain, case-sensitive substring search, so the blanks and line breaks in an expected listing
// line must match exactly.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Moves on by one character after a hit, so overlapping matches count separately: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

// What one run of quilla left behind, copied out of the sandbox so that it outlives it.
struct Assembled {
    // Holds the exit code and the output. In these tests 0 goes with no message or with warnings
    // only, 2 with ordinary errors and 3 with graver ones such as a missing include file.
    Result run;
    // Holds at most eight hexadecimal digits, four bytes, for each line. Lines numbered like 10.1,
    // which come from macro expansion, are left out by CodeColumns. Reading a line that is absent
    // through operator[] inserts an empty string, so comparing with "" passes both for a line
    // without code and for one not listed.
    std::map<int, std::string> code;
    std::string list;
};

// Writes the source as s.msa and asks for the listing s.lst. Both names are part of what tests
// expect: messages start with "s.msa", page titles show "s", and one input includes its own file
// by that name. Options in `extra` follow the fixed arguments.
Assembled Assemble(const std::string& source, std::vector<std::string> extra = {}) {
    Sandbox box;
    box.Write("s.msa", source);
    std::vector<std::string> args{"s.msa", "-l", "s.lst"};
    args.insert(args.end(), extra.begin(), extra.end());
    Assembled a;
    // The listing exists only once the tool has run, so this must come before Read, and Read
    // before CodeColumns.
    a.run = box.Run(args);
    a.list = box.Read("s.lst");
    a.code = CodeColumns(a.list);
    return a;
}

// Each expression becomes the operand of its own DD, whose four bytes exactly fill the eight
// digits of the code column, highest byte first.
TEST(QuillaSource, OperatorsAndPrecedence) {
    struct Case {
        const char* expr;
        const char* value;
    };
    // Results are 32 bits wide. Division truncates toward zero (-7/2 gives -3, FFFFFFFD), SHR
    // shifts in zeros (-1 SHR 28 gives 0000000F), and a shift count wraps at 32, so 1 SHL 33
    // equals 1 SHL 1. UGT and ULT read -1 as the largest number. A string <> yields the sign of
    // the comparison, -1 for "ab" against "ac". The DATE rows are constants, so they hold only
    // while the tool reports a fixed day, the same one the header in ListFileAndCrossReference
    // shows.
    const Case cases[] = {
        {"1+2*3", "00000007"},      {"(1+2)*3", "00000009"},   {"10-2-3", "00000005"},
        {"7/2", "00000003"},        {"-7/2", "FFFFFFFD"},      {"7 MOD 4", "00000003"},
        {"7 % 4", "00000003"},      {"-1 SHR 28", "0000000F"}, {"1 SHL 33", "00000002"},
        {"1 << 4", "00000010"},     {"256 >> 4", "00000010"},  {"3 UGT -1", "00000000"},
        {"3 GT -1", "00000001"},    {"3 ULT -1", "00000001"},  {"2 < 3", "00000001"},
        {"3 <= 3", "00000001"},     {"4 >= 5", "00000000"},    {"3 > 2", "00000001"},
        {"3 == 3", "00000001"},     {"3 = 3", "00000001"},     {"3 <> 3", "00000000"},
        {"3 != 4", "00000001"},     {"3 EQ 4", "00000000"},    {"3 NE 4", "00000001"},
        {"NOT 0", "00000001"},      {"!5", "00000000"},        {"~0", "FFFFFFFF"},
        {"BINNOT 1", "FFFFFFFE"},   {"5 AND 0", "00000000"},   {"5 && 2", "00000001"},
        {"0 OR 2", "00000001"},     {"0 || 0", "00000000"},    {"1 XOR 1", "00000000"},
        {"6 & 3", "00000002"},      {"6 BINAND 3", "00000002"}, {"6 | 3", "00000007"},
        {"6 BINOR 3", "00000007"},  {"6 ^ 3", "00000005"},     {"6 BINXOR 3", "00000005"},
        {"LOW 1234h", "00000034"},  {"HIGH 1234h", "00000012"}, {"BYTE2 123456h", "00000034"},
        {"BYTE3 123456h", "00000012"}, {"LWRD 12345678h", "00005678"}, {"HWRD 12345678h", "00001234"},
        {"(\"ab\" = \"ab\")", "00000001"}, {"(\"ab\" <> \"ac\")", "FFFFFFFF"}, {"(\"b\" <> \"a\")", "00000001"},
        {"DATE 6", "0000005A"},     {"DATE 5", "0000000B"},    {"DATE 4", "0000001C"},
        {"12h", "00000012"},        {"12H", "00000012"},       {"1010b", "0000000A"},
        {"777q", "000001FF"},       {"777o", "000001FF"},      {"99d", "00000063"},
        {"0x1F", "0000001F"},       {"H'FF", "000000FF"},      {"B'0101", "00000005"},
        {"'A'", "00000041"},        {"100L", "00000064"},
    };
    std::string src = "        ASEG\n";
    for (const Case& c : cases) src += std::string("        DD ") + c.expr + "\n";
    Assembled a = Assemble(src + "        END\n", {"-c#"});
    EXPECT_EQ(a.run.code, 0) << a.run.out;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(a.code[static_cast<int>(i) + 2], cases[i].value) << cases[i].expr;
}

// Pins both the messages and the values that replace a failed operation: division by zero yields
// all ones and is only a warning, while 7 MOD 0 yields zero. The exit code 2 comes from the other
// three lines.
TEST(QuillaSource, ExpressionDiagnostics) {
    Assembled a = Assemble("        ASEG\n        DD 7/0\n        DD 7 MOD 0\n        DD DATE 7\n        DB 0FF\n"
                           "        DB 0x\n        END\n");
    EXPECT_EQ(a.run.code, 2);
    EXPECT_EQ(a.code[2], "FFFFFFFF");
    EXPECT_EQ(a.code[3], "00000000");
    EXPECT_TRUE(Has(a.run.out, "\"s.msa\",2  Warning[14]: Division by zero")) << a.run.out;
    // Reported once, at its own line, though the expression is solved again for the object.
    EXPECT_TRUE(Has(a.run.out, "\"s.msa\",4  Error[48]: Value out of range '1-6'")) << a.run.out;
    // Has would also accept a message printed twice, so the number of occurrences is checked
    // separately.
    EXPECT_EQ(Count(a.run.out, "Error[48]"), 1u) << a.run.out;
    EXPECT_TRUE(Has(a.run.out, "\"s.msa\",5  Error[6]: Bad constant")) << a.run.out;
    EXPECT_TRUE(Has(a.run.out, "Error[7]: Hexadecimal constant without digits")) << a.run.out;
}

// The first program shows that SET may redefine a name, x going from 1 to 2, that = works on an
// earlier EQU (5*2 is 0A), and that a label takes the address set by ORG.
TEST(QuillaSource, SymbolsAndTheirErrors) {
    Assembled ok = Assemble(
        "        ASEG\nx       SET 1\nx       SET x+1\n        DB x\ny       EQU 5\nz       = y*2\n"
        "        DB z\n        ORG 40h\nlab:    DB lab\n        END\n");
    EXPECT_EQ(ok.run.code, 0) << ok.run.out;
    EXPECT_EQ(ok.code[4], "02");
    EXPECT_EQ(ok.code[7], "0A");
    EXPECT_EQ(ok.code[9], "40");
    struct Case {
        const char* source;
        const char* text;
    };
    // The snippets are placed between ASEG and END. A null text marks the one row that must
    // assemble without error: ORG may use a name that EQU defines only on the next line.
    const Case cases[] = {
        {"x:      NOP\nx:      NOP\n", "Error[42]: Duplicate label:'x'"},
        {"        DB nowhere\n", "Error[50]: Undefined symbol:'nowhere'"},
        {"        EXTERN e\n        PUBLIC e\n", "Error[51]: Can't be both PUBLIC and EXTERN"},
        {"        PUBLIC e:CODE\n", "Error[44]: ',' expected"},
        {"        EXTERN e\ne       SET 1\n", "Error[62]: Illegal operation on extern or public symbol"},
        {"        EQU 5\n", "Error[41]: Bad label"},
        {"        FOO 5\n", "Error[40]: Bad instruction"},
        {"        PUBLIC never\n", "Error[67]: Public 'never' did not appear in label field"},
        {"        LSTOUT x\n", "Error[61]: '+' or '-' expected"},
        {"        LIMIT 5,0,3,\"five\"\n", "Error[70]: Limit exceeded: 'five', value is: 5 (decimal)"},
        {"        DB 1 2\n", "Error[0]: Invalid syntax"},
        {"        DB\"a\"\n", "Error[0]: Invalid syntax"},
        {"        SFR s\n", "Error[65]: '=' expected"},
        {"        ORG later\nlater   EQU 5\n", nullptr},
    };
    for (const Case& c : cases) {
        Assembled a = Assemble(std::string("        ASEG\n") + c.source + "        END\n");
        if (!c.text) {
            EXPECT_EQ(a.run.code, 0) << c.source << a.run.out;
            // A null text must not reach Has, which would build a std::string from it.
            continue;
        }
        EXPECT_EQ(a.run.code, 2) << c.source << a.run.out;
        EXPECT_TRUE(Has(a.run.out, c.text)) << c.source << "\n" << a.run.out;
    }
}

TEST(QuillaSource, SpecialFunctionRegisters) {
    Assembled a = Assemble(
        "        ASEG\n        SFRTYPE s1 READ,BYTE = 20h\n        SFRTYPE s2 BYTE = 21h\n"
        "        SFRTYPE s3 READ,WRITE,BYTE,WORD = 22h\n        ADD s1,R1\n        LDW s3,RR2\n"
        "        LD R1,s1\n        CONST SFR s4 = 23h\n        LD s4,R1\n        END\n");
    EXPECT_EQ(a.run.code, 2) << a.run.out;
    EXPECT_TRUE(Has(a.run.out, "\"s.msa\",3  Warning[400]: SFR neither defined as READ nor WRITE"));
    // This warning must be absent, even though the CONST SFR line names no size.
    EXPECT_TRUE(Has(a.run.out, "Warning[402]: No SFR size attribute defined, using default (byte)") ==
                false);
    // Warnings and errors are numbered separately: 401 is one message as a warning and another as
    // an error, so the expected text has to include the word in front of the number.
    EXPECT_TRUE(Has(a.run.out, "\"s.msa\",4  Warning[401]: More than one SFR size attribute defined"));
    EXPECT_TRUE(Has(a.run.out, "\"s.msa\",5  Error[401]: Accessing SFR incorrectly")) << a.run.out;
    EXPECT_TRUE(Has(a.run.out, "\"s.msa\",6  Error[402]: Accessing SFR using incorrect size")) << a.run.out;
    EXPECT_TRUE(Has(a.run.out, "\"s.msa\",9  Error[401]")) << a.run.out;
    EXPECT_EQ(a.code[7], "1820");
}

// Covers the choice among IF, ELSEIF and ELSE, and nesting inside both a taken and a skipped
// branch.
TEST(QuillaSource, ConditionalAssembly) {
    Assembled a = Assemble(
        "        ASEG\n        IF 0\n        DB 1\n        ELSEIF 1\n        DB 2\n        ELSE\n        DB 3\n"
        "        ENDIF\n        IF 1\n        IF 0\n        DB 4\n        ELSE\n        DB 5\n        ENDIF\n"
        "        ELSE\n        IF 1\n        DB 6\n        ENDIF\n        ENDIF\n        END\n");
    EXPECT_EQ(a.run.code, 0) << a.run.out;
    EXPECT_EQ(a.code[5], "02");
    EXPECT_EQ(a.code[13], "05");
    EXPECT_EQ(a.code[3], "");
    EXPECT_EQ(a.code[17], "");
    // The second ELSE and the second ENDIF have no open IF to belong to, and each gets its own
    // message in a single run.
    Assembled e = Assemble("        ASEG\n        IF 0\n        ELSE\n        ELSE\n        ENDIF\n        ENDIF\n        END\n");
    EXPECT_EQ(e.run.code, 2);
    EXPECT_TRUE(Has(e.run.out, "Error[58]: ELSE without IF"));
    EXPECT_TRUE(Has(e.run.out, "Error[59]: ENDIF without IF"));
    Assembled open = Assemble("        ASEG\n        IF 1\n        END\n");
    EXPECT_TRUE(Has(open.run.out, "Error[57]: Unbalanced conditional assembly directives")) << open.run.out;
}

// One program mixes macros, predefined names and conditions; the lookups below use its physical
// line numbers, with directive lines counted.
TEST(QuillaSource, Preprocessor) {
    Assembled a = Assemble(
        "SELF    EQU 3\n#define ONE 1\n#define ADD2(a,b) ((a)+(b))\n#define SELF SELF+1\n        ASEG\n        DB ADD2(ONE, 2)\n"
        "#ifdef __LINE__\n        DB __LINE__\n#endif\n#undef ONE\n#ifndef ONE\n        DB 9\n#endif\n"
        "#if defined(ADD2) && (__TID__ == 2048) && (__VER__ == 230)\n        DB 8\n#elif 1\n        DB 7\n#else\n"
        "        DB 6\n#endif\n#if UNKNOWN\n        DB 5\n#endif\n#message \"hello\"\n        DB SELF\n"
        "        END\n");
    EXPECT_EQ(a.run.code, 0) << a.run.out;
    EXPECT_EQ(a.code[6], "03");
    EXPECT_EQ(a.code[8], "08");
    EXPECT_EQ(a.code[12], "09");
    EXPECT_EQ(a.code[15], "08");
    EXPECT_EQ(a.code[17], "");
    EXPECT_EQ(a.code[22], "");
    // SELF is replaced once by SELF+1, and the inner SELF is left for the assembler, where it is
    // the label equal to 3; hence 4 and the recursion warning.
    EXPECT_EQ(a.code[25], "04");
    EXPECT_TRUE(Has(a.run.out, "#message: hello\n"));
    EXPECT_TRUE(Has(a.run.out, "Warning[12]: Recursive macro"));
    EXPECT_TRUE(Has(a.run.out, "Warning[4]: Macro or define expected"));
    // With these two options __TID__ is 0811h instead of the 2048 (0800h) that the program above
    // relies on.
    Assembled tid = Assemble("        ASEG\n        DW __TID__\n        END\n", {"-v1", "-un"});
    EXPECT_EQ(tid.code[2], "0811");
    struct Case {
        const char* source;
        const char* text;
        int code;
    };
    // The exit code is listed per row because related mistakes differ: too few macro parameters
    // end with 2, too many with 3.
    const Case cases[] = {
        {"#define P(a,a) a\n", "Error[22]: Macro parameter 'a' redefined", 2},
        {"#define P(a b) a\n", "Error[23]: ',' or ')' expected", 2},
        {"#define P(a)x\n", "Error[10]: Space or tab expected", 2},
        {"#error stop here\n", "Error[25]: #error 'stop here'.", 3},
        {"#if 1\n#else\n#else\n#endif\n", "Error[24]: Unmatched #else, #endif or #elif", 3},
        {"#endif\n", "Error[24]", 3},
        {"#foo\n", "Error[18]: No such pre-processor command: 'foo'", 2},
        {"#undef X Y\n", "Error[19]: Unexpected token found in pre-processor line", 2},
        {"#message hello\n", "Error[0]: Invalid syntax", 2},
        {"#include nothing\n", "Error[3]: Invalid #include file name", 3},
        {"#include \"nothing.inc\"\n", "Error[2]: Failed to open #include file 'nothing.inc'", 3},
        {"#if 1\n", "Error[14]: Missing #endif", 3},
        {"#define M(a,b) a\n        DB M(1)\n", "Error[32]: Macro 'M' called with too few parameters", 2},
        {"#define M(a,b) a\n        DB M(1,2,3)\n", "Error[31]: Macro 'M' called with too many parameters", 3},
    };
    for (const Case& c : cases) {
        Assembled e = Assemble(std::string("        ASEG\n") + c.source + "        NOP\n        END\n");
        EXPECT_EQ(e.run.code, c.code) << c.source << e.run.out;
        EXPECT_TRUE(Has(e.run.out, c.text)) << c.source << "\n" << e.run.out;
    }
    // The same doubled #else that ends with code 3 in the table is accepted under -d.
    Assembled relaxed = Assemble("        ASEG\n#if 1\n#else\n#else\n#endif\n        NOP\n        END\n", {"-d"});
    EXPECT_EQ(relaxed.run.code, 0) << relaxed.run.out;
}

// Expanded lines are numbered call line, dot, position in the body, so they never enter the code
// map and must be found in the listing text.
TEST(QuillaSource, Macros) {
    Assembled a = Assemble(
        "        ASEG\nldi     MACRO reg,val\n        LD reg,#val\n        DB _args\n        ENDM\n"
        "cnt     MACRO\n        LOCAL here\nhere:   DB here\n        ENDM\n        ldi R3,5\n        ldi R4,<1>\n"
        "        cnt\n        cnt\n        MACRO ops\n        DB \\?,\\0\n        ENDM\n        ops 7,8\n        END\n");
    EXPECT_EQ(a.run.code, 0) << a.run.out;
    EXPECT_TRUE(Has(a.list, "   10.1  0000 3C05             LD R3,#5\n")) << a.list;
    // _args is the number of arguments in the call, two for "ldi R3,5".
    EXPECT_TRUE(Has(a.list, "   10.2  0002 02               DB _args\n")) << a.list;
    // The angle brackets only group the argument; they are gone from the expansion, which loads a
    // plain 1.
    EXPECT_TRUE(Has(a.list, "   11.1  0003 4C01")) << a.list;
    // LOCAL gives each expansion its own `here`. The two calls to cnt place it at 0006 and 0007;
    // one shared label would be reported as a duplicate.
    EXPECT_TRUE(Has(a.list, "0006 06       here:   DB here")) << a.list;
    EXPECT_TRUE(Has(a.list, "0007 07       here:   DB here")) << a.list;
    // In the form with the name after MACRO, \? becomes the argument count, written as 0002, and
    // \0 becomes the first argument, 7.
    EXPECT_TRUE(Has(a.list, "0008 0207             DB 0002,7")) << a.list;
    struct Case {
        const char* source;
        const char* text;
        int code;
    };
    // An unclosed MACRO takes in the END that the loop appends, so the tool meets the end of the
    // file instead. The stack rows cover an operator with nothing to pop and one that needs two
    // values but finds only one.
    const Case cases[] = {
        {"        ENDM\n", "Error[37]: ENDM or EXITM not in macro", 3},
        {"        EXITM\n", "Error[37]: ENDM or EXITM not in macro", 2},
        {"        LOCAL x\n", "Error[77]: LOCALs not allowed in this context, ('x')", 2},
        {"m       MACRO\n        DB \\0\n        ENDM\n        m\n", "Error[95]: Invalid macro operator '\\0'", 2},
        {"m       MACRO\n        NOP\n", "Error[4]: Unexpected end of file encountered", 3},
        {"m       MACRO\n        m\n        ENDM\n        m\n", "Error[29]: Too deep macro nesting (max is 100)", 3},
        {"        MACRO m\n        DB \\-\n        ENDM\n        m\n", "Error[92]: Empty macro stack", 2},
        {"        MACRO m\n        DB \\L5\\-\n        ENDM\n        m\n",
         "Error[94]: Attempt to access out-of-stack value", 2},
        {"        MACRO m\n        DB \\A\n        ENDM\n        m\n", "Error[92]: Empty macro stack", 2},
        {"m       MACRO\n        IF 1\n        ENDM\n        m\n", "Error[57]", 3},
    };
    for (const Case& c : cases) {
        Assembled e = Assemble(std::string("        ASEG\n") + c.source + "        NOP\n        END\n");
        EXPECT_EQ(e.run.code, c.code) << c.source << e.run.out;
        EXPECT_TRUE(Has(e.run.out, c.text)) << c.source << "\n" << e.run.out;
    }
    // EXITM leaves the macro while its IF is still open. Exit code 0 shows that the open IF is
    // dropped with the expansion, and byte 03 directly after 01 shows that DB 2 was not assembled.
    Assembled exitm = Assemble(
        "        ASEG\nm       MACRO\n        DB 1\n        IF 1\n        EXITM\n        ENDIF\n        DB 2\n"
        "        ENDM\n        m\n        DB 3\n        END\n");
    EXPECT_EQ(exitm.run.code, 0) << exitm.run.out;
    EXPECT_TRUE(Has(exitm.list, "0000 01")) << exitm.list;
    EXPECT_TRUE(Has(exitm.list, "0001 03")) << exitm.list;
}

TEST(QuillaSource, DiagnosticInAMacroShowsTheCall) {
    Assembled a = Assemble("        ASEG\nm       MACRO v\n        LD R1,#v\n        ENDM\n        m 300\n        ALIGN 3,0AAh\n"
                           "        NOP\n        END\n");
    EXPECT_EQ(a.run.code, 2);
    EXPECT_TRUE(Has(a.run.out, "\n        LD R1,#300\n----------^\n\"s.msa\",5  Error[403]: Number out of range. Valid range "
                               "is -128 (-0x80) to 255 (0xFF).\n\n        m 300\n--------^\n\"s.msa\",5 <- macro line "
                               "location\n"))
        << a.run.out;
    EXPECT_TRUE(Has(a.list, "\"s.msa\",5 <- macro line location\n")) << a.list;
    // The padding of an alignment with a fill value holds that value.
    EXPECT_TRUE(Has(a.list, "    6    0002 000000AA*        ALIGN 3,0AAh\n")) << a.list;
    // The operand of ALIGN is a power of two: 3 means a multiple of 8, so the padding runs from
    // 0002 to 0007 and NOP lands at 0008. The load that failed still took its two bytes.
    EXPECT_TRUE(Has(a.list, "    7    0008 FF               NOP\n")) << a.list;
}

// \L pushes a number and \+ adds the two on top, so 12 and 30 appear as the decimal 0042, which is
// byte 2A. \@ counts the expansions, 0000 for the first call and 0001 for the second.
TEST(QuillaSource, MacroOperatorsAndTrace) {
    Assembled a = Assemble(
        "        ASEG\n        MACRO ops\n        DB \\L12.\\L30\\+,\\@\n        ENDM\n        ops\n        ops\n"
        "NOP     DB 5\n        END\n",
        {"-B"});
    EXPECT_EQ(a.run.code, 0) << a.run.out;
    EXPECT_TRUE(Has(a.list, "    5.1  0000 2A00             DB 0042,0000\n")) << a.list;
    EXPECT_TRUE(Has(a.list, "    6.1  0002 2A01             DB 0042,0001\n")) << a.list;
    EXPECT_TRUE(Has(a.list, "    7    0004 05       NOP     DB 5\n")) << a.list;  // a label in the first column
    // The trace block opens with a frame 78 characters wide: a plus, 36 blanks, the three letters
    // of the name, 37 blanks and a plus.
    EXPECT_TRUE(Has(a.list, std::string(78, '+') + "\n+" + std::string(36, ' ') + "ops" + std::string(37, ' ') +
                                "+\nArguments:\nData to be expanded:\n"))
        << a.list;
    EXPECT_TRUE(Has(a.list, "Data stored during macro recording:\n        DB \\L12.\\L30\\+,\\@\n        ENDM\n"))
        << a.list;
    EXPECT_TRUE(Has(a.list, "End of 'ops'")) << a.list;
}

// All rows form the body of one macro, so a single call with the arguments abc and 7 expands them
// together, one listing line per row.
TEST(QuillaSource, MacroOperatorTable) {
    struct Case {
        const char* body;
        const char* bytes;
    };
    // The value on top is the left operand: \L2\L9\- gives 9-2 and \L4\L20\/ gives 20/4. The \"
    // operator takes the argument index from the top, then the first and the last character: 0, 1,
    // 3 copies "abc", while 0, 2, 1 runs backwards and yields "ba". \% with 0 gives the length of
    // "abc", 3.
    const Case cases[] = {
        {"DB \\?", "02"},           {"DB \\L5\\L7\\+", "0C"},  {"DB \\L2\\L9\\-", "07"},
        {"DB \\L4\\L20\\/", "05"},  {"DB \\L3\\L4\\*", "0C"},  {"DB \\L1\\L2\\A", "01"},
        {"DB \\L5\\D", "04"},       {"DB \\L5\\I", "06"},      {"DB \\L6\\U", "06"},
        {"DB \\L8\\.", "08"},       {"DB \\L9\\<", "09"},      {"DB \\L0\\%", "03"},
        {"DB \"\\L3\\L1\\L0\\\"\"", "616263"}, {"DB \\1", "07"}, {"DB \\L5\\N+10", "05"},
        {"DB \"\\L1\\L2\\L0\\\"\"", "6261"},
    };
    std::string src = "        ASEG\n        MACRO ops\n";
    for (const Case& c : cases) src += std::string("        ") + c.body + "\n";
    src += "        ENDM\n        ops abc,7\n        END\n";
    Assembled a = Assemble(src);
    EXPECT_EQ(a.run.code, 0) << a.run.out;
    size_t n = sizeof cases / sizeof cases[0];
    for (size_t i = 0; i < n; ++i) {
        // The call stands on line n + 4, after ASEG, MACRO, n body lines and ENDM. With 16 rows
        // the first tag is "20.1". The three blanks fill the five-column number field only while n
        // + 4 has two digits.
        std::string tag = "   " + std::to_string(n + 4) + "." + std::to_string(i + 1);
        tag.resize(9, ' ');
        // The leading line break ties the tag to the start of a listing line.
        size_t at = a.list.find("\n" + tag.substr(tag.size() - 9));
        ASSERT_NE(at, std::string::npos) << cases[i].body << "\n" << a.list;
        // The code column starts 14 characters into the line, plus one for the line break at which
        // the match begins.
        std::string code = a.list.substr(at + 15, 8);
        while (!code.empty() && code.back() == ' ') code.pop_back();
        EXPECT_EQ(code, cases[i].bytes) << cases[i].body;
    }
}

// Covers a count of zero, repetition over characters and over items, nesting, and the ways a block
// can be left unbalanced.
TEST(QuillaSource, RepeatBlocks) {
    Assembled a = Assemble(
        "        ASEG\n        REPT 0\n        DB 1\n        ENDR\n        REPTC ch, abc\n        DB 'ch'\n        ENDR\n"
        "        REPTI v,1,\"2,3\",4\n        DB v\n        ENDR\n        REPT 3\n        REPT 2\n        DB 9\n"
        "        ENDR\n        ENDR\n        END\n");
    EXPECT_EQ(a.run.code, 0) << a.run.out;
    // The outer block repeats three times and the inner one twice, so byte 09 must be listed six
    // times.
    const size_t nines = Count(a.list, " 09 ");
    // The blank after the comma in "ch, abc" is itself a character to repeat over, so this loop
    // runs four times and emits four bytes.
    EXPECT_EQ(Count(a.list, "DB ' '"), 1u) << a.list;
    EXPECT_TRUE(Has(a.list, "DB 'a'")) << a.list;
    EXPECT_TRUE(Has(a.list, "DB 'c'")) << a.list;
    // A quoted item keeps its comma and loses its quotes. Four bytes from REPTC and one from the
    // item 1 come before it, hence address 0005.
    EXPECT_TRUE(Has(a.list, "0005 0203             DB 2,3")) << a.list;
    EXPECT_EQ(nines, 6u) << a.list;
    EXPECT_EQ(a.code[3], "");
    Assembled e = Assemble("        ASEG\n        ENDR\n        REPT -1\n        ENDR\n        END\n");
    EXPECT_EQ(e.run.code, 2);
    EXPECT_TRUE(Has(e.run.out, "Error[68]: End of block-repeat without start"));
    EXPECT_TRUE(Has(e.run.out, "Error[74]: Expression must yield non-negative result"));
    // Without END the file runs out inside the block, a code 3 error; the next program has an END
    // inside the block and gets a different message.
    Assembled open = Assemble("        ASEG\n        REPT 2\n        NOP\n");
    EXPECT_EQ(open.run.code, 3);
    EXPECT_TRUE(Has(open.run.out, "Error[76]: End of repeat directive is missing")) << open.run.out;
    Assembled end = Assemble("        ASEG\n        REPT 2\n        NOP\n        END\n");
    EXPECT_TRUE(Has(end.run.out, "Error[75]: Repeat directive unbalanced")) << end.run.out;
}

// The NOP after END must be ignored, or it would stand outside any module's end.
TEST(QuillaSource, ModulesAndSegments) {
    Assembled two = Assemble(
        "        MODULE one\n        RSEG CODE\n        NOP\n        ENDMOD\n        MODULE empty\n        ENDMOD\n"
        "        NAME three\n        RSEG DATA:DATA(1)\n        DB 1\n        END\n        NOP\n");
    EXPECT_EQ(two.run.code, 0) << two.run.out;
    EXPECT_TRUE(Has(two.run.out, "Warning[17]: Empty module 'empty', module skipped")) << two.run.out;
    // The empty module is skipped with a warning but still counted.
    EXPECT_TRUE(Has(two.run.out, "\nModules:   3\n")) << two.run.out;
    struct Case {
        const char* source;
        const char* text;
        int code;
    };
    // These sources are passed on as they stand, without an added ASEG or END, because their
    // absence or position is what several rows test. In the overlap row, DB 1,2 fills addresses 0
    // and 1 and the second ORG returns to 1.
    const Case cases[] = {
        {"        ASEG\n        NOP\n", "Error[4]: Unexpected end of file encountered", 3},
        {"        ENDMOD\n        END\n", "Error[39]: END before start of module", 2},
        {"        MODULE a\n        MODULE b\n        END\n", "Error[73]: End-of-module missing", 2},
        {"        RSEG C1\n        COMMON C1\n        END\n", "Error[100]: Duplicate segment definitions", 2},
        {"        RSEG C1:FOO\n        END\n", "Error[46]: Segment type expected", 2},
        {"        RSEG 5\n        END\n", "Error[47]: Segment name expected", 2},
        {"        ASEG\n        ORG 0\n        DB 1,2\n        ORG 1\n        DB 3\n        END\n",
         "Error[90]: Different parts of ASEG have overlapping code", 2},
        {"        ASEG\n        ORG nowhere\n        NOP\n        END\n", "Error[52]", 2},
        {"        ASEG\n        ALIGN 9\n        END\n", "Error: Alignment expression out of range [0-8]", 2},
        {"        RSEG C1\n        DS later\n        DS rel\nrel:    NOP\nlater   EQU 2\n        END\n",
         "Error[53]: Expression must be absolute", 2},
    };
    for (const Case& c : cases) {
        Assembled e = Assemble(c.source);
        EXPECT_EQ(e.run.code, c.code) << c.source << e.run.out;
        EXPECT_TRUE(Has(e.run.out, c.text)) << c.source << "\n" << e.run.out;
    }
    Assembled seg = Assemble("        RSEG CODE\nx:      NOP\n        ALIGN 2\ny:      NOP\n        EVEN\nz:      DS 3\n"
                             "        ASEG\n        ORG 10h\n        DB SIZEOF CODE\n        END\n");
    EXPECT_EQ(seg.run.code, 0) << seg.run.out;
    // ALIGN 2 moves from 0001 to the next multiple of 4; EVEN then moves from 0005 to 0006.
    EXPECT_TRUE(Has(seg.list, "0004 FF       y:      NOP")) << seg.list;
    EXPECT_TRUE(Has(seg.list, "0006          z:      DS 3")) << seg.list;
    // Dots stand for a byte that is not yet known: the size of a relocatable segment is not
    // settled while this file is being assembled.
    EXPECT_TRUE(Has(seg.list, "0010 ..")) << seg.list;
}

// Checks the layout of the header, the cross-reference tables and the closing summary, where even
// trailing blanks count.
TEST(QuillaSource, ListFileAndCrossReference) {
    Assembled a = Assemble(
        "#define DEF 2\n        NAME lst\n        EXTERN ext, unused\n        PUBLIC pub\n        RSEG CODE\n"
        "pub:    LDW RR2,#1234h\n        JP ext\n        DW DEF\n        END\n",
        {"-xDI", "-c#", "-cO"});
    EXPECT_EQ(a.run.code, 0) << a.run.out;
    EXPECT_TRUE(Has(a.list, "#     Norvik Systems Samsung SAM8 Assembler V2.11D/DOS 28/Nov/1990  13:37:00  #\n"))
        << a.list;
    EXPECT_TRUE(Has(a.list, "#           Target option =  SAM8  (CPU1)"));
    EXPECT_TRUE(Has(a.list, "    6    0000 C6C21234 pub:    LDW RR2,#1234h\n"));
    // The opcode is known but the address of an external symbol is not, so its two bytes are
    // listed as dots.
    EXPECT_TRUE(Has(a.list, "    7    0004 8D....           JP ext\n"));
    EXPECT_TRUE(Has(a.list, "DEF                  #define, value: 2, line:         1          8\n"));
    EXPECT_TRUE(Has(a.list, "NOP                  MNEMONIC \n"));
    EXPECT_TRUE(Has(a.list, "CODE                CODE  \tREL \n")) << a.list;
    EXPECT_TRUE(Has(a.list, "ext                 ABS    CONST EXT [000] UNTYP.            Solved Extern \n")) << a.list;
    // An external name that is declared but not used is marked unref, where `ext` has a number.
    EXPECT_TRUE(Has(a.list, "unused              ABS    CONST EXT [unref] UNTYP.            Solved Extern \n")) << a.list;
    EXPECT_TRUE(Has(a.list, "pub                 REL    CONST PUB UNTYP.       CODE       0 \n")) << a.list;
    EXPECT_TRUE(Has(a.list, "##############################\n#        Errors:   0         #\n") ||
                Has(a.list, "#          CRC:"))
        << a.list;
    // Four bytes from LDW, three from JP and two from DW make nine; the dotted ones count too.
    EXPECT_TRUE(Has(a.list, "#          Bytes: 9          #\n")) << a.list;
    // By default a line shows four bytes, and an asterisk marks that more follow. With -cO, as in
    // the next run, the asterisk is gone and the rest continues on a line below.
    Assembled longCode = Assemble("        ASEG\n        DB 1,2,3,4,5,6\n        END\n");
    EXPECT_TRUE(Has(longCode.list, "0000 01020304*        DB 1,2,3,4,5,6\n")) << longCode.list;
    Assembled several = Assemble("        ASEG\n        DB 1,2,3,4,5,6\n        END\n", {"-cO"});
    EXPECT_TRUE(Has(several.list, "0000 01020304         DB 1,2,3,4,5,6\n              0506\n")) << several.list;
}

TEST(QuillaSource, DeclareAndLongLines) {
    Assembled a = Assemble(
        "        ASEG\nlabel:  DB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30\n"
        "        DECLARE cnt, 5\n        LD Rcnt,#cnt\n        END\n");
    EXPECT_EQ(a.run.code, 0) << a.run.out;
    // The declared name is replaced inside Rcnt as well as after the number sign, so the line
    // becomes LD R5,#5. In the listing of the Macros test, LD R3,#5 is 3C05 in the same way.
    EXPECT_EQ(a.code[4], "5C05");
    // A long source line is broken after a comma and continued under the DB, 31 columns in: 23
    // columns of line number, address and code plus the 8 of the label field.
    EXPECT_TRUE(Has(a.list, "    2    0000 01020304*label:  DB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,\n" +
                                std::string(31, ' ') + "19,20,21,22,23,24,25,26,27,28,29,30\n"))
        << a.list;
    EXPECT_FALSE(Has(a.list, "#define cnt")) << a.list;
}

// The three bytes of one UTF-8 character must reach the object unchanged, while a byte that cannot
// occur in UTF-8 ends with code 3. The first two runs need the C.UTF-8 locale on the test machine.
TEST(QuillaSource, MultibyteCharacters) {
    Assembled ok = Assemble("        ASEG\n        DB \"\xe6\x97\xa5\"\n        END\n", {"-nlocale=C.UTF-8"});
    EXPECT_EQ(ok.run.code, 0) << ok.run.out;
    EXPECT_EQ(ok.code[2], "E697A5");
    Assembled bad = Assemble("        ASEG\n        DB \"a\xff\"\n        END\n", {"-nlocale=C.UTF-8"});
    EXPECT_EQ(bad.run.code, 3);
    EXPECT_TRUE(Has(bad.run.out, "Error[105]: Erroneous multibyte encountered")) << bad.run.out;
    Assembled locale = Assemble("        END\n", {"-nlocale=no_such_locale"});
    EXPECT_EQ(locale.run.code, 3);
    EXPECT_TRUE(Has(locale.run.out, "\nError when setting multibyte locale\n"));
}

TEST(QuillaSource, LineLengthAndTabs) {
    // The limit of 2048 includes the line break: semicolon, 2046 letters and break just fit, and
    // one more letter is too many.
    std::string fits = ";" + std::string(2046, 'x') + "\n";
    std::string tooLong = ";" + std::string(2047, 'x') + "\n";
    Assembled a = Assemble("        ASEG\n" + fits + tooLong + "        END\n");
    EXPECT_EQ(a.run.code, 2);
    EXPECT_FALSE(Has(a.run.out, "\"s.msa\",2  Error[5]")) << a.run.out.substr(0, 300);
    EXPECT_TRUE(Has(a.run.out, "\"s.msa\",3  Error[5]: Too long source line (max is 2048 characters); truncated"));
    // With -t4 the leading tab takes four columns fewer than the default tab does in
    // PhysicalLines.
    Assembled tabs = Assemble("\tASEG\n\tNOP\n\tEND\n", {"-t4"});
    EXPECT_EQ(tabs.run.code, 0);
    EXPECT_TRUE(Has(tabs.list, "    2    0000 FF          NOP\n")) << tabs.list;
}

// Carriage returns, joined lines, a last line without a break and tabs that run past the cut.
TEST(QuillaSource, PhysicalLines) {
    Assembled crlf = Assemble("\tASEG\r\n\tNOP\r\n\tEND\r\n");
    EXPECT_EQ(crlf.run.code, 0) << crlf.run.out;
    EXPECT_TRUE(Has(crlf.list, "    2    0000 FF              NOP\n")) << crlf.list;

    Assembled joined = Assemble("        ASEG\n        DB 1,\\\n2\n        NOP\n        END");
    EXPECT_EQ(joined.run.code, 0) << joined.run.out;
    // Joined lines are listed under the number of the last physical line, 3, so the numbers after
    // them still match the file.
    EXPECT_TRUE(Has(joined.list, "    3    0000 0102             DB 1,2\n")) << joined.list;
    EXPECT_TRUE(Has(joined.list, "    4    0002 FF               NOP\n")) << joined.list;

    // Only 2045 characters as written, but the limit applies after tabs are expanded: the text
    // before them is 2041 long, and two tab stops carry it beyond 2048.
    std::string tabbed = ";" + std::string(2040, 'x') + "\t\tx\n";
    Assembled cut = Assemble("        ASEG\n" + tabbed + "        END\n");
    EXPECT_EQ(cut.run.code, 2);
    EXPECT_TRUE(Has(cut.run.out, "\"s.msa\",2  Error[5]: Too long source line")) << cut.run.out.substr(0, 300);
}

TEST(QuillaSource, ListPages) {
    std::string src = "        ASEG\n";
    for (int i = 0; i < 20; ++i) src += "        NOP\n";
    Assembled paged = Assemble(src + "        PAGE\n        NOP\n        END\n", {"-p10", "-N"});
    EXPECT_EQ(paged.run.code, 0);
    std::string head1 = std::string(37, ' ') + "- s -" + std::string(26, ' ') + "  Page    1\n\n";
    EXPECT_EQ(paged.list.substr(0, head1.size()), head1);
    EXPECT_TRUE(Has(paged.list, "\f" + std::string(37, ' ') + "- s -" + std::string(26, ' ') + "  Page    2\n\n    9 "));
    EXPECT_TRUE(Has(paged.list, "  Page    4\n\n   22    0014                  PAGE\n")) << paged.list;
    Assembled plain = Assemble(src + "        END\n");
    size_t feeds = 0;
    for (char c : plain.list) feeds += c == '\f';
    // Without -p the listing is not divided into pages and holds a single form feed.
    EXPECT_EQ(feeds, 1u);
}

// Only an orderly end is asked for, with an exit code from 0 to 3; which messages appear is left
// open. The inputs cover deep nesting, unclosed constructs, stray bytes, mutual #defines, a macro
// that calls itself and a file that includes itself.
TEST(QuillaSource, BadInputNeverCrashes) {
    std::vector<std::string> inputs = {
        std::string(5000, '('),
        "        DB " + std::string(3000, '(') + "1" + std::string(3000, ')') + "\n",
        std::string(3000, 'x') + "\n",
        "\"unterminated\n'x\n`name\n\x01\x02\x03\xff\xfe\n",
        "#define A B\n#define B A\n        DB A\n",
        "        REPTC x,\"abc\n        ENDR\n",
        "        LD R1,#((((1\n        LD ,,,\n        JP @\n        LDC R1,#[RR2]\n",
        "#include \"s.msa\"\n",
        "m       MACRO\n        m <\n        ENDM\n        m\n",
        "        MACRO\n        ENDM\n        REPTI\n        ENDR\n        DS -5\n",
        "/* open comment\n",
    };
    for (const std::string& in : inputs) {
        Assembled a = Assemble(in);
        EXPECT_TRUE(a.run.code >= 0 && a.run.code <= 3) << in.substr(0, 60) << "\n" << a.run.out.substr(0, 400);
    }
}

}  // namespace
}  // namespace quilla_e2e
