#pragma once
#include "core/compiler_core/src/dataflow/EctRules.h"
#include "core/compiler_core/src/dataflow/EctTracker.h"

class TaInstr;

// The SAM8 registers as the analyses see them: 42 resources — the byte registers (0 is R15),
// the pairs of two bytes (low byte the odd register), the four-byte and three-byte groups of
// pairs and bytes, the one-bit flags, memory, the page pointer, the bank and the instruction
// pointer — and what each instruction reads and writes, as the instruction model states it.
// Instructions with side effects, memory writes, calls, branches, stack moves and what the
// call-frame information describes always stay; a page or bank setting goes when not needed.
// Each instruction's effect on the values comes from its own evaluation; memory is not tracked.
// The pass driver is TaContextOptimize.
class TEctContextTrackerRules : public EctRules {
public:
    // The function's level (the smaller of its own and the target options' ebk level).
    TEctContextTrackerRules(EbkGraph& code, int functionLevel);

    int ResourceCount() const override;
    bool MustKeep(const Position& position) const override;
    bool GetUsesDefs(const Position& position, EctBitSet& used, EctBitSet& defined) const override;
    bool Evaluate(const EctContext& input, const EctContext& output, const Position& position) override;
    // By the function's level and the phase of the passes: none for a level other than 3, 6 or
    // 9; chains and dead code in the first pass and at level 3; value numbers otherwise. (Memory
    // is not tracked yet: level 9 gets value numbers where it would track memory.)
    int Level() const override;

private:
    static void AddExitReads(const TaInstr& exit, EctBitSet& used);

    int functionLevel_;
};

// What the analyses of a SAM8 function are built with.
class TEctContextHandler : public EctHandler {
public:
    explicit TEctContextHandler(int functionLevel) : level_(functionLevel) {}
    EctFlowAnalyzerRules& GetFlowAnalyzerRules(EbkGraph& code) override;
    std::unique_ptr<EctRules> CreateRules(EbkGraph& code, EctTracker& tracker) override;

private:
    int level_;
};
