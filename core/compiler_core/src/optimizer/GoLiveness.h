#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "ToolUtil/general/GeBitVector.h"

class GoBasicBlock;
class GoFunctionOptimizer;
class GoPhiCvm;
class GoScope;
class GoVar;
class GoVarTab;

// Which variables a memory access or call may touch, by the source scope it was written in.
// Sets are indexed by variable number.
class GoVarSetMap {
public:
    void Build(const GoVarTab& variables, GeBitVector& escapes);
    const GeBitVector& Lookup(GoScope* key) const;
    // The variables every access touches together with those of the key's scope.
    GeBitVector SetWith(GoScope* key) const;

private:
    GoScope* enabled_ = nullptr;
    std::uint32_t size_ = 0;
    GeBitVector defaultSet_;
    GeBitVector alwaysSet_;
    std::map<GoScope*, GeBitVector> byScope_;
};

// The variables of one function that are dead on entry to and on exit from each block: written
// before being read on every path from there. A variable that is not dead may still be read.
class GoLiveness {
public:
    explicit GoLiveness(GoFunctionOptimizer& driver) : driver_(driver) {}
    GoLiveness(const GoLiveness&) = delete;
    GoLiveness& operator=(const GoLiveness&) = delete;
    ~GoLiveness();
    void Build();
    GeBitVector DeadIn(GoBasicBlock* block) const;
    bool IsDeadIn(GoBasicBlock* block, const GoVar* variable) const;
    bool IsDeadOut(GoBasicBlock* block, const GoVar* variable) const;
    // The variables dead on exit from the block, by number: one lookup for a walk over all.
    const GeBitVector& DeadOutSet(GoBasicBlock* block) const { return deadOut_[Position(block)]; }
    GeBitVector AccessSet(GoScope* key) const { return varSets_.SetWith(key); }
    const GoVarSetMap& VarSets() const { return varSets_; }
    // The phis of a block: one for each variable that some path from the block's immediate
    // dominator to the block may assign, so that a definition reaching the block is either the
    // dominator's or the phi's.
    const std::vector<GoPhiCvm*>& Phis(GoBasicBlock* block) const { return phis_[Position(block)]; }

private:
    std::size_t Position(GoBasicBlock* block) const;
    void LocalAnalysis(GoBasicBlock* block, std::size_t position);
    void BuildPhis(const std::vector<GoBasicBlock*>& blocks);

    GoFunctionOptimizer& driver_;
    std::uint32_t size_ = 0;
    GeBitVector escapeSet_;
    GoVarSetMap varSets_;
    std::map<const GoBasicBlock*, std::size_t> positions_;
    std::vector<GeBitVector> reads_, writes_, kills_, deadOut_;
    std::vector<std::vector<GoPhiCvm*>> phis_;
};
