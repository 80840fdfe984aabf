#pragma once
#include <map>
#include <memory>
#include <set>

#include "core/compiler_core/src/optimizer/GoReachingDef.h"

namespace quillc {
class PaType;
}
class GoBlockTree;
class GoDefiningLoopMap;
class GoExprCvm;
class GoInductionTable;
class GoLoop;
class GoLoopScanInfo;
class GoPhiCvm;

// What the loop transformations may ask of a function's expressions before they change it:
// the defining loop of each variable read met in a loop, the basic induction variables of the
// loops and the induction forms of the reads. Built by one walk of the loop scan; valid until
// a transformation changes the function.
class GoLoopAnalysis {
public:
    GoLoopAnalysis();
    GoLoopAnalysis(const GoLoopAnalysis&) = delete;
    GoLoopAnalysis& operator=(const GoLoopAnalysis&) = delete;
    ~GoLoopAnalysis();

    // Scans the function's current control flow (its trees, liveness and loop tree).
    void Build(GoFunctionOptimizer& function);

    const GoDefiningLoopMap& DefiningLoops() const { return *loops_; }
    const GoInductionTable& Inductions() const { return *inductions_; }
    GoBlockTree* InvariantLoop(GoExprCvm* node) const;
    GoRootCvm* InvarianceEntry(GoExprCvm* node) const;
    // The loop `expression` is an induction expression of, with its form; null when none.
    GoLoop* AnalyzeExpression(GoExprCvm* expression, GoLoopScanInfo& form) const;

private:
    std::unique_ptr<GoDefiningLoopMap> loops_;
    std::unique_ptr<GoInductionTable> inductions_;
};

// The walk that fills a GoLoopAnalysis: over the dominator tree with the definitions that reach
// each statement, it registers loop-header phis and their steps over the entry and back edges,
// and records for each variable read in a loop how far out its value stays the same and which
// induction form it has. Only variables that nothing but whole stores of the function's own
// statements write take part.
class GoLoopScan : public GoReachingDef {
public:
    GoLoopScan(GoFunctionOptimizer& function, GoDefiningLoopMap& loops, GoInductionTable& inductions);

    // The outermost loop around the block being visited that does not hold `loop`: the loop out
    // of which a value defined in `loop` is the same; null when `loop` holds the current block.
    GoBlockTree* OutermostLoopBelow(GoBlockTree* loop) const;
    static bool IsScalarType(const quillc::PaType* type);

protected:
    void EnterBlock(GoBasicBlock* block) override;
    void VisitRoot(GoRootCvm* root, GoBasicBlock* block) override;

private:
    void VisitPhi(GoPhiCvm* phi, GoBasicBlock* block);
    void VisitLoad(GoExprCvm* load);
    bool TakesPart(const GoVar* variable) const;
    // The loop of the block that holds a definition (a statement or a phi); the function's own
    // when there is none.
    GoBlockTree* LoopOf(GoRootCvm* definition) const;
    // The value a definition stores whole into its variable, or null.
    static GoExprCvm* StoredValue(GoRootCvm* definition);
    // The value's form modulo the stored variable's width; narrowing conversions on top are
    // what the store does anyway.
    bool ClassifyStored(GoExprCvm* value, GoLoopScanInfo& form) const;

    GoDefiningLoopMap& loops_;
    GoInductionTable& inductions_;
    GoBlockTree* current_ = nullptr;
    GoBlockTree* outermost_;
    std::map<const GoPhiCvm*, GoBasicBlock*> phiBlocks_;
    std::set<const GoVar*> irregular_;
};
