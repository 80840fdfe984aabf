#pragma once
#include <vector>

class GoCvm;
class GoLoopInfo;
class GoLoopOptimizerState;

// The loop optimizer's end-test routine: a loop known to go on when it is entered need not
// test on entry, so the jump into it goes past a header that only tests for leaving it, straight
// to where the test would lead. The loop is then tested only at the end of each round.
// The nodes the loop transformations take out of a function's trees while its loops are
// transformed: kept until the loop optimizer has finished with the function, since the loop
// records and the scan still name nodes of the trees as they were when the phase began.
// Process-wide, filled and emptied once per function.
class GoLoopTempList {
public:
    static void Push(GoCvm* node);
    // Deletes every node on the list, in order; the list is empty then.
    static void Clear();
    static std::size_t Size();

private:
    static std::vector<GoCvm*>& Nodes();
};

class GoLoopOptimizer {
public:
    // Answers whether the jump was moved; the state is told of the change.
    static bool ForwardEntryJump(GoLoopInfo& info, GoLoopOptimizerState& state);
};
