/*
 * Implements the statements of the debug model and the ways to derive new ones from them.
 * Compounds, continuations and clones refer to their source statements by pointer and work out
 * ranges and blocks from them on request. KeptSteps owns the derived steps, which is why the
 * factories pass each new object to DiKeepStep before they return it. Cloning also covers call
 * points, so that a caller can copy a step without knowing its type.
 */
#include "core/compiler_core/src/ir/DiStatement.h"

#include <memory>
#include <ostream>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/ir/DiBlock.h"
#include "core/compiler_core/src/ir/DiCallPoint.h"

namespace {

// A function-local static is built at first use, so steps can be kept whatever the order in which
// other static objects start up.
std::vector<std::unique_ptr<DiStep>>& KeptSteps() {
    static std::vector<std::unique_ptr<DiStep>> steps;
    return steps;
}

}  // namespace

// Takes ownership, so the step must come from new and be handed over once; a second call with the
// same pointer would delete it twice.
void DiKeepStep(DiStep* step) { KeptSteps().emplace_back(step); }

const char* DiStatementKindName(int kind) {
    static const char* const names[] = {"Undefined", "Break", "Continue", "DoWhile", "ForInit", "ForCond", "ForUpdate",
                                        "Goto", "If", "Return", "Switch", "While", "Expression", "ImpReturn",
                                        "FuncBegin", "Assembly", "Block", "Compound", "Sub", "InlinedCall",
                                        "Continuation"};
    // The bound 20 is the last index of the table and has to grow with DiStatementKind.
    return kind >= 0 && kind <= 20 ? names[kind] : "Undefined";
}

DiSourceRange DiSourceStep::SourceRange() const {
    const int count = RangeCount();
    // Range(0) below needs at least one range, so a step without ranges gets a default range.
    if (count == 0)
        return {};
    DiSourcePosition start = Range(0).Start(), end = Range(0).End();
    // Start and end are widened separately, as ranges may come in any order. With positions as
    // plain numbers, 10-20, 5-8 and 15-30 give 5-30.
    for (int i = 1; i < count; ++i) {
        const DiSourceRange r = Range(i);
        if (r.Start() < start)
            start = r.Start();
        if (end < r.End())
            end = r.End();
    }
    return {start, end};
}

void DiSourceStep::PrintRanges(std::ostream& stream) const {
    const int count = RangeCount();
    // Leaves out the parentheses as well when there is nothing to list.
    if (count == 0)
        return;
    stream << '(';
    for (int i = 0; i < count; ++i)
        stream << (i != 0 ? "," : "") << Range(i);
    stream << ')';
}

void DiStatement::Print(std::ostream& stream) const {
    stream << DiStatementKindName(kind_) << " stmt ";
    PrintRanges(stream);
}

// Ignores the block by default; DiStatementInBlock stores it and DiStatementNoSetBlock reports an
// internal error.
void DiStatement::SetBlock(DiBlock*) {}

void DiStatementNoSetBlock::SetBlock(DiBlock*) { GeInternalError("Illegal SetBlock()"); }

DiSourceRange DiSimpleStatement::Range(int index) const {
    GeAssert(index == 0, "DiSingleRangeStatement: range index out of range");
    return range_;
}

void DiFuncBeginStatement::Print(std::ostream& stream) const {
    stream << "FuncBegin " << name_ << ' ';
    PrintRanges(stream);
}

DiSourceRange DiCompoundStatement::Range(int index) const {
    // The ranges of the second statement follow those of the first. With 2 and 3 ranges, index 3
    // is range 1 of the second.
    return index < firstCount_ ? first_->Range(index) : second_->Range(index - firstCount_);
}

// Finds the innermost block that encloses both parts. For a part in A > B > C and another in A > B
// > D the answer is B. If either part has no block, or the outermost blocks differ, it is null.
DiBlock* DiCompoundStatement::Block() const {
    auto chain = [](DiBlock* block) {
        std::vector<DiBlock*> blocks;
        for (; block != nullptr; block = block->Enclosing())
            blocks.insert(blocks.begin(), block);
        return blocks;
    };
    const std::vector<DiBlock*> a = chain(first_->Block()), b = chain(second_->Block());
    DiBlock* common = nullptr;
    // Stops at the first difference; the last equal pair is the deepest common block.
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        common = a[i];
    return common;
}

