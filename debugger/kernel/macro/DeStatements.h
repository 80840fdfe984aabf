#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kernel/expr/DeHostData.h"
#include "debugger/kernel/expr/DeMacroSymbols.h"
#include "debugger/kernel/expr/DeOperator.h"

// The statements and definitions of the macro language. A statement is executed, not evaluated:
// evaluating one as an expression is error 3.
class DeCodeOp : public DePrimaryOp, public std::enable_shared_from_this<DeCodeOp> {
public:
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;
    void Print(std::ostream& stream) const override { stream << "<N/A>"; }
    // Defines what a file-level node defines, owned by the file.
    virtual void Declare(const DeMacroOwner& owner) const;
    virtual void Execute(DeEvalScope& scope) const;
};
using DeCodeOpPtr = std::shared_ptr<DeCodeOp>;

// The definitions of one macro file. Definitions are shared: a function value taken from a file
// keeps its definition alive after the file is unloaded.
class DeUnitOp : public DeCodeOp {
public:
    explicit DeUnitOp(std::vector<DeCodeOpPtr> definitions) : definitions_(std::move(definitions)) {}
    void Declare(const DeMacroOwner& owner) const override;
    std::size_t Size() const { return definitions_.size(); }

private:
    std::vector<DeCodeOpPtr> definitions_;
};

// A macro function: its name, its parameters and its body.
class DeMacroOp : public DeCodeOp, public DeMacroFunction {
public:
    DeMacroOp(std::string name, std::vector<std::string> parameters, DeCodeOpPtr body)
        : name_(std::move(name)), parameters_(std::move(parameters)), body_(std::move(body)) {}
    void Declare(const DeMacroOwner& owner) const override;
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;

    const std::string& Name() const override { return name_; }
    const std::vector<std::string>& Parameters() const override { return parameters_; }
    void Call(DeValue& result, std::vector<DeValue>& arguments, DeEvalScope& caller) const override;

    // Calls nested deeper than this end in an evaluation error instead of exhausting the stack.
    static constexpr int kMaxCallDepth = 200;
    // The loop rounds an outermost call may run (its nested calls included) before it ends in
    // an evaluation error as a macro that cannot end: about two seconds of bare looping,
    // fifteen times a walk over a 64 KB memory.
    static constexpr std::uint64_t kMaxLoopRounds = 1'000'000;
    // The limit in force (kMaxLoopRounds unless a test lowers it to keep itself short).
    static std::uint64_t MaxLoopRounds();
    static void SetMaxLoopRounds(std::uint64_t rounds);

private:
    std::string name_;
    std::vector<std::string> parameters_;
    DeCodeOpPtr body_;
};

// "__var" names: globals at file level, locals in a body.
class DeVarOp : public DeCodeOp {
public:
    explicit DeVarOp(std::vector<std::string> names) : names_(std::move(names)) {}
    void Declare(const DeMacroOwner& owner) const override;
    void Execute(DeEvalScope& scope) const override;

private:
    std::vector<std::string> names_;
};

class DeBlockOp : public DeCodeOp {
public:
    explicit DeBlockOp(std::vector<DeCodeOpPtr> statements) : statements_(std::move(statements)) {}
    void Execute(DeEvalScope& scope) const override;

private:
    std::vector<DeCodeOpPtr> statements_;
};

class DeExprStmtOp : public DeCodeOp {
public:
    explicit DeExprStmtOp(DeOperatorPtr expression = nullptr) : expression_(std::move(expression)) {}
    void Execute(DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override;

private:
    DeOperatorPtr expression_;
};

class DeIfThenElseOp : public DeCodeOp {
public:
    DeIfThenElseOp(DeOperatorPtr condition, DeCodeOpPtr then, DeCodeOpPtr otherwise)
        : condition_(std::move(condition)), then_(std::move(then)), otherwise_(std::move(otherwise)) {}
    void Execute(DeEvalScope& scope) const override;

private:
    DeOperatorPtr condition_;
    DeCodeOpPtr then_;
    DeCodeOpPtr otherwise_;
};

class DeWhileOp : public DeCodeOp {
public:
    DeWhileOp(DeOperatorPtr condition, DeCodeOpPtr body) : condition_(std::move(condition)), body_(std::move(body)) {}
    void Execute(DeEvalScope& scope) const override;

private:
    DeOperatorPtr condition_;
    DeCodeOpPtr body_;
};

class DeDoOp : public DeCodeOp {
public:
    DeDoOp(DeOperatorPtr condition, DeCodeOpPtr body) : condition_(std::move(condition)), body_(std::move(body)) {}
    void Execute(DeEvalScope& scope) const override;

private:
    DeOperatorPtr condition_;
    DeCodeOpPtr body_;
};

class DeForOp : public DeCodeOp {
public:
    DeForOp(DeOperatorPtr initial, DeOperatorPtr condition, DeOperatorPtr step, DeCodeOpPtr body)
        : initial_(std::move(initial)), condition_(std::move(condition)), step_(std::move(step)), body_(std::move(body)) {}
    void Execute(DeEvalScope& scope) const override;

private:
    DeOperatorPtr initial_;
    DeOperatorPtr condition_;
    DeOperatorPtr step_;
    DeCodeOpPtr body_;
};

class DeReturnOp : public DeCodeOp {
public:
    explicit DeReturnOp(DeOperatorPtr value = nullptr) : value_(std::move(value)) {}
    void Execute(DeEvalScope& scope) const override;
    void CollectReferences(std::vector<const DeOperator*>& nodes) const override;

private:
    DeOperatorPtr value_;
};

// "__message", "__fmessage" (with a file) and "__smessage" (an expression giving the text).
class DeMessageOp : public DeCodeOp {
public:
    struct Item {
        DeOperatorPtr expression;
        std::string format;
    };
    DeMessageOp(std::vector<Item> items, DeOperatorPtr file) : items_(std::move(items)), file_(std::move(file)) {}
    void Execute(DeEvalScope& scope) const override;
    DeValue& Evaluate(DeValue& result, DeEvalScope& scope) const override;

private:
    std::string Text(DeEvalScope& scope) const;

    std::vector<Item> items_;
    DeOperatorPtr file_;
};
