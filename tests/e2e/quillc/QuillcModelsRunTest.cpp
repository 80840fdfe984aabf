// Programs run in the simulator at the optimization levels and with the code and data models the
// other run tests leave out: -z0 and -z5, and the large code model (every frame in external data,
// the stack there too), the large data model (variables in external data) and both, on the cores
// that have them (the reduced cores have no stack in external data, so no large code model). What
// each prints must be what the host's build of the same source prints.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

const std::vector<RunProgram> kPrograms = {
    // Frames: parameters passed on the stack and read back through the frame pointer, locals
    // kept across calls, a recursion several levels deep.
    {"FramesAndStackArguments",
     "long pick(long a, long b, long c) { return a == 12 && b == 1 && c == 11 ? c - b : -1; }\n"
     "long second(long a, long b) { return b; }\n"
     "long mix(long a, long b, char *c) { long d = (long)(int)c; return pick(d, second(a, 1), b); }\n"
     "int depth(int n, int acc) { int here = n + acc; if (n == 0) return here; return depth(n - 1, here) + 1; }\n"
     "int locals(char a) { char x[4]; int k; for (k = 0; k < 4; k++) x[k] = a + k; return x[0] + x[3] - x[2]; }\n"
     "int main(void) {\n"
     "    number(mix(10, 11, (char *)12)); number(depth(6, 1)); number(locals(40));\n"
     "    return 0;\n"
     "}\n"},
};

struct Setting {
    const char* core;
    const char* models;  // code model, data model
    int level;
};

const Setting kSettings[] = {
    {"sam8", "ss", 0}, {"sam8", "ss", 5}, {"sam8xri", "ss", 0}, {"sam8xri", "ss", 5},
    {"sam8", "ls", 2}, {"sam8", "ls", 9}, {"sam8", "sl", 2},    {"sam8", "sl", 9},
    {"sam8", "ll", 2}, {"sam8", "ll", 9}, {"sam8xri", "sl", 2}, {"sam8xri", "sl", 9},
};

std::vector<RunCase> Cases() {
    std::vector<RunCase> cases;
    for (const RunProgram& program : kPrograms)
        for (const Setting& setting : kSettings) cases.push_back({program, setting.level, {setting.core, ""}, setting.models});
    return cases;
}

class QuillcModelsRun : public QuillcProgramRun {};

TEST_P(QuillcModelsRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) { ExpectPrintsWhatTheHostPrints(); }

INSTANTIATE_TEST_SUITE_P(Programs, QuillcModelsRun, ::testing::ValuesIn(Cases()), RunCaseName);

}  // namespace
