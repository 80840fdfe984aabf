#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/compiler_core/src/graph/EbkGraphOrder.h"

class BeLabel;
class EbkCodeNode;
class EbkGraph;
class EbkHandler;
class EbkInstruction;
class EbkInstructionHandler;
class EbkNode;
class EbkSwitchNode;
struct EbkMatchRange;

// How a local subroutine made by cross-calling is entered and left, as the target describes it
// for the call-frame information of the subroutine.
struct EbkSubroutineConvention {
    const char* frameBase = "SP";
    bool allRegistersKept = true;
    std::int32_t returnAddressOffset = 0;
    std::int32_t returnAddressBits = 0;
};

// Owner of the branch clean-up and code-factoring passes over instruction graphs: removing code
// no flow reaches and choosing for every branch the shortest span that reaches its target, and
// the passes that join and factor identical code. What depends on the target's instructions is
// asked through the hooks below; the target derives from this class and answers them. The base
// answers are the neutral ones: a hook only the target can answer reports "Must define this".
//
// The callers run the passes in this order: per function, once its graph is complete,
// ResolveBranchSpans and then the per-function clean-up loop; at the end of the module the
// passes across graphs, then the pass handler's module end.
class EbkCrossCallHandler {
public:
    // Optimisation bits, of the mask and of each graph's flag word.
    static constexpr std::uint32_t kModuleJumps = 0x0001;
    static constexpr std::uint32_t kCrossCall = 0x0002;
    static constexpr std::uint32_t kInterCrossJump = 0x0004;
    static constexpr std::uint32_t kIntraCrossJump = 0x0008;
    static constexpr std::uint32_t kHoisting = 0x0010;
    static constexpr std::uint32_t kBranchCleanUp = 0x0080;
    static constexpr std::uint32_t kRemoveUnreachable = 0x0100;
    static constexpr std::uint32_t kLabelMerging = 0x0200;
    // The bits the inter-procedural cross jump keeps while it runs.
    static constexpr std::uint32_t kInterCrossJumpMask = 0x138F;
    // A code node's flag while a chosen cross-call sequence holds it (the pass mark, which no
    // other pass of the module's end uses).
    static constexpr std::uint32_t kProtected = 0x04;

    EbkCrossCallHandler() = default;
    EbkCrossCallHandler(const EbkCrossCallHandler&) = delete;
    EbkCrossCallHandler& operator=(const EbkCrossCallHandler&) = delete;
    virtual ~EbkCrossCallHandler() = default;

    // Deletes the object nodes no flow reaches and the branches to the label right behind them
    // (bit branches excepted); without `force` only when the graph's flags ask for it. Answers
    // whether anything was deleted.
    bool RemoveUnreachableCode(EbkGraph& graph, bool force);
    // Starts every branch in its shortest span and grows the spans until all targets are in
    // reach; leaves the offsets valid.
    void ResolveBranchSpans(EbkGraph& graph);

