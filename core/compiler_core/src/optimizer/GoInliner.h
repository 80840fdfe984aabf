#pragma once
#include <cstddef>
#include <cstdint>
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

// The node count of a callee as the decision weighs it, up to the first root beyond `limit`.
int GoInlineNodeCount(GoFunctionOptimizer& callee, int limit);
// What a call costs besides its callee's body.
std::int32_t GoInlineCallOverhead(std::size_t parameters, bool returnsValue);
// Whether `count` copies of a callee of `nodes` nodes pay: they cost no more than the calls they
// replace and what the callee's removal (`weight`, 1 when it goes with its calls) saves, or less
// than that times the speed factor.
bool GoInlineWeighs(std::int32_t nodes, std::int32_t count, double weight, std::int32_t overhead, std::int32_t speed);
