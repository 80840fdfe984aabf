#pragma once
#include <set>

class DiStatement;
class GoCallCvm;
class GoFunctionOptimizer;

// The module's inlining: whether a call site may be inlined, whether a callee is worth it at
// its candidate sites, and the copy of the callee's blocks in place of one call.
bool GoCanInlineSite(GoFunctionOptimizer& callee, GoFunctionOptimizer& caller, GoCallCvm* call, DiStatement* statement);
// `weight` is 1 when every call may go and the callee with them, 0 otherwise.
bool GoShouldInline(GoFunctionOptimizer& callee, int count, double weight, const std::set<DiStatement*>& candidates);
bool GoInlineCallSite(GoFunctionOptimizer& callee, GoFunctionOptimizer& caller, GoCallCvm* call,
                      DiStatement* statement);

// The node count of a callee as the decision weighs it; a test API of the arithmetic.
int GoInlineNodeCount(GoFunctionOptimizer& callee, int limit);
