#pragma once
#include <cstdint>
#include <set>

#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"
#include "core/compiler_core/src/optimizer/GoCvmConstants.h"

namespace quillc {
class PaFunctionSymbol;
}

class GoFunctionOptimizer;
class GoSettings;

// The target's questions about the function being optimized. The pass that hands the target a
// query answers those it can; the others are illegal at that moment.
class GoCvmAdapterQuery {
public:
    explicit GoCvmAdapterQuery(GoFunctionOptimizer* driver) : driver_(driver) {}
    virtual ~GoCvmAdapterQuery() = default;

    virtual quillc::PaFunctionSymbol* Context() const;
    virtual bool OptimizesForSize() const;
    // The driver's level on the command line's scale: 3, 6 or 9, else 0.
    virtual int OptimizationLevel() const;
    virtual bool ImplQuestionA(const GoCvmAdapter& node) const;
    virtual bool ImplQuestionB() const;
    virtual bool IsBoolSelect(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue,
                              const GoCvmAdapter& whenFalse, bool& negated) const;
    virtual bool IsMinimumSelect(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue,
                                 const GoCvmAdapter& whenFalse) const;
    virtual bool IsMaximumSelect(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue,
                                 const GoCvmAdapter& whenFalse) const;
    // `side` 2 when the negated alternative is the one taken when the condition holds, else 1.
    virtual bool IsAbsoluteSelect(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue,
                                  const GoCvmAdapter& whenFalse, int& side) const;
    virtual int MaxShiftCount(const GoCvmAdapter& node) const;

protected:
    GoFunctionOptimizer* driver_;
};

// Answers whether the answering pass's switch 13 is on and whether an expression's value
// number is among those the pass recorded.
class GoCvmAdapterQueryImpl : public GoCvmAdapterQuery {
public:
    GoCvmAdapterQueryImpl(GoFunctionOptimizer* driver, const GoSettings& settings,
                          const std::set<const void*>& valueNumbers)
        : GoCvmAdapterQuery(driver), settings_(settings), valueNumbers_(valueNumbers) {}
    bool ImplQuestionA(const GoCvmAdapter& node) const override;
    bool ImplQuestionB() const override;

private:
    const GoSettings& settings_;
    const std::set<const void*>& valueNumbers_;
};

// Recognizes the conditional expressions a target can do without a jump: a truth value, a
// minimum, a maximum and an absolute value.
class GoCvmAdapterQMarkQuery : public GoCvmAdapterQuery {
public:
    using GoCvmAdapterQuery::GoCvmAdapterQuery;
    bool IsBoolSelect(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue, const GoCvmAdapter& whenFalse,
                      bool& negated) const override;
    bool IsMinimumSelect(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue,
                         const GoCvmAdapter& whenFalse) const override;
    bool IsMaximumSelect(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue,
                         const GoCvmAdapter& whenFalse) const override;
    bool IsAbsoluteSelect(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue,
                          const GoCvmAdapter& whenFalse, int& side) const override;

private:
    // 1 for a minimum, 2 for a maximum, 0 for neither.
    static int MinMax(const GoCvmAdapter& condition, const GoCvmAdapter& whenTrue, const GoCvmAdapter& whenFalse);
};

// Answers the largest constant shift count in an expression (999 when a count is not constant).
class GoCvmAdapterBoolQuery : public GoCvmAdapterQuery, public GoCvmConstants {
public:
    using GoCvmAdapterQuery::GoCvmAdapterQuery;
    int MaxShiftCount(const GoCvmAdapter& node) const override;
};
