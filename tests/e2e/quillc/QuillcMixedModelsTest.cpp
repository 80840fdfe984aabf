// The code model and the data model apart: with the large code model and the small data model
// automatic variables and parameters lie in external data (`__near`) while a plain pointer reaches
// the register file only, and with the small code model and the large data model the other way
// round (`__tiny` frames, `__near` plain pointers). The address of a parameter or a local must keep
// the memory it points into: a program that uses it there runs as the host's build of it does,
// and a program that would read the address in the other space is refused where it converts it —
// also through an explicit cast. The reduced cores have no stack in external data, so the compiler
// refuses the large code model for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// The memory of automatic variables, named where quillc compiles the program and empty for the
// host (which has one memory). A macro, so that each program's literal begins with it.
#define AUTOMATIC_MEMORY          \
    "#ifdef __CODE_MODEL__\n"     \
    "#pragma language=extended\n" \
    "#if __CODE_MODEL__\n"        \
    "#define AUTO __near\n"       \
    "#else\n"                     \
    "#define AUTO __tiny\n"       \
    "#endif\n"                    \
    "#else\n"                     \
    "#define AUTO\n"              \
    "#endif\n"

const std::vector<RunProgram> kPrograms = {
    // Addresses of parameters of every size, given to functions that take pointers into the
    // automatic memory, written through and read back in the callee and the caller.
    {"AddressesOfParameters",
     AUTOMATIC_MEMORY
     "int c;\n"
     "void baz(int AUTO *p) { c = *p; }\n"
     "void bump(long AUTO *p, char AUTO *q) { *p += 70000; ++*q; }\n"
     "long foo(int a, long b, char d) {\n"
     "    long AUTO *pb = &b;\n"
     "    baz(&a);\n"
     "    bump(pb, &d);\n"
     "    *&a += 3;\n"
     "    return a + b + d + c + *pb;\n"
     "}\n"
     "int main(void) { number(foo(1, 2, 3)); number(c); number(foo(-5, -70000, 100)); return 0; }\n"},
    // A long filled byte by byte through a cast of its address (a local's and a parameter's)
    // to a character pointer into the same memory.
    {"CastsWithinTheAutomaticMemory",
     AUTOMATIC_MEMORY
     "char w[4];\n"
     "long bytes(long x, char v) {\n"
     "    long y; char AUTO *p = (char AUTO *)&y; char AUTO *q = (char AUTO *)&x; int k;\n"
     "    for (k = 0; k < 4; k++) { p[k] = w[k]; q[k] = v; }\n"
     "    return y + x;\n"
     "}\n"
     "int main(void) {\n"
     "    int k; for (k = 0; k < 4; k++) w[k] = ' ';\n"
     "    number(bytes(0, 1)); number(bytes(-1, 2)); return 0;\n"
     "}\n"},
};

std::vector<RunCase> Cases() {
    struct Setting {
        RunCore core;
        const char* models;
    };
    // The small models too: there the automatic memory is the register file's `__tiny`.
    const Setting settings[] = {{kRunCores[0], "ls"}, {kRunCores[0], "sl"}, {kRunCores[1], "sl"}, {kRunCores[0], "ss"}};
    std::vector<RunCase> cases;
    for (const RunProgram& program : kPrograms)
        for (const Setting& setting : settings)
            for (int level : {2, 9}) cases.push_back({program, level, setting.core, setting.models});
    return cases;
}

class QuillcMixedModelsRun : public QuillcProgramRun {};

TEST_P(QuillcMixedModelsRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) { ExpectPrintsWhatTheHostPrints(); }

INSTANTIATE_TEST_SUITE_P(Programs, QuillcMixedModelsRun, ::testing::ValuesIn(Cases()), RunCaseName);

