#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "QuillcRun.h"
#include "tests/e2e/ToolRun.h"

// The segment operators: __segment_begin, __segment_end and __segment_size of a segment that a
// segment pragma declares are what the linker placed, in code and in static initializers, in
// the memory the pragma names (or where static data goes), whether or not the module puts
// anything into the segment. The oracle is joinex's map file.
namespace {

const char* const kProgram =
    "#include <stdio.h>\n"
    "#pragma segment=\"FILLED\" __near\n"
    "#pragma segment=\"EMPTY\" __near 4\n"
    "#pragma segment=\"PLAIN\"\n"
    "__no_init __near long first @ \"FILLED\";\n"
    "__no_init __near char rest[7] @ \"FILLED\";\n"
    "void __near *filledBegin = __segment_begin(\"FILLED\");\n"
    "void __near *filledEnd = __segment_end(\"FILLED\");\n"
    "unsigned filledSize = __segment_size(\"FILLED\");\n"
    "void show(unsigned begin, unsigned end, unsigned size) { printf(\"%x %x %x\\n\", begin, end, size); }\n"
    "int main(void) {\n"
    "    first = 1; rest[0] = 2;\n"
    "    show((unsigned)__segment_begin(\"FILLED\"), (unsigned)__segment_end(\"FILLED\"),\n"
    "         __segment_size(\"FILLED\"));\n"
    "    show((unsigned)filledBegin, (unsigned)filledEnd, filledSize);\n"
    "    show((unsigned)__segment_begin(\"EMPTY\"), (unsigned)__segment_end(\"EMPTY\"), __segment_size(\"EMPTY\"));\n"
    "    show((unsigned)__segment_begin(\"PLAIN\"), (unsigned)__segment_end(\"PLAIN\"), __segment_size(\"PLAIN\"));\n"
    "    return 0;\n"
    "}\n";

// A segment's row of the map: "NAME TYPE START END SIZE ..." or "NAME TYPE START (empty)".
// Gives "begin end size" as the program prints them: the end is the address after the last byte.
std::string MapSegment(const std::string& map, const std::string& name) {
    std::istringstream lines(map);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, type, start, last, size;
        if (!(words >> first >> type >> start >> last) || first != name) continue;
        const unsigned begin = std::stoul(start, nullptr, 16);
        if (last == "(empty)") return (std::ostringstream() << std::hex << begin << ' ' << begin << " 0").str();
        words >> size;
        const unsigned end = std::stoul(last, nullptr, 16) + 1;
        return (std::ostringstream() << std::hex << begin << ' ' << end << ' ' << end - begin).str();
    }
    return "no " + name + " in the map";
}

TEST(QuillcSegmentOperators, GiveTheAddressesAndSizesTheLinkerPlacedInEveryMemory) {
    for (const char* level : {"-z2", "-z9"}) {
        SCOPED_TRACE(level);
        QuillcSandbox box;
        box.Write("p.c", kProgram);
        const auto compiled =
            box.Tool("quillc", {"p.c", "-e", level, "-I", e2e::DistDir() + "/sam8/inc", "-la", "p.s18", "--silent"});
        ASSERT_EQ(compiled.code, 0) << compiled.out;
        ExpectReassemblesToTheObjectsCode(box, "p.s18", "p.r18", "sam8");
        const TargetRun target = LinkAndRun(
            box, "p.r18", "sam8", "clsam8ss.r18", "5000000", false,
            {"-Z(XDATA)FILLED=2001-2FFF", "-Z(XDATA)EMPTY=3000-3FFF", "-Z(IDATA)PLAIN=C0-CF", "-l", "p.map", "-xs"});
        ASSERT_EQ(target.link.code, 0) << target.link.out;
        EXPECT_EQ(target.run.code, 0) << target.run.err;
        const std::string map = box.Read("p.map");
        const std::string filled = MapSegment(map, "FILLED");
        EXPECT_EQ(target.run.out,
                  filled + "\n" + filled + "\n" + MapSegment(map, "EMPTY") + "\n" + MapSegment(map, "PLAIN") + "\n")
            << map;
        // Both variables are in the segment: 4 and 7 bytes.
        EXPECT_EQ(filled.substr(filled.rfind(' ') + 1), "b");
    }
}

TEST(QuillcSegmentOperators, ASegmentNoPragmaDeclaredIsTheProgramsError) {
    QuillcSandbox box;
    box.Write("u.c", "void *f(void) { return __segment_begin(\"NOWHERE\"); }\n");
    const auto compiled = box.Tool("quillc", {"u.c", "-e", "--silent"});
    EXPECT_EQ(compiled.code, 2) << compiled.out;
    EXPECT_NE(compiled.out.find("\"u.c\",1  Error[Pa053]: segment has not been declared using #pragma segment"),
              std::string::npos)
        << compiled.out;
    EXPECT_FALSE(box.Exists("u.r18"));
}

// The module's own pragmas reach its outputs: its runtime-model attributes beside the target's,
// and its name.
TEST(QuillcModulePragmas, NameTheModuleAndAddItsRuntimeModel) {
    QuillcSandbox box;
    box.Write("m.c", "#pragma rtmodel=\"__mine\", \"two\"\n#pragma module_name=\"renamed\"\nint x;\n");
    const auto compiled = box.Tool("quillc", {"m.c", "-la", "m.s18", "--silent"});
    ASSERT_EQ(compiled.code, 0) << compiled.out;
    const std::string assembler = box.Read("m.s18");
    EXPECT_NE(assembler.find("        NAME renamed\n"), std::string::npos) << assembler;
    EXPECT_NE(assembler.find("        RTMODEL \"__core\", \"sam8\"\n"), std::string::npos) << assembler;
    EXPECT_NE(assembler.find("        RTMODEL \"__mine\", \"two\"\n"), std::string::npos) << assembler;
    // The object's module record and attribute record carry them too.
    const std::string object = box.Read("m.r18");
    EXPECT_NE(object.find("\arenamed"), std::string::npos);
    EXPECT_NE(object.find(std::string("__mine\0\0\0\x03two", 13)), std::string::npos);
}

}  // namespace
