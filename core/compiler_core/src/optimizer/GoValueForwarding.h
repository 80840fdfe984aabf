#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

class GoBasicBlock;
class GoExprCvm;
class GoFunctionOptimizer;
class GoRootCvm;
class GoVar;

// Removes stores into a location that one later statement of the block reads back: the stored
// expression moves into the reading statement and the store goes (t = a + b; x = t * 2 becomes
// x = (a + b) * 2). It reasons about byte ranges of the function's variables, so parts of
// aggregates take part as well; memory reached through pointers is never forwarded. Across
// blocks, a copy at the top of a join is made by the stores of every predecessor (both arms of
// c ? a : b store straight into the destination), and a store whose live paths all reach a
// later block is forwarded into its reader there.
class GoValueForwarding {
public:
    // True when a store was forwarded; acts above the medium level only.
    static bool Run(GoFunctionOptimizer& function);

    // A byte range of one variable, by the variable's position in the function's table; the
    // position 0 stands for memory in general, and a size of all ones for "to the end".
    struct Range {
        std::uint32_t variable = 0;
        std::uint64_t offset = 0;
        std::uint64_t size = 0;
        bool operator<(const Range& other) const;
        bool operator==(const Range& other) const;
        bool Overlaps(const Range& other) const;
    };
    using RangeSet = std::set<Range>;

    // What one statement reads and writes. A barrier (a call, a volatile access) is never moved;
    // an opaque statement (inline assembly) may touch anything.
    struct Effect {
        RangeSet reads;
        RangeSet writes;
        // Variables the statement reaches where no exact range is known (an offset that is no
        // constant, an address used as a value): their ranges are whole and never forwarded.
        std::set<std::uint32_t> vague;
        bool barrier = false;
        bool opaque = false;
    };

    // A store still available at a block's boundary: its statement, whether what its value reads
    // is unchanged since, the block its variable's live successors meet in, and its loop.
    struct Available {
        GoRootCvm* definition = nullptr;
        bool intact = false;
        GoBasicBlock* target = nullptr;
        const void* loop = nullptr;
        bool operator==(const Available& other) const;
    };
    using AvailableMap = std::map<Range, Available>;

private:
    explicit GoValueForwarding(GoFunctionOptimizer& function);

    void MergePredecessors(GoBasicBlock* block);
    void FinishBlock(GoBasicBlock* block);
    GoBasicBlock* LiveSuccessorJoin(GoBasicBlock* block, const GoVar* variable);
    GoRootCvm* CoalesceIntoPredecessors(GoRootCvm* statement, GoBasicBlock* block);
    bool PredecessorAllows(GoBasicBlock* predecessor, const Range& read, const Range& written, GoExprCvm* copy,
                           bool converts);
    void ForwardFromOtherBlock(GoRootCvm* statement, GoBasicBlock* block);
    bool IsSimpleLocal(std::uint32_t variable) const;
    void Forget(GoRootCvm* definition);
    void Delete(GoRootCvm* definition);

    void ForEachBlock();
    void ProcessBlock(GoBasicBlock* block);
    GoRootCvm* ProcessStatement(GoRootCvm* statement, GoBasicBlock* block);
    bool ForwardDefinition(GoRootCvm* definition, GoRootCvm* statement, const Range& range);
    bool TemporaryCheck(const Range& range, GoRootCvm* definition);
    bool CheckUses(const std::vector<GoExprCvm*>& uses, const Range& range, GoRootCvm* definition,
                   GoRootCvm* statement);
    void Account(const Effect& effect);

    Effect& EffectOf(GoRootCvm* root);
    void Collect(GoExprCvm* node, Effect& effect);
    void Access(GoExprCvm* node, RangeSet& into, Effect& effect);
    void AddWhole(RangeSet& into, const GoVar* variable);
    Range WholeRange(std::uint32_t variable) const;
    Range RangeOf(GoExprCvm* access, bool& named, bool* exact = nullptr);
    void FindEscaped();
    static bool IsVague(const Effect& effect, const Range& range) { return effect.vague.count(range.variable) != 0; }
    std::vector<GoExprCvm*> LoadsOf(GoRootCvm* root, const Range& range);
    RangeSet InnerWrites(GoRootCvm* root);

    static bool OverlapsAny(const Range& range, const RangeSet& set);
    static bool OverlapsAny(const RangeSet& a, const RangeSet& b);
    static void RemoveOverlapping(RangeSet& set, const Range& range);

    GoFunctionOptimizer& function_;
    std::unordered_map<const GoVar*, std::uint32_t> positions_;
    std::vector<GoVar*> variables_;
    // Variables whose address is used otherwise than by a load or a store (an array read as its
    // address): any access through a pointer may reach them.
    std::vector<bool> escaped_;
    std::unordered_map<const GoRootCvm*, Effect> effects_;
    RangeSet live_, writtenBetween_, readBetween_, candidates_, blocked_, forwarded_;
    // Per block, looked up and never walked: what is available at its entry, then at its exit;
    // what it reads or writes; whether it holds one expression statement only.
    std::unordered_map<const GoBasicBlock*, AvailableMap> availability_;
    std::unordered_map<const GoBasicBlock*, RangeSet> accessed_;
    std::unordered_map<const GoBasicBlock*, bool> singleStatement_;
    // The blocks with inline assembly: they may touch anything.
    std::unordered_map<const GoBasicBlock*, bool> opaque_;
    bool changed_ = false;
};
