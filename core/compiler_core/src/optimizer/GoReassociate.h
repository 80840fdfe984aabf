#pragma once

class GoFunctionOptimizer;
class GoLoopInfo;

// Reassociation for loop invariants: in a chain of one associative operation (sums, products,
// and, or, exclusive or of integers) inside a loop, the operands the loop does not change are
// brought together into one subtree — a + i + b becomes (a + b) + i — which invariant motion
// then computes once ahead of the loop.
class GoReassociate {
public:
    // Answers whether the function changed.
    static bool Run(GoLoopInfo& info, GoFunctionOptimizer& function);
};
