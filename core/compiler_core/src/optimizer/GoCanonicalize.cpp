/*
 * Walks a function's circular list of statements and rewrites them through GoCanonicalizeImpl.
 * Work that must happen before the statement being rewritten is gathered in a GoCanonicalizeState,
 * a circle of its own that is spliced in front of that statement once the rewrite is done. Before
 * the splice, Function tries to move increments behind the use of the old value; after it,
 * statements left without effect are dropped. CanonicalizeInPlace does the rewrite and the splice
 * alone, also for circles not yet placed in the function. Whatever a state still holds when it
 * ends is deleted with it, so TakePreceding has to come first.
 */
#include "core/compiler_core/src/optimizer/GoCanonicalize.h"

#include <vector>

#include "core/compiler_core/src/optimizer/GoCanonicalizeImpl.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoVar.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"

using C = GoCvmConstants;

GoCanonicalizeState::~GoCanonicalizeState() {
    // Statements nobody took (an internal error stopped the pass) go with the state.
    while (preceding_ != nullptr) {
        GoRootCvm* root = preceding_;
        // The next head is read before Unlink takes root out of the circle. A root that is its own
        // successor is the last one, and null then ends the loop.
        preceding_ = root->RawNext() == root ? nullptr : root->RawNext();
        root->Unlink();
        delete root;
    }
}

// Takes over node: a root is linked as it is, a bare expression is first wrapped in an expression
// statement, and null is ignored.
void GoCanonicalizeState::PrecedeCurrent(GoCvm* node) {
    if (node == nullptr)
        return;
    GoRootCvm* root = node->AsRoot();
    if (root == nullptr) {
        GoExprCvm* expression = node->AsExpr();
        if (expression == nullptr) {
            GoInternalError("GoCanonicalizeState::PrecedeCurrent", "bad cvm class");
            return;
        }
        root = new GoRootExprConcreteCvm(C::kExpressionStatement, expression);
    }
    // In a circle the place before the head is the tail, so linking there keeps creation order
    // while the head stays put: with a, b held, adding c gives a, b, c.
    if (preceding_ == nullptr)
        preceding_ = root;
    else
        preceding_->LinkBefore(root);
}

// Hands the whole circle to the caller; clearing the field keeps the destructor from deleting
// statements that are by then linked elsewhere.
GoRootCvm* GoCanonicalizeState::TakePreceding() {
    GoRootCvm* head = preceding_;
    preceding_ = nullptr;
    return head;
}

namespace {

bool IsExpressionStatement(GoRootCvm* root) { return root->AsRootExpr(C::kExpressionStatement) != nullptr; }

// Whether a function called from the statement may read what `address` names: anything but
// an automatic variable whose address is never taken.
bool CalleeMaySee(GoExprCvm* address) {
    GoVarAddrCvm* variable = address->AsVarAddr();
    // An address that is not directly a variable's may point anywhere, so it counts as visible.
    // Past this test, a variable without a data symbol, such as a temporary, counts as hidden.
    if (variable == nullptr || variable->Variable()->AddressTaken()) return true;
    quillc::PaSymbol* symbol = variable->Variable()->Symbol();
    const quillc::PaDataSymbol* data = symbol != nullptr ? symbol->AsDataSymbol() : nullptr;
    return data != nullptr && data->HasStaticStorage();
}

bool HasCall(GoRootCvm* root) {
    // The walk starts at the leaf evaluated first and works up towards the root, so a call nested
    // in an operand is found as well as one at the top.
    GoCvm* leaf = root->FirstLeaf();
    for (GoExprCvm* n = leaf != nullptr ? leaf->AsExpr() : nullptr; n != nullptr; n = n->NextInEvaluationOrder())
        if (n->Operation() == C::kCall) return true;
    return false;
}

}  // namespace

