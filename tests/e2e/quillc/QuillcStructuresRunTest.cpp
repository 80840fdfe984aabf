// Structures, generic pointers and bit fields run in the simulator at -z2 and -z9, with both
// data models, on the sam8 and the reduced core sam8xri (and on the two-page core sam8x, whose
// stores through a generic pointer set the destination page its own way), with the large code
// model where the core has it. What each prints must be what the host's build of the same
// source prints; the target's keywords are defined away for the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

// The target's memory keywords, which the host does not know.
const std::string kKeywords =
    "#ifdef __QUILLC__\n"
    "#pragma language=extended\n"
    "#else\n"
    "#define __generic\n"
    "#define __near\n"
    "#define __tiny\n"
    "#endif\n";

const std::vector<RunProgram> kPrograms = {
    // Loads and stores of every size through generic pointers into the register file and
    // external data, a generic pointer read through a generic pointer, and the pointers'
    // comparisons and offsets.
    {"GenericPointers",
     "char __generic *p; char __tiny c; char __near n;\n"
     "int __near ni; long __near nl; int __tiny ti; long __tiny tl;\n"
     "char __generic * __near gp; char __generic *gq;\n"
     "char __near arr[4];\n"
     "int main(void) {\n"
     "    c = 5; n = 9;\n"
     "    p = &c; number(*p); *p = 3; number(c);\n"
     "    p = &n; number(*p); *p = 4; number(n);\n"
     "    ni = 0x123; ti = 0x456; nl = 0x70000321L; tl = 0x10000654L;\n"
     "    { int __generic *ip = &ni; number(*ip); *ip = 0x221; number(ni); ip = &ti; number(*ip);\n"
     "      *ip = 0x332; number(ti); }\n"
     "    { long __generic *lp = &nl; number(*lp); *lp = 0x20000543L; number(nl); lp = &tl; number(*lp);\n"
     "      *lp = -0x30000765L; number(tl); }\n"
     "    gp = &c; gq = gp; number(*gq);\n"
     "    { char __generic * __generic *pp = &gp; number(**pp); *pp = &n; number(*gp); }\n"
     "    arr[0] = 1; arr[1] = 2; arr[2] = 3; arr[3] = 4; p = arr;\n"
     "    p += 3; number(*p); p -= 2; number(*p); number(p - (char __generic *)arr);\n"
     "    number(p == gp); number(p != gp); gp = arr + 1; number(p == gp); number(p > (char __generic *)arr);\n"
     "    p = 0; number(p == 0); if (p) number(7); p = &c; if (p) number(8);\n"
     "    return 0;\n"
     "}\n"},
};

struct Setting {
    const char* core;
    const char* models;  // code model, data model
    int level;
};

const Setting kSettings[] = {
    {"sam8", "ss", 2},    {"sam8", "ss", 9},    {"sam8xri", "ss", 2}, {"sam8xri", "ss", 9}, {"sam8x", "ss", 2},
    {"sam8", "sl", 2},    {"sam8", "sl", 9},    {"sam8xri", "sl", 9}, {"sam8", "ll", 2},    {"sam8", "ls", 9},
};

std::vector<RunCase> Cases() {
    std::vector<RunCase> cases;
    for (const RunProgram& program : kPrograms)
        for (const Setting& setting : kSettings) cases.push_back({program, setting.level, {setting.core, ""}, setting.models});
    return cases;
}

class QuillcStructuresRun : public QuillcProgramRun {
protected:
    void ExpectPrintsWhatTheHostPrints() const {
        const RunCase& c = GetParam();
        ::ExpectPrintsWhatTheHostPrints(box_, kKeywords + c.program.source, c.level, c.core, c.models);
    }
};

TEST_P(QuillcStructuresRun, TheProgramPrintsWhatTheHostsBuildOfItPrints) { ExpectPrintsWhatTheHostPrints(); }

INSTANTIATE_TEST_SUITE_P(Programs, QuillcStructuresRun, ::testing::ValuesIn(Cases()), RunCaseName);

}  // namespace
