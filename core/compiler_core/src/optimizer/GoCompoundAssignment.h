#pragma once

class GoCvm;
class GoExprCvm;
class GoFunctionOptimizer;
class GoRootCvm;
class GoTargetControl;

// Before lowering, a store of `*a op y` into `a` whose first operand reads `a` becomes the
// compound assignment `a op= y` where the target does the operation in place, and a statement
// that sets or clears one bit of a word becomes a one-bit field store.
class GoCompoundAssignment {
public:
    static bool Run(GoFunctionOptimizer& function, const GoTargetControl& target);

private:
    GoCompoundAssignment(GoFunctionOptimizer& function, const GoTargetControl& target)
        : function_(function), target_(target) {}
    void FormCompounds(GoRootCvm* root);
    bool IsCandidate(GoExprCvm* n);
    bool MatchStore(GoExprCvm* n);
    bool SupportsBitStore(GoExprCvm* n) const;

    GoFunctionOptimizer& function_;
    const GoTargetControl& target_;
    bool changed_ = false;
};

// The compound assignment of a two-operand operation; "unknown operator" for another.
int GoCompoundOperation(int operation);
