/*
 * Models calls as debug steps and the way they are copied when a function is inlined.
 * DiCallPointConcrete holds the data, while the clone classes forward to another call point and
 * replace at most the inline instance. DiInlineContext remembers which clone stands for which step
 * during one inlining. Pointers between steps do not own; a derived step has to be handed to
 * DiKeepStep once, right after it is made.
 */
#pragma once
#include <map>

#include "core/compiler_core/src/ir/DiStatement.h"

// Call kinds as the debug model prints them.
enum DiCallKind : int {
    // The values index the name table in DiCallKindName, so both must keep the same order.
    kDiCallUndefined = 0, kDiCallDirect = 1, kDiCallIndirect = 2, kDiCallInline = 3, kDiCallVirtual = 4,
    kDiCallMemberIndirect = 5, kDiCallReturn = 6,
};
const char* DiCallKindName(int kind);

// The debug step of one call: its range, its kind, whom it calls and its statement.
class DiCallPoint : public DiSourceStep {
public:
    DiCallPoint* AsCallPoint() override { return this; }
    void Print(std::ostream& stream) const override;
    int RangeCount() const override { return 1; }
    DiSourceRange Range(int index) const override;
    virtual DiSourceRange CallRange() const = 0;
    virtual int CallKind() const = 0;
    virtual const void* Callee() const = 0;
    // At most one of Callee() and IndirectCallee() is non-null, depending on the kind.
    virtual const void* IndirectCallee() const = 0;
    virtual DiCallPoint* MakeReturnPoint() = 0;
    virtual DiStatement* Statement() const = 0;
    // Only a concrete point accepts this; on a clone it raises an internal error, because a clone
    // shares the statement of the point it wraps.
    virtual void SetStatement(DiStatement* statement) = 0;
    virtual int InlineInstance() const { return 0; }
    // The point beneath all clone layers. Cloning starts from it, so the instance must be read
    // from the outer point first.
    virtual DiCallPoint* Underlying() { return this; }

    // A new call point without statement, made by the front-end adaptor.
    static DiCallPoint* Create(const DiSourceRange& range, int kind, const void* callee);
};

// Holds the data of a call. Its inline instance is the inherited 0, which stands for a call that
// was not inlined.
class DiCallPointConcrete final : public DiCallPoint {
public:
    DiCallPointConcrete(const DiSourceRange& range, int kind, const void* callee)
        : range_(range), kind_(kind), callee_(callee) {}
    DiSourceRange CallRange() const override { return range_; }
    int CallKind() const override { return kind_; }
    const void* Callee() const override;
    const void* IndirectCallee() const override;
    DiCallPoint* MakeReturnPoint() override;
    DiStatement* Statement() const override { return statement_; }
    void SetStatement(DiStatement* statement) override { statement_ = statement; }

private:
    DiStatement* statement_ = nullptr;
    DiSourceRange range_;
    int kind_;
    const void* callee_;
};

// Forwards each query to the wrapped point, so a statement set there later shows through the clone
// as well. The wrapped point must outlive it.
class DiCallPointClone : public DiCallPoint {
public:
    explicit DiCallPointClone(DiCallPoint* cloned) : cloned_(cloned) {}
    DiSourceRange CallRange() const override { return cloned_->CallRange(); }
    int CallKind() const override { return cloned_->CallKind(); }
    const void* Callee() const override { return cloned_->Callee(); }
    const void* IndirectCallee() const override { return cloned_->IndirectCallee(); }
    // Hands out the return point of the wrapped call itself, not a clone of it.
    DiCallPoint* MakeReturnPoint() override { return cloned_->MakeReturnPoint(); }
    DiStatement* Statement() const override { return cloned_->Statement(); }
    void SetStatement(DiStatement* statement) override;
    int InlineInstance() const override { return cloned_->InlineInstance(); }
    DiCallPoint* Underlying() override { return cloned_->Underlying(); }

protected:
    DiCallPoint* cloned_;
};

// Overrides the inline instance, and makes return points that carry the same number.
class DiCallPointInlineClone final : public DiCallPointClone {
public:
    DiCallPointInlineClone(DiCallPoint* cloned, int instance) : DiCallPointClone(cloned), instance_(instance) {}
    DiCallPoint* MakeReturnPoint() override;
    int InlineInstance() const override { return instance_; }

private:
    int instance_;
};

DiCallPoint* DiCloneCallPointForInline(DiCallPoint* callPoint);

// The clones of the steps of one inlined call or inline-aware copy.
class DiInlineContext {
public:
    // The call point must not be null, though its statement may be.
    DiInlineContext(DiCallPoint* callPoint, int instance);
    // The step must not be null. Unlike the two typed functions below, this one clones even when
    // the context has no inlined call.
    DiStep* CloneFor(DiStep* step);
    DiStatement* StatementCloneFor(DiStatement* statement);
    DiCallPoint* CallPointCloneFor(DiCallPoint* callPoint);
    DiStatement* InlinedCallStatement() const { return inlinedCall_; }
    DiStatement* Continuation() const { return continuation_; }

private:
    // Added to the instance a step already has: with base 5, a step of instance 0 becomes 5 and
    // one of instance 2 becomes 7.
    int base_;
    DiStatement* inlinedCall_ = nullptr;
    DiStatement* continuation_ = nullptr;
    // From original step to clone; a null value means the step was seen and cannot be cloned.
    std::map<DiStep*, DiStep*> clones_;
};

// Derived steps (compounds, continuations, clones) live until the end of the compilation.
void DiKeepStep(DiStep* step);
