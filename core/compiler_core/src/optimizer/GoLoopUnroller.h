#pragma once
#include <cstdint>

class GoFunctionOptimizer;
class GoLoopInfo;

// Loop unrolling: a counted innermost loop of one block (tested at its bottom) or of a header
// that tests and one body block (tested at its top) gets copies of its body in place, so that
// it runs fewer rounds; a loop whose body runs once loses its back edge, and one whose copies
// cover every round loses its test. The copies run where the skipped tests would all have let
// the loop go on, so the number of body runs must be a multiple of the copies per round; when
// it is not, the first round may run ahead of the loop (optimising for speed only).
class GoLoopUnroller {
public:
    // The number of extra copies for a body of `bodySize` nodes that runs `runs` times in all
    // (the exact count, plus one for a bottom test), with or without the first round ahead of
    // the loop, under the size limit and the factor limit; 0 or less is no unrolling. `full`
    // tells whether the copies cover every round.
    static std::int64_t ChooseUnrollCount(std::uint64_t count, std::int32_t bodySize, bool withRemainder,
                                          std::int32_t sizeLimit, std::int32_t factorLimit, bool topTest, bool& full);

    // Answers whether the function changed.
    static bool Unroll(GoLoopInfo& info, GoFunctionOptimizer& function);
};
