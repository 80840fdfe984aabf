/*
 * Runs the macro language's statement tree. Declaring a unit registers its functions and
 * file-level variables under an owner; DeMacroOp::Call then builds a local scope from the
 * arguments and executes the body, whose statements all work on that scope. A return travels as a
 * thrown ReturnSignal, which blocks pass on after dropping their locals and DeMacroOp::Evaluate
 * turns into the result. Per-thread counts of call depth and loop rounds turn runaway macros into
 * evaluation errors.
 */
#include "debugger/kernel/macro/DeStatements.h"

#include <atomic>
#include <string>

#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeKernelHooks.h"
#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/DeValue.h"
#include "debugger/kernel/expr/DeValueAccess.h"

namespace {

// How a `return` leaves every statement and loop between it and its function's call.
struct ReturnSignal {
    // Holds contents already read, not a reference to a variable: the blocks the signal passes
    // through drop their locals before it is caught.
    DeContents value;
};

// Nesting of macro calls on this thread.
thread_local int callDepth = 0;

// Tied to a scope so that an evaluation error leaving Call still lowers the depth. A depth left
// too high would keep later outermost calls from resetting loopRounds.
struct CallDepth {
    CallDepth() { ++callDepth; }
    ~CallDepth() { --callDepth; }
};

// Rounds of while, do and for loops run since the outermost macro call on this thread began.
// Loops that go round more often than the limit are taken as loops that cannot end (a walk over
// a whole 64 KB memory is 65,536 rounds): the call ends in an evaluation error instead of holding
// the debugger, or a batch run, for ever.
thread_local std::uint64_t loopRounds = 0;
std::atomic<std::uint64_t> maxLoopRounds{DeMacroOp::kMaxLoopRounds};

void CountRound(const DeCodeOp& loop) {
    const std::uint64_t limit = maxLoopRounds.load(std::memory_order_relaxed);
    // The round is counted before it runs: with a limit of 3, three rounds run and the fourth
    // throws at its start.
    if (++loopRounds > limit)
        throw DeExprException(8, DeFormatText(kDeLoopDoesNotEnd, {std::to_string(limit)}), loop.Position());
}

// Only a single letter selects a mode, in either case: "x" gives 4, while "xx" and an empty format
// give 0.
int ModeOf(const std::string& format) {
    if (format.size() != 1) return 0;
    switch (format[0]) {
        case 'b': case 'B': return 1;
        case 'o': case 'O': return 2;
        case 'd': case 'D': return 3;
        case 'x': case 'X': return 4;
        case 'c': case 'C': return 5;
        default: return 0;
    }
}

bool IsTrue(const DeOperator& condition, DeEvalScope& scope) {
    DeValue value;
    return condition.Evaluate(value, scope).IsTrue();
}

void Discard(const DeOperator* expression, DeEvalScope& scope) {
    if (!expression) return;
    DeValue value;
    expression->Evaluate(value, scope);
}

}  // namespace

DeValue& DeCodeOp::Evaluate(DeValue&, DeEvalScope&) const { throw DeExprException(3, std::string(), Position()); }
void DeCodeOp::Declare(const DeMacroOwner&) const {}
void DeCodeOp::Execute(DeEvalScope&) const {}

void DeUnitOp::Declare(const DeMacroOwner& owner) const {
    for (const DeCodeOpPtr& definition : definitions_) definition->Declare(owner);
}

// The node must already be held by a shared_ptr, or shared_from_this() throws.
void DeMacroOp::Declare(const DeMacroOwner& owner) const {
    // Shares ownership of the node (and through it of nothing else): the unit may go first.
    const std::shared_ptr<const DeMacroFunction> self(shared_from_this(), static_cast<const DeMacroFunction*>(this));
    DeDefineMacroFunction(name_, std::make_unique<DeHostMacroFunctionData>(self), kDeMacroFunction, &owner);
}

DeValue& DeMacroOp::Evaluate(DeValue& result, DeEvalScope& scope) const {
    // This empty value stays the result when the body runs to its end without a return; a bare
    // return gives integer 0 instead.
    result = DeValue();
    try {
        body_->Execute(scope);
    } catch (ReturnSignal& signal) {
        result = DeValue(signal.value);
    }
    return result;
}

std::uint64_t DeMacroOp::MaxLoopRounds() { return maxLoopRounds.load(std::memory_order_relaxed); }
// The limit is shared by all threads and read again at each round, so a new value also applies to
// loops already running.
void DeMacroOp::SetMaxLoopRounds(std::uint64_t rounds) { maxLoopRounds.store(rounds, std::memory_order_relaxed); }

