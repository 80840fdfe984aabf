// Units that use the tool kit's headers and the extended language: what the front end accepts
// and what its hooks and pragmas report, as the user sees it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

std::string KitHeaders() {
    const char* dist = std::getenv("ZT_DIST_DIR");
    return std::string(dist != nullptr ? dist : ZT_DIST_DIR) + "/sam8/inc";
}

// The front end accepts the unit: whatever it reports comes from later stages, not from it.
bool NoFrontEndMessage(const std::string& err) { return err.find("[Pe") == std::string::npos; }

}  // namespace

TEST(QuillcExtendedLanguage, TheFreestandingHeadersHaveTheTargetsSizes) {
    QuillcSandbox box;
    // Each check is an array whose size is negative when the header is wrong.
    box.Write("h.c",
              "#include <stddef.h>\n#include <stdarg.h>\n#include <limits.h>\n#include <float.h>\n"
              "#include <stdio.h>\n#include <stdlib.h>\n"
              "struct s { char a; int b; };\n"
              "typedef char sizes[sizeof(size_t) == 2 && sizeof(ptrdiff_t) == 2 && CHAR_BIT == 8 ? 1 : -1];\n"
              "typedef char ints[INT_MAX == 32767 && INT_MIN == -32767 - 1 && LONG_MAX == 2147483647L ? 1 : -1];\n"
              "typedef char chars[UCHAR_MAX == 255 && CHAR_MIN == 0 && SCHAR_MIN == -128 && USHRT_MAX == 65535u ? 1 : -1];\n"
              "typedef char off[offsetof(struct s, a) == 0 && offsetof(struct s, b) == 2 ? 1 : -1];\n"
              "typedef char fl[FLT_MANT_DIG == 24 && DBL_DIG == 6 && FLT_RADIX == 2 ? 1 : -1];\n"
              "float largest = FLT_MAX; double step = DBL_EPSILON; int less = FLT_MIN < DBL_MAX;\n"
              "int sum(int n, ...) { va_list ap; int s = 0; va_start(ap, n);\n"
              "    while (n--) s += va_arg(ap, int); va_end(ap); return s; }\n"
              "int main(void) { wchar_t w = L'x'; char *p = NULL; putchar(sum(2, 1, 2));\n"
              "    exit(EXIT_SUCCESS); return w == 0 || p != 0 || EOF != -1; }\n");
    const QuillcResult r = box.Run({"-I", KitHeaders(), "h.c"});
    EXPECT_TRUE(NoFrontEndMessage(r.err)) << r.err;

    // stdio.h and stdlib.h define NULL and size_t themselves, once whichever comes first.
    for (const char* order : {"#include <stdio.h>\n#include <stdlib.h>\n", "#include <stdlib.h>\n#include <stddef.h>\n"}) {
        box.Write("n.c", std::string(order) + "size_t n = sizeof(int); char *p = NULL;\n");
        const QuillcResult own = box.Run({"-I", KitHeaders(), "n.c"});
        EXPECT_TRUE(NoFrontEndMessage(own.err)) << order << own.err;
    }
}

TEST(QuillcExtendedLanguage, HooksAndPragmasReportAtTheirDeclarations) {
    QuillcSandbox box;
    box.Write("e.c",
              "__no_init int x = 1;\n"
              "__tiny char big[300];\n"
              "#pragma location=0x20\n"
              "__no_init char dup @ 0x10;\n"
              "__interrupt int notAFunction;\n"
              "#pragma object_attribute=__fast\n"
              "int data;\n"
              "#pragma diag_suppress=Pe177\n"
              "void f(void) { int unused; }\n");
    const QuillcResult r = box.Run({"-e", "e.c"});
    EXPECT_EQ(r.exitCode, 2);
    for (const char* line : {"\"e.c\",1  Warning[Pa034]: initialized variable can not have __no_init attribute,",
                             "\"e.c\",2  Error[Pe395]: the object is too large",
                             "\"e.c\",4  Error[Pa025]: duplicate location supplied, directly and with #pragma",
                             "\"e.c\",5  Error[Pa002]: the type attribute \"__interrupt\" is not allowed on this",
                             "\"e.c\",7  Error[Pa027]: expected data object attributes from #pragma"}) {
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    }
    EXPECT_EQ(r.err.find("Pe177"), std::string::npos) << r.err;
    // Without -e the keywords name the extension they belong to.
    box.Write("k.c", "__no_init int y;\n");
    const QuillcResult off = box.Run({"k.c"});
    EXPECT_NE(off.err.find("\"k.c\",1  Error[Pa031]: Norvik keyword \"__no_init\" used with Norvik extended"),
              std::string::npos)
        << off.err;
}

