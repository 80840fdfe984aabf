// The copy routines of structures advance their address registers as they go, so a pointer the
// program reads again after a copy, or a structure result whose address comes back from the copy,
// must not be taken from a register the routine moved on. The program copies between each pair of
// memories the routines serve, reads both pointers afterwards, and returns structures copied from
// external data, code and paged memory (gcc's pr82388 returned garbage that way at -z9), at -z2,
// -z9 and -s9 on sam8 and sam8xri with both data models; it prints what the host's build prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuillcRun.h"

namespace {

const char* const kProgram =
    "#ifdef __QUILLC__\n"
    "#pragma language=extended\n"
    "#else\n"
    "#define __near\n"
    "#define __tiny\n"
    "#define __tinyp\n"
    "#define __code\n"
    "#endif\n"
    "struct A { int b; int c; int d; };\n"
    "struct A __near nsrc[2] = {{1, 2, 3}, {4, 5, 6}};\n"
    "const struct A __code csrc[2] = {{7, 8, 9}, {10, 11, 12}};\n"
    "struct A __tinyp psrc[2] = {{13, 14, 15}, {16, 17, 18}};\n"
    "struct A __tiny tdst[2];\n"
    "struct A __near ndst[2];\n"
    "struct A __tinyp pdst[2];\n"
    "struct A e;\n"
    "struct A fromnear(void) { return nsrc[1]; }\n"
    "struct A fromcode(void) { return csrc[1]; }\n"
    "struct A frompaged(void) { return psrc[1]; }\n"
    "struct A fromlocal(int k) { struct A h[4] = {{0, 0, 0}}; h[3].c = k; return h[3]; }\n"
    "int neartotiny(struct A __tiny *d, struct A __near *s) { *d = *s; return d->b + s->c; }\n"
    "int codetotiny(struct A __tiny *d, const struct A __code *s) { *d = *s; return d->b + s->c; }\n"
    "int pagedtotiny(struct A __tiny *d, struct A __tinyp *s) { *d = *s; return s->c * 10 + d->d; }\n"
    "int tinytonear(struct A __near *d, struct A __tiny *s) { *d = *s; return d->b + s->c; }\n"
    "int neartonear(struct A __near *d, struct A __near *s) { *d = *s; return d->b + s->c; }\n"
    "int tinytopaged(struct A __tinyp *d, struct A __tiny *s) { *d = *s; return d->b + s->c; }\n"
    "int pagedtopaged(struct A __tinyp *d, struct A __tinyp *s) { *d = *s; return d->b + s->c; }\n"
    "int pagedtonear(struct A __near *d, struct A __tinyp *s) { *d = *s; return d->b + s->c; }\n"
    "void show(struct A a) { number(a.b); number(a.c); number(a.d); }\n"
    "int main(void) {\n"
    "    show(fromnear()); show(fromcode()); show(frompaged()); e = fromlocal(-5); show(e);\n"
    "    number(neartotiny(&tdst[1], &nsrc[0])); number(codetotiny(&tdst[0], &csrc[0]));\n"
    "    number(pagedtotiny(&tdst[1], &psrc[0])); number(tinytonear(&ndst[1], &tdst[0]));\n"
    "    number(neartonear(&ndst[0], &nsrc[1])); number(tinytopaged(&pdst[1], &tdst[1]));\n"
    "    number(pagedtopaged(&pdst[0], &psrc[1])); number(pagedtonear(&ndst[1], &psrc[0]));\n"
    "    show(tdst[0]); show(tdst[1]); show(ndst[0]); show(ndst[1]); show(pdst[0]); show(pdst[1]);\n"
    "    return 0;\n"
    "}\n";

struct BlockMoveCase {
    const char* option;
    RunCore core;
    const char* models;
};

void PrintTo(const BlockMoveCase& c, std::ostream* out) {
    *out << c.option << " on " << c.core.core << " with models " << c.models;
}

std::vector<BlockMoveCase> Cases() {
    std::vector<BlockMoveCase> cases;
    for (const char* option : {"-z2", "-z9", "-s9"})
        for (const RunCore& core : kRunCores)
            for (const char* models : {"ss", "sl"}) cases.push_back({option, core, models});
    return cases;
}

class QuillcBlockMoveOperandsRun : public ::testing::TestWithParam<BlockMoveCase> {
protected:
    QuillcSandbox box_;
};

TEST_P(QuillcBlockMoveOperandsRun, PointersReadAfterACopyAndCopiedResultsPrintWhatTheHostsBuildPrints) {
    const BlockMoveCase& c = GetParam();
    const std::string option = c.option;
    if (option[1] == 'z')
        ExpectPrintsWhatTheHostPrints(box_, kProgram, option[2] - '0', c.core, c.models);
    else
        ExpectPrintsWhatTheHostPrints(box_, kProgram, 0, c.core, c.models, {option});
}

INSTANTIATE_TEST_SUITE_P(Levels, QuillcBlockMoveOperandsRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BlockMoveCase>& info) {
                             return std::string(info.param.option + 1) + "_" + info.param.core.core + "_" +
                                    info.param.models;
                         });

}  // namespace
