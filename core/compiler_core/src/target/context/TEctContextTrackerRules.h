#pragma once
#include "core/compiler_core/src/dataflow/EctRules.h"
#include "core/compiler_core/src/dataflow/EctTracker.h"

// The SAM8 registers as the analyses see them: 42 resources — the byte registers (0 is R15),
// the pairs of two bytes (low byte the odd register), the four-byte and three-byte groups of
// pairs and bytes, the one-bit flags, memory, the page pointer, the bank and the instruction
// pointer — and what each instruction reads and writes, as the instruction model states it.
// Instructions with side effects, memory writes, calls, branches and stack moves always stay.
// The instructions' own evaluation is not modelled yet: every value they define is unknown.
class TEctContextTrackerRules : public EctRules {
public:
    TEctContextTrackerRules(EbkGraph& code, int level);

    int ResourceCount() const override;
    bool MustKeep(const Position& position) const override;
    bool GetUsesDefs(const Position& position, EctBitSet& used, EctBitSet& defined) const override;
    int Level() const override { return level_; }

private:
    int level_;
};

// What the analyses of a SAM8 function are built with.
class TEctContextHandler : public EctHandler {
public:
    explicit TEctContextHandler(int level) : level_(level) {}
    EctFlowAnalyzerRules& GetFlowAnalyzerRules(EbkGraph& code) override;
    std::unique_ptr<EctRules> CreateRules(EbkGraph& code, EctTracker& tracker) override;

private:
    int level_;
};
