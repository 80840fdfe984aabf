/*
 * Makes call points and the copies of debug steps that inlining needs. DiInlineContext starts from
 * the call point being inlined: if that call has a statement, it derives an inlined-call statement
 * and a continuation of it, and then clones callee steps on demand. Clones are built on the
 * Underlying() step and carry a shifted instance number, so wrappers do not pile up. Each step
 * made here goes to DiKeepStep, which takes ownership, so callers hold plain pointers and must not
 * delete them.
 */
#include "core/compiler_core/src/ir/DiCallPoint.h"

#include <ostream>

#include "ToolUtil/check/GeAssert.h"

const char* DiCallKindName(int kind) {
    static const char* const names[] = {"Undefined", "Direct", "Indirect", "Inline", "Virtual", "MemberIndirect",
                                        "Return"};
    // A value outside 0 to 6 reads as Undefined, so a new kind needs both a table entry and a
    // higher bound here.
    return kind >= 0 && kind <= 6 ? names[kind] : "Undefined";
}

void DiCallPoint::Print(std::ostream& stream) const {
    stream << DiCallKindName(CallKind()) << " call ";
    PrintRanges(stream);
}

DiSourceRange DiCallPoint::Range(int index) const {
    GeAssert(index == 0, "DiCallPoint: range index out of range");
    return CallRange();
}

DiCallPoint* DiCallPoint::Create(const DiSourceRange& range, int kind, const void* callee) {
    auto* point = new DiCallPointConcrete(range, kind, callee);
    DiKeepStep(point);
    return point;
}

const void* DiCallPointConcrete::Callee() const {
    // One stored pointer serves both queries and the kind decides which of them returns it.
    // Undefined and Return points answer null to both.
    return kind_ == kDiCallDirect || kind_ == kDiCallInline || kind_ == kDiCallVirtual ? callee_ : nullptr;
}

const void* DiCallPointConcrete::IndirectCallee() const {
    return kind_ == kDiCallIndirect || kind_ == kDiCallMemberIndirect ? callee_ : nullptr;
}

DiCallPoint* DiCallPointConcrete::MakeReturnPoint() {
    // The return point keeps the range and statement of its call but names no callee.
    auto* point = new DiCallPointConcrete(range_, kDiCallReturn, nullptr);
    point->SetStatement(statement_);
    DiKeepStep(point);
    return point;
}

void DiCallPointClone::SetStatement(DiStatement*) { GeInternalError("Cannot set statement on call point clones. "); }

DiCallPoint* DiCallPointInlineClone::MakeReturnPoint() {
    // The inner return point is wrapped again with this instance, since otherwise the return would
    // lose its inline number.
    auto* point = new DiCallPointInlineClone(cloned_->MakeReturnPoint(), instance_);
    DiKeepStep(point);
    return point;
}

DiCallPoint* DiCloneCallPointForInline(DiCallPoint* callPoint) {
    DiStep* clone = DiStep::CloneForInline(callPoint);
    return clone != nullptr ? static_cast<DiSourceStep*>(clone)->AsCallPoint() : nullptr;
}

DiInlineContext::DiInlineContext(DiCallPoint* callPoint, int instance) : base_(instance) {
    // Without a statement both members stay null, and StatementCloneFor and CallPointCloneFor then
    // answer null for everything.
    if (callPoint->Statement() != nullptr) {
        inlinedCall_ = new DiInlinedCallStatement(callPoint, instance);
        DiKeepStep(inlinedCall_);
        continuation_ = DiStatement::Continue(callPoint->Statement());
    }
}

DiStep* DiInlineContext::CloneFor(DiStep* step) {
    // One clone per step: code that shared a step before the copy shares its clone afterwards.
    auto found = clones_.find(step);
    if (found != clones_.end())
        return found->second;
    DiStep* clone = nullptr;
    DiSourceStep* source = step->AsSourceStep();
    if (DiStatement* p = source != nullptr ? source->AsStatement() : nullptr) {
        DiStatement* u = p->Underlying();
        // Underlying() sees through a continuation, so the wrapper has to be made anew or the
        // clone would lose its Continuation kind.
        if (p->IsContinuation())
            u = DiStatement::Continue(u);
        if (DiCallPoint* q = u->InlinedCallPoint()) {
            // Nested inlining shifts by the base: with base 5, an inlined call numbered 2 becomes
            // 7, in line with the steps cloned from its body.
            u = new DiInlinedCallStatement(q, base_ + DiStatement::InlinedCallInstanceNumber(u));
            DiKeepStep(u);
        }
        clone = new DiStatementInlineClone(u, base_ + p->InlineInstance());
    } else if (DiCallPoint* c = source != nullptr ? source->AsCallPoint() : nullptr) {
        clone = new DiCallPointInlineClone(c->Underlying(), base_ + c->InlineInstance());
    }
    if (clone != nullptr)
        DiKeepStep(clone);
    // A null result is stored too, so a step that is neither statement nor call point is examined
    // only once.
    clones_[step] = clone;
    return clone;
}

DiStatement* DiInlineContext::StatementCloneFor(DiStatement* statement) {
    if (inlinedCall_ == nullptr || statement == nullptr)
        return nullptr;
    DiStep* clone = CloneFor(statement);
    return clone != nullptr ? static_cast<DiSourceStep*>(clone)->AsStatement() : nullptr;
}

DiCallPoint* DiInlineContext::CallPointCloneFor(DiCallPoint* callPoint) {
    if (inlinedCall_ == nullptr || callPoint == nullptr)
        return nullptr;
    DiStep* clone = CloneFor(callPoint);
    return clone != nullptr ? static_cast<DiSourceStep*>(clone)->AsCallPoint() : nullptr;
}