int DiInlinedCallStatement::RangeCount() const { return callPoint_->RangeCount(); }
DiSourceRange DiInlinedCallStatement::Range(int index) const { return callPoint_->Range(index); }
DiBlock* DiInlinedCallStatement::Block() const {
    // The statement is looked up at each call, so one that the call point receives later still
    // counts.
    return callPoint_->Statement() != nullptr ? callPoint_->Statement()->Block() : nullptr;
}

void DiStatementContinuation::Print(std::ostream& stream) const {
    stream << "Continuation of ";
    statement_->Print(stream);
}

void DiStatementClone::Print(std::ostream& stream) const { cloned_->Print(stream); }

DiStatement* DiStatement::MakeCompound(DiStatement* first, DiStatement* second) {
    DiStatement* a = first->Enclosing();
    DiStatement* b = second->Enclosing();
    // Parts with the same enclosing statement are joined as they are. Otherwise each part that has
    // an enclosing statement is replaced by it: parts inside E and F give a compound of E and F,
    // while a part inside E and one with none give E and that part.
    if (!(a != nullptr && a == b)) {
        if (a != nullptr)
            first = a;
        if (b != nullptr)
            second = b;
    }
    auto* compound = new DiCompoundStatement(first, second);
    DiKeepStep(compound);
    return compound;
}

DiStatement* DiStatement::Continue(DiStatement* statement) {
    if (statement->IsContinuation())
        statement = static_cast<DiStatementContinuation*>(statement)->Continued();
    auto* continuation = new DiStatementContinuation(statement);
    DiKeepStep(continuation);
    return continuation;
}

int DiStatement::InlinedCallInstanceNumber(DiStatement* statement) {
    // Unwraps first, because a clone or continuation of an inlined call is not itself a
    // DiInlinedCallStatement and the cast would fail on it.
    auto* call = dynamic_cast<DiInlinedCallStatement*>(statement->Underlying());
    GeAssert(call != nullptr, "InlinedCallInstanceNumber called on other statement");
    // Gives 0 for another kind of statement should GeAssert return.
    return call != nullptr ? call->Instance() : 0;
}

int DiStep::InlineInstanceOf(DiStep* step) {
    DiSourceStep* source = step->AsSourceStep();
    // Steps without source ranges count as not inlined.
    if (source == nullptr)
        return 0;
    if (DiStatement* statement = source->AsStatement())
        return statement->InlineInstance();
    return source->AsCallPoint() != nullptr ? source->AsCallPoint()->InlineInstance() : 0;
}

DiStep* DiStep::CloneForInline(DiStep* step) {
    DiSourceStep* source = step->AsSourceStep();
    // Read before unwrapping, since Underlying() drops the inline clone that carries the number.
    const int instance = InlineInstanceOf(step);
    DiStep* clone = nullptr;
    if (DiStatement* statement = source != nullptr ? source->AsStatement() : nullptr) {
        DiStatement* underlying = statement->Underlying();
        // Instance 0 needs no number of its own. A step of instance 3 becomes an inline clone with
        // 3 around the underlying statement, not a clone of a clone.
        clone = instance != 0 ? new DiStatementInlineClone(underlying, instance) : new DiStatementClone(underlying);
    } else if (DiCallPoint* call = source != nullptr ? source->AsCallPoint() : nullptr) {
        DiCallPoint* underlying = call->Underlying();
        clone = instance != 0 ? static_cast<DiCallPoint*>(new DiCallPointInlineClone(underlying, instance))
                              : new DiCallPointClone(underlying);
    }
    // Stays null for a step that is neither statement nor call point; nothing is kept then.
    if (clone != nullptr)
        DiKeepStep(clone);
    return clone;
}

DiStatement* DiCloneStatementForInline(DiStatement* statement) {
    DiStep* clone = DiStep::CloneForInline(statement);
    return clone != nullptr ? clone->AsSourceStep() != nullptr ? static_cast<DiSourceStep*>(clone)->AsStatement()
                                                               : nullptr
                            : nullptr;
}
