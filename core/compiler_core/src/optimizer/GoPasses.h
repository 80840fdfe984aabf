#pragma once

class GoFunctionOptimizer;
class GoCtrlFlow;
class GoConstEval;
struct GoTargetControlRecord;

// The passes the per-function driver calls by name. Each answers whether it changed the code;
// those whose work comes with the later optimizer levels change nothing yet.
bool GoDominatorWalkPass(GoFunctionOptimizer& function);
bool GoPostChangePass(GoFunctionOptimizer& function);
bool GoTargetLoopPass(GoFunctionOptimizer& function, int mode, const GoTargetControlRecord& settings);
bool GoRepeatedPass(GoFunctionOptimizer& function);
bool GoOption0Pass(GoFunctionOptimizer& function);
bool GoOption20Pass(GoFunctionOptimizer& function);
bool GoOption22Pass(GoFunctionOptimizer& function);
bool GoCopyPropagationScan(GoFunctionOptimizer& function);
bool GoSimplifyExpressions(GoFunctionOptimizer& function, GoConstEval& constants, int mode);
bool GoFinalPassA(GoCtrlFlow& flow, const GoTargetControlRecord& settings);
bool GoFinalPassB(GoCtrlFlow& flow);
bool GoLevel3Pass(GoFunctionOptimizer& function, GoConstEval& constants);
bool GoSettingsPass(GoFunctionOptimizer& function);
bool GoTargetFunctionPass(GoFunctionOptimizer& function);
bool GoGcse(GoFunctionOptimizer& function, const GoTargetControlRecord& settings);
bool GoRewriteMisaligned(GoFunctionOptimizer& function);
