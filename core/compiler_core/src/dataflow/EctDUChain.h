#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include "core/compiler_core/src/dataflow/EctBasicBlock.h"
#include "core/compiler_core/src/dataflow/EctValueNumber.h"
#include "core/compiler_core/src/regset/EctBitSet.h"

class EctContext;
class EctPhiNode;
class EctRules;

// One definition of one resource (by an instruction, the function's entry, an unreached block's
// entry or a phi node at a join) and every position that uses the defined value: the analyses'
// single-assignment view of the machine's resources.
class EctDUChain {
public:
    using Position = EctBasicBlock::Position;

    // Told of every change of every chain, in the order the listeners were made.
    class Callback {
    public:
        Callback();
        virtual ~Callback();
        Callback(const Callback&) = delete;
        Callback& operator=(const Callback&) = delete;
        virtual void UseAdded(std::uint32_t, EctDUChain*, const Position&) {}
        virtual void UseRemoved(std::uint32_t, EctDUChain*, const Position&) {}
        virtual void ValueChanged(EctDUChain*) {}
        // Listeners take it as idempotent: one move may be told twice.
        virtual void UseMoved(const Position&, EctDUChain*, EctDUChain*) {}

    private:
        std::uint64_t serial_;
    };

    class Predicate {
    public:
        virtual ~Predicate() = default;
        virtual bool Test(const Position& use) const = 0;
    };

    explicit EctDUChain(const Position& definition);
    virtual ~EctDUChain();
    EctDUChain(const EctDUChain&) = delete;
    EctDUChain& operator=(const EctDUChain&) = delete;

    virtual EctPhiNode* AsPhi() { return nullptr; }
    const Position& Definition() const { return definition_; }
    EctBasicBlock* DefinitionBlock() const { return definition_.Element()->block; }
    // Creation order: where chains are ordered, no address decides.
    std::uint64_t Serial() const { return serial_; }

    std::size_t UseCount() const { return uses_.size(); }
    const Position& Use(std::size_t i) const { return uses_[i]; }
    bool HasUse(const Position& use) const;
    void AddUse(const Position& use, std::uint32_t resource);
    void RemoveUse(const Position& use, std::uint32_t resource);
    // Drops the uses without telling anyone (the chain is going away with its function).
    void ClearUses() { uses_.clear(); }
    // Makes the new chain reach the use; the use stays in this chain's list.
    void MoveUse(const Position& use, EctDUChain* to, std::uint32_t resource);
    void MoveUseTo(const Position& use, EctDUChain* to, std::uint32_t resource);
    void MoveUses(EctDUChain* to, const Predicate& predicate, std::uint32_t resource);
    void MoveAllUses(EctDUChain* to, std::uint32_t resource);

    // A value nothing is known of is made on first read.
    EctValueNumberPtr GetValue();
    const EctValueNumberPtr& PeekValue() const { return value_; }
    void SetValue(const EctValueNumberPtr& value);

    bool IsDead() const { return dead_; }
    void SetDead(bool dead) { dead_ = dead; }

    static void TellUseMoved(const Position& use, EctDUChain* from, EctDUChain* to);

private:
    Position definition_;
    std::vector<Position> uses_;
    EctValueNumberPtr value_;
    bool dead_ = true;
    std::uint64_t serial_;
};

// Chains ordered by creation.
struct EctChainLess {
    bool operator()(const EctDUChain* a, const EctDUChain* b) const { return a->Serial() < b->Serial(); }
};
using EctChainSet = std::set<EctDUChain*, EctChainLess>;

// The definition where definitions of one resource from several paths meet; its operands are the
// chains arriving from the block's predecessors, each with a use at the phi node's position.
class EctPhiNode : public EctDUChain {
public:
    explicit EctPhiNode(const Position& definition) : EctDUChain(definition) {}
    EctPhiNode* AsPhi() override { return this; }

    std::size_t OperandCount() const { return operands_.size(); }
    EctDUChain* Operand(std::size_t i) const { return operands_[i]; }
    bool HasOperand(const EctDUChain* chain) const;
    void AddOperand(EctDUChain* chain, std::uint32_t resource);
    void RemoveOperand(EctDUChain* chain, std::uint32_t resource);
    void RemoveAllOperands(std::uint32_t resource);
    // The definitions that reach the phi node, looking through phi nodes when asked (and, with
    // `restrict`, only through those of the given blocks).
    void CollectSources(std::uint32_t resource, bool throughPhis, const EctBitSet* blocks, bool restrict,
                        EctChainSet& out) const;
    // Writes the merged value through the output context.
    void MergeValues(const EctContext& output, std::uint32_t resource, EctRules& rules);

private:
    std::vector<EctDUChain*> operands_;
};
