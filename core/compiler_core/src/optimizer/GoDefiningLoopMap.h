#pragma once
#include <map>
#include <utility>

class GoBlockTree;
class GoExprCvm;
class GoRootCvm;

// For an expression, the outermost loop throughout which its value cannot change (its defining
// loop); the root of the loop tree means the whole function. The loop scan records the reads of
// variables it meets in loops; expressions are answered from their reads bottom-up. An
// expression is invariant in a loop when its defining loop is that loop or encloses it.
class GoDefiningLoopMap {
public:
    explicit GoDefiningLoopMap(GoBlockTree* functionLoop) : functionLoop_(functionLoop) {}

    void RecordRead(GoExprCvm* read, GoBlockTree* loop, GoRootCvm* definition);
    // Null: no answer, the expression may change anywhere.
    GoBlockTree* DefiningLoop(GoExprCvm* expression) const;
    // The definition that reaches a recorded variable read; null for anything else.
    GoRootCvm* Definition(GoExprCvm* expression) const;
    GoBlockTree* FunctionLoop() const { return functionLoop_; }

private:
    // Keyed by node address only for lookups; nothing walks the map in its order.
    std::map<GoExprCvm*, std::pair<GoBlockTree*, GoRootCvm*>> reads_;
    GoBlockTree* functionLoop_;
};
