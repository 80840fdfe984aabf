#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class GoBasicBlock;
class GoCtrlFlow;
class GoFunctionOptimizer;
class GoJumpCvm;
class GoLoop;
class GoLoopAnalysis;
class GoLoopInfo;
class GoRootCvm;

// The loop optimizer of one function: its transformations run in three phases, and a phase that
// changed the function stops so that the driver can rebuild the control flow, the data-flow
// information and the value numbers before the next phase trusts them. The machine remembers
// which phase comes next; Optimize answers true while the driver must rebuild and call again.
class GoLoopOptimizerState {
public:
    enum class State : std::int32_t {
        kInvalid = 0,
        kStart = 1,
        kFirst = 2,
        kFirstChanged = 3,
        kSecond = 4,
        kSecondChanged = 5,
        kThird = 6,
    };
    enum class Event : std::int32_t { kAdvance = 0, kChanged = 1, kNone = 2 };

    explicit GoLoopOptimizerState(GoFunctionOptimizer& function);
    GoLoopOptimizerState(const GoLoopOptimizerState&) = delete;
    GoLoopOptimizerState& operator=(const GoLoopOptimizerState&) = delete;
    ~GoLoopOptimizerState();

    bool Optimize();
    State Current() const { return *state_; }
    // Looks the transition up, stores the new state and answers it; a forbidden transition is
    // an internal error.
    State Send(Event event);
    // A transformation changed the function: the driver's analyses are stale.
    void MarkChanged();

    // The closing jump of the one block outside the loop that leads to its header, before which
    // code to run ahead of the loop goes; null when there is no such single block or it ends
    // in a conditional jump.
    static GoRootCvm* PreheaderJump(GoLoop* loop);

private:
    void BuildLoopInfos();
    void Phase1();
    void Phase2();
    void Phase3();
    void CleanUp();
    bool RestartHere() const;

    GoFunctionOptimizer& function_;
    GoCtrlFlow* flow_;
    std::unique_ptr<State> state_;
    // What the loop scan found in the function as the phase began; the loop records stop
    // asking it once a transformation changed the function.
    std::unique_ptr<GoLoopAnalysis> analysis_;
    // The innermost loops first; the root, which stands for the whole function, is no loop.
    std::vector<GoLoop*> loops_;
};
