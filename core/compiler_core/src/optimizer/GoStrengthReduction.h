#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace quillc {
class PaType;
}
class GoExprCvm;
class GoFunctionOptimizer;
class GoLoopInfo;
class GoVar;
class GoRootCvm;
class GoVarAddrCvm;

namespace quillc {
class PaType;
}

// Strength reduction of a counted loop's induction expressions: an expression that is a linear
// function of the loop's basic induction variable (its products and shifts by constants, its
// conversions, and sums with values the loop does not change, such as an element's address
// a + i * 4) is read from a variable of its own instead, set to the expression's value ahead of
// the loop and advanced by the constant the expression changes by whenever the induction
// variable steps. Expressions of one shape share one variable.
//
// The variable holds the expression's value wherever the loop reads it because the induction
// variable changes at one statement only, once in every round, and never wraps while the loop
// runs (the loop has an exact trip count); the new variable steps right behind that statement.
// Expressions that differ from a group's first by a constant read its variable plus that constant.
// Only for functions optimised for speed: the variable costs a register or a frame slot.
class GoStrengthReduction {
public:
    // Answers whether the function changed.
    static bool Run(GoLoopInfo& info, GoFunctionOptimizer& function, GoRootCvm* insertionPoint);

private:
    // An expression of a group and the constant it differs from the group's shape by.
    struct Member {
        GoExprCvm* expression;
        std::int64_t offset;
    };
    struct Group {
        GoExprCvm* shape;  // the first member, cloned for the variable's start value
        std::vector<Member> members;
    };

    // The induction variable of the loop's count, constant or not.
    const GoVar* Variable() const;
    GoStrengthReduction(GoLoopInfo& info, GoFunctionOptimizer& function, GoRootCvm* insertionPoint);
    bool Optimize();
    // Whether `e` is a linear function of the induction variable, and its factor: the amount the
    // expression changes by when the variable grows by one, modulo the width of e's type.
    // Within an address's offset, arithmetic and conversions in the offset type (`offset`) are
    // linear: a valid element's offset fits the type the memory indexes with.
    bool IsLinear(GoExprCvm* e, std::int64_t& factor, const quillc::PaType* offset = nullptr) const;
    void Collect(GoExprCvm* e);
    // The constant b exceeds a by when the two differ only in constants they add (a[i] and
    // a[i + 1]); none otherwise.
    std::optional<std::int64_t> Difference(GoExprCvm* a, GoExprCvm* b) const;
    bool Reduce(const Group& group, std::int64_t factor);
    // With an exact count, the value the variable reaches when the loop ends, computed ahead of
    // the loop and left with the variable for the loop counter.
    void LeaveCounter(GoVarAddrCvm* variable, quillc::PaType* type, quillc::PaType* offsetType, std::int64_t delta);

    GoLoopInfo& info_;
    GoFunctionOptimizer& function_;
    GoRootCvm* insertionPoint_;
    std::vector<Group> groups_;
};
