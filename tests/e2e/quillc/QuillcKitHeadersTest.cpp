// Every function the kit's headers declare is in the runtime library of each core and model: a
// program that takes the address of each links, the formatted ones (printf, sprintf, scanf,
// sscanf) among them. Left out are the names of the implementation (__ first: intrinsics and the
// compiler's own helpers).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

struct Declared {
    std::string headers;  // the #include lines
    std::vector<std::string> functions;
};

Declared KitFunctions() {
    Declared declared;
    const std::regex prototype(R"(^[A-Za-z_][\w \*]*?\b([A-Za-z_]\w*)\s*\(([^()]*)\)\s*;)");
    std::vector<std::filesystem::path> headers;
    for (const auto& entry : std::filesystem::directory_iterator(e2e::DistDir() + "/sam8/inc"))
        if (entry.path().extension() == ".h") headers.push_back(entry.path());
    std::sort(headers.begin(), headers.end());
    for (const auto& header : headers) {
        std::ifstream in(header);
        std::string line;
        bool any = false;
        while (std::getline(in, line)) {
            std::smatch match;
            if (!std::regex_search(line, match, prototype)) continue;
            const std::string name = match[1];
            if (name.rfind("__", 0) == 0) continue;
            declared.functions.push_back(name);
            any = true;
        }
        // Only the headers with functions: the device headers, one per core, declare registers.
        if (any) declared.headers += "#include <" + header.filename().string() + ">\n";
    }
    return declared;
}

TEST(QuillcKitHeaders, EveryFunctionTheyDeclareIsInTheRuntimeLibrary) {
    const Declared declared = KitFunctions();
    // The headers' own functions, at least those of string.h, stdlib.h and stdio.h.
    for (const char* name : {"memcpy", "strlen", "exit", "abort", "labs", "putchar", "getchar", "puts", "printf",
                             "sprintf", "scanf", "sscanf"})
        EXPECT_NE(std::find(declared.functions.begin(), declared.functions.end(), name), declared.functions.end())
            << name;
    std::string program = declared.headers + "void (*volatile taken)(void);\nint main(void) {\n";
    for (const std::string& name : declared.functions) program += "    taken = (void (*)(void))" + name + ";\n";
    program += "    return 0;\n}\n";
    struct Case {
        const char* core;
        const char* models;
    };
    for (const Case& c : {Case{"sam8", "ss"}, Case{"sam8", "sl"}, Case{"sam8", "ll"}, Case{"sam8x", "ls"},
                          Case{"sam8xri", "ss"}, Case{"sam8xri", "sl"}}) {
        SCOPED_TRACE(std::string(c.core) + " " + c.models);
        QuillcSandbox box;
        box.Write("p.c", program);
        const std::string models = c.models;
        const QuillcResult compiled =
            box.Run({"-e", std::string("--core=") + c.core, "--code_model=" + models.substr(0, 1),
                     "--data_model=" + models.substr(1, 1), "-I", e2e::DistDir() + "/sam8/inc", "p.c", "--silent", "-o",
                     "p.r18"});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.err << program;
        const TargetRun target =
            LinkAndRun(box, "p.r18", c.core, "cl" + std::string(c.core) + models + ".r18", "5000000", models[0] == 'l');
        EXPECT_EQ(target.link.code, 0) << target.link.out;
        EXPECT_EQ(target.run.code, 0) << target.run.err;
    }
}

// The device headers declare the special function registers as C variables: two modules that
// include one link, and a program reads and writes them at their addresses in register set 1 —
// the interrupt mask is read back, the system mode register (the base core's at DE, the reduced
// core's at DF) holds what __get_interrupt_state reads after __enable_interrupt, and no enable
// bit after __disable_interrupt; the stack pointer is not zero.
TEST(QuillcKitHeaders, TheDeviceHeadersGiveTheSpecialFunctionRegisters) {
    const std::string main =
        "#include <intrinsics.h>\n"
        "#include <stdio.h>\n"
        "int other(void);\n"
        "int main(void) {\n"
        "    unsigned char on, off, state;\n"
        "    IMR = 0x5A;\n"
        "    __enable_interrupt();\n"
        "    on = SYM;\n"
        "    state = (unsigned char)__get_interrupt_state();\n"
        "    __disable_interrupt();\n"
        "    off = SYM;\n"
        "    printf(\"%x %d %d %d %x %d\\n\", IMR, on == state, state != 0, (off & state) == 0, other(), SPL != 0);\n"
        "    return 0;\n"
        "}\n";
    for (const RunCore& core : kRunCores) {
        for (const char* level : {"-z2", "-z9"}) {
            SCOPED_TRACE(std::string(core.core) + " " + level);
            QuillcSandbox box;
            const std::string header = "#include <io" + std::string(core.core) + ".h>\n";
            box.Write("a.c", header + main);
            box.Write("b.c", header + "int other(void) { return IMR; }\n");
            for (const char* file : {"a.c", "b.c"}) {
                const QuillcResult compiled = box.Run({"-e", std::string("--core=") + core.core, level, "-I",
                                                       e2e::DistDir() + "/sam8/inc", file, "--silent"});
                ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
            }
            const TargetRun target = LinkAndRun(box, "a.r18", core.core, core.library, "5000000", false, {"b.r18"});
            ASSERT_EQ(target.link.code, 0) << target.link.out;
            EXPECT_EQ(target.run.code, 0) << target.run.err;
            EXPECT_EQ(target.run.out, "5a 1 1 1 5a 1\n");
        }
    }
}

}  // namespace
