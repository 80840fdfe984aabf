/*
 * Adds the optimizer's options to the command-line parser and passes the results on to the one
 * optimizer instance. Setup is built around continuation.Run(): ahead of that call it places the
 * accessor and the options in the shared setup object, and behind it, it reads the option values
 * and configures the optimizer. The accessor and the options are locals of Setup, so they can be
 * used only while that call is on the stack.
 */
#include "core/compiler_core/src/optimizer/GoSetup.h"

#include "core/compiler_core/src/ir/PooledObject.h"

#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoOptimizationLevel.h"
#include "core/compiler_core/src/optimizer/GoSetupAccessor.h"
#include "core/compiler_core/src/setup/SuContinuation.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClFlagArg.h"
#include "ToolUtil/cmdline/ClFuncArg.h"
#include "ToolUtil/cmdline/ClOnlyOne.h"

namespace {

constexpr int kNoCse = 1;
constexpr int kNoUnroll = 3;
constexpr int kNoInline = 4;
constexpr int kNoCodeMotion = 5;

}  // namespace

void GoSetup::Setup(SuSetup& setup, SuContinuation& continuation) {
    // The optimizer's trees and the front end's records of a whole unit live together until the
    // module ends: the heap is made ready for them before the front end begins.
    quillc::PrepareHeapForUnit();
    GoMain& optimizer = GoMain::Instance();
    GoSetupAccessorConcrete accessor(optimizer.TargetControlRecord());
    setup.SetGoSetupAccessor(&accessor);

    ClFuncArg forSize(nullptr, 'z', false, "{0-9}",
                      "Optimize for size:\n   0-2   Debug\n   3     Low (default)\n   4-6   Medium\n   7-9   High",
                      GoParseOptimizationLevel);
    ClFuncArg forSpeed(nullptr, 's', false, "{0-9}",
                       "Optimize for speed:\n   0-2   Debug\n   3     Low\n   4-6   Medium\n   7-9   High",
                       GoParseOptimizationLevel);
    ClFlagArg noCse("no_cse", 0, "Disable common sub-expression elimination");
    ClFlagArg noUnroll("no_unroll", 0, "Disable loop unrolling");
    ClFlagArg noInline("no_inline", 0, "Disable function inlining");
    ClFlagArg noCodeMotion("no_code_motion", 0, "Disable code motion");

    ClOnlyOne levelGroup;
    levelGroup.AddOption(forSize, false);
    levelGroup.AddOption(forSpeed, false);
    ClAny group;
    group.Add(levelGroup);
    group.AddOption(noCse, false);
    group.AddOption(noUnroll, false);
    group.AddOption(noInline, false);
    group.AddOption(noCodeMotion, false);
    group.Add(*setup.Parser());
    // The parser installed so far joined the group one line earlier. In the other order the group
    // would be added to itself and the earlier parser would drop out.
    setup.SetParser(&group);

    continuation.Run();

    // Read after the continuation, so that switches the target changed through the accessor are
    // included.
    auto switches = optimizer.TargetControlRecord().switches;
    const std::pair<const ClFlagArg*, int> disables[] = {
        {&noCse, kNoCse}, {&noUnroll, kNoUnroll}, {&noInline, kNoInline}, {&noCodeMotion, kNoCodeMotion}};
    // A flag can only turn a pass off: no_unroll sets entry 3 to 0, while an absent flag leaves
    // its entry as it was.
    for (const auto& [flag, number] : disables) {
        if (flag->GetValue())
            switches[number] = 0;
    }
    // The goal depends on the 's' option alone: with 'z', or with neither option, false is passed.
    optimizer.Configure(GoOptimizationLevel(), forSpeed.IsSet(), switches);
    optimizer.SetDebugInformation(setup.DebugInformation());
    optimizer.SetBackEnd(setup.BackEnd());
    setup.SetOptimizer(&optimizer);
}

SuSubSystem* GoCreateSetup() {
    // Created on the first call and kept until the program ends; callers must not delete it.
    static GoSetup subsystem;
    return &subsystem;
}
