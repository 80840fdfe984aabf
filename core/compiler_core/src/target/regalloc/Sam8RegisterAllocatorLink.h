#pragma once
#include "core/compiler_core/src/backend/codegen/CgRegisterAllocation.h"

// What the generic register locations and phases ask of the SAM8 allocator (RegalC01): a node
// for an incoming register parameter (in the single-register class its calling convention
// chose), a node for a register candidate of a class, the register a node was given, and the
// attempts, lives and spills of the allocation. A derivation's value is the allocator's list of
// the registers it holds.
class Sam8RegisterAllocatorLink : public CgRegisterAllocation {
public:
    regal_node* NewFixedRegisterNode(int regClass, bool liveAtEntry) override;
    regal_node* NewVariableNode(int registerClass) override;
    int RegisterOf(const regal_node* node) const override;

    void FreeNodes() override;
    void BeginAttempt(int registerNodeCount) override;
    bool AssignColors() override;
    void EndAttempts() override;
    int NextRegister() override;
    int Benefit(regal_node* candidate) override;
    void SetBenefit(regal_node* candidate, int value) override;
    bool IsVariable(regal_node* node) override;
    void CountUse(regal_node* node) override;
    void Kill(regal_node* node) override;
    void DelayedKill(regal_node* node) override;
    void Revive(regal_node* node) override;
    std::intptr_t Holding(regal_node* node) override;
    void DissolveValues() override;
    void KillValues(std::intptr_t list) override;
    void ReviveValues(std::intptr_t list) override;
    spill_record* Spill(std::intptr_t* list, std::uint32_t path, spill_record* chain) override;
    void Unspill(spill_record* record, int weight) override;
    void HoldSpill(spill_record& record, std::intptr_t* holder) override;
    std::intptr_t* SpillHolder(const spill_record& record) override;
};
