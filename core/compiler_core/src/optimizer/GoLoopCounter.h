#pragma once

class GoFunctionOptimizer;
class GoLoopInfo;
class GoRootCvm;

// Turns a loop's exit test into a test of a counter of its own: loaded ahead of the loop with
// the trip count in the narrowest unsigned type that holds it, decremented once in every round
// and compared with zero, which the target tests with its decrement-and-branch instruction.
// The variable the old test compared goes when nothing else reads it.
class GoLoopCounter {
public:
    // Answers whether the function changed.
    static bool Convert(GoLoopInfo& info, GoFunctionOptimizer& function, GoRootCvm* insertionPoint);
};
