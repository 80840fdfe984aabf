// The object module and the assembler file of a compiled function: both are written, and the
// assembler file, assembled by quilla for the same core, makes a module for the same target as
// the compiler's, with the same public function.
#include <gtest/gtest.h>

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
