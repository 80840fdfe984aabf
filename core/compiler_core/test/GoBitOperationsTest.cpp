// The bit-operation recognition through the tree dump: masks and shifts of a byte of the
// register file become bit-field reads, tests and assignments where the SAM8 takes them; fields
// of more than one bit only with the transformation switch that allows them (off on the SAM8).
#include "TreeDumpRun.h"

namespace {

using treedump::Compile;
using treedump::Compiled;
using treedump::ExpectContains;
using treedump::Section;

bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

const char* const kSource = "#pragma language=extended\n"
                            "void g(void);\n"
                            "void insert(unsigned char __tiny *p, unsigned char v) {\n"
                            "    *p = (*p & 0xC3) | ((v << 2) & 0x3C);\n"
                            "}\n"
                            "void insertBit(unsigned char __tiny *p, unsigned char b) {\n"
                            "    *p = (*p & 0xF7) | ((b << 3) & 0x08);\n"
                            "}\n"
                            "void test(unsigned char __tiny *p) { if ((*p & 0x20) != 0) g(); }\n"
                            "int field(unsigned char __tiny *p) { return (*p >> 4) & 3; }\n"
                            "int bit(unsigned char __tiny *p) { return (*p >> 4) & 1; }\n"
                            "void setClear(unsigned char __tiny *p) { *p |= 0x40; *p &= 0xFE; }\n"
                            "int word(int __tiny *p) { return (*p >> 4) & 1; }\n"
                            "int local(unsigned char x) { return (x >> 4) & 1; }\n";

const char* const kPointer = "load:unsigned char __tiny *__tiny(&p)";

TEST(GoBitOperations, OneBitFieldsOfARegisterFileByteBecomeBitOperations) {
    const Compiled r = Compile(kSource, "-e -z9 --core=sam8x");
    // One bit inserted, tested, read, set and cleared.
    ExpectContains(Section(r.out, "function insertBit level 4"),
                   {std::string("bitstore:unsigned char{3,1}(") + kPointer + ", load:unsigned char __tiny(&b))"});
    ExpectContains(Section(r.out, "function test level 4"),
                   {std::string("bitload:unsigned char{5,1}(") + kPointer + "), 0:unsigned char) goto"});
    ExpectContains(Section(r.out, "function bit level 4"),
                   {std::string("conv:int(bitload:unsigned char{4,1}(") + kPointer + "))"});
    ExpectContains(Section(r.out, "function setClear level 4"),
                   {std::string("bitstore:unsigned char{6,1}(") + kPointer + ", 1:unsigned char)",
                    std::string("bitstore:unsigned char{0,1}(") + kPointer + ", 0:unsigned char)"});
    // Without the switch a field of more bits keeps its masks and shifts; so do a word wider
    // than a byte and a frame variable, which the bit rules do not take.
    for (const char* name :
         {"function insert level 4", "function field level 4", "function word level 4", "function local level 4"})
        EXPECT_FALSE(Has(Section(r.out, name), "bit")) << Section(r.out, name);
}

// The optimizer's own target control in the SAM8's place takes fields of any width.
TEST(GoBitOperations, WiderFieldsWithTheSwitch) {
    const Compiled r = Compile(kSource, "--switch-on=11 --auto-increments -e -z9 --core=sam8x");
    ExpectContains(Section(r.out, "function insert level 4"),
                   {std::string("bitstore:unsigned char{2,4}(") + kPointer + ", load:unsigned char __tiny(&v))"});
    ExpectContains(Section(r.out, "function field level 4"),
                   {std::string("conv:int(bitload:unsigned char{4,2}(") + kPointer + "))"});
}

TEST(GoBitOperations, TestsStayMasksWhereTheCoreHasNoBitTestOfAMemoryByte) {
    for (const char* core : {"--core=sam8", "--core=sam8xri"}) {
        const Compiled r = Compile(kSource, std::string("-e -z9 ") + core);
        const std::string test = Section(r.out, "function test level 4");
        EXPECT_FALSE(Has(test, "bitload")) << core << "\n" << test;
        ExpectContains(Section(r.out, "function bit level 4"), {"bitload:unsigned char{4,1}("});
    }
}

}  // namespace