// May delete the statement, so a caller must have read its successor beforehand and must not touch
// it afterwards. Conditional jumps are looked for as kJumpIfTrue alone, because Expression has
// already turned the opposite form into that one.
void GoCanonicalize::DropTrivialStatement(GoRootCvm* statement) {
    auto remove = [&] {
        statement->Unlink();
        delete statement;
    };
    if (GoJumpCvm* jump = statement->AsJump(C::kJumpIfTrue)) {
        GoConstCvm* constant = jump->Expression() != nullptr ? jump->Expression()->AsConst() : nullptr;
        if (constant != nullptr) {
            // A zero test means the jump is not taken and can go. A nonzero one means it is always
            // taken, so `if (1) goto L` becomes `goto L` without an expression.
            if (constant->Constant().IsZero()) {
                remove();
            } else {
                delete constant->Detach();
                jump->SetOperation(C::kGoto);
            }
        }
        return;
    }
    if (GoLabelCvm* label = statement->AsLabel()) {
        if (label->References().IsEmpty())
            remove();
        return;
    }
    if (GoSwitchCvm* s = statement->AsSwitch()) {
        // Without cases, control goes to the default label whatever the value is, or on to the
        // next statement when there is no default.
        if (s->Table().CaseCount() == 0) {
            if (GoLabelCvm* target = s->Table().DefaultLabel())
                s->LinkBefore(new GoJumpCvm(C::kGoto, target, nullptr));
            remove();
        }
        return;
    }
    if (IsExpressionStatement(statement)) {
        GoExprCvm* e = statement->Op1();
        if (e == nullptr || e->AsConst() != nullptr) {
            remove();
        } else if (e->Operation() == C::kLoad && !GoIsVolatileAddress(e->Op1())) {
            // The loaded value is thrown away, so the load can go. A volatile load stays, because
            // the access itself is an effect.
            remove();
        }
    }
}

void GoCanonicalize::LinkBefore(GoRootCvm* position, GoRootCvm* root) {
    position->LinkBefore(root);
    // When position heads the list, root has to become the head; otherwise the circle would still
    // be read from position and root would come last instead of first.
    if (head_ != nullptr && *head_ == position)
        *head_ = root;
}

GoRootCvm* GoCanonicalize::CanonicalizeInPlace(GoRootCvm* statement, GoRootCvm** head) {
    // The previous head is put back at the end, so a nested call made while another list is being
    // worked on leaves that list's head in effect.
    GoRootCvm** saved = head_;
    head_ = head;
    GoCanonicalizeState state(optimizer_, target_, optimizer_.Maker());
    GoRootCvm* result = Expression(statement, state);
    if (GoRootCvm* preceding = state.TakePreceding())
        LinkBefore(result, preceding);
    head_ = saved;
    return result;
}

// Returns the root from which the caller goes on and leaves in state what must run before it.
// Expressions are detached, rewritten and pasted back, because the rewriting may hand back a
// different node.
GoRootCvm* GoCanonicalize::Expression(GoRootCvm* statement, GoCanonicalizeState& state) {
    GoCanonicalizeImpl impl(optimizer_.Constants(), optimizer_.Maker(), target_, *this);
    switch (statement->Operation()) {
    case C::kLabel:
    case C::kGoto:
    case C::kEnter:
    case C::kReturn:
    case C::kAsm:
    case C::kSync:
        return statement;
    // Reduced to the other jump: "go to L if x is false" becomes "go to L if not x is true". The
    // second pass through Expression then deals with whatever shape the negated test has.
    case C::kJumpIfFalse: {
        GoJumpCvm* jump = statement->AsJump();
        auto* condition = static_cast<GoExprCvm*>(jump->Expression()->Detach());
        jump->SetOperation(C::kJumpIfTrue);
        impl.NegateTest(impl.MakeTest(condition))->PasteInto(jump, 1);
        return Expression(jump, state);
    }
    case C::kJumpIfTrue: {
        GoJumpCvm* jump = statement->AsJump();
        auto* condition = impl.MakeTest(static_cast<GoExprCvm*>(jump->Expression()->Detach()));
        switch (condition->Operation()) {
        case C::kLogicalAnd:
            condition->PasteInto(jump, 1);
            return impl.SplitAnd(jump, state);
        case C::kLogicalOr:
            condition->PasteInto(jump, 1);
            return impl.SplitOr(jump, state);
        // The not node is discarded and the negation is pushed into its operand. The jump goes
        // through Expression again, since the new test may itself be a logical and, or, or not.
        case C::kLogicalNot: {
            auto* operand = static_cast<GoExprCvm*>(condition->Op1()->Detach());
            delete condition;
            impl.NegateTest(impl.MakeTest(operand))->PasteInto(jump, 1);
            return Expression(jump, state);
        }
        default:
            impl.CheckConstant(impl.Test(condition, true, state), 56)->PasteInto(jump, 1);
            return jump;
        }
    }
    case C::kSwitch: {
        GoSwitchCvm* s = statement->AsSwitch();
        auto* value = impl.Expr(static_cast<GoExprCvm*>(s->Expression()->Detach()), true, state);
        quillc::PaIntegerType* integer = value->Type()->Underlying()->AsIntegerType();
        // The value and the case table have to change type together, or the case constants would
        // be compared in a type other than the value's.
        if (integer != nullptr && integer->IsSigned()) {
            quillc::PaIntegerType* type = integer->SwitchConversion();
            value = impl.CheckConstant(new GoExprConcreteCvm(C::kConvert, type, value, nullptr), C::kAny);
            s->Table().ChangeType(type);
        }
        value->PasteInto(s, 1);
        return s;
    }
    case C::kReturnValue: {
        auto* root = statement->AsRootExpr();
        auto* value = static_cast<GoExprCvm*>(root->Expression()->Detach());
        if (GoExprCvm* result = impl.Expr(value, true, state))
            result->PasteInto(root, 1);
        return root;
    }
    case C::kExpressionStatement: {
        auto* root = statement->AsRootExpr();
        if (root->Expression() == nullptr)
            return root;
        auto* value = static_cast<GoExprCvm*>(root->Expression()->Detach());
        // A null result leaves the statement without an expression, a form that
        // DropTrivialStatement later removes.
        if (GoExprCvm* result = impl.Statement(value, state))
            result->PasteInto(root, 1);
        return root;
    }
    default:
        GoInternalError("GoCanonicalize::Expression", "illegal root CVM");
        return statement;
    }
}

