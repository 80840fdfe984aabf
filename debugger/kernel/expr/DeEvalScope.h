#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kernel/model/DuContext.h"

class DeContents;
class DeLocation;
class DeMacroFunction;
class DeValueStorage;

// Where an expression is evaluated: the debugger context that target names are looked up and
// read in, the locals of the running macro function, and two flags (side effects forbidden,
// whole-program lookup). A macro call makes a scope linked to its caller's.
class DeEvalScope {
public:
    static DeEvalScope ForContext(const DuContext& context);
    static DeEvalScope ForCall(const DeEvalScope& caller, std::uint32_t parameterCount);
    static DeEvalScope ForDisplay(const DeEvalScope& scope, const DeMacroFunction* function);

    void SetNoSideEffects(bool flag) { noSideEffects_ = flag; }
    bool NoSideEffects() const { return noSideEffects_; }
    void SetWholeProgram(bool flag) { wholeProgram_ = flag; }
    bool WholeProgram() const { return wholeProgram_; }
    const DuContext& Context() const { return context_; }
    const DeEvalScope* Caller() const { return caller_; }
    const DeMacroFunction* Function() const { return function_; }
    void SetFunction(const DeMacroFunction* function) { function_ = function; }

    std::uint32_t LocalCount() const { return static_cast<std::uint32_t>(locals_.size()); }
    // The newest local of the name, or -1; the caller's scope is not searched.
    int FindLocal(const std::string& name) const;
    DeLocation LocalLocation(int index) const;
    void DeclareLocal(const std::string& name, const DeContents& contents);
    void TruncateLocals(std::uint32_t count);
    // This scope or one of its callers runs the function.
    bool IsRunning(const DeMacroFunction* function) const;

private:
    explicit DeEvalScope(const DuContext& context) : context_(context) {}

    struct Local {
        std::string name;
        std::shared_ptr<DeValueStorage> storage;
    };

    bool noSideEffects_ = false;
    bool wholeProgram_ = false;
    DuContext context_;
    const DeEvalScope* caller_ = nullptr;
    const DeMacroFunction* function_ = nullptr;
    std::vector<Local> locals_;
};

// The global macro symbols (variables and functions) are in DeMacroSymbols.h.
