#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/kit/DkNotify.h"

// The plain value of a breakpoint condition, copied between breakpoints, descriptors and files.
struct DbuBpConditionSettings {
    std::uint32_t skipCount = 0;
    std::uint32_t remainingSkips = 0;
    std::int32_t changed = 0;  // 0: stop when the expression is true; 1: when its value changes
    std::string expression;    // empty: no condition
};

// A value of a condition's expression, as the evaluator gives it.
class DbuBpValue {
public:
    virtual ~DbuBpValue() = default;
    virtual bool IsTrue() const = 0;
    // False also when the two cannot be compared.
    virtual bool Equals(const DbuBpValue& other) const = 0;
};

// What breakpoint conditions and actions need of the debugger's expression language: a text
// evaluated in the kernel's global context. The macro language provides it; without one, a
// condition cannot be evaluated and an action does not run.
class DbuBpEvaluator {
public:
    virtual ~DbuBpEvaluator() = default;
    // The value, or null when the text cannot be compiled or evaluated.
    virtual std::unique_ptr<DbuBpValue> Evaluate(const std::string& text) = 0;
};

// The condition of one breakpoint: its expression, the changed mode and the skip count. A
// target reset gives back the skips and forgets the value seen last.
class DbuBpStdCondition : public DkNotifySubscriber {
public:
    enum Decision { kStop = 0, kError = 1, kGoOn = 2 };

    explicit DbuBpStdCondition(DbuBpEvaluator* evaluator) : evaluator_(evaluator) {}

    void Set(const DbuBpConditionSettings& settings);
    DbuBpConditionSettings Get() const { return settings_; }
    Decision Evaluate();
    // The condition as the breakpoint texts show it; empty for no condition and no skips.
    std::string Text() const;

    void OnNotify(std::uint32_t code) override;

private:
    DbuBpEvaluator* evaluator_;
    DbuBpConditionSettings settings_;
    std::unique_ptr<DbuBpValue> previous_;
};

// The action of one breakpoint: an expression run at a hit, for its effects.
class DbuBpStdAction {
public:
    explicit DbuBpStdAction(DbuBpEvaluator* evaluator) : evaluator_(evaluator) {}
    void Set(const std::string& text) { text_ = text; }
    const std::string& Get() const { return text_; }
    // True for no action and for an action that ran.
    bool Run();
    std::string Text() const;

private:
    DbuBpEvaluator* evaluator_;
    std::string text_;
};
