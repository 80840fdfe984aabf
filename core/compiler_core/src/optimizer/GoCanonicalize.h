#pragma once
#include <cstdint>

class GoConstEval;
class GoCvm;
class GoExprCvm;
class GoFunctionOptimizer;
class GoMakerBase;
class GoRootCvm;
class GoTargetControl;
class GoCanonicalizeImpl;

namespace quillc {
class PaType;
}

// The per-statement state of the canonicalisation: the statements to be put before the
// statement being canonicalised, in creation order.
class GoCanonicalizeState {
public:
    GoCanonicalizeState(GoFunctionOptimizer& optimizer, GoTargetControl* target, GoMakerBase& maker)
        : optimizer_(optimizer), target_(target), maker_(maker) {}
    ~GoCanonicalizeState();
    GoCanonicalizeState(const GoCanonicalizeState&) = delete;
    GoCanonicalizeState& operator=(const GoCanonicalizeState&) = delete;

    void PrecedeCurrent(GoCvm* node);
    GoRootCvm* Preceding() const { return preceding_; }
    GoRootCvm** PrecedingHead() { return &preceding_; }
    GoRootCvm* TakePreceding();
    GoFunctionOptimizer& Optimizer() { return optimizer_; }
    GoMakerBase& Maker() { return maker_; }

private:
    GoRootCvm* preceding_ = nullptr;
    GoFunctionOptimizer& optimizer_;
    GoTargetControl* target_;
    GoMakerBase& maker_;
};

// Brings every statement of a function into the canonical form the later passes and the
// lowering expect: side effects only at the top of statements, tests in one form, constants
// folded and on the right, bit-fields as word accesses.
class GoCanonicalize {
public:
    GoCanonicalize(GoFunctionOptimizer& optimizer, GoTargetControl* target) : optimizer_(optimizer), target_(target) {}
    void Function(GoRootCvm* entry);
    GoRootCvm* Expression(GoRootCvm* statement, GoCanonicalizeState& state);
    // Canonicalises a statement where it stands in a circle of statements and links the
    // statements it needs before it; `head` is the circle's head when the circle is a list of
    // statements still to be placed (null for the function's own list).
    GoRootCvm* CanonicalizeInPlace(GoRootCvm* statement, GoRootCvm** head);
    GoFunctionOptimizer& Optimizer() { return optimizer_; }
    // The head of the circle being canonicalised (null for the function's list) and the link
    // of a statement before another in it.
    GoRootCvm** Head() const { return head_; }
    void LinkBefore(GoRootCvm* position, GoRootCvm* root);
    GoTargetControl* Target() const { return target_; }

private:
    void SinkIncrement(GoCanonicalizeState& state, GoRootCvm* current);
    static void DropTrivialStatement(GoRootCvm* statement);

    GoFunctionOptimizer& optimizer_;
    GoTargetControl* target_;
    GoRootCvm** head_ = nullptr;
};
