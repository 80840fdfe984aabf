#pragma once
#include <cstdint>
#include <memory>

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"

class EctDataFlow;
class EctDUChain;
class EctLoopAnalysis;

// Finds the elements whose results nobody needs, removes them, and answers whether a value is
// still needed after a position. An element is live when it must be kept or when a definition of
// it has a live use; the analysis follows every edit through its listeners on the chains and on
// the flow graph.
class EctDeadCode {
public:
    using Position = EctBasicBlock::Position;

    EctDeadCode(EctDataFlow& owner, EctLoopAnalysis& loops);
    ~EctDeadCode();
    EctDeadCode(const EctDeadCode&) = delete;
    EctDeadCode& operator=(const EctDeadCode&) = delete;

    void Run();
    // Erases the dead elements (never labels); true when one was erased.
    bool RemoveDeadCode();
    bool IsDeadAfter(const Position& position, EctDUChain* chain, std::uint32_t resource) const;
    void MarkLive(const Position& position);
    bool IsDead(const Position& position) const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};
