// The object module and the assembler file of a compiled function: both are written, and the
// assembler file, assembled by quilla for the same core, makes a module for the same target as
// the compiler's, with the same public function.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "QuillcRun.h"
#include "tools/joinex/JxObjectReader.h"

namespace {

const joinex::Symbol* FindSymbol(const joinex::Module& module, const std::string& name) {
    for (const joinex::Symbol& symbol : module.symbols)
        if (symbol.name == name)
            return &symbol;
    return nullptr;
}

joinex::Module ReadModule(const QuillcSandbox& box, const std::string& name) {
    const std::string text = box.Read(name);
    const joinex::Bytes bytes(text.begin(), text.end());
    std::vector<joinex::Module> modules = joinex::ReadObjectFile(bytes, name);
    EXPECT_EQ(modules.size(), 1u) << name;
    return modules.empty() ? joinex::Module() : modules.front();
}

}  // namespace

TEST(QuillcObjectOutput, EachCoreWritesTheModuleQuillaWritesForItsProcessorOption) {
    struct Case {
        const char* core;
        const char* quillaOption;
    };
    const Case cases[] = {
        {"sam8", "-v0"}, {"sam8x", "-v1"}, {"sam8xrc", "-v2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.core);
        QuillcSandbox box;
        box.Write("f.c", "int f(int a) { return a; }\n");
        const QuillcResult compiled = box.Run({"--core", c.core, "-lA", ".", "f.c"});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.out << compiled.err;
        ASSERT_TRUE(box.Exists("f.r18"));
        ASSERT_TRUE(box.Exists("f.s18"));

        const e2e::RunResult assembled =
            e2e::Run({.argv = {e2e::ToolPath("quilla"), c.quillaOption, "f.s18", "-o", "again.r18"}, .dir = box.Dir()});
        ASSERT_EQ(assembled.code, 0) << assembled.out;
        const joinex::Module compiler = ReadModule(box, "f.r18");
        const joinex::Module assembler = ReadModule(box, "again.r18");
        EXPECT_EQ(compiler.target, assembler.target);
        EXPECT_EQ(compiler.name, "f");
        EXPECT_EQ(assembler.name, "f");
        // The function is one in both modules: the compiler's table and the file's FUNCTION line.
        EXPECT_NE(box.Read("f.s18").find("\n        FUNCTION `f`,0"), std::string::npos) << box.Read("f.s18");
        for (const joinex::Module* module : {&compiler, &assembler}) {
            const joinex::Symbol* f = FindSymbol(*module, "f");
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(f->IsPublic());
            EXPECT_TRUE(f->isFunction);
        }
    }
}

// C names that are words of the assembler stand quoted or in the colon form in the assembler
// file, and quilla takes them back as the module's own labels.
TEST(QuillcObjectOutput, FunctionsNamedLikeAssemblerWordsReassemble) {
    QuillcSandbox box;
    std::string source;
    const char* names[] = {"SFB", "HIGH", "LIMIT", "DATE", "END", "RSEG", "EQU", "LD", "R1", "MACRO"};
    for (const char* name : names)
        source += std::string("int ") + name + "(int a) { return a; }\n";
    box.Write("w.c", source);
    const QuillcResult compiled = box.Run({"-la", ".", "w.c"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.out << compiled.err;
    const e2e::RunResult assembled =
        e2e::Run({.argv = {e2e::ToolPath("quilla"), "w.s18", "-o", "again.r18"}, .dir = box.Dir()});
    ASSERT_EQ(assembled.code, 0) << assembled.out << box.Read("w.s18");
    const joinex::Module compiler = ReadModule(box, "w.r18");
    const joinex::Module assembler = ReadModule(box, "again.r18");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        for (const joinex::Module* module : {&compiler, &assembler}) {
            const joinex::Symbol* f = FindSymbol(*module, name);
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(f->IsPublic());
            EXPECT_TRUE(f->isFunction);
        }
    }
}

// A branch takes its short form while its target is in reach and the long one beyond; quilla,
// which checks every distance, takes the file back.
TEST(QuillcObjectOutput, BranchesTakeTheFormThatReachesTheirTarget) {
    QuillcSandbox box;
    std::string body;
    for (int i = 0; i < 40; ++i)
        body += "    x = x + " + std::to_string(i) + "; y = y ^ x;\n";
    box.Write("b.c", "int shortLoop(int x) { while (x > 0) x = x - 1; return x; }\n"
                     "int longLoop(int x, int y) {\n  while (x > 0) {\n" + body + "  }\n  return y;\n}\n");
    const QuillcResult compiled = box.Run({"-la", ".", "b.c"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.out << compiled.err;
    const std::string file = box.Read("b.s18");
    const std::size_t longStart = file.find("\nlongLoop:");
    ASSERT_NE(longStart, std::string::npos) << file;
    const std::string shortPart = file.substr(0, longStart), longPart = file.substr(longStart);
    EXPECT_NE(shortPart.find("        JR        "), std::string::npos) << shortPart;
    EXPECT_EQ(shortPart.find("        JP        "), std::string::npos) << shortPart;
    EXPECT_NE(longPart.find("        JP        "), std::string::npos) << longPart;
    const e2e::RunResult assembled =
        e2e::Run({.argv = {e2e::ToolPath("quilla"), "b.s18", "-o", "again.r18"}, .dir = box.Dir()});
    EXPECT_EQ(assembled.code, 0) << assembled.out;
}

// A function serves each vector of its list; a vector that begins within the vector word of
// another function's is reported, naming both functions, and dropped.
TEST(QuillcObjectOutput, EachVectorOfAListGetsItsWordAndOverlapsAreReported) {
    QuillcSandbox box;
    const std::string functions =
        "#pragma vector=0x10, 0x20\n"
        "__interrupt void both(void) { }\n"
        "#pragma vector=0x14\n"
        "__interrupt void first(void) { }\n";
    box.Write("v.c", functions + "int main(void) { return 0; }\n");
    const QuillcResult compiled = box.Run({"-e", "v.c", "-la", "v.s18", "--silent"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.out << compiled.err;
    const std::string text = box.Read("v.s18");
    EXPECT_NE(text.find("ASEGN INTVEC:CODE:ROOT,010H\n        DW       both\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ASEGN INTVEC:CODE:ROOT,014H\n        DW       first\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ASEGN INTVEC:CODE:ROOT,020H\n        DW       both\n"), std::string::npos) << text;
    ExpectReassemblesToTheObjectsCode(box, "v.s18", "v.r18", "sam8");

    box.Write("o.c", functions + "#pragma vector=0x15\n__interrupt void second(void) { }\nint main(void) { return 0; }\n");
    const QuillcResult overlaid = box.Run({"-e", "o.c"});
    EXPECT_EQ(overlaid.exitCode, 2);
    const std::string said = overlaid.out + overlaid.err;
    EXPECT_NE(said.find("Error[Be004]: \"first\" (declared at line 4) has overlaid vector with"), std::string::npos)
        << said;
    EXPECT_NE(said.find("\"second\" (declared at line 6), second vector deleted"), std::string::npos) << said;
}

// An interrupt function's vector holds its address: the linked program's word at each vector
// offset is the address the linker gave the function. The assembler file, reassembled, gives the
// same vector parts.
TEST(QuillcObjectOutput, AnInterruptFunctionsVectorHoldsItsAddress) {
    QuillcSandbox box;
    box.Write("v.c",
              "char g;\n"
              "#pragma vector=0x10\n"
              "__interrupt void tick(void) { g = g + 1; }\n"
              "#pragma vector=0x14\n"
              "__interrupt void tock(void) { }\n"
              "__interrupt void unvectored(void) { }\n"
              "int main(void) { return g; }\n");
    const QuillcResult compiled = box.Run({"-e", "v.c", "-la", "v.s18", "--silent"});
    ASSERT_EQ(compiled.exitCode, 0) << compiled.out << compiled.err;
    ExpectReassemblesToTheObjectsCode(box, "v.s18", "v.r18", "sam8");
    EXPECT_EQ(CodeParts(box.Path("v.r18")).at("INTVEC").size(), 2u);

    const std::string kit = e2e::DistDir() + "/sam8/";
    const auto linked = box.Tool("joinex", {"v.r18", "clsam8ss.r18", "-I" + kit + "lib/", "-f",
                                            kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=40",
                                            "-D_CSTACK_SIZE=0", "-s", "__program_start", "-Fintel-extended", "-o",
                                            "v.a18", "-l", "v.map", "-xems"});
    ASSERT_EQ(linked.code, 0) << linked.out;
    // The program's bytes by address, from the Intel hex file's data records.
    std::map<std::uint32_t, std::uint8_t> image;
    std::uint32_t base = 0;
    for (const std::string& line : Lines(box.Read("v.a18"))) {
        ASSERT_GE(line.size(), 11u) << line;
        const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(std::stoul(line.substr(1 + 2 * i, 2), nullptr, 16)); };
        const std::uint32_t count = byte(0), address = byte(1) << 8 | byte(2), type = byte(3);
        if (type == 0)
            for (std::uint32_t i = 0; i < count; ++i) image[base + address + i] = static_cast<std::uint8_t>(byte(4 + i));
        if (type == 4) base = (byte(4) << 8 | byte(5)) << 16;
    }
    // A symbol's address in the map's list of the module's entries.
    const std::string map = box.Read("v.map");
    const auto addressOf = [&](const std::string& name) {
        for (const std::string& line : Lines(map)) {
            std::istringstream words(line);
            std::string word, value;
            if (words >> word >> value && word == name) return static_cast<std::uint32_t>(std::stoul(value, nullptr, 16));
        }
        ADD_FAILURE() << name << " not in the map\n" << map;
        return 0u;
    };
    for (const auto& [name, vector] : {std::pair<std::string, std::uint32_t>{"tick", 0x10}, {"tock", 0x14}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(image.count(vector) && image.count(vector + 1));
        EXPECT_EQ(static_cast<std::uint32_t>(image[vector] << 8 | image[vector + 1]), addressOf(name));
    }
}

// A static function's code part is begun before the parts of the functions after it, which were
// numbered first: the declarations still come in rising order, as the linker's reader takes them.
TEST(QuillcObjectOutput, StaticFunctionsBeforeTheirCallersGiveAModuleTheLinkerReads) {
    for (const char* level : {"-z2", "-z9"}) {
        SCOPED_TRACE(level);
        QuillcSandbox box;
        box.Write("s.c", "static int f(int a) { return a + 1; }\n"
                         "static long g(long a) { return a - f(2); }\n"
                         "int main(void) { return f(0) + (int)g(5) - 5; }\n");
        const QuillcResult compiled = box.Run({level, "s.c", "--silent"});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.out << compiled.err;
        const std::string text = box.Read("s.r18");
        const joinex::Bytes bytes(text.begin(), text.end());
        std::vector<joinex::Module> modules;
        ASSERT_NO_THROW(modules = joinex::ReadObjectFile(bytes, "s.r18"));
        ASSERT_EQ(modules.size(), 1u);
        EXPECT_NE(FindSymbol(modules.front(), "main"), nullptr);
    }
}
