#pragma once
#include <cstdint>

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/dataflow/EctValueNumber.h"
#include "core/compiler_core/src/regset/EctBitSet.h"

class EctDataFlow;
class EctDataFlowNode;
class EctRules;

// The view through which an instruction's meaning meets the analyses: the values its resources
// hold before or after it. Each context is bound to one element's data-flow node; the values
// live in the chains, a chain read for the first time getting a value nothing is known of.
// Virtual resources are composed from and split into their parts by the rules.
class EctContext {
public:
    enum class Kind {
        Before,   // the values before the instruction
        After,    // the values after it
        Inputs,   // what the evaluated instruction uses (reading anything else is an error)
        Outputs,  // what it defines: the only kind that writes
    };
    EctContext(EctDataFlow& owner, EctDataFlowNode& node, Kind kind) : owner_(owner), node_(node), kind_(kind) {}

    EctValueNumberPtr Get(std::uint32_t resource) const;
    // Restricted to the resource's width and mask; the chain's listeners hear of a change.
    void Set(std::uint32_t resource, const EctValueNumberPtr& value) const;
    int Width(std::uint32_t resource) const;
    EctRules& Rules() const;
    EctDataFlowNode& Node() const { return node_; }
    Kind GetKind() const { return kind_; }

    // Writes a value nothing is known of into a resource an instruction changes only partly,
    // unless the resource already holds a known value (an unknown one is recomposed).
    void Refresh(std::uint32_t resource) const;

private:
    friend class EctRules;
    EctValueNumberPtr GetReal(std::uint32_t resource) const;
    void SetReal(std::uint32_t resource, const EctValueNumberPtr& value) const;

    EctDataFlow& owner_;
    EctDataFlowNode& node_;
    Kind kind_;
};

// The values before and after one instruction and the questions the code generator asks of it.
class EctContextPair {
public:
    using Position = EctBasicBlock::Position;

    EctContextPair(EctDataFlow& owner, const Position& position);
    const EctContext& Input() const { return input_; }
    const EctContext& Output() const { return output_; }

    // No live use of the value after the instruction (for a virtual resource: of any part).
    bool IsDeadAfter(std::uint32_t resource) const;
    // Keeps the candidates that hold the value before the instruction; true when one remains.
    bool FilterByValue(EctBitSet& candidates, const EctValueNumberPtr& value) const;
    // The definition that reaches the instruction; false when it is a phi node.
    bool GetReachingDefinition(std::uint32_t resource, Position& definition) const;
    bool ReachesOnly(std::uint32_t resource, const Position& position) const;
    // The instruction leaves the resource's value as it was.
    bool KeepsValue(std::uint32_t resource) const;
    // Nothing the instruction defines is needed or changed.
    bool IsRedundant() const;

private:
    EctDataFlow& owner_;
    Position position_;
    EctContext input_;
    EctContext output_;
};
