#pragma once
#include <set>
#include <string>
#include <vector>

#include "core/compiler_core/src/graph/EbkInstructionHandler.h"

class EbkNodeContainer;

// The SAM8 side of writing graphs out and of the instructions the graph passes make: jumps,
// no-operations, and what every function requires of the runtime library.
class TEbkInstructionHandler : public EbkInstructionHandler {
public:
    EbkInstruction* MakeJump(BeLabel* label) override;
    void GenerateSwitch(EbkPartWriter& part, EbkSwitchNode& node) override;
    void InsertNoOperation(EbkNodeContainer& container) const;
    // After a function's code: the requirements of the function on the runtime library,
    // each written once per module.
    void EndOfFunction(EbkPartWriter& part);
    // The stack initialisation of the memory model, and the reset routine of the sam8 core.
    static std::vector<std::string> RequiredRoutines();

private:
    std::set<std::string> required_;
};
