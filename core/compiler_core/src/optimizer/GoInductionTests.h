#pragma once
#include <cstdint>
#include <optional>

class GoFunctionOptimizer;
class GoLoopInfo;

// Induction test folding: inside a counted loop, a test of the induction variable against a
// constant whose outcome is the same for every value the variable has where the test is made
// (a guard i < 100 in a loop over 0..9) becomes that outcome. The loops nested in the loop are
// looked at too.
class GoInductionTests {
public:
    // The outcome of `value op constant` (less, greater or equal, equal, not equal) for every
    // value in [low, high] that differs from `origin` by a multiple of `step` (every value when
    // `step` is 0); none when the values do not agree.
    static std::optional<bool> Decide(int op, std::int64_t constant, std::int64_t low, std::int64_t high,
                                      std::int64_t origin, std::int64_t step);

    // Answers whether the function changed.
    static bool Fold(GoLoopInfo& info, GoFunctionOptimizer& function);
};
