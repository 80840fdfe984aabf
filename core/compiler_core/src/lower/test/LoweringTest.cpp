// The code-generator forests of small C units through the real front end and optimizer, as the
// lowering builds them: hand-checked forests of small functions, the argument layout of calls,
// and the constructs that are refused with their names.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "core/compiler_core/test/TestFolder.h"

namespace {

struct Compiled {
    std::string out;
    int exitCode = 0;
};

Compiled Compile(const std::string& source, const std::string& options = "-z2") {
    TestFolder folder;
    const std::string path = (folder.Path() / "unit.c").string();
    std::ofstream(path) << source;
    const std::string command = std::string("'") + QUILLC_FORESTDUMP + "' " + options + " '" + path + "' 2>&1";
    Compiled run;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (pipe != nullptr && fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.out += buffer.data();
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The output with the console's wrapped lines joined again: a message wraps at 80 columns,
// where the temporary folder's name puts it.
std::string Unwrapped(std::string text) {
    for (std::size_t at; (at = text.find("\n          ")) != std::string::npos;) text.replace(at, 11, " ");
    return text;
}

// The dump of one function's forest.
std::string ForestOf(const std::string& dump, const std::string& function) {
    const std::size_t start = dump.find("Forest " + function + "\n");
    if (start == std::string::npos) return "<no forest of " + function + ">\n" + dump;
    std::size_t end = dump.find('\n', start) + 1;
    while (end < dump.size() && dump[end] == ' ') end = dump.find('\n', end) + 1;
    return dump.substr(start, end - start);
}

// Replaces each register class of an argument by "r": the classes are the target's.
std::string Placements(const std::string& forest) {
    std::string text;
    for (std::size_t at = forest.find("arg["); at != std::string::npos; at = forest.find("arg[", at + 1)) {
        const std::size_t end = forest.find(']', at);
        const std::string place = forest.substr(at + 4, end - at - 4);
        if (!text.empty()) text += " ";
        text += place == "stack" ? "stack" : "r";
    }
    return text;
}

TEST(Lowering, HandCheckedForestsOfSmallFunctions) {
    struct Case {
        const char* source;
        const char* function;
        const char* forest;
    };
    const Case cases[] = {
        {"int g(int a, char b, long c);\n"
         "int f(int x, char *p) {\n"
         "    int s = 0;\n"
         "    while (x > 0) { s += g(x, *p, 3L); x--; }\n"
         "    return s;\n"
         "}\n",
         "f",
         "Forest f\n"
         " block 0\n"
         "  enter:s16\n"
         "  expr:s16(store:s16(&x:r, load:s16(&x:in)))\n"
         "  expr:p16(store:p16(&p:r, load:p16(&p:in)))\n"
         "  expr:s16(store:s16(&s:r, 0:s16))\n"
         " block 1\n"
         "  L1:\n"
         "  if lt:s16(load:s16(&x:r), 1:s16) goto L2\n"
         " block 2\n"
         "  expr:s16(store:s16(&t1:r, call:s16(@g, arg[r27](load:s16(&x:r), arg[r11](load:u8{}(load:p16(&p:r)), "
         "arg[r30](3:s32, nil:void))))))\n"
         "  expr:s16(store:s16(&s:r, add:s16(load:s16(&s:r), load:s16(&t1:r))))\n"
         "  expr:s16(store:s16(&x:r, add:s16(load:s16(&x:r), -1:s16)))\n"
         "  goto L1\n"
         " block 3\n"
         "  L2:\n"
         "  result:s16(load:s16(&s:r))\n"
         "  return:void\n"},
        // A parameter whose address is taken is copied into the frame; so is a local; an access
        // through a pointer may touch every variable whose address escapes.
        {"int a(int x) { int *q = &x; int y; *&y = *q; return y; }\n", "a",
         "Forest a\n"
         " block 0\n"
         "  enter:s16\n"
         "  expr:s16(store:s16(&x:f, load:s16(&x:in)))\n"
         "  expr:p16(store:p16(&q:r, cast:p16<-p8(&x:f)))\n"
         "  expr:s16(store:s16(&y:f, load:s16{x:f,y:f}(load:p16(&q:r))))\n"
         "  result:s16(load:s16(&y:f))\n"
         "  return:void\n"},
        // Narrowing passes every integer size on the way; signedness alone makes no node.
        {"int c(signed char c, long l, unsigned u) { return c + (char)l + (int)u; }\n", "c",
         "Forest c\n"
         " block 0\n"
         "  enter:s16\n"
         "  expr:s8(store:s8(&c:r, load:s8(&c:in)))\n"
         "  expr:s32(store:s32(&l:r, load:s32(&l:in)))\n"
         "  expr:u16(store:u16(&u:r, load:u16(&u:in)))\n"
         "  result:s16(add:s16(add:s16(cast:s16<-s8(load:s8(&c:r)), "
         "cast:s16<-u8(cast:u8<-s16(cast:s16<-s32(load:s32(&l:r))))), load:u16(&u:r)))\n"
         "  return:void\n"},
    };
    for (const Case& c : cases) {
        const Compiled r = Compile(c.source);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(ForestOf(r.out, c.function), c.forest);
    }
}

TEST(Lowering, CallArgumentsInRegistersFirstThenOnTheStack) {
    struct Case {
        const char* declarations;
        const char* call;
        const char* placements;
    };
    const Case cases[] = {
        {"int g(void);", "g()", ""},
        {"int g(char a, int b);", "g(1, 2)", "r r"},
        {"long g(long a, long b, long c, long d);", "g(1, 2, 3, 4)", "r r stack stack"},
        {"int g(char a, int b, long c, char d, int e);", "g(1, 2, 3, 4, 5)", "r r r r r"},
        {"int g(char *f, ...);", "g(p, 1, 2L, p)", "r stack stack stack"},
    };
    for (const Case& c : cases) {
        const std::string source = std::string(c.declarations) + "\nvoid f(char *p) { " + c.call + "; }\n";
        const Compiled r = Compile(source);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(Placements(ForestOf(r.out, "f")), c.placements) << c.declarations;
    }
}

TEST(Lowering, VariableArgumentStartsReadTheArgumentArea) {
    const Compiled r = Compile(
        "void __va_start(char **ap);\n"
        "char *__va_start1(void);\n"
        "int v(int n, ...) { char *ap; __va_start(&ap); return *ap; }\n"
        "char *w(int n, ...) { return __va_start1(); }\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const std::string v = ForestOf(r.out, "v");
    // The area lies in the frame: its address points into the memory of automatic variables.
    EXPECT_NE(v.find("store:p16(&ap:f, cast:p16<-p8(&args:f))"), std::string::npos) << v;
    EXPECT_EQ(v.find("call"), std::string::npos) << v;
    const std::string w = ForestOf(r.out, "w");
    EXPECT_NE(w.find("store:p16(&t1:r, cast:p16<-p8(&args:f))"), std::string::npos) << w;
    EXPECT_EQ(w.find("call"), std::string::npos) << w;
}

// A switch on a byte, which C widens to int, selects on the byte: each case takes the byte that
// widens to its value, and a case no byte widens to is left out. A switch on an int keeps it.
TEST(Lowering, AByteSwitchSelectsOnTheByte) {
    const std::string source = "int f(signed char c) { switch (c) { case -1: return 1; case 5: return 2; case 300: "
                               "return 3; case 127: return 4; } return 0; }\n"
                               "int g(int v) { switch (v) { case -1: return 1; case 5: return 2; } return 0; }\n"
                               "int h(unsigned char c) { switch (c) { case 255: return 1; case 256: return 2; case -1: "
                               "return 3; } return 0; }\n";
    for (const char* level : {"-z2", "-z9"}) {
        const Compiled r = Compile(source, level);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(ForestOf(r.out, "f").find("switch:s8(load:s8(&c:r)) 5->L1 127->L2 4294967295->L3 default->L4"),
                  std::string::npos)
            << level << "\n"
            << r.out;
        EXPECT_NE(ForestOf(r.out, "g").find("switch:u16(load:s16(&v:r)) 5->L1 65535->L2 default->L3"),
                  std::string::npos)
            << level << "\n"
            << r.out;
        EXPECT_NE(ForestOf(r.out, "h").find("switch:u8(load:u8(&c:r)) 255->L1 default->L2"), std::string::npos)
            << level << "\n"
            << r.out;
    }
}

// The variable part of an argument list lies in the stack, which va_arg reads through the list's
// pointer: with a stack in the register file (small code model) and pointers into external data
// (large data model), or the other way round, the list is refused; with matching models it is
// built.
TEST(Lowering, AVariableArgumentListOutOfThePointersReachIsRefused) {
    const std::string source =
        "typedef char *va_list; char *__va_start1(void);\n"
        "int f(int n, ...) { va_list ap = __va_start1(); return *(int *)ap + n; }\n";
    const struct {
        const char* models;
        bool refused;
    } cases[] = {
        {"--data_model=l", true},
        {"--code_model=l", true},
        {"", false},
        {"--code_model=l --data_model=l", false},
    };
    for (const auto& c : cases) {
        const Compiled r = Compile(source, std::string("-z2 ") + c.models);
        const bool refused = Unwrapped(r.out).find(
                                 "not yet supported: variable arguments in a stack out of the reach") != std::string::npos;
        EXPECT_EQ(refused, c.refused) << c.models << "\n" << r.out;
        EXPECT_EQ(r.exitCode, c.refused ? 2 : 0) << c.models << "\n" << r.out;
        EXPECT_EQ(r.out.find("Internal error"), std::string::npos) << r.out;
    }
}

TEST(Lowering, ShiftsByAConstantAndTheHighestLevelLowerWithoutError) {
    const Compiled r = Compile(
        "unsigned f(unsigned a, int n) { int i; for (i = 0; i < n; i++) a = (a << 2) + (a >> 1); return a; }\n",
        "-z9");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(ForestOf(r.out, "f").find("shl:"), std::string::npos) << r.out;
}

}  // namespace
