#pragma once
#include <cstdint>
#include <map>

class GoCtrlFlow;
class GoExprCvm;
class GoFunctionOptimizer;
class GoRootCvm;
class GoTargetControl;

namespace quillc {
class PaIntegerType;
class PaType;
}  // namespace quillc

// Rewrites a function's integer expressions from what is known of their bits: the bits a
// parent can see of each operand (its demanded mask) and the bits each node is known to hold
// or may hold, with the narrowest integer types its bit pattern fits (zero-extended for the
// unsigned one, sign-extended for the signed one). With them it folds constants, drops
// operations that change no demanded bit, joins the constants of a chain of one operation,
// and moves truncated arithmetic and comparisons into the narrowest type that holds them,
// which on an 8-bit target is the difference between a byte operation and a word one.
// Nothing with an effect (a call, a write, a volatile access) is dropped or replaced.
class GoBitSimplifier {
public:
    // Without `narrow` no operation or comparison changes its type: the loop passes read the
    // program's arithmetic as exact, and the driver's run ahead of them keeps it so.
    GoBitSimplifier(const GoTargetControl& target, GoFunctionOptimizer& function, bool narrow = true);
    // Every statement of every block; answers whether anything changed.
    bool Run(GoCtrlFlow& flow);
    void SimplifyRoot(GoRootCvm* root);
    // One expression, of which only the `demanded` bits matter; answers what stands in its
    // place afterwards.
    GoExprCvm* SimplifyExpression(GoExprCvm* expression, std::uint64_t demanded);
    bool Changed() const { return changed_; }

    struct Facts {
        std::uint64_t known = 0;     // bits known to be 1
        std::uint64_t possible = 0;  // bits that may be 1
        quillc::PaIntegerType* narrowSigned = nullptr;
        quillc::PaIntegerType* narrowUnsigned = nullptr;
    };
    // The facts of an integer node of at most 32 bits (all bits possible for anything else).
    Facts FactsOf(GoExprCvm* node);

private:
    void Walk(GoExprCvm* e);
    GoExprCvm* Visit(GoExprCvm* e, std::uint64_t demanded);
    GoExprCvm* Rewrite(GoExprCvm* e, std::uint64_t demanded);
    GoExprCvm* FoldConstants(GoExprCvm* e);
    GoExprCvm* RemoveIdentity(GoExprCvm* e, std::uint64_t demanded);
    GoExprCvm* FoldChain(GoExprCvm* e);
    GoExprCvm* SimplifyConversion(GoExprCvm* e, std::uint64_t demanded);
    GoExprCvm* NarrowDivision(GoExprCvm* e);
    GoExprCvm* ReplaceIfKnown(GoExprCvm* e, std::uint64_t demanded);
    void NarrowComparison(GoExprCvm* comparison);
    GoExprCvm* Retype(GoExprCvm* e, quillc::PaIntegerType* type);
    GoExprCvm* Replace(GoExprCvm* old, GoExprCvm* replacement);
    Facts Compute(GoExprCvm* node);

    const GoTargetControl& target_;
    GoFunctionOptimizer& function_;
    bool narrow_;
    std::map<const GoExprCvm*, Facts> facts_;
    bool changed_ = false;
};