// A post-increment whose old value is read once: `t = *A; *A = t + c;` followed by the one
// use of t, in an expression statement, becomes the use of `*A` followed by the increment.
void GoCanonicalize::SinkIncrement(GoCanonicalizeState& state, GoRootCvm* current) {
    GoRootCvm** head = state.PrecedingHead();
    for (GoRootCvm* t1 = *head; t1 != nullptr;) {
        GoRootCvm* next1 = t1->Next(*head);
        GoRootCvm* t2 = next1;
        GoExprCvm* s1 = IsExpressionStatement(t1) ? t1->Op1() : nullptr;
        GoExprCvm* s2 = t2 != nullptr && IsExpressionStatement(t2) ? t2->Op1() : nullptr;
        GoVarAddrCvm* temp = s1 != nullptr && s1->Operation() == C::kStore ? s1->Op1()->AsVarAddr() : nullptr;
        GoExprCvm* load = s1 != nullptr && s1->Operation() == C::kStore ? s1->Op2() : nullptr;
        // The store to temp is going to be deleted, so temp must be an unnumbered variable without
        // a symbol. Both statements must name the same address and the amount must be constant. A
        // volatile address is ruled out because the rewritten form reads it twice where the old
        // one read it once.
        bool match = temp != nullptr && temp->Variable()->Symbol() == nullptr && !temp->Variable()->IsNumbered() &&
                     load != nullptr && load->Operation() == C::kLoad && s2 != nullptr &&
                     s2->Operation() == C::kStore && s2->Op1()->IsSame(load->Op1(), true) && s2->Op2() != nullptr &&
                     (s2->Op2()->Operation() == C::kAdd || s2->Op2()->Operation() == C::kAddOffset) &&
                     s2->Op2()->Op2() != nullptr && s2->Op2()->Op2()->AsConst() != nullptr &&
                     s2->Op2()->Op1()->Operation() == C::kLoad &&
                     s2->Op2()->Op1()->Op1()->AsVarAddr() != nullptr &&
                     s2->Op2()->Op1()->Op1()->AsVarAddr()->Variable() == temp->Variable() &&
                     !GoIsVolatileAddress(load->Op1());
        if (!match) {
            t1 = next1;
            continue;
        }
        // Find the single use of t after T2; a use after a jump, a switch or a call is not moved.
        const bool plainVariable = load->Op1()->AsVarAddr() != nullptr;
        GoExprCvm* use = nullptr;
        GoRootCvm* useRoot = nullptr;
        int uses = 0;
        bool unsafeSeen = false;
        bool refused = false;
        std::vector<GoRootCvm*> scan;
        for (GoRootCvm* r = t2->Next(*head); r != nullptr; r = r->Next(*head))
            scan.push_back(r);
        // The count of uses ends with the current statement. A later read of t would go unnoticed,
        // so such temporaries must not outlive the statement they were made for.
        scan.push_back(current);
        for (GoRootCvm* r : scan) {
            GoCvm* leaf = r->FirstLeaf();
            for (GoExprCvm* n = leaf != nullptr ? leaf->AsExpr() : nullptr; n != nullptr; n = n->NextInEvaluationOrder()) {
                if (n->Operation() == C::kLoad && n->Op1() != nullptr && n->Op1()->AsVarAddr() != nullptr &&
                    n->Op1()->AsVarAddr()->Variable() == temp->Variable()) {
                    ++uses;
                    use = n;
                    useRoot = r;
                    if (uses > 1 || (unsafeSeen && !plainVariable))
                        refused = true;
                }
            }
            GoExprCvm* e = r->Op1();
            const bool call = e != nullptr && (e->Operation() == C::kCall ||
                                               (e->Operation() == C::kStore && e->Op2() != nullptr &&
                                                e->Op2()->Operation() == C::kCall));
            if (r->AsJump(C::kJumpIfTrue) != nullptr || r->AsSwitch() != nullptr || !IsExpressionStatement(r) || call)
                unsafeSeen = true;
        }
        // The increment goes after the use's statement: that must be one after which control
        // always goes on (after a conditional jump it would be done on one edge only, after a
        // switch on none, after a return never), and that calls no function that may read the
        // variable before the increment it must already see.
        if (refused || uses != 1 || !IsExpressionStatement(useRoot) ||
            (HasCall(useRoot) && CalleeMaySee(load->Op1()))) {
            t1 = next1;
            continue;
        }
        // Read while t2 is still linked. It is null when t2 was the last statement, and if t1 was
        // the head as well, the circle is then empty.
        GoRootCvm* after = t2->Next(*head);
        if (*head == t1)
            *head = after;
        t1->Unlink();
        t2->Unlink();
        // The load is detached first so that deleting t1 does not take it along. A copy replaces
        // the use and the original goes into the increment, so each tree has a node of its own.
        auto* oldLoad = static_cast<GoExprCvm*>(load->Detach());
        delete t1;
        delete use->ReplaceBy(oldLoad->Accept(optimizer_.Maker()));
        GoExprCvm* tempLoad = s2->Op2()->Op1();
        delete tempLoad->ReplaceBy(oldLoad);
        // Linking before the successor puts the increment right after the use. If the use is the
        // last preceding statement, its successor is the head, and t2 becomes the new tail; if the
        // use is in current, t2 lands in the list that holds current.
        useRoot->RawNext()->LinkBefore(t2);
        if (useRoot != current && *head == nullptr)
            *head = t2;
        t1 = after;
    }
}

