#pragma once
#include <cstdint>
#include <deque>
#include <vector>

class EbkCodeNode;
class EbkCrossCallHandler;
class EbkNode;

class InstrNodeTree;

// One instruction at one depth of an InstrNodeTree: the first code node inserted there stands
// for every alike instruction, and the count says how many anchors' sequences run through it.
struct InstrNodeEntry {
    InstrNodeEntry* sibling = nullptr;
    InstrNodeEntry* child = nullptr;
    EbkCodeNode* node = nullptr;
    std::uint16_t count = 0;
};

// A path through an InstrNodeTree, one entry per instruction of a sequence, read away from the
// anchor; it compares itself with the code around other occurrences and protects the nodes a
// chosen sequence takes.
class InstrNodeVector {
public:
    std::vector<InstrNodeEntry*> entries;
    InstrNodeTree* tree = nullptr;

    bool Empty() const { return entries.empty(); }
    std::int32_t Bytes() const;
    // Whether, from the code node after `node` on, each entry is matched in turn.
    bool MatchesAfter(EbkNode* node, const EbkCrossCallHandler& handler) const;
    // How many entries the code before `node` matches in turn, less one (-1 for no node); a
    // protected node ends the walk.
    std::int32_t MatchLengthBefore(EbkNode* node, const EbkCrossCallHandler& handler) const;
    // Sets (or clears) the protection of the nodes after `node` that the path matches.
    void ProtectAfterChain(EbkNode* node, bool protect) const;
};

// The prefix tree of the instruction sequences that follow (forwards) or precede (backwards)
// the occurrences of one anchor instruction, with occurrence counts, and the cross call's cost
// model over it: a path pays when the bytes its copies free exceed the calls, the subroutine's
// own copy and return, and the call's overhead.
class InstrNodeTree {
public:
    InstrNodeTree(EbkCrossCallHandler& handler, bool forward) : handler_(handler), forward_(forward) {}
    InstrNodeTree(const InstrNodeTree&) = delete;
    InstrNodeTree& operator=(const InstrNodeTree&) = delete;

    // The code node a sequence steps to from `node` (after it forwards, before it backwards),
    // or null where the sequence must end: nothing but comments, and without debug information
    // statement steps, may stand between two of its instructions.
    static EbkCodeNode* Step(EbkNode* node, bool forward, bool passSteps);
    // Whether the node may be part of a cross-called sequence.
    static bool Eligible(const EbkCodeNode& node, const EbkCrossCallHandler& handler);

    // Adds the sequence that begins at `start` for the occurrence `anchor`.
    void Insert(EbkCodeNode* start, EbkCodeNode* anchor);
    // The best forward path and its saving in bytes (0: none pays).
    std::int32_t FindBest(InstrNodeVector& path);
    // The best backward path; its value, or with `raw` false its saving (0: none pays).
    std::int32_t FindBestBackward(InstrNodeVector& path, bool raw);
    // Extends the path by a continuation that many occurrences share, where it pays.
    void Refine(InstrNodeVector& path);
    void Protect(const InstrNodeVector& path);
    void Unprotect(const InstrNodeVector& path);

    bool Empty() const { return root_ == nullptr; }
    // The anchors inserted, in order; the first one's size is the cost model's anchor size.
    const std::vector<EbkCodeNode*>& Occurrences() const { return occurrences_; }
    bool Forward() const { return forward_; }
    bool PassSteps() const { return passSteps_; }
    void SetPassSteps(bool pass) { passSteps_ = pass; }

private:
    // The best value below `entry` over children counted more than `minimum` times, each worth
    // its size times its count plus the best below it; the path below is appended to `path`.
    std::uint32_t BestValueBelow(InstrNodeEntry* first, std::uint16_t minimum,
                                 std::vector<InstrNodeEntry*>& path) const;
    std::uint32_t BestExtension(const InstrNodeEntry& entry, std::uint32_t prefix,
                                std::vector<InstrNodeEntry*>& path) const;
    void SetProtection(const InstrNodeVector& path, bool protect);

    EbkCrossCallHandler& handler_;
    bool forward_;
    bool passSteps_ = true;
    InstrNodeEntry* root_ = nullptr;
    std::deque<InstrNodeEntry> entries_;
    std::vector<EbkCodeNode*> occurrences_;
    std::int32_t callSize_ = 0;
    bool callSizeKnown_ = false;
};
