/*
 * Drives the SAM8 data-flow passes over one function and publishes the current phase in three
 * global flags. Each pass builds its own handler and tracker, cleans the graph and sweeps it, so
 * no tracker outlives its pass. Levels up to 3 run only the last pass, 4 to 6 the first and last,
 * and higher levels all three.
 */
#include "core/compiler_core/src/target/context/TaContextOptimize.h"

#include "core/compiler_core/src/dataflow/EctContext.h"
#include "core/compiler_core/src/dataflow/EctTracker.h"
#include "core/compiler_core/src/graph/EbkGraph.h"
#include "core/compiler_core/src/target/context/TEctContextTrackerRules.h"
#include "core/compiler_core/src/target/context/TaEvaluate.h"
#include "core/compiler_core/src/target/instr/TaInstr.h"

bool TaContextFirstPass = false;
bool TaContextEarlyPasses = false;
bool TaContextFinalSweep = false;

namespace {

// The graph's flag that lets the sweeps remove redundant instructions.
constexpr std::uint32_t kRemoveRedundant = 0x10;

// Expects a non-null element; null comes back for elements that hold no SAM8 instruction.
TaInstr* InstructionOf(const EctBlockElement* e) {
    if (e->kind != EctBlockElementKind::Instruction || e->node == nullptr || e->node->AsCodeNode() == nullptr)
        return nullptr;
    return dynamic_cast<TaInstr*>(e->node->AsCodeNode()->Instruction());
}

// One walk over the code; answers whether it changed anything.
bool Sweep(EctTracker& tracker, bool remove) {
    bool changed = false;
    for (EctBasicBlock* b = tracker.Graph().Entry(); b != nullptr; b = b->NextForward())
        for (EctBlockElement* e = b->First(); e != nullptr;) {
            TaInstr* instr = InstructionOf(e);
            if (instr == nullptr) {
                e = e->next;
                continue;
            }
            EctBasicBlock::Position at(e, b);
            // Simplification goes before the redundancy test. After a rewrite the walk resumes at
            // the position TaSimplify left, so it must answer false in the end or the walk never
            // moves on.
            if (TaSimplify(*instr, at, tracker)) {
                changed = true;
                e = at.Element();  // the rewritten code is examined again
                continue;
            }
            if (remove && tracker.DataFlow() != nullptr &&
                tracker.MakeContextPair(EctBasicBlock::Position(e, b)).IsRedundant()) {
                // Erase returns the position to go on from; the old element must not be used for
                // its next link.
                e = b->Erase(EctBasicBlock::Position(e, b)).Element();
                changed = true;
                continue;
            }
            e = e->next;
        }
    return changed;
}

void Clean(EctTracker& tracker) {
    tracker.RemoveDeadCode();
    tracker.RemoveUnreachableBlocks();
}

}  // namespace

bool TaContextOptimize(EbkGraph& graph, int functionLevel, const std::function<void(EbkGraph&)>& crossCallPass) {
    const bool remove = (graph.OptimisationFlags() & kRemoveRedundant) != 0;
    if (functionLevel <= 3) {
        TaContextFinalSweep = true;
    } else {
        // Level() reads the phase flags, so they are set before the tracker is built.
        TaContextFirstPass = true;
        TaContextEarlyPasses = true;
        TEctContextHandler handler(functionLevel);
        EctTracker tracker(graph, handler);
        Clean(tracker);
        Sweep(tracker, false);
    }
    TaContextEarlyPasses = true;
    TaContextFirstPass = false;
    if (functionLevel > 6) {
        TEctContextHandler handler(functionLevel);
        EctTracker tracker(graph, handler);
        Clean(tracker);
        // Repeats until a whole walk changes nothing, since one rewrite can open the way for
        // another earlier in the code.
        while (Sweep(tracker, remove)) {
        }
    }
    // The second pass's tracker is already destroyed here, so this pass can change the graph
    // without leaving outdated analyses behind.
    if (crossCallPass) crossCallPass(graph);
    TaContextFirstPass = false;
    TaContextEarlyPasses = false;
    {
        TEctContextHandler handler(functionLevel);
        EctTracker tracker(graph, handler);
        Clean(tracker);
        for (;;) {
            while (Sweep(tracker, remove)) {
            }
            // Above level 3 the first round settles with the flag still clear, then the flag is
            // set and a second round runs. If it was set beforehand, one round is enough.
            if (TaContextFinalSweep) break;
            TaContextFinalSweep = true;
        }
        Clean(tracker);
    }
    return false;
}
