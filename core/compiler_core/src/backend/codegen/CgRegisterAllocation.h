#pragma once
#include <cstdint>

#include "core/compiler_core/src/backend/forest/CgLocation.h"
#include "core/compiler_core/src/backend/forest/CgSpillRecord.h"

// What the generic register-allocation and code-emission phases and the allocation loop ask of
// the target's register allocator, besides the nodes of register locations: the attempts, the
// life of register candidates and of the values along the trees, the spill records of values
// that survive a second operand, and the registers the colouring gave. The target's allocator
// implements it, so that the generic phases depend on no one target's allocator. A derivation
// holds the list of the registers it computed as an opaque value that only the allocator reads.
class CgRegisterAllocation : public CgRegisterAllocatorLink {
public:
    // The attempts of a function: nodes freed before the trees are labelled, an attempt begun
    // for the location table's register nodes and coloured, and the end of them all.
    virtual void FreeNodes() = 0;
    virtual void BeginAttempt(int registerNodeCount) = 0;
    virtual bool AssignColors() = 0;
    virtual void EndAttempts() = 0;
    // The next register of the colouring, in the order the allocation phase asked for them.
    virtual int NextRegister() = 0;
    // What keeping a register candidate in a register is worth.
    virtual int Benefit(regal_node* candidate) = 0;
    virtual void SetBenefit(regal_node* candidate, int value) = 0;

    // Register candidates along the trees: whether a node is one, a use counted, its value
    // ended now or at the end of the tree, and its value live again.
    virtual bool IsVariable(regal_node* node) = 0;
    virtual void CountUse(regal_node* node) = 0;
    virtual void Kill(regal_node* node) = 0;
    virtual void DelayedKill(regal_node* node) = 0;
    virtual void Revive(regal_node* node) = 0;
    // The derivation value that holds a node's registers.
    virtual std::intptr_t Holding(regal_node* node) = 0;
    // The values of the block that ends.
    virtual void DissolveValues() = 0;
    // The registers a derivation holds, out of the way while another operand is done, and back.
    virtual void KillValues(std::intptr_t list) = 0;
    virtual void ReviveValues(std::intptr_t list) = 0;

    // The records of the registers a derivation holds (at `path` below the operand), put before
    // `chain`; a record's registers released after the operands, weighed by the home register's
    // class.
    virtual spill_record* Spill(std::intptr_t* list, std::uint32_t path, spill_record* chain) = 0;
    virtual void Unspill(spill_record* record, int weight) = 0;
    // The derivation value that holds a record's registers while code is emitted (null for none).
    virtual void HoldSpill(spill_record& record, std::intptr_t* holder) = 0;
    virtual std::intptr_t* SpillHolder(const spill_record& record) = 0;
};
