#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "debugger/kernel/expr/DeHostValue.h"
#include "debugger/kernel/expr/DeTargetDatum.h"
#include "debugger/kernel/model/DeExprException.h"
#include "debugger/kernel/model/DeSubExprException.h"

class DeValue;
class DeEvalScope;
namespace dbginfo { class PaType; }

class DeOperator;
using DeOperatorPtr = std::unique_ptr<DeOperator>;

// A node of an expression tree. Evaluating the root evaluates the tree bottom-up into one value;
// an error below an operator of the unary, binary or ternary families leaves the tree with that
// operator's position.
class DeOperator {
public:
    virtual ~DeOperator() = default;
    virtual DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const = 0;
    // Appends the nodes that name or reach target storage.
    virtual void CollectReferences(std::vector<const DeOperator*>& nodes) const = 0;
    // The subtree in source form (for display: not always parsed back into the same tree).
    virtual void Print(std::ostream& stream) const = 0;

    const DePosition& Position() const { return position_; }
    void SetPosition(const DePosition& position) { position_ = position; }

protected:
    // A sub-expression error raised below `this` comes out with this operator's position.
    [[noreturn]] void Reposition(const DeExprException& error) const;

private:
    DePosition position_{};
};

// The leaves: literals, names and type names.
class DePrimaryOp : public DeOperator {
public:
    void CollectReferences(std::vector<const DeOperator*>&) const override {}
};

class DeUnaryOp : public DeOperator {
public:
    explicit DeUnaryOp(DeOperatorPtr operand = nullptr) : operand_(std::move(operand)) {}
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override;

    virtual DeValue& EvaluateOperands(DeValue& result, const DeOperator& operand, DeEvalScope& scope) const;
    virtual DeValue& Apply(DeValue& result, const DeValue& operand, DeEvalScope& scope) const;
    virtual DeValue& ApplyHost(DeValue& result, const DeHostValue& operand, DeEvalScope& scope) const;
    virtual DeValue& ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope& scope) const;

    const DeOperator* Operand() const { return operand_.get(); }

private:
    DeOperatorPtr operand_;
};

class DeBinaryOp : public DeOperator {
public:
    DeBinaryOp(DeOperatorPtr left = nullptr, DeOperatorPtr right = nullptr)
        : left_(std::move(left)), right_(std::move(right)) {}
    ~DeBinaryOp() override;
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override;

    virtual DeValue& EvaluateOperands(DeValue& result, const DeOperator& left, const DeOperator& right,
                                      DeEvalScope& scope) const;
    virtual DeValue& Apply(DeValue& result, const DeValue& left, const DeValue& right, DeEvalScope& scope) const;
    virtual DeValue& ApplyHostHost(DeValue& result, const DeHostValue& left, const DeHostValue& right,
                                   DeEvalScope& scope) const;
    virtual DeValue& ApplyHostTarget(DeValue& result, const DeHostValue& left, const DeTargetDatum& right,
                                     DeEvalScope& scope) const;
    virtual DeValue& ApplyTargetHost(DeValue& result, const DeTargetDatum& left, const DeHostValue& right,
                                     DeEvalScope& scope) const;
    virtual DeValue& ApplyTargetTarget(DeValue& result, const DeTargetDatum& left, const DeTargetDatum& right,
                                       DeEvalScope& scope) const;

    const DeOperator* Left() const { return left_.get(); }
    const DeOperator* Right() const { return right_.get(); }

private:
    DeOperatorPtr left_;
    DeOperatorPtr right_;
};

class DeTernaryOp : public DeOperator {
public:
    DeTernaryOp(DeOperatorPtr first, DeOperatorPtr second, DeOperatorPtr third)
        : first_(std::move(first)), second_(std::move(second)), third_(std::move(third)) {}
    ~DeTernaryOp() override;
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override;

    virtual DeValue& EvaluateOperands(DeValue& result, const DeOperator& first, const DeOperator& second,
                                      const DeOperator& third, DeEvalScope& scope) const;
    virtual DeValue& Apply(DeValue& result, const DeValue& first, const DeValue& second, const DeValue& third,
                           DeEvalScope& scope) const;

    const DeOperator* First() const { return first_.get(); }
    const DeOperator* Second() const { return second_.get(); }
    const DeOperator* Third() const { return third_.get(); }

private:
    DeOperatorPtr first_;
    DeOperatorPtr second_;
    DeOperatorPtr third_;
};

// A type name in an expression: not a value, but something that resolves to a type.
class DeTypeOp : public DePrimaryOp {
public:
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;
    virtual const dbginfo::PaType& ResolveType(DeEvalScope& scope) const = 0;
    void SetMemoryAttribute(std::uint16_t attribute) {
        hasMemoryAttribute_ = true;
        memoryAttribute_ = attribute;
    }

protected:
    bool HasMemoryAttribute() const { return hasMemoryAttribute_; }
    std::uint16_t MemoryAttribute() const { return memoryAttribute_; }

private:
    bool hasMemoryAttribute_ = false;
    std::uint16_t memoryAttribute_ = 0;
};

// Source records: the names of the files (or other texts) that trees were parsed from, by the
// number a position's first word holds. Record 0 is "no source".
std::uint32_t DeRegisterSource(const std::string& name);
std::string DeSourceName(std::uint32_t record);

// The report of an evaluation error: with the source name, line and column when the position
// has a source, with the column alone when it has a line, else the error's texts alone.
std::string DeErrorReport(const DeExprException& error);
