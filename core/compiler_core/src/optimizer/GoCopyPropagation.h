#pragma once
#include <map>
#include <utility>
#include <vector>

class GoFunctionOptimizer;
class GoRootCvm;
class GoVar;
class GoVarAddrCvm;

// Replaces the reads of a variable last set by a plain copy from another variable (d = s) by
// reads of the source, while the source keeps the definition it had at the copy.
class GoCopyPropagation {
public:
    // True when a read was replaced.
    static bool Run(GoFunctionOptimizer& function);

    struct Record {
        GoVar* source = nullptr;
        GoRootCvm* sourceDefinition = nullptr;
        std::vector<GoVarAddrCvm*> uses;
    };
    using Key = std::pair<const GoVar*, const GoRootCvm*>;
};
