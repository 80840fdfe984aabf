#include "core/compiler_core/src/optimizer/GoPasses.h"

#include "core/compiler_core/src/optimizer/GoBitSimplifier.h"
#include "core/compiler_core/src/optimizer/GoBranchCombiner.h"
#include "core/compiler_core/src/optimizer/GoCopyPropagation.h"
#include "core/compiler_core/src/optimizer/GoDeadCode.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoGcse.h"
#include "core/compiler_core/src/optimizer/GoIntrinsicFolder.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoTailRecursion.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"
#include "core/compiler_core/src/optimizer/GoValueForwarding.h"
#include "core/compiler_core/src/optimizer/GoValueNumbering.h"
#include "core/compiler_core/src/optimizer/GoVariableWebs.h"

// The passes of the medium and high levels that the later optimizer has not built yet run as
// the no-change passes below, in their places.
bool GoDominatorWalkPass(GoFunctionOptimizer& function) { return GoIntrinsicFolder::Run(function); }
bool GoPostChangePass(GoFunctionOptimizer& function) { return GoValueForwarding::Run(function); }
// The bit-fact simplifier runs in both places the driver gives the target-aware pass. Types are
// narrowed in the second (after the loop passes, which read arithmetic as exact), or in the
// first where no loop passes follow.
bool GoTargetLoopPass(GoFunctionOptimizer& function, int mode, const GoTargetControlRecord& settings) {
    if (function.Flow() == nullptr || settings.targetControl == nullptr) return false;
    const bool narrow = mode == 1 || function.Level() < 3;
    return GoBitSimplifier(*settings.targetControl, function, narrow).Run(*function.Flow());
}
bool GoRepeatedPass(GoFunctionOptimizer& function) { return GoBranchCombiner::Run(function); }
bool GoOption0Pass(GoFunctionOptimizer& function) { return GoDeadCode::Run(function); }
bool GoOption20Pass(GoFunctionOptimizer& function) { return GoTailRecursion::Run(function); }
bool GoOption22Pass(GoFunctionOptimizer& function) { return GoVariableWebs::Run(function); }
bool GoCopyPropagationScan(GoFunctionOptimizer& function) { return GoCopyPropagation::Run(function); }
bool GoSimplifyExpressions(GoFunctionOptimizer& function, GoConstEval& constants, int mode) {
    return GoValueNumberFunction(function, constants, mode);
}
bool GoFinalPassA(GoCtrlFlow&, const GoTargetControlRecord&) { return false; }
bool GoFinalPassB(GoCtrlFlow&) { return false; }
bool GoLevel3Pass(GoFunctionOptimizer&, GoConstEval&) { return false; }
bool GoSettingsPass(GoFunctionOptimizer&) { return false; }
bool GoTargetFunctionPass(GoFunctionOptimizer& function) {
    const GoTargetControl* target = GoMain::Instance().TargetControlRecord().targetControl.get();
    return target != nullptr && target->MergeStatements(function);
}
bool GoGcse(GoFunctionOptimizer& function, const GoTargetControlRecord& settings) {
    return RunGcse(function, settings);
}
bool GoRewriteMisaligned(GoFunctionOptimizer&) { return false; }
