#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ToolUtil/general/GeBitVector.h"

class GoBasicBlock;
class GoBlockTree;
class GoExprCvm;
class GoFunctionOptimizer;
class GoLiveness;
class GoRootCvm;
class GoVar;

// Walks a function's dominator tree block by block and keeps, for every variable, the statement
// whose definition reaches the point being visited: the last assignment on the dominator path,
// or the phi of a join the variable may be assigned on the way to. A variable that a call or a
// store through a pointer may have changed since is marked ambiguous. The answers hold only
// inside the visit of the statement being visited.
class GoReachingDef {
public:
    explicit GoReachingDef(GoFunctionOptimizer& function);
    GoReachingDef(const GoReachingDef&) = delete;
    GoReachingDef& operator=(const GoReachingDef&) = delete;
    virtual ~GoReachingDef() = default;

    void Run();

    // The variable an address expression names, through conversions and constant offsets;
    // null when it names none.
    static GoVar* AddressedVariable(GoExprCvm* address);

protected:
    virtual void EnterBlock(GoBasicBlock*) {}
    // Every statement of every block, before its own definition takes effect, and every phi of
    // a successor at the end of each block that leads to it (`block` is the phi's block then).
    virtual void VisitRoot(GoRootCvm* root, GoBasicBlock* block) = 0;

    GoRootCvm* CurrentDefinition(const GoVar* variable) const;
    bool IsAmbiguous(const GoVar* variable) const;
    GoLiveness& Liveness() const { return liveness_; }
    GoFunctionOptimizer& Function() const { return function_; }

private:
    struct Table {
        std::vector<GoRootCvm*> entries;
        GeBitVector ambiguous;
    };

    void Walk(GoBlockTree* node);
    void VisitBlock(GoBasicBlock* block);
    void Define(GoRootCvm* root, const GoVar* variable);
    void MarkAmbiguous(const GeBitVector& set);
    bool Tracked(const GoVar* variable) const;

    GoFunctionOptimizer& function_;
    GoLiveness& liveness_;
    std::uint32_t count_ = 0;
    Table table_;
    // Variables without a number live within one block: their definitions need no copies.
    std::unordered_map<const GoVar*, GoRootCvm*> untracked_;
};
