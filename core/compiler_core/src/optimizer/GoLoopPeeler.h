#pragma once
#include <cstdint>
#include <optional>

class GoBasicBlock;
class GoFunctionOptimizer;
class GoLoopInfo;

// Peeling at an induction condition: a counted loop whose body tests its induction variable
// against a constant (if (i < 10) inside a loop over i from 0 to 99) takes one arm for a run of
// rounds and the other for the rest. The loop is split where the outcome changes into two
// consecutive loops: the loop itself, its exit bound moved to the split, and a copy that starts
// with the variable at the split value and ends where the loop ended. In each the inner test has
// one outcome, which the driver's clean-up folds.
class GoLoopPeeler {
public:
    // The loop as the split sees it. Values are those of the induction variable's type (range
    // [minimum, maximum]); the exit test is the continuation condition `exitOperation` of the
    // values a, a + step, ... against `exitBound` (bound on the left when `exitSide` is 1), whose
    // constant's type holds [boundMinimum, boundMaximum]; the body tests value + innerOffset
    // `innerOperation` innerConstant, on the variable's value at the start of the round.
    struct Shape {
        int exitOperation = 0;
        int exitSide = 0;
        std::int64_t exitFirst = 0;
        std::int64_t exitBound = 0;
        std::int64_t initial = 0;
        std::int64_t step = 0;
        std::uint64_t count = 0;
        std::int64_t minimum = 0, maximum = 0;
        std::int64_t boundMinimum = 0, boundMaximum = 0;
        int innerOperation = 0;
        std::int64_t innerOffset = 0;
        std::int64_t innerConstant = 0;
    };
    // Where the loop splits: the first loop's rounds, the variable's value when the second
    // begins, the first loop's new exit bound and the inner test's outcome in each loop.
    struct Split {
        std::uint64_t firstRounds = 0;
        std::int64_t value = 0;
        std::int64_t bound = 0;
        bool firstOutcome = false;
        bool secondOutcome = false;
    };

    // None when the inner test's outcome does not change exactly once while the loop runs, or
    // when no bound of the exit test's type ends the first loop there.
    static std::optional<Split> SplitAt(const Shape& shape);
    // Whether `value op constant` holds for the inner test's operations.
    static bool Outcome(int op, std::int64_t value, std::int64_t constant);

    // Answers whether the function changed.
    static bool Peel(GoLoopInfo& info, GoFunctionOptimizer& function);
};
