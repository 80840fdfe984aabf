#pragma once
#include <map>
#include <memory>

class GoBasicBlock;
class GoDefiningLoopMap;
class GoExprCvm;
class GoInductionStep;
class GoLoopScanInfo;
class GoPhiCvm;
class GoRootCvm;

// The basic induction variables of a function's loops (the loop-header phis whose variable
// starts with one definition and changes by one constant each round) and the induction forms of
// the variable reads in loops: what the loop scan found, and the recognition of whole
// expressions as affine forms of one such variable.
class GoInductionTable {
public:
    explicit GoInductionTable(const GoDefiningLoopMap& loops);
    GoInductionTable(const GoInductionTable&) = delete;
    GoInductionTable& operator=(const GoInductionTable&) = delete;
    ~GoInductionTable();

    // The phi's record; a phi met again over another entry edge with another definition keeps
    // no initial definition.
    GoInductionStep* RegisterPhi(GoPhiCvm* phi, GoRootCvm* definition, GoBasicBlock* header);
    GoInductionStep* Lookup(GoPhiCvm* phi) const;
    void UpdateStep(GoPhiCvm* phi, const GoLoopScanInfo& form);
    void Invalidate(GoPhiCvm* phi);
    void SetForm(GoExprCvm* read, const GoLoopScanInfo& form);
    // Whether `expression` is an affine form of one basic induction variable, and which (into
    // `form`).
    bool Classify(GoExprCvm* expression, GoLoopScanInfo& form) const;
    // The records in the order the scan made them.
    const std::map<int, GoInductionStep*>& Records() const { return bySequence_; }

private:
    bool ClassifySum(GoExprCvm* expression, GoLoopScanInfo& form) const;
    bool IsInvariantIn(GoExprCvm* expression, const GoLoopScanInfo& form) const;

    const GoDefiningLoopMap& loops_;
    std::map<GoPhiCvm*, std::unique_ptr<GoInductionStep>> phis_;
    std::map<int, GoInductionStep*> bySequence_;
    std::map<GoExprCvm*, std::unique_ptr<GoLoopScanInfo>> reads_;
};
