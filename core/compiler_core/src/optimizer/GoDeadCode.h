#pragma once

class GoBasicBlock;
class GoFunctionOptimizer;

// Removes the stores to a function's own variables whose values nothing reads again, and the
// expression statements whose values nothing needs and that have no effect of their own; the
// effects of a removed store's value (calls, volatile accesses, other stores) stay.
class GoDeadCode {
public:
    // True when a statement was removed or changed.
    static bool Run(GoFunctionOptimizer& function);

private:
    explicit GoDeadCode(GoFunctionOptimizer& function) : function_(function) {}
    bool RemoveInBlock(GoBasicBlock* block);

    GoFunctionOptimizer& function_;
};
