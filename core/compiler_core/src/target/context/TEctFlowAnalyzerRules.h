#pragma once
#include "core/compiler_core/src/dataflow/EctFlowAnalyzerRules.h"

// How the SAM8 instructions pass control on within one function, read as the instruction graph
// reads its flows: conditional branches fall through and branch, jumps only branch, returns
// leave the function. A jump to another function (a tail jump, an interprocedural node) leaves
// it too and has no target inside; a jump through a table goes to the table's labels.
class TEctFlowAnalyzerRules : public EctFlowAnalyzerRules {
public:
    bool FallsThrough(EbkNode* node) override;
    std::uint32_t TargetCount(EbkNode* node) override;
    BeLabel* Target(EbkNode* node, std::uint32_t i) override;
    bool IsExit(EbkNode* node) override;
};
