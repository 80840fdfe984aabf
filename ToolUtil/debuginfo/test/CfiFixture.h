#pragma once
#include <string>
#include <vector>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgCfiNames.h"

// A small target: R0-R3 (8 bits), SP and PC (16 bits), one stack frame on SP in DATA, and a common
// part whose initial row has the CFA at SP + 2, R0 and R1 unchanged, R2 and R3 undefined and the
// return address PC saved at CFA - 2.
struct CfiFixture {
    CfiFixture() {
        names = OgCfiNames::Create();
        for (int i = 0; i < 4; ++i)
            r.push_back(names.AddResource("R" + std::to_string(i), 8));
        sp = names.AddResource("SP", 16);
        pc = names.AddResource("PC", 16);
        cfa = names.AddStackFrame(sp, 3);
        names = OgCfiNames::Finish(names);
        common = MakeBaseCommon(names, 1, 1, pc, 1, InitialRow());
    }

    OgCallFrameInfoData InitialRow() const {
        OgCallFrameInfoData initial(names);
        initial.CfaResourceOffset(cfa, sp, 2);
        initial.SameValue(r[0]);
        initial.SameValue(r[1]);
        initial.Undefined(r[2]);
        initial.Undefined(r[3]);
        initial.AtFrame(pc, cfa, -2);
        return initial;
    }

    OgCfiNamesPtr names;
    std::vector<OgCfiResourceRef> r;
    OgCfiResourceRef sp, pc;
    OgCfiFrameRef cfa;
    OgCallFrameInfo::CommonPtr common;
};
