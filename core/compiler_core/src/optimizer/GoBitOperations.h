#pragma once
#include <cstdint>
#include <unordered_map>

class GoExprCvm;
class GoFunctionOptimizer;
class GoRootCvm;
class GoTargetControl;

namespace quillc {
class PaType;
}

// Before lowering, integer code that reads, tests or writes a run of bits of a memory word by
// shifts and masks becomes the bit-field reads and assignments that the target implements with
// its bit instructions: `(*p >> k) & 1` a one-bit read, `(*p & (1 << k)) != 0` a test of a
// one-bit field, and `*p = (*p & ~M) | V` or `*p = *p | C` with the changed bits one contiguous
// run a bit-field assignment. Without wide fields only one-bit fields are formed; each
// formation is the target's to accept. The per-function driver runs it last before the
// compound assignments, once per function.
class GoBitOperations {
public:
    GoBitOperations(GoFunctionOptimizer& function, const GoTargetControl& target, bool wideFields);

    // Every statement of every block, in block-list order; answers whether a tree changed.
    bool Run();

    // What may be known of an integer value's bits: the bits that may be set and, when they
    // come from one load, that load and where its bits stand (the load's bit i is the value's
    // bit i - offset).
    struct ValueFacts {
        std::uint64_t bits = ~std::uint64_t{0};
        GoExprCvm* source = nullptr;
        int offset = 0;
    };

private:
    void Statement(GoRootCvm* root);
    const ValueFacts& FactsOf(GoExprCvm* e);
    GoExprCvm* Recognise(GoExprCvm* e);
    GoExprCvm* Store(GoExprCvm* e);
    GoExprCvm* Comparison(GoExprCvm* e);
    GoExprCvm* Read(GoExprCvm* e);
    bool IsOldWord(GoExprCvm* x, GoExprCvm* address) const;
    GoExprCvm* FieldValue(GoExprCvm* value, int k, quillc::PaType* type);
    bool Accepts(int operation, int width, GoExprCvm* candidate, const quillc::PaType* field,
                 const quillc::PaType* word, GoExprCvm* address) const;
    GoExprCvm* Replace(GoExprCvm* old, GoExprCvm* replacement);

    GoFunctionOptimizer& function_;
    const GoTargetControl& target_;
    const bool wideFields_;
    std::unordered_map<GoExprCvm*, ValueFacts> facts_;
    bool changed_ = false;
};
