#pragma once

class GoLoopInfo;
class GoLoopOptimizerState;

// The loop optimizer's end-test routine: a loop known to go on when it is entered need not
// test on entry, so the jump into it goes past a header that only tests for leaving it, straight
// to where the test would lead. The loop is then tested only at the end of each round.
class GoLoopOptimizer {
public:
    // Answers whether the jump was moved; the state is told of the change.
    static bool ForwardEntryJump(GoLoopInfo& info, GoLoopOptimizerState& state);
};
