#pragma once
#include <functional>

class EbkGraph;

// The phase of the passes, read by the context rules and the instructions' simplifications.
// The back end clears the final-sweep flag before each function.
extern bool TaContextFirstPass;
extern bool TaContextEarlyPasses;
extern bool TaContextFinalSweep;

// Runs the data-flow analyses over one function's instruction graph after its code is made, in
// up to three passes by the function's level (the third always, the first from level 4, the
// second from level 7): each builds the analyses, removes dead code and unreached blocks, and
// sweeps the code asking each instruction to simplify itself; from the second pass, when the
// graph's flags ask for it, instructions whose results are not needed or already there are
// removed. The cross-call pass runs between the second and the third. Answers false (the caller
// repeats it while it answers true).
bool TaContextOptimize(EbkGraph& graph, int functionLevel, const std::function<void(EbkGraph&)>& crossCallPass);