void DeMacroOp::Call(DeValue& result, std::vector<DeValue>& arguments, DeEvalScope& caller) const {
    if (callDepth >= kMaxCallDepth) throw DeExprException(8, DeText(kDeCallsTooDeep), Position());
    // Must come before the CallDepth below raises the depth. Nested calls find a depth above 0 and
    // go on with the same count, so recursion gains no fresh rounds.
    if (callDepth == 0) loopRounds = 0;
    const CallDepth depth;
    DeEvalScope scope = DeEvalScope::ForCall(caller, static_cast<std::uint32_t>(parameters_.size()));
    // Stops at the shorter list: surplus arguments are ignored, and a parameter without an
    // argument is not declared.
    for (std::size_t i = 0; i < parameters_.size() && i < arguments.size(); ++i)
        scope.DeclareLocal(parameters_[i], arguments[i].Contents());
    DeValue value;
    Evaluate(value, scope);
    // The scope's locals end here: what is returned is read now.
    result = DeValue(value.Contents());
}

void DeVarOp::Declare(const DeMacroOwner& owner) const {
    for (const std::string& name : names_) DeDefineMacroVariable(name, &owner);
}

void DeVarOp::Execute(DeEvalScope& scope) const {
    // Each run declares the names afresh, starting at integer 0.
    for (const std::string& name : names_) scope.DeclareLocal(name, DeContents(DeIntDatum(0)));
}

void DeBlockOp::Execute(DeEvalScope& scope) const {
    // The locals of the block are those above this count: entered with 2 locals and declaring 3,
    // it goes back to 2. The catch-all below is needed because both evaluation errors and
    // ReturnSignal leave by exception.
    const std::uint32_t count = scope.LocalCount();
    try {
        for (const DeCodeOpPtr& statement : statements_) statement->Execute(scope);
    } catch (...) {
        scope.TruncateLocals(count);
        throw;
    }
    scope.TruncateLocals(count);
}

void DeExprStmtOp::Execute(DeEvalScope& scope) const { Discard(expression_.get(), scope); }

void DeExprStmtOp::CollectReferences(std::vector<const DeOperator*>& nodes) const {
    if (expression_) expression_->CollectReferences(nodes);
}

void DeIfThenElseOp::Execute(DeEvalScope& scope) const {
    if (IsTrue(*condition_, scope))
        then_->Execute(scope);
    else if (otherwise_)
        otherwise_->Execute(scope);
}

void DeWhileOp::Execute(DeEvalScope& scope) const {
    while (IsTrue(*condition_, scope)) {
        CountRound(*this);
        body_->Execute(scope);
    }
}

void DeDoOp::Execute(DeEvalScope& scope) const {
    do {
        CountRound(*this);
        body_->Execute(scope);
    } while (IsTrue(*condition_, scope));
}

void DeForOp::Execute(DeEvalScope& scope) const {
    // The initial and step expressions may be null, which Discard skips; the condition is
    // dereferenced untested and must be present.
    for (Discard(initial_.get(), scope); IsTrue(*condition_, scope); Discard(step_.get(), scope)) {
        CountRound(*this);
        body_->Execute(scope);
    }
}

void DeReturnOp::Execute(DeEvalScope& scope) const {
    if (!value_) throw ReturnSignal{DeContents(DeIntDatum(0))};
    DeValue value;
    value_->Evaluate(value, scope);
    // Contents() is read here, while the locals that the value may name still exist.
    throw ReturnSignal{value.Contents()};
}

void DeReturnOp::CollectReferences(std::vector<const DeOperator*>& nodes) const {
    if (value_) value_->CollectReferences(nodes);
}

std::string DeMessageOp::Text(DeEvalScope& scope) const {
    std::string text;
    const DeFormatScope format = DeFormatScopeFor(scope.Context());
    for (const Item& item : items_) {
        DeValue value;
        item.expression->Evaluate(value, scope);
        text += value.Format(ModeOf(item.format), false, format);
    }
    return text;
}

void DeMessageOp::Execute(DeEvalScope& scope) const {
    try {
        // The text is built before the file is evaluated, and even when no log hook is set, so
        // side effects of the items happen in either case.
        const std::string text = Text(scope);
        if (!file_) {
            if (DeHooks().log) DeHooks().log(0, text);
            return;
        }
        DeValue file;
        file_->Evaluate(file, scope);
        const DeTypePair types = file.Types();
        if (!types.host || !types.host->AsFileType()) throw DeSubExprException(3);
        file.HostValue().Data().AsFile().WriteText(text);
    } catch (const DeSubExprException& error) {
        // Errors raised without a place, such as the type error above, get this statement's
        // position here.
        throw DeExprException(error.Code(), error.Text(), Position());
    }
}

DeValue& DeMessageOp::Evaluate(DeValue& result, DeEvalScope& scope) const {
    return result = DeValue(DeMakeHostString(Text(scope)));
}