// Units that read an automatic variable's address in the other space are refused where the
// address converts; with one memory for frames and plain pointers (ss, ll) they compile.
TEST(QuillcMixedModels, AnAutomaticAddressConvertsOnlyIntoAMemoryThatContainsIt) {
    struct Case {
        const char* body;
        const char* message;  // with ls and sl
    };
    const Case cases[] = {
        {"void baz(int *p); void f(int a) { baz(&a); }", "Error[Pe369]"},
        {"long f(long b) { long *p = &b; return *p; }", "Error[Pe354]"},
        {"int *p; void f(int a) { p = &a; }", "Error[Pe324]"},
        {"long f(long b) { return *(char *)&b; }", "Error[Pe353]"},
        {"long f(void) { long x; char *p = (char *)&x; x = 0; return *p; }", "Error[Pe353]"},
        {"char f(long b) { return *(char *)(void *)&b; }", "Error[Pe353]"},
    };
    QuillcSandbox box;
    for (const Case& c : cases) {
        box.Write("m.c", c.body);
        for (const std::string models : {"ls", "sl", "ss", "ll"}) {
            SCOPED_TRACE(std::string(c.body) + " " + models);
            std::filesystem::remove(box.Path("m.r18"));
            const QuillcResult r = box.Run({"m.c", "--silent", "--code_model=" + models.substr(0, 1),
                                            "--data_model=" + models.substr(1, 1), "-o", "m.r18"});
            if (models[0] != models[1]) {
                EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
                EXPECT_EQ(r.exitCode, 2);
                EXPECT_FALSE(box.Exists("m.r18"));
            } else {
                EXPECT_EQ(r.exitCode, 0) << r.err;
                EXPECT_EQ(r.err.find("[Pe"), std::string::npos) << r.err;
            }
        }
    }
}

// An explicit cast between pointers may widen into a memory that contains the source's or narrow
// into one the source's contains; between memories of which neither contains the other it is
// refused. Null pointers, integers and function pointers keep their rules.
TEST(QuillcMixedModels, ACastBetweenPointersNeedsOneMemoryToContainTheOther) {
    struct Case {
        const char* body;
        bool refused;
    };
    const Case cases[] = {
        {"__near int g; int *p; void f(void) { p = (int *)&g; }", true},
        {"int *p; __near int *q; void f(void) { q = (__near int *)p; }", true},
        {"__near int *q; __code int *c; void f(void) { c = (__code int *)q; }", true},
        {"__near int g; void f(void) { int *p = (int *)(void *)&g; }", true},
        {"__tiny int t; int *p; void f(void) { p = (int *)&t; }", false},
        {"int *p; __tiny int *q; void f(void) { q = (__tiny int *)p; }", false},
        {"__near int *q; __generic int *c; void f(void) { c = (__generic int *)q; q = (__near int *)c; }", false},
        {"__near int *q; void f(void) { q = (__near int *)0; q = (__near int *)0x100; }", false},
        {"__near int *q; unsigned u; void f(void) { u = (unsigned)q; }", false},
        {"void g(void); void *v; void f(void) { v = (void *)g; }", false},
    };
    QuillcSandbox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        box.Write("m.c", c.body);
        const QuillcResult r = box.Run({"-e", "m.c", "--silent"});
        if (c.refused) {
            EXPECT_NE(r.err.find("Error[Pe353]: invalid type conversion"), std::string::npos) << r.err;
            EXPECT_EQ(r.exitCode, 2);
        } else {
            // Later stages may still refuse what the front end accepts (generic pointers).
            EXPECT_EQ(r.err.find("[Pe"), std::string::npos) << r.err;
        }
    }
}

TEST(QuillcMixedModels, TheReducedCoresRefuseTheLargeCodeModel) {
    struct Case {
        std::vector<std::string> options;
        std::string environment;  // ZEDOZE8, or empty
        const char* core;         // as the refusal names it; null when the options are accepted
    };
    const Case cases[] = {
        {{"--core=sam8xri", "--code_model=l"}, "", "SAM8XRI"},
        {{"--code_model", "large", "--core", "sam8xrcri"}, "", "SAM8XRCRI"},
        {{"--core=SAM8XRI"}, "--code_model=l", "SAM8XRI"},
        {{"--core=sam8xri", "--data_model=l"}, "", nullptr},
        {{"--core=sam8xrc", "--code_model=l"}, "", nullptr},
        {{"--code_model=l"}, "", nullptr},
    };
    QuillcSandbox box;
    box.Write("x.c", "int x;\n");
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"x.c", "--silent", "-o", "x.r18"});
        std::map<std::string, std::string> environment;
        if (!c.environment.empty()) environment["ZEDOZE8"] = c.environment;
        const QuillcResult r = box.Run(arguments, environment);
        SCOPED_TRACE(arguments.front() + " " + c.environment);
        if (c.core != nullptr) {
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_NE((r.out + r.err).find("Command line error: The large code model is not available for the core"),
                      std::string::npos)
                << r.out << r.err;
            EXPECT_NE((r.out + r.err).find(c.core), std::string::npos) << r.out << r.err;
            EXPECT_FALSE(box.Exists("x.r18"));
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
            EXPECT_TRUE(box.Exists("x.r18"));
            std::filesystem::remove(box.Path("x.r18"));
        }
    }
}

}  // namespace
