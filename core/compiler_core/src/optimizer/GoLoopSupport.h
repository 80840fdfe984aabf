#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/compiler_core/src/optimizer/GoCvm.h"

namespace quillc {
class PaType;
}
class GoVar;

// Small questions the loop passes ask of nodes, variables and types.

// Calls `visit` with every expression node of a statement, in evaluation order.
template <class Visit>
void GoForEachNode(GoRootCvm* root, Visit&& visit) {
    GoCvm* first = root->FirstLeaf();
    if (first == nullptr || first == root) return;
    for (GoExprCvm* node = first->AsExpr(); node != nullptr; node = node->NextInEvaluationOrder()) visit(node);
}

// A variable's name in dumps: its symbol's, with the instance of a split web; "temp" for a
// temporary.
std::string GoLoopVariableName(const GoVar* variable);
// A node that writes the variable or memory its first operand addresses.
bool GoIsWriteNode(GoExprCvm* node);
// A variable that nothing but the function's own statements can read or write: not static,
// not volatile, its address never taken.
bool GoIsPrivateVariable(const GoVar* variable);
// A load or store of volatile data.
bool GoIsVolatileAccess(GoExprCvm* node);
// The value of an integer constant of at most 32 bits, by its type's signedness.
std::optional<std::int64_t> GoIntegerValue(GoConstCvm* constant);
// The values of an integer type of at most 32 bits.
std::optional<std::pair<std::int64_t, std::int64_t>> GoIntegerRange(const quillc::PaType* type);
// The values of an integer or pointer type of at most 32 bits, a pointer's as unsigned numbers.
std::optional<std::pair<std::int64_t, std::int64_t>> GoScalarRange(const quillc::PaType* type);
// The value of `type` that `value` wraps to modulo the type's width; `value` itself for a type
// without such a range.
std::int64_t GoWrapTo(std::int64_t value, const quillc::PaType* type);
// Whether every value of `inner` is a value of `outer`.
bool GoIntegerRangeContains(const quillc::PaType* outer, const quillc::PaType* inner);
bool GoSameSize(const quillc::PaType* a, const quillc::PaType* b);
// Whether the statement is `v = v + c` (or v - c, c + v, through conversions) and its step c,
// taken modulo the variable's width as the signed step it amounts to.
bool GoMatchStep(GoRootCvm* root, const GoVar* variable, std::int64_t& step);
// A read of the variable, whole, or its conversion to a type that holds every value of it.
bool GoIsWholeRead(GoExprCvm* operand, const GoVar* variable);
// The address node of the variable a load or store reads or writes whole and directly.
GoVarAddrCvm* GoDirectVariable(GoExprCvm* access);
