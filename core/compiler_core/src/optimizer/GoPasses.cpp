#include "core/compiler_core/src/optimizer/GoPasses.h"

// The passes of the medium and high levels are the later optimizer's; until they come the
// driver runs them as the no-change passes below, in their places.
bool GoDominatorWalkPass(GoFunctionOptimizer&) { return false; }
bool GoPostChangePass(GoFunctionOptimizer&) { return false; }
bool GoTargetLoopPass(GoFunctionOptimizer&, int, const GoTargetControlRecord&) { return false; }
bool GoRepeatedPass(GoFunctionOptimizer&) { return false; }
bool GoOption0Pass(GoFunctionOptimizer&) { return false; }
bool GoOption20Pass(GoFunctionOptimizer&) { return false; }
bool GoOption22Pass(GoFunctionOptimizer&) { return false; }
bool GoCopyPropagationScan(GoFunctionOptimizer&) { return false; }
bool GoSimplifyExpressions(GoFunctionOptimizer&, GoConstEval&, int) { return false; }
bool GoFinalPassA(GoCtrlFlow&, const GoTargetControlRecord&) { return false; }
bool GoFinalPassB(GoCtrlFlow&) { return false; }
bool GoLevel3Pass(GoFunctionOptimizer&, GoConstEval&) { return false; }
bool GoSettingsPass(GoFunctionOptimizer&) { return false; }
bool GoTargetFunctionPass(GoFunctionOptimizer&) { return false; }
bool GoGcse(GoFunctionOptimizer&, const GoTargetControlRecord&) { return false; }
bool GoRewriteMisaligned(GoFunctionOptimizer&) { return false; }
bool GoLoopOptimizerState::Optimize(GoFunctionOptimizer&) { return false; }
