/*
 * Builds and links the scopes that macro code is evaluated in. Scopes form a chain through
 * caller_, a plain pointer, so a caller must outlive the scopes made from it; context and flags
 * are copied once, and later changes to the caller's do not follow. Locals form a stack that
 * DeclareLocal grows and TruncateLocals cuts back.
 */
#include "debugger/kernel/expr/DeEvalScope.h"


#include "debugger/kernel/expr/DeSession.h"
#include "debugger/kernel/expr/DeValue.h"

namespace {

constexpr std::uint32_t kSpareLocals = 8;

// Storage is shared so that a pointer made to a local keeps it alive after TruncateLocals drops
// the entry.
std::shared_ptr<DeValueStorage> NewStorage(const DeContents& contents) {
    auto storage = std::make_shared<DeValueStorage>();
    DeLocation(DeStorageLocation(*storage), storage).AssignContents(contents);
    return storage;
}

}  // namespace

DeEvalScope DeEvalScope::ForContext(const DuContext& context) { return DeEvalScope(context); }

DeEvalScope DeEvalScope::ForCall(const DeEvalScope& caller, std::uint32_t parameterCount) {
    DeEvalScope scope(caller.context_);
    scope.noSideEffects_ = caller.noSideEffects_;
    scope.wholeProgram_ = caller.wholeProgram_;
    scope.caller_ = &caller;
    scope.locals_.reserve(parameterCount + kSpareLocals);
    return scope;
}

DeEvalScope DeEvalScope::ForDisplay(const DeEvalScope& given, const DeMacroFunction* function) {
    DeEvalScope scope(given.context_);
    scope.noSideEffects_ = given.noSideEffects_;
    scope.wholeProgram_ = given.wholeProgram_;
    // The link lets IsRunning, asked from this scope, find function here and whatever the outer
    // scopes run.
    scope.caller_ = &given;
    scope.function_ = function;
    return scope;
}

int DeEvalScope::FindLocal(const std::string& name) const {
    // Searches from the newest back, so a later local hides an earlier one of the same name.
    for (std::size_t i = locals_.size(); i-- > 0;)
        if (locals_[i].name == name) return static_cast<int>(i);
    return -1;
}

DeLocation DeEvalScope::LocalLocation(int index) const {
    const Local& local = locals_.at(static_cast<std::size_t>(index));
    return DeLocation(DeStorageLocation(*local.storage), local.storage);
}

void DeEvalScope::DeclareLocal(const std::string& name, const DeContents& contents) {
    locals_.push_back(Local{name, NewStorage(contents)});
}

void DeEvalScope::TruncateLocals(std::uint32_t count) {
    if (count < locals_.size()) locals_.resize(count);
}

bool DeEvalScope::IsRunning(const DeMacroFunction* function) const {
    for (const DeEvalScope* scope = this; scope; scope = scope->caller_)
        if (scope->function_ == function) return true;
    return false;
}