TEST(QuillcExtendedLanguage, MessagesNameTheTypesAndTheEndOfTheUnitChecksDefinitions) {
    QuillcSandbox box;
    box.Write("t.c",
              "int *p;\nstruct t { int a; } *q;\n"
              "void f(void) { char c = 1; p = c; p = q; }\n"
              "void *g(void) { void *v = 0; v++; return v; }\n"
              "struct u w;\n");
    const QuillcResult r = box.Run({"t.c"});
    EXPECT_EQ(r.exitCode, 2);
    for (const char* line : {"\"t.c\",3  Warning[Pe371]: a value of type char __tiny is converted between an",
                             "\"t.c\",3  Warning[Pe370]: a pointer of type struct t *__tiny is converted to an",
                             "\"t.c\",4  Error[Pe388]: arithmetic on a pointer to void or to a function is not",
                             "\"t.c\",5  Error[Pe393]: the object \"w\" has an incomplete type"}) {
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    }
}

// A pointer converts implicitly only into a memory that contains the one it points into: an
// address of external data in a register-file pointer would read another address space.
TEST(QuillcExtendedLanguage, PointersConvertOnlyIntoAContainingMemory) {
    struct Case {
        const char* body;
        const char* model;   // extra option, or ""
        const char* message; // expected message, or null when the unit is accepted
    };
    const Case cases[] = {
        {"__near int g; int *p; void f(void) { p = &g; }", "", "Error[Pe324]"},
        {"__near int g; __code int *q; void f(void) { q = &g; }", "", "Error[Pe324]"},
        {"__near int g; void h(int *q); void f(void) { h(&g); }", "", "Error[Pe369]"},
        {"__near int g; int *f(void) { return &g; }", "", "Error[Pe"},
        {"__near int g; void f(void) { int *p = &g; *p = 1; }", "", "Error[Pe"},
        // Automatic variables live in external data with the large code model.
        {"void h(int *q); void f(void) { int l; h(&l); }", "--code_model=l", "Error[Pe369]"},
        {"void h(int *q); void f(void) { int l; h(&l); }", "", nullptr},
        {"__tiny int t; int *p; void f(void) { p = &t; }", "", nullptr},
        {"__near int g; __near int *p; void f(void) { p = &g; }", "", nullptr},
        // Explicitly too: neither memory contains the other.
        {"__near int g; int *p; void f(void) { p = (int *)&g; }", "", "Error[Pe353]"},
        {"__near int *p; void f(void) { p = (void *)0; p = 0; }", "", nullptr},
        {"int x; void *v; int *p; void f(void) { v = &x; p = v; }", "", nullptr},
        // Between function and data pointers the memories are not compared: C warns.
        {"void g(void); void *v; void f(void) { v = g; }", "", "Warning[Pe370]"},
    };
    QuillcSandbox box;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " " + c.model);
        box.Write("m.c", c.body);
        std::vector<std::string> arguments = {"-e", "m.c", "--silent"};
        if (*c.model != '\0') arguments.push_back(c.model);
        const QuillcResult r = box.Run(arguments);
        if (c.message == nullptr) {
            EXPECT_TRUE(NoFrontEndMessage(r.err)) << r.err;
        } else {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            if (std::string(c.message).rfind("Error", 0) == 0) {
                EXPECT_NE(r.exitCode, 0);
            }
        }
    }
}
