/*
 * Passes the requests of the generic allocation phases on to the RegalC01 functions. The class
 * adds no fields: the nodes and worklists live in the one RegalState, so two instances would drive
 * the same allocation. An attempt goes from BeginAttempt through the node requests to
 * AssignColors, and only then are registers read back. Register lists cross the interface as
 * integers and are cast back to node pointers here.
 */
#include "core/compiler_core/src/target/regalloc/Sam8RegisterAllocatorLink.h"

#include <string>

#include "core/compiler_core/src/target/regalloc/RegalC01.h"
#include "core/compiler_core/src/target/regalloc/RegalState.h"
#include "core/compiler_core/src/target/regalloc/Sam8Registers.h"

// The calling convention places a register parameter by the class of its one register.
regal_node* Sam8RegisterAllocatorLink::NewFixedRegisterNode(int regClass, bool liveAtEntry) {
    // The range test must come first, because regClass then indexes the size table. Class 3, with
    // one register, passes; class 0, with thirteen, is reported and gives null.
    if (regClass < 0 || regClass >= sam8regs::kClassCount || sam8regs::ClassSizes()[regClass] != 1) {
        RegalError("NewFixedRegisterNode", "No single-register class " + std::to_string(regClass));
        return nullptr;
    }
    return new_reg_C01(regClass, liveAtEntry);
}

regal_node* Sam8RegisterAllocatorLink::NewVariableNode(int registerClass) { return new_regvar_C01(registerClass); }

int Sam8RegisterAllocatorLink::RegisterOf(const regal_node* node) const {
    return find_reg_C01(const_cast<regal_node*>(node));
}

void Sam8RegisterAllocatorLink::FreeNodes() { free_nodes_C01(); }
void Sam8RegisterAllocatorLink::BeginAttempt(int registerNodeCount) { begin_regal_C01(registerNodeCount); }
// False means that some register variable got no register; a temporary that cannot be coloured is
// reported through RegalError instead.
bool Sam8RegisterAllocatorLink::AssignColors() { return assign_colors_C01(); }
void Sam8RegisterAllocatorLink::EndAttempts() { exit_regal_C01(); }
// Colours come back in creation order, so the caller must ask in the order in which the nodes were
// made.
int Sam8RegisterAllocatorLink::NextRegister() { return get_next_reg_C01(); }
int Sam8RegisterAllocatorLink::Benefit(regal_node* candidate) { return regvar_benefit_C01(candidate); }
void Sam8RegisterAllocatorLink::SetBenefit(regal_node* candidate, int value) { set_regvar_benefit_C01(candidate, value); }
bool Sam8RegisterAllocatorLink::IsVariable(regal_node* node) { return is_regvar_C01(node); }
void Sam8RegisterAllocatorLink::CountUse(regal_node* node) { increment_count_C01(node); }
void Sam8RegisterAllocatorLink::Kill(regal_node* node) { kill_regvar_C01(node); }
void Sam8RegisterAllocatorLink::DelayedKill(regal_node* node) { delayed_kill_C01(node); }
void Sam8RegisterAllocatorLink::Revive(regal_node* node) { unkill_regvar_C01(node); }
void Sam8RegisterAllocatorLink::DissolveValues() { dissolve_values_C01(); }

// A derivation value holds the head of the allocator's register list as its address.
std::intptr_t Sam8RegisterAllocatorLink::Holding(regal_node* node) { return reinterpret_cast<std::intptr_t>(node); }

void Sam8RegisterAllocatorLink::KillValues(std::intptr_t list) { kill_regs_C01(reinterpret_cast<regal_node*>(list)); }

void Sam8RegisterAllocatorLink::ReviveValues(std::intptr_t list) {
    revive_regs_C01(reinterpret_cast<regal_node*>(list));
}

spill_record* Sam8RegisterAllocatorLink::Spill(std::intptr_t* list, std::uint32_t path, spill_record* chain) {
    // The holder's address is passed, not its content, which lets the allocator replace the list
    // head in place.
    return spill_regs_C01(reinterpret_cast<regal_node**>(list), path, chain);
}

void Sam8RegisterAllocatorLink::Unspill(spill_record* record, int weight) { unspill_C01(record, weight); }

void Sam8RegisterAllocatorLink::HoldSpill(spill_record& record, std::intptr_t* holder) {
    // The record keeps the holder's address, not a copy of the list, so the holder must outlive
    // the record's use.
    record.list = reinterpret_cast<regal_node**>(holder);
}

std::intptr_t* Sam8RegisterAllocatorLink::SpillHolder(const spill_record& record) {
    return reinterpret_cast<std::intptr_t*>(record.list);
}
