#include "core/compiler_core/src/target/regalloc/Sam8RegisterAllocatorLink.h"

#include <string>

#include "core/compiler_core/src/target/regalloc/RegalC01.h"
#include "core/compiler_core/src/target/regalloc/RegalState.h"
#include "core/compiler_core/src/target/regalloc/Sam8Registers.h"

// The calling convention places a register parameter by the class of its one register.
regal_node* Sam8RegisterAllocatorLink::NewFixedRegisterNode(int regClass, bool liveAtEntry) {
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