    // Label merging: a run of adjacent labels becomes its first label (branches, switch entries
    // and references from other graphs follow it) and a label entered only by falling into it
    // goes. Answers whether the graph changed; only when its flags ask for label merging or
    // branch clean-up.
    bool ForceRemoveLabels(EbkGraph& graph);
    // Branch clean-up, the peephole pass over a graph's branches: branches the next instruction
    // implies go, jumps are threaded through labels that only jump on, a conditional branch
    // around a jump is inverted, a jump to an exit becomes the exit, a call right before an exit
    // a tail jump where the target allows it, and an exit that falls into an equal exit goes.
    // Answers whether the graph changed; only when its flags ask for branch clean-up.
    bool RemoveUnneededBranches(EbkGraph& graph);
    virtual void RepeatRemoveUnneededBranches(EbkGraph& graph);
    // Intra-procedural cross jump: identical code before a common label, or in equal exits, is
    // kept once and the other copies jump into it. Answers whether the graph changed; only when
    // its flags ask for it (and for branch clean-up or unreachable-code removal).
    bool IntraCrossJump(EbkGraph& graph);
    // Hoisting: identical instructions that both successors of a conditional branch start with
    // move above the branch, where the target allows it. Answers whether the graph changed.
    bool Hoisting(EbkGraph& graph);
    // The first sequence of the match becomes a jump to a new label in front of the second.
    void CrossJump(EbkGraph& graph, const EbkMatchRange& match, EbkInstructionHandler& instructions);
    // The second sequence of the match becomes a jump to a new label in front of the first.
    void CrossJumpToFirst(EbkGraph& graph, const EbkMatchRange& match, EbkInstructionHandler& instructions);
    // The clean-up loop run on each function's graph once its code is complete.
    void CleanUpFunction(EbkGraph& graph);
    // The code node gets a copy of its instruction that branches to `label` (in `graph`).
    void RetargetBranch(EbkCodeNode& node, EbkGraph& graph, BeLabel* label);
    // Every reference from the graphs to one of the old labels (jumps marked interprocedural,
    // backtrace return labels) names the new label instead; answers whether one did.
    bool RetargetOutsideReferences(const std::vector<EbkGraph*>& graphs, const std::vector<BeLabel*>& oldLabels,
                                   BeLabel* newLabel);
    // The first node from `node` on that is no label, following each label's one flow.
    EbkNode* SkipLabels(EbkNode* node);
    // The bookkeeping once the call before the exit became a jump.
    void FinishTailJump(EbkCodeNode& call, EbkCodeNode& exit, const std::vector<EbkGraph*>& group);
    // The passes at the end of the module, across the graphs of each group of the pass
    // handler's graph order. The inter-procedural cross jump: identical tails before alike
    // function exits (restoring registers, releasing the frame, returning) are kept once in a
    // new subroutine graph ("?Subroutine" and a number) placed after one of the graphs, and
    // every copy becomes a jump into it; a tail shares only code that runs straight into the
    // exit, and, where call-frame information is written, only where the frames agree. Answers
    // whether anything changed; only when the mask holds its bit and for the graphs whose flags
    // hold it. The module phase begins with it.
    bool InterProceduralCrossJump();
    // A jump at the end of a graph to where the next graph of its group begins goes: the graph
    // is pinned before the next one and falls into it. Answers whether one went.
    bool FallIntoNextGraph();
    // Moves `range` (straight code, first to last) into a new subroutine graph and replaces it by
    // a jump there; each copy (straight code, first to last, and the index of the range's
    // instruction it begins at) becomes a jump into the subroutine where it begins. The graphs
    // changed are added to `changed`; answers the subroutine.
    EbkGraph* MoveTailIntoSubroutine(const std::vector<EbkCodeNode*>& range,
                                     const std::vector<std::pair<std::vector<EbkCodeNode*>, std::size_t>>& copies,
                                     std::vector<EbkGraph*>& changed);
    // The inter-procedural cross call: an instruction sequence that the graphs of a group repeat
    // is kept once in a new local subroutine graph, which ends in a local return, and each copy
    // becomes a call of it (where a copy matches only the later part, a call of a label there).
    // Only when the mask holds its bit and the module's jump removal, and for the graphs whose
    // flags hold it. Answers whether anything changed; the module phase begins with it.
    bool InterProceduralCrossCall();
    // The cross call's rounds over one group, until one finds nothing or the target's limit.
    bool CrossCallRounds(EbkGraphOrder::Group& group);
    // One round over the group; answers whether it changed the group.
    bool CrossCallGroup(EbkGraphOrder::Group& group);
    // Whether two anchors of the cross call have the same instruction.
    bool IsSameAnchor(const EbkCodeNode& a, const EbkCodeNode& b) const;
    // Whether a module-level pass has begun: the per-function factoring must not run after it.
    bool InModulePhase() const { return modulePhase_; }

    // The graphs of the graph's group in layout order (the graph alone without a pass handler).
    std::vector<EbkGraph*> GroupGraphs(const EbkGraph& graph) const;

