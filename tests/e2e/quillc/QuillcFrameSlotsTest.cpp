// Locals of blocks that never run at once share frame bytes at the high levels: programs whose
// block-scoped arrays and structures reuse each other's bytes print what the host's build prints
// at -z2, -z9 and -s9 on both cores with both data models, and the frame of -z9 is smaller.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// The arrays are summed in place: a pointer to a frame object is no default pointer in the large
// data model.
const RunProgram kSharedFrames = {
    "SharedFrames",
    "struct pair { int a; int b; char tag[4]; };\n"
    "#define USE(p, n, s) { int u_; for (u_ = 0; u_ < n; u_++) s += p[u_] * (u_ + 1); }\n"
    // Sibling blocks share; a block's array and the one of a block inside it do not.
    "int siblings(int k) {\n"
    "    int r = 0;\n"
    "    if (k > 0) { char a[12]; int i; for (i = 0; i < 12; i++) a[i] = (char)(k + i); USE(a, 12, r) }\n"
    "    else { char b[12]; int i; for (i = 0; i < 12; i++) b[i] = (char)(k - i); USE(b, 12, r) }\n"
    "    { char c[12]; int i; for (i = 0; i < 12; i++) c[i] = (char)(i * 3); USE(c, 12, r) r += c[5]; }\n"
    "    return r;\n"
    "}\n"
    "int nested(int k) {\n"
    "    int r = 0, i;\n"
    "    { char a[6]; for (i = 0; i < 6; i++) a[i] = (char)(i + k);\n"
    "      { char b[6]; for (i = 0; i < 6; i++) b[i] = (char)(a[i] * 2); USE(a, 6, r) r *= 100; USE(b, 6, r) } }\n"
    "    return r;\n"
    "}\n"
    // An array of the function's own block lives throughout; a block's one in a loop lives for
    // one round.
    "long looped(int n) {\n"
    "    char keep[8]; long s = 0; int j;\n"
    "    for (j = 0; j < 8; j++) keep[j] = (char)(j + 1);\n"
    "    for (j = 0; j < n; j++) {\n"
    "        { char t[8]; int i; for (i = 0; i < 8; i++) t[i] = (char)(keep[i] + j); USE(t, 8, s) }\n"
    "        { char u[8]; int i; long m = 0; for (i = 0; i < 8; i++) u[i] = (char)(keep[7 - i] - j); USE(u, 8, m) s -= "
    "m; }\n"
    "    }\n"
    "    USE(keep, 8, s)\n"
    "    return s;\n"
    "}\n"
    "int structures(int k) {\n"
    "    int r;\n"
    "    { struct pair p; p.a = k; p.b = k * 2; p.tag[0] = 'x'; r = p.a + p.b + p.tag[0]; }\n"
    "    { struct pair q; q.a = 3; q.b = -k; q.tag[0] = 'y'; r += q.a * q.b + q.tag[0]; }\n"
    "    return r;\n"
    "}\n"
    "int main(void) {\n"
    "    number(siblings(5)); number(siblings(-4)); number(nested(3)); number(looped(5));\n"
    "    number(structures(9));\n"
    "    return 0;\n"
    "}\n"};

struct SharedCase {
    const char* option;
    RunCore core;
    const char* models;
};

void PrintTo(const SharedCase& c, std::ostream* out) {
    *out << "at " << c.option << " on " << c.core.core << " with models " << c.models;
}

std::vector<SharedCase> Cases() {
    std::vector<SharedCase> cases;
    for (const char* option : {"-z2", "-z9", "-s9"})
        for (const RunCore& core : kRunCores)
            for (const char* models : {"ss", "sl"}) cases.push_back({option, core, models});
    return cases;
}

class QuillcSharedFrameRun : public ::testing::TestWithParam<SharedCase> {
protected:
    QuillcSandbox box_;
};

TEST_P(QuillcSharedFrameRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) {
    const SharedCase& c = GetParam();
    const std::string option = c.option;
    if (option[1] == 'z')
        ExpectPrintsWhatTheHostPrints(box_, kSharedFrames.source, option[2] - '0', c.core, c.models);
    else
        ExpectPrintsWhatTheHostPrints(box_, kSharedFrames.source, 0, c.core, c.models, {option});
}

INSTANTIATE_TEST_SUITE_P(Options, QuillcSharedFrameRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SharedCase>& info) {
                             return std::string(info.param.option + 1) + "_" + info.param.core.core + "_" +
                                    info.param.models;
                         });

// The size of the local frame the assembler file gives the function `name`.
int LocalFrame(const std::string& assembler, const std::string& name) {
    std::size_t start = assembler.find("FUNCTION " + name + ",");
    if (start == std::string::npos) start = assembler.find("FUNCTION `" + name + "`,");
    EXPECT_NE(start, std::string::npos) << assembler;
    const std::regex frame("LOCFRAME [A-Z_0-9]+, ([0-9]+), STACK");
    std::smatch match;
    const std::string rest = start != std::string::npos ? assembler.substr(start) : std::string();
    if (!std::regex_search(rest, match, frame)) {
        ADD_FAILURE() << "no LOCFRAME for " << name << "\n" << assembler;
        return -1;
    }
    return std::stoi(match[1]);
}

TEST(QuillcFrameSlots, TwoBlockScopedArraysShareFrameBytes) {
    QuillcSandbox box;
    box.Write("u.c", "int use(char *p);\n"
                     "int f(int k) {\n"
                     "    int r = 0;\n"
                     "    { char a[20]; a[0] = (char)k; r += use(a); }\n"
                     "    { char b[20]; b[1] = (char)k; r += use(b); }\n"
                     "    return r;\n"
                     "}\n");
    int frames[2] = {0, 0};
    const char* options[2] = {"-z2", "-z9"};
    for (int i = 0; i < 2; ++i) {
        const auto compiled = box.Tool("quillc", {options[i], "u.c", "--silent", "-o", "u.r18", "-la", "u.s18"});
        ASSERT_EQ(compiled.code, 0) << compiled.out;
        frames[i] = LocalFrame(box.Read("u.s18"), "f");
    }
    EXPECT_GE(frames[0], 40) << "each array has bytes of its own at -z2";
    EXPECT_LE(frames[1], frames[0] - 20) << "the arrays share their bytes at -z9";
}

}  // namespace
