#pragma once
#include <cstdint>
#include <vector>

class GoBasicBlock;
class GoLoop;

// The order in which a function's blocks are written back into one statement list: loops are
// laid out so that a latch falls through into its header (the test at the top then jumps back
// from the bottom), and a block whose successor it cannot fall into is followed by a chain that
// starts with that successor. The order starts with the entry block and ends with the exit
// block, and holds every block once; the jumps stay explicit, so any order is a correct one.
class GoBlockLayout {
public:
    GoBlockLayout(GoBasicBlock* first, std::int32_t blockCount);
    GoBlockLayout(const GoBlockLayout&) = delete;
    GoBlockLayout& operator=(const GoBlockLayout&) = delete;

    // Places every loop of the tree below `root` (inner loops first), then chains fall-throughs.
    void Optimize(GoLoop* root);
    std::vector<GoBasicBlock*> Order() const;

    // Unlink the chain first..last and link it in just before or just after `block`.
    void MoveChainBefore(GoBasicBlock* block, GoBasicBlock* first, GoBasicBlock* last);
    void MoveChainAfter(GoBasicBlock* block, GoBasicBlock* first, GoBasicBlock* last);
    // Whether `successor` is one of the blocks `block` may continue in.
    static bool FlowsInto(GoBasicBlock* block, GoBasicBlock* successor);

private:
    GoBasicBlock*& Previous(const GoBasicBlock* block);
    GoBasicBlock*& Next(const GoBasicBlock* block);
    void PlaceLoop(GoLoop* loop);
    GoBasicBlock* ChainEndingIn(GoBasicBlock* latch, GoBasicBlock* header);
    void ChainFallThroughs();
    bool Movable(GoBasicBlock* first, GoBasicBlock* last) const;
    void Unlink(GoBasicBlock* first, GoBasicBlock* last);

    GoBasicBlock* first_;
    GoBasicBlock* last_ = nullptr;
    std::vector<GoBasicBlock*> list_;
    std::vector<GoBasicBlock*> previous_;
    std::vector<GoBasicBlock*> next_;
};