    // The target's hooks, with the passes that ask them.
    // The longest jump: exits shorter than it are not merged (intra-procedural cross jump).
    virtual std::int32_t MaxJumpSize() const;
    // Two ranges of nodes were factored into one; each range is reported.
    virtual void NotifyFactoring(EbkNode* firstStart, EbkNode* firstEnd, EbkNode* secondStart, EbkNode* secondEnd);
    // The smallest sequence the inter-procedural cross jump factors, and its match threshold.
    virtual std::uint16_t MinFactoringBytes() const { return 7; }
    virtual std::uint16_t MatchThreshold() const { return 5; }
    // The graph the inter-procedural cross jump follows of several: the middle one.
    virtual EbkGraph* ChooseGraphToFollow(const std::vector<EbkGraph*>& graphs) const;
    virtual void NotifyFactoring2(EbkNode* firstStart, EbkNode* firstEnd, EbkNode* secondStart, EbkNode* secondEnd);
    virtual void NotifyJoin(EbkNode* a, EbkNode* b, EbkNode* first, EbkNode* last);
    // Whether the code node must not be hoisted over the branch.
    virtual bool CannotHoist(const EbkCodeNode& branch, const EbkCodeNode& code) const { return true; }
    virtual void NotifyFactoring3(EbkNode* firstStart, EbkNode* firstEnd, EbkNode* secondStart, EbkNode* secondEnd);
    // Rounds of the cross call; negative: no limit.
    virtual std::int32_t MaxCrossCallRounds() const { return -1; }
    virtual bool IsCrossCallAnchorInstruction(const EbkInstruction& instruction) const { return false; }
    virtual bool IsCrossCallAnchor(const EbkCodeNode& node) const;
    // A local return at the graph's insertion point.
    virtual EbkCodeNode* InsertLocalReturn(EbkGraph& graph);
    virtual EbkInstruction* MakeLocalReturn(EbkGraph& graph);
    virtual bool UseBackwardCrossCall() const { return false; }
    // The bytes of a local call of the subroutine graph (to its entry label, its first label).
    virtual std::int32_t CallSize(EbkGraph& subroutine);
    // A local call of `label` in `callee` at the insertion point of `caller`.
    virtual EbkCodeNode* InsertLocalCall(EbkGraph& caller, EbkGraph& callee, BeLabel* label);
    virtual EbkInstruction* MakeLocalCall(EbkGraph& caller, EbkGraph& callee, BeLabel* label);
    // Whether the code node may go into a cross-call subroutine (as its last node or not).
    virtual bool CanCrossCall(const EbkCodeNode& node, bool asLast) const { return false; }
    virtual std::int32_t CrossCallOverhead() const { return 1; }
    virtual std::int32_t LocalReturnSize() const { return 1; }
    virtual std::optional<EbkSubroutineConvention> SubroutineConvention(const EbkGraph& subroutine) const {
        return std::nullopt;
    }
    // The label a jump to the switch table takes instead of the code node.
    virtual BeLabel* FcnJumpToSwitchTable(EbkSwitchNode& switchNode, EbkCodeNode& code);
    virtual bool IgnoreSpanGrowth() const { return false; }
    virtual bool CanReplaceSwitchByJump(const EbkSwitchNode& switchNode, BeLabel* table, BeLabel* label) const {
        return false;
    }
    // Whether the call before the function exit was made a jump (the hook replaces the call
    // node's instruction).
    virtual bool ConvertCallBeforeExit(EbkCodeNode& call, EbkCodeNode& exit) { return false; }
    // The passes report every factored range here; the base does nothing with it.
    virtual void NotifyRange(EbkNode* first, EbkNode* last) {}
    // Whether two code nodes with the same instruction also carry the same records: here what
    // each does to the call frame.
    virtual bool HaveSameNodeSets(const EbkCodeNode& a, const EbkCodeNode& b) const;
    virtual bool IsSameInstruction(const EbkGraph& graphA, const EbkGraph& graphB, const EbkNode& a,
                                   const EbkNode& b, const EbkInstruction& instructionA,
                                   const EbkInstruction& instructionB) const;
    // The jump to the target of a call.
    virtual EbkInstruction* CallToJump(const EbkInstruction& call) const { return nullptr; }

    EbkHandler* PassHandler() const { return passHandler_; }
    void SetPassHandler(EbkHandler* handler) { passHandler_ = handler; }

private:
    EbkHandler* passHandler_ = nullptr;
    bool modulePhase_ = false;
};
