/*
 * Runs expression trees. An operator's Evaluate passes its operand nodes to EvaluateOperands,
 * which computes each into a local DeValue, and Apply then picks the handler for operands held on
 * the host or in the target. The handlers here only throw, so a derived operator overrides just
 * the level and the combinations it supports. Sub-expression errors get their position on the way
 * out, and a locked table of source names lets DeErrorReport turn such a position into text.
 */
#include "debugger/kernel/expr/DeOperator.h"

#include <deque>
#include <mutex>
#include <string>

#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/model/DeSubExprException.h"

namespace {

// Macros are parsed on the kernel thread and on host threads alike.
std::mutex sourceLock;
// Callers hold sourceLock while they use the reference.
std::deque<std::string>& Sources() {
    static std::deque<std::string> sources;
    return sources;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

// Code and text are kept and only the position is replaced. What is thrown is the base
// DeExprException, which the DeSubExprException handlers of enclosing operators do not match, so
// the innermost operator's position is the one reported.
void DeOperator::Reposition(const DeExprException& error) const {
    throw DeExprException(error.Code(), error.Text(), position_);
}

// Each family catches the sub-expression errors of what it runs, so they leave it with its own
// position; errors that already have an operator's position pass unchanged.
#define DE_POSITIONED(body)                          \
    try {                                            \
        body;                                        \
    } catch (const DeSubExprException& error) {      \
        Reposition(error);                           \
    }

// Needs an operand, while CollectReferences accepts a node built without one.
DeValue& DeUnaryOp::Evaluate(DeValue& result, DeEvalScope& scope) const {
    DE_POSITIONED(return EvaluateOperands(result, *operand_, scope))
}

void DeUnaryOp::CollectReferences(std::vector<const DeOperator*>& nodes) const {
    if (operand_) operand_->CollectReferences(nodes);
}

// An operator that needs the node itself rather than its value overrides this step, before the
// operand is evaluated.
DeValue& DeUnaryOp::EvaluateOperands(DeValue& result, const DeOperator& operand, DeEvalScope& scope) const {
    DE_POSITIONED(DeValue value; operand.Evaluate(value, scope); return Apply(result, value, scope))
}

DeValue& DeUnaryOp::Apply(DeValue& result, const DeValue& operand, DeEvalScope& scope) const {
    DE_POSITIONED(if (operand.IsTarget()) return ApplyTarget(result, operand.TargetDatum(), scope);
                  return ApplyHost(result, operand.HostValue(), scope))
}

// A host operand without a handler is error 3, a target operand error 15.
DeValue& DeUnaryOp::ApplyHost(DeValue&, const DeHostValue&, DeEvalScope&) const { throw DeSubExprException(3); }
DeValue& DeUnaryOp::ApplyTarget(DeValue&, const DeTargetDatum&, DeEvalScope&) const { throw DeSubExprException(15); }

// Frees the left subtree before the right one; the implicit order would be the reverse of the
// declarations.
DeBinaryOp::~DeBinaryOp() {
    left_.reset();
    right_.reset();
}

DeValue& DeBinaryOp::Evaluate(DeValue& result, DeEvalScope& scope) const {
    DE_POSITIONED(return EvaluateOperands(result, *left_, *right_, scope))
}

void DeBinaryOp::CollectReferences(std::vector<const DeOperator*>& nodes) const {
    if (left_) left_->CollectReferences(nodes);
    if (right_) right_->CollectReferences(nodes);
}

DeValue& DeBinaryOp::EvaluateOperands(DeValue& result, const DeOperator& left, const DeOperator& right,
                                      DeEvalScope& scope) const {
    // The left operand is finished before the right one starts, so its side effects come first and
    // its error keeps the right from running. The two locals are declared separately because a
    // comma outside parentheses would split the macro's argument.
    DE_POSITIONED(DeValue l; left.Evaluate(l, scope); DeValue r; right.Evaluate(r, scope);
                  return Apply(result, l, r, scope))
}

DeValue& DeBinaryOp::Apply(DeValue& result, const DeValue& left, const DeValue& right, DeEvalScope& scope) const {
    try {
        const bool leftTarget = left.IsTarget();
        const bool rightTarget = right.IsTarget();
        if (leftTarget && rightTarget) {
            // Fetched in a statement of its own, so the right datum comes before the left; as two
            // arguments of one call their order would be unspecified.
            const DeTargetDatum r = right.TargetDatum();
            return ApplyTargetTarget(result, left.TargetDatum(), r, scope);
        }
        // Mixed operands keep their source order, so a handler for subtraction, say, knows which
        // side it was given.
        if (leftTarget) return ApplyTargetHost(result, left.TargetDatum(), right.HostValue(), scope);
        if (rightTarget) return ApplyHostTarget(result, left.HostValue(), right.TargetDatum(), scope);
        return ApplyHostHost(result, left.HostValue(), right.HostValue(), scope);
    } catch (const DeSubExprException& error) {
        // Does not return, which is why no value follows the handler.
        Reposition(error);
    }
}

// Without an override, a pair with a host value in it is error 3, and two target values are error
// 15.
DeValue& DeBinaryOp::ApplyHostHost(DeValue&, const DeHostValue&, const DeHostValue&, DeEvalScope&) const {
    throw DeSubExprException(3);
}
DeValue& DeBinaryOp::ApplyHostTarget(DeValue&, const DeHostValue&, const DeTargetDatum&, DeEvalScope&) const {
    throw DeSubExprException(3);
}
DeValue& DeBinaryOp::ApplyTargetHost(DeValue&, const DeTargetDatum&, const DeHostValue&, DeEvalScope&) const {
    throw DeSubExprException(3);
}
DeValue& DeBinaryOp::ApplyTargetTarget(DeValue&, const DeTargetDatum&, const DeTargetDatum&, DeEvalScope&) const {
    throw DeSubExprException(15);
}

DeTernaryOp::~DeTernaryOp() {
    first_.reset();
    second_.reset();
    third_.reset();
}

DeValue& DeTernaryOp::Evaluate(DeValue& result, DeEvalScope& scope) const {
    DE_POSITIONED(return EvaluateOperands(result, *first_, *second_, *third_, scope))
}

void DeTernaryOp::CollectReferences(std::vector<const DeOperator*>& nodes) const {
    for (const DeOperatorPtr* node : {&first_, &second_, &third_})
        if (*node) (*node)->CollectReferences(nodes);
}

// Evaluates all three operands, first to third; an operator that must skip one has to override
// this.
DeValue& DeTernaryOp::EvaluateOperands(DeValue& result, const DeOperator& first, const DeOperator& second,
                                       const DeOperator& third, DeEvalScope& scope) const {
    DE_POSITIONED(DeValue a; first.Evaluate(a, scope); DeValue b; second.Evaluate(b, scope); DeValue c;
                  third.Evaluate(c, scope); return Apply(result, a, b, c, scope))
}

DeValue& DeTernaryOp::Apply(DeValue&, const DeValue&, const DeValue&, const DeValue&, DeEvalScope&) const {
    throw DeSubExprException(15);
}

// A type name has no value, so operators that accept one must call ResolveType instead.
DeValue& DeTypeOp::Evaluate(DeValue&, DeEvalScope&) const { throw DeSubExprException(15); }

// The record is the table's size after the insertion: the first name gets 1, which leaves 0 free.
// Entries are not removed or merged, so a record stays valid and a name registered twice has two
// records.
std::uint32_t DeRegisterSource(const std::string& name) {
    std::lock_guard<std::mutex> lock(sourceLock);
    Sources().push_back(name);
    return static_cast<std::uint32_t>(Sources().size());
}

// An unknown record gives an empty name. The copy is made while the lock is still held.
std::string DeSourceName(std::uint32_t record) {
    std::lock_guard<std::mutex> lock(sourceLock);
    if (record == 0 || record > Sources().size()) return std::string();
    return Sources()[record - 1];
}

std::string DeErrorReport(const DeExprException& error) {
    const DePosition& at = error.Position();
    const std::string code = DeErrorCodeText(error.Code());
    if (at[0] != 0)
        return Trimmed(DeFormatText(kDeReportAtSource, {DeSourceName(at[0]), std::to_string(at[1]),
                                                        std::to_string(at[2]), code, error.Text()}));
    if (at[1] != 0) return Trimmed(DeFormatText(kDeReportAtColumn, {std::to_string(at[2]), code, error.Text()}));
    return Trimmed(DeFormatText(kDeReport, {code, error.Text()}));
}
