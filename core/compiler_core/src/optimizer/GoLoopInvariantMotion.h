#pragma once
#include <cstdint>
#include <vector>

class GoBasicBlock;
class GoExprCvm;
class GoFunctionOptimizer;
class GoLoopInfo;
class GoRootCvm;
class GoVar;
class GoVarAddrCvm;

// Takes work out of one loop, on the statements that run exactly once in every round: an
// accumulation v = v + w (v - w, w + v) with w invariant and v used nowhere else in the loop
// becomes v = v + w * n ahead of the loop, n its trip count, and a loop of nothing but such
// accumulations loses its exit test; an assignment of an invariant value moves ahead of the
// loop; invariant subexpressions are computed once into temporaries ahead of the loop.
class GoLoopInvariantMotion {
public:
    // Answers whether the function changed.
    static bool Run(GoLoopInfo& info, GoFunctionOptimizer& function, GoRootCvm* insertionPoint);

private:
    struct Accumulation {
        GoRootCvm* root;
        GoExprCvm* operand;
        bool readByExit;
    };
    struct Temporary {
        GoExprCvm* value;
        GoVarAddrCvm* address;
    };

    GoLoopInvariantMotion(GoLoopInfo& info, GoFunctionOptimizer& function, GoRootCvm* insertionPoint);
    bool Optimize();
    void CollectPerIterationBlocks();
    // Sets `loopGone` when nothing but the folded accumulations was left of the loop.
    bool FoldAccumulations(bool& loopGone);
    bool FoldAccumulation(const Accumulation& accumulation);
    bool MoveAssignments();
    bool HoistInvariants();
    void CollectInvariants(GoExprCvm* expression, std::vector<GoExprCvm*>& candidates);
    bool IsNontrivial(GoExprCvm* expression) const;
    // How many nodes of the loop's statements other than `except` name the variable, and how
    // many of them lie in the exit test.
    int UsesElsewhere(const GoVar* variable, GoRootCvm* except, int& inExitTest) const;
    void MoveAhead(GoRootCvm* root);
    bool OwnBlock(const GoBasicBlock* block) const;

    GoLoopInfo& info_;
    GoFunctionOptimizer& function_;
    GoRootCvm* insertionPoint_;
    std::vector<GoBasicBlock*> perIteration_;
    std::vector<Temporary> temporaries_;
};
