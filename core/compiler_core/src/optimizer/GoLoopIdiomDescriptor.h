#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace quillc {
class PaType;
}
class GoExprCvm;

// What the loop code asks the idioms a target registered about one loop it analysed: the
// idiom kind, the nodes the searches start from (node B and node A bound the anchor search,
// node A starts the step search, the tail search starts at its own node), the types of up to
// three operands, the loop's constant (when it has one) and the variant expected.
struct GoLoopIdiomQuery {
    std::int32_t kind = 0;
    GoExprCvm* nodeB = nullptr;
    GoExprCvm* nodeA = nullptr;
    GoExprCvm* tailStart = nullptr;
    const quillc::PaType* firstOperand = nullptr;
    const quillc::PaType* secondOperand = nullptr;
    const quillc::PaType* thirdOperand = nullptr;
    std::optional<std::int64_t> constant;
    std::uint8_t variantMark = 0;
    std::uint32_t variantValue = 0;
};

// What a matching descriptor tells the loop code: the target's routine, the nodes the searches
// found and the types the routine's arguments take.
struct GoLoopIdiomMatch {
    std::uint32_t routine = 0;
    GoExprCvm* step = nullptr;
    GoExprCvm* anchor = nullptr;
    GoExprCvm* tail = nullptr;
    const quillc::PaType* firstType = nullptr;
    const quillc::PaType* secondType = nullptr;
    const quillc::PaType* thirdType = nullptr;
    bool firstTwoSwapped = false;
    bool lastTwoSwapped = false;
};

// The idiom kinds, 0 to 11, of which 0 to 4 give the routine an address of their own.
bool IsLoopIdiomKindWithAddress(std::int32_t kind);

class GoLoopIdiom {
public:
    virtual ~GoLoopIdiom() = default;
};

// A loop the target would rather run as one routine of its own: the idiom's kind, the routine,
// the operation codes of the loop's anchor, step and tail nodes, an upper bound for the loop's
// constant (0: none), a variant, and the codes of the routine's argument types. An argument
// type code is a byte size the operand's type must have; 0 takes the operand's type as it is.
class GoLoopIdiomDescriptor : public GoLoopIdiom {
public:
    GoLoopIdiomDescriptor(std::int32_t kind, std::uint32_t routine, std::uint16_t anchorCode, std::uint16_t stepCode,
                          std::uint32_t tailCode, std::uint16_t firstType, std::uint16_t secondType = 0,
                          std::uint16_t thirdType = 0);

    virtual void SetBound(std::int32_t bound) { bound_ = bound; }
    virtual void SetVariant(std::uint32_t value) {
        variantValue_ = value;
        variantMark_ = 1;
    }

    std::int32_t Kind() const { return kind_; }
    std::uint32_t Routine() const { return routine_; }
    // Fills `match` and answers true when the query's loop is this idiom; `match` is untouched
    // otherwise.
    bool Match(const GoLoopIdiomQuery& query, GoLoopIdiomMatch& match) const;

private:
    GoExprCvm* FindAnchor(GoExprCvm* nodeA, GoExprCvm* nodeB) const;
    GoExprCvm* FindStep(GoExprCvm* nodeA) const;
    GoExprCvm* FindTail(const GoLoopIdiomQuery& query) const;
    bool SwapsFirstTwo() const { return kind_ == 2; }
    bool SwapsLastTwo() const { return kind_ == 9 || kind_ == 11; }

    std::int32_t kind_;
    std::uint32_t routine_;
    std::uint16_t anchorCode_;
    std::uint16_t stepCode_;
    std::uint32_t tailCode_;
    std::int32_t bound_ = 0;
    std::uint32_t variantValue_ = 0;
    std::uint8_t variantMark_ = 0;
    std::uint16_t firstType_;
    std::uint16_t secondType_;
    std::uint16_t thirdType_;
};

// The idioms a target registered, one list per kind.
class GoLoopIdioms {
public:
    static constexpr int KindCount = 12;
    // Answers the copy's index in the list of its kind; -1 for a kind out of range.
    int Add(const GoLoopIdiomDescriptor& descriptor);
    // The descriptors of the query's kind in registration order: the first that matches fills
    // `match`.
    bool Match(const GoLoopIdiomQuery& query, GoLoopIdiomMatch& match) const;
    bool Any() const { return any_; }

private:
    std::vector<GoLoopIdiomDescriptor> lists_[KindCount];
    bool any_ = false;
};
