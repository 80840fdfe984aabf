/*
 * Connects the allocator link to the _C01 allocator functions: fixed registers and variables
 * become nodes, and RegisterOf later asks for the register of such a node.
 */
#include "core/compiler_core/src/sam8/regalloc/Sam8RegisterAllocatorLink.h"

#include <string>

#include "core/compiler_core/src/sam8/regalloc/RegalC01.h"
#include "core/compiler_core/src/sam8/regalloc/RegalState.h"
#include "core/compiler_core/src/sam8/regalloc/Sam8Registers.h"

regal_node* Sam8RegisterAllocatorLink::NewFixedRegisterNode(int reg, bool liveAtEntry) {
    const int regClass = sam8regs::SingleClassOf(reg);
    // A negative class means that no class was found for this register. Callers must be ready for
    // the null node.
    if (regClass < 0) {
        RegalError("NewFixedRegisterNode", "No class of register " + std::to_string(reg));
        return nullptr;
    }
    return new_reg_C01(regClass, liveAtEntry);
}

regal_node* Sam8RegisterAllocatorLink::NewVariableNode(int registerClass) { return new_regvar_C01(registerClass); }

int Sam8RegisterAllocatorLink::RegisterOf(const regal_node* node) const {
    return find_reg_C01(const_cast<regal_node*>(node));
}
