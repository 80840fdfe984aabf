#pragma once
#include <cstdint>

class EbkHandler;

// A function's optimization levels, as the back end takes them from the function.
struct TEbkFunctionInfo {
    std::uint8_t level = 0;
    std::uint8_t secondLevel = 0;

    bool BelowLevel7() const { return secondLevel < 7; }
};

// Which instruction-graph optimizations run for a module and for a function. The environment
// variable TR_DISABLE_EBK (any value, in any case) switches them off.
class TEbkOptimizationHandler {
public:
    static constexpr std::uint32_t kModuleMask = 0x129F;

    // The module-wide mask: set unless the optimizations are switched off.
    void ModuleSetup(EbkHandler& handler) const;
    // The function's mask from its second level (3 for a function without information).
    std::uint32_t FunctionMask(const TEbkFunctionInfo* info) const;

    static bool DisabledByEnvironment();
    static std::uint32_t FunctionMask(const TEbkFunctionInfo* info, bool disabled);
};