void GoCanonicalize::Function(GoRootCvm* entry) {
    if (entry == nullptr || entry->AsEnter() == nullptr) {
        GoInternalError("GoCanonicalize::Function", "illegal CVM");
        if (entry == nullptr)
            return;
    }
    GoRootCvm* statement = entry;
    do {
        GoCanonicalizeState state(optimizer_, target_, optimizer_.Maker());
        GoRootCvm* s = Expression(statement, state);
        if (state.Preceding() != nullptr) {
            // Has to run while the preceding statements still form a separate circle, because
            // SinkIncrement finds their end by means of its head.
            SinkIncrement(state, s);
            // The members are noted before the splice: once the two circles are joined, following
            // RawNext from the first one would run on into the function's statements. The list
            // also lets DropTrivialStatement delete members without breaking the walk.
            std::vector<GoRootCvm*> placed;
            if (GoRootCvm* preceding = state.TakePreceding()) {
                GoRootCvm* r = preceding;
                do {
                    placed.push_back(r);
                    r = r->RawNext();
                } while (r != preceding);
                s->LinkBefore(preceding);
            }
            for (GoRootCvm* r : placed)
                DropTrivialStatement(r);
        }
        // Read after SinkIncrement, so an increment moved behind s is the next statement visited,
        // and before s may be deleted.
        statement = s->RawNext();
        // The entry has to survive, since the loop ends by coming back to it.
        if (s != entry)
            DropTrivialStatement(s);
    } while (statement != entry);
}
