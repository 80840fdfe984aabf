#pragma once
#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

#include "debugger/kernel/model/DiVariableExpression.h"

// Where and how a variable can be accessed at one code location: a state kind and the list of
// variable expressions that locate its value.
class DiVariableState {
public:
    enum Kind : std::int32_t { kIllegal = 0, kReadWrite = 1, kReadMaybeWrite = 2, kRead = 3, kNoValue = 4 };

    explicit DiVariableState(std::int32_t kind = kIllegal) : kind_(kind) {}
    DiVariableState(const DiVariableState& other) = default;
    DiVariableState& operator=(const DiVariableState& other) {
        DiVariableState copy(other);
        swap(copy);
        return *this;
    }
    void swap(DiVariableState& other) noexcept {
        std::swap(kind_, other.kind_);
        expressions_.swap(other.expressions_);
    }

    void Add(DiVariableExpressionPtr expression) { expressions_.push_back(expression); }
    std::int32_t StateKind() const { return kind_; }
    const std::vector<DiVariableExpressionPtr>& Expressions() const { return expressions_; }

private:
    std::int32_t kind_;
    std::vector<DiVariableExpressionPtr> expressions_;
};

// The state kind's text: "Illegal", "R/W", "R/?W", "R", "-"; any other kind is an internal
// error "Unknown state kind: <code>" and nothing is written.
void WriteStateKind(std::ostream& stream, std::int32_t kind);
