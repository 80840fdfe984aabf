#pragma once
#include <functional>

class GoFunctionOptimizer;
class GoConstEval;

// Value numbering over one function's blocks: expressions computing one value share a number,
// constants are folded, simple identities applied, a variable known to hold a constant is read
// as that constant and a store of what a variable holds already goes. What memory holds is
// known within a block; only the function's own scalars whose address is not taken are
// followed. `mode` 1 (inside the loop optimizer's rounds) keeps redundant stores. Answers true
// when a comparison was decided, so that the caller updates the control flow and runs again.
bool GoValueNumberFunction(GoFunctionOptimizer& function, GoConstEval& constants, int mode);

// The same numbering, after which `use` runs while every expression numbered still carries its
// value number (GoExprCvm::ValueNumber); the numbers go when it returns.
bool GoValueNumberFunction(GoFunctionOptimizer& function, GoConstEval& constants, int mode,
                           const std::function<void()>& use);
