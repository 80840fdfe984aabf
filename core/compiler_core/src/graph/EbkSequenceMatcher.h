#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class EbkCodeNode;
class EbkCrossCallHandler;
class EbkNode;

// Two matched instruction sequences, the second measured: what the rewriting passes take from a
// matcher.
struct EbkMatchRange {
    EbkNode* firstStart = nullptr;
    EbkNode* firstEnd = nullptr;
    EbkNode* secondStart = nullptr;
    EbkNode* secondEnd = nullptr;
    std::uint32_t total = 0;  // bytes of the second sequence's code
    std::uint32_t count = 0;  // its code nodes
};

// The node pairs a match recorded, in walk order from the two tails, and where each node stands.
struct EbkMatchPairs {
    std::vector<std::pair<EbkNode*, EbkNode*>> pairs;
    std::size_t kept = 0;
    std::unordered_map<const EbkNode*, std::size_t> first;
    std::unordered_map<const EbkNode*, std::size_t> second;

    void Record(EbkNode* a, EbkNode* b) {
        first[a] = second[b] = pairs.size();
        pairs.emplace_back(a, b);
    }
};

// How far two instruction sequences that end at two given nodes are identical: the walk goes
// back from both tails pair by pair while the pairs match, the run is cut back until every
// branch and label inside it agrees on both sides, and the second sequence is measured. Mode 1
// (one graph) lets two branches to one label outside both sequences stay; mode 0 does not.
class EbkSequenceMatcher {
public:
    EbkSequenceMatcher(EbkNode* firstTail, EbkNode* secondTail, int mode);
    virtual ~EbkSequenceMatcher() = default;
    EbkSequenceMatcher(const EbkSequenceMatcher&) = delete;
    EbkSequenceMatcher& operator=(const EbkSequenceMatcher&) = delete;

    virtual bool IsSameNodes(const EbkCodeNode& first, const EbkCodeNode& second) const = 0;
    void Match();

    bool Matched() const { return matched_; }
    const EbkMatchRange& Range() const { return range_; }

protected:
    void SetSecondEnd(EbkNode* node) { range_.secondEnd = node; }

private:
    bool StepBack(EbkNode*& a, EbkNode*& b) const;
    bool Paired(const EbkNode* a, const EbkNode* b, std::size_t n) const;
    bool DestinationPasses(const EbkNode* destination, std::size_t n) const;
    bool Fails(std::size_t index, std::size_t n) const;
    void Trim();
    void MeasureSecond();

    bool matched_ = false;
    EbkMatchRange range_;
    int mode_;
    std::unique_ptr<EbkMatchPairs> pairs_;
};

// A matcher that compares instructions through the cross-call handler's hooks.
class SequenceMatcher : public EbkSequenceMatcher {
public:
    SequenceMatcher(EbkNode* firstTail, EbkNode* secondTail, int mode, const EbkCrossCallHandler& handler)
        : EbkSequenceMatcher(firstTail, secondTail, mode), handler_(handler) {}
    bool IsSameNodes(const EbkCodeNode& first, const EbkCodeNode& second) const override;
    // Whether factoring the match saves code: in byte mode its bytes above the threshold, else
    // more than one instruction; two interprocedural jump tails with two instructions always.
    bool IsWorthwhile(bool byteMode, std::uint32_t threshold) const;

protected:
    const EbkCrossCallHandler& handler_;
};

// Two tails in one graph, matched at construction. A jump as the second tail is stepped over to
// the code that leads to it, unless the first tail is a jump too.
class IntraSequenceMatcher : public SequenceMatcher {
public:
    IntraSequenceMatcher(EbkNode* firstTail, EbkNode* secondTail, const EbkCrossCallHandler& handler);
    bool IsSameNodes(const EbkCodeNode& first, const EbkCodeNode& second) const override;
    bool IsWorthwhile(bool byteMode, std::uint32_t threshold) const;

private:
    bool skipped_ = false;
};
