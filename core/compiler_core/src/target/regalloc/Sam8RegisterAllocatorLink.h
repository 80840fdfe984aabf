#pragma once
#include "core/compiler_core/src/backend/forest/CgLocation.h"

// What the generic register locations ask of the SAM8 allocator: a node for an incoming
// register parameter (in the single-register class its calling convention chose), a node for a register
// candidate of a class, and the register a node was given.
class Sam8RegisterAllocatorLink : public CgRegisterAllocatorLink {
public:
    regal_node* NewFixedRegisterNode(int regClass, bool liveAtEntry) override;
    regal_node* NewVariableNode(int registerClass) override;
    int RegisterOf(const regal_node* node) const override;
};
