#pragma once
#include <deque>

class GoBasicBlock;
class GoCvmAdapterQuery;
class GoExprCvm;
class GoFunctionOptimizer;
class GoRootCvm;
class GoTargetControl;

// Turns boolean values back into control flow where the target finds a test and a branch
// cheaper than the shifts and masks that compute them: a stored boolean becomes a test that
// stores 1 or 0, a boolean widened into a bit of a word the two whole stores of that bit, and a
// test of an and or an or of booleans two tests.
class GoBoolExpansion {
public:
    static bool Run(GoFunctionOptimizer& function, const GoTargetControl& target);

private:
    GoBoolExpansion(GoFunctionOptimizer& function, const GoTargetControl& target, const GoCvmAdapterQuery& query)
        : function_(function), target_(target), query_(query) {}
    // Answers whether the scan of the block starts again.
    bool Store(GoBasicBlock* block, GoRootCvm* statement);
    bool Widened(GoBasicBlock* block, GoRootCvm* root, GoExprCvm* store, GoExprCvm* value);
    bool Branch(GoBasicBlock* block, GoRootCvm* jump);
    GoBasicBlock* SplitDiamond(GoBasicBlock* block, GoRootCvm* statement, GoRootCvm* thenRoot, GoRootCvm* elseRoot,
                               GoExprCvm* condition);
    void Push(GoBasicBlock* block);

    GoFunctionOptimizer& function_;
    const GoTargetControl& target_;
    const GoCvmAdapterQuery& query_;
    std::deque<GoBasicBlock*> work_;
    bool changed_ = false;
};
