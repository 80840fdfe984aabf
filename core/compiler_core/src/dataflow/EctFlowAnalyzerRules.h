#pragma once
#include <cstdint>

class BeLabel;
class EbkNode;
class EbkSwitchNode;

// How the target's instructions pass control on, as the flow-graph builder asks it. Each query
// gets a code node, or a label node when a block ends with its label (which falls through and
// has no targets).
class EctFlowAnalyzerRules {
public:
    virtual ~EctFlowAnalyzerRules() = default;
    virtual bool FallsThrough(EbkNode* node) = 0;
    virtual std::uint32_t TargetCount(EbkNode* node) = 0;
    // A null target ends the compilation with an internal error.
    virtual BeLabel* Target(EbkNode* node, std::uint32_t i) = 0;
    virtual bool IsExit(EbkNode* node) = 0;

    // A table jump: past the nodes that hold no object and the table's own labels, the next
    // object node is a switch table.
    static bool IsSwitchJump(EbkNode* node);
    // The table's own labels, then the labels it holds; both need IsSwitchJump.
    static std::uint32_t SwitchTargetCount(EbkNode* node);
    static BeLabel* SwitchTarget(EbkNode* node, std::uint32_t i);

private:
    static EbkSwitchNode* SwitchOf(EbkNode* node);
};
