#pragma once
#include <set>
#include <vector>

class GoBasicBlock;
class GoCallCvm;
class GoFunctionOptimizer;
class GoLabelCvm;
class GoRootCvm;
class GoVar;

// Turns a function's calls of itself whose result is returned unchanged into assignments of
// the arguments to the parameters and a jump back to the start of the body.
class GoTailRecursion {
public:
    explicit GoTailRecursion(GoFunctionOptimizer& function) : function_(function) {}
    // True when at least one call was replaced.
    static bool Run(GoFunctionOptimizer& function);

private:
    bool Scan();
    void ScanBlock(GoBasicBlock* block, GoVar* tracked);
    void WalkBack(GoBasicBlock* block, GoVar* tracked);
    void ScanPredecessors(GoBasicBlock* block, GoVar* tracked);
    bool MayReplace(GoCallCvm* call);
    void ReplaceCall(GoRootCvm* root, GoCallCvm* call);
    void SplitEntryBlock();

    GoFunctionOptimizer& function_;
    GoLabelCvm* start_ = nullptr;
    // Block indices, so that the walk's order depends on the blocks and never on addresses.
    std::set<int> visited_;
    bool addressesChecked_ = false;
    bool addressesEscape_ = false;
};
