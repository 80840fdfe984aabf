#include <algorithm>
#include <climits>
#include <cstdlib>

#include "assembler/AsmExprSolver.h"

namespace quilla {
namespace {

using Val = SolvedValue;

// A number, relocatable in segment seg when reloc is set.
Val NumberValue(int32_t value, int reloc, int seg) {
    Val v;
    v.ok = true;
    v.type = reloc ? X_RELOC : X_ABSOLUTE;
    v.v = value;
    v.seg = reloc ? seg : 1;
    return v;
}

Val ConstValue(const Elem& el) { return NumberValue(el.value, el.reloc, el.seg); }

// An expression whose value is known: absolute, or relocatable in a segment.
void SetValue(Expr* e, const Val& v) {
    e->type = v.type;
    e->value = v.v;
    e->seg = v.seg;
    e->reloc = v.type == X_RELOC ? 1 : 0;
}

bool SameElem(const Elem& a, const Elem& b) {
    return a.tag == b.tag && a.reloc == b.reloc && a.seg == b.seg && a.value == b.value && a.label == b.label &&
           a.op == b.op && a.unary == b.unary;
}

// Out of line, so that the usual call of SetSingleElem, which finds the element in place, needs
// no stack frame.
[[gnu::noinline]] void ReplaceWithElem(std::vector<Elem>& list, const Elem& el) { list.assign(1, el); }

}  // namespace

// A value solved again is mostly what it was, and then the list is left as it is.
void AsmExprSolver::SetSingleElem(std::vector<Elem>& list, const Elem& el) {
    if (list.size() != 1 || !SameElem(list[0], el)) ReplaceWithElem(list, el);
}

Expr* AsmExprSolver::NewExpr(int seg) {
    Expr* e = &pool_.Make();
    e->seg = seg;
    return e;
}

Expr* AsmExprSolver::Constant(int32_t v) {
    Expr* e = NewExpr(1);
    Elem c;
    c.tag = E_CONST;
    c.value = v;
    e->elems.push_back(c);
    e->folded = e->elems;
    e->type = X_ABSOLUTE;
    e->value = v;
    e->seg = 1;
    return e;
}

bool AsmExprSolver::LabelValue(Label* l, int& type, int32_t& value, int& seg) {
    if (!l || (l->attrs & A_EXTERN) || !l->value || l->value->solving) return false;
    Solve(l->value);
    if (l->value->type != X_ABSOLUTE && l->value->type != X_RELOC) return false;
    type = l->value->type;
    value = l->value->value;
    seg = l->value->seg;
    return true;
}

bool AsmExprSolver::Arith(int op, bool unary, int32_t l, int32_t r, int32_t& out) {
    uint32_t ul = static_cast<uint32_t>(l), ur = static_cast<uint32_t>(r);
    if (unary) {
        switch (op) {
        case OP_PLUS: out = r; return true;
        case OP_MINUS: out = static_cast<int32_t>(0u - ur); return true;
        case OP_NOT: out = r == 0; return true;
        case OP_BINNOT: out = static_cast<int32_t>(~ur); return true;
        case OP_LOW: out = static_cast<int32_t>(ur & 0xFF); return true;
        case OP_HIGH:
        case OP_BYTE2: out = static_cast<int32_t>((ur >> 8) & 0xFF); return true;
        case OP_BYTE3: out = static_cast<int32_t>((ur >> 16) & 0xFF); return true;
        case OP_LWRD: out = static_cast<int32_t>(ur & 0xFFFF); return true;
        case OP_HWRD: out = static_cast<int32_t>(ur >> 16); return true;
        case OP_DATE: {
            const std::tm& startTime = host_.AssemblyTime();
            switch (r) {
            case 1: out = startTime.tm_sec; return true;
            case 2: out = startTime.tm_min; return true;
            case 3: out = startTime.tm_hour; return true;
            case 4: out = startTime.tm_mday; return true;
            case 5: out = startTime.tm_mon + 1; return true;
            case 6: out = startTime.tm_year % 100; return true;
            default: out = 0; return false;  // the caller reports the argument
            }
        }
        default: return false;
        }
    }
    switch (op) {
    case OP_MUL: out = static_cast<int32_t>(ul * ur); return true;
    case OP_PLUS: out = static_cast<int32_t>(ul + ur); return true;
    case OP_MINUS: out = static_cast<int32_t>(ul - ur); return true;
    case OP_LAND: out = (l != 0 && r != 0); return true;
    case OP_LOR: out = (l != 0 || r != 0); return true;
    case OP_LXOR: out = ((l != 0) != (r != 0)); return true;
    case OP_DIV:
        if (r == 0) {
            out = -1;
            return false;
        }
        out = (l == INT_MIN && r == -1) ? INT_MIN : l / r;
        return true;
    case OP_MOD:
        if (r == 0) {
            out = 0;
            return false;
        }
        out = (r == -1) ? 0 : l % r;
        return true;
    case OP_SHR: out = static_cast<int32_t>(ul >> (ur & 31)); return true;
    case OP_SHL: out = static_cast<int32_t>(ul << (ur & 31)); return true;
    case OP_GE: out = l >= r; return true;
    case OP_GT: out = l > r; return true;
    case OP_LE: out = l <= r; return true;
    case OP_LT: out = l < r; return true;
    case OP_NE:
    case OP_NE_SIGN: out = l != r; return true;
    case OP_EQ:
    case OP_EQ_SIGN: out = l == r; return true;
    case OP_UGT: out = ul > ur; return true;
    case OP_ULT: out = ul < ur; return true;
    case OP_BINAND: out = static_cast<int32_t>(ul & ur); return true;
    case OP_BINOR: out = static_cast<int32_t>(ul | ur); return true;
    case OP_BINXOR: out = static_cast<int32_t>(ul ^ ur); return true;
    default: NotAnOperator(op);
    }
}

void AsmExprSolver::Solve(Expr* e) {
    if (!e || e->solving) return;
    if (e->elems.empty()) {
        if (e->type != X_ABSOLUTE && e->type != X_RELOC && e->type != X_COMPLEX) e->type = X_UNSOLVED;
        return;
    }
    // Most expressions are one number or one symbol: they are solved here, without the stack of
    // SolveElems, to the same result.
    const Elem& only = e->elems[0];
    if (e->elems.size() == 1 && only.tag == E_CONST) {
        e->reported = true;
        SetSingleElem(e->folded, only);
        SetValue(e, ConstValue(only));
        return;
    }
    if (e->elems.size() == 1 && only.tag == E_LABEL) {
        e->solving = true;
        e->reported = true;
        SetSingleElem(e->folded, only);
        Label* l = only.label;
        Val v;
        v.ok = LabelValue(l, v.type, v.v, v.seg);
        if (v.ok) {
            SetValue(e, v);
        } else {
            // As for longer lists: the symbol is asked again, and an unsolved value leaves the
            // expression unsolved.
            int type = X_COMPLEX;
            if (!(l->attrs & A_EXTERN)) {
                Val again;
                again.ok = LabelValue(l, again.type, again.v, again.seg);
                if (!again.ok && l->value && l->value->type == X_UNSOLVED) type = X_UNSOLVED;
            }
            e->type = type;
        }
        e->solving = false;
        return;
    }
    SolveElems(e);
}

// The host ends the run on an internal error; the abort only tells the compiler so.
void AsmExprSolver::NotAnOperator(int op) {
    host_.ReportInternalError("arithmethics in A08", "Not an Operator", op, 0);
    std::abort();
}

namespace {

// An expression of plain numbers and operators keeps the result of its first solve: nothing it
// depends on can change (its elements are complete before it is first solved), and a second
// solve would warn of nothing (the flag "reported" is set by every solve). The date operator is
// solved each time, as it reports a wrong argument each time.
bool KeepsFirstSolve(const Expr* e) {
    return e->reported && std::all_of(e->elems.begin(), e->elems.end(), [](const Elem& el) {
               return (el.tag == E_CONST && !el.reloc) ||
                      (el.tag == E_OP && el.op != OP_DATE && el.op != OP_CHECK_RANGE && el.op != OP_ERROR_TEXT);
           });
}

// An element that ends the folding: what follows it is left for the linker as it stands.
bool StopsFolding(const Elem& el) {
    return el.tag == E_SFB || el.tag == E_SFE || (el.tag == E_OP && (el.op == OP_CHECK_RANGE || el.op == OP_ERROR_TEXT));
}

// The type and segment of a binary operation on two known values; false when the linker must
// compute it. Only + and - keep a segment.
bool FoldedType(int op, const Val& a, const Val& b, int& rtype, int& rseg) {
    rtype = X_ABSOLUTE, rseg = 1;
    if (a.type == X_ABSOLUTE && b.type == X_ABSOLUTE) return true;
    if (a.type == X_RELOC && b.type == X_ABSOLUTE && (op == OP_PLUS || op == OP_MINUS)) {
        rtype = X_RELOC, rseg = a.seg;
        return true;
    }
    if (a.type == X_ABSOLUTE && b.type == X_RELOC && op == OP_PLUS) {
        rtype = X_RELOC, rseg = b.seg;
        return true;
    }
    return a.type == X_RELOC && b.type == X_RELOC && op == OP_MINUS && a.seg == b.seg;
}

}  // namespace

Val AsmExprSolver::ElemValue(const Elem& el) {
    Val v;
    if (el.tag == E_CONST) v = ConstValue(el);
    else if (el.tag == E_LABEL) v.ok = LabelValue(el.label, v.type, v.v, v.seg);
    return v;
}

// The slot is taken by value: the solves of symbol values it starts may grow the stack.
Val AsmExprSolver::SlotValue(SolveSlot slot) {
    return slot.source ? ElemValue(*slot.source) : NumberValue(slot.value, slot.reloc, slot.seg);
}

void AsmExprSolver::SolveElems(Expr* e) {
    if (KeepsFirstSolve(e)) return;
    e->solving = true;
    // Solving is recursive through the values of symbols; this solve's slots start at base and
    // are dropped however it ends. Slots are plain values, so the stack never copies elements
    // (with their texts) and, once grown, allocates no more.
    const size_t base = stack_.size();
    struct Unwind {
        std::vector<SolveSlot>& stack;
        size_t base;
        ~Unwind() { stack.resize(base); }
    } unwind{stack_, base};
    bool stopped = false;
    for (const Elem& el : e->elems) {
        if (!stopped && StopsFolding(el)) {
            stopped = true;
        } else if (!stopped && el.tag == E_OP) {
            if (FoldOperator(e, el, base)) continue;
            stopped = true;
        }
        stack_.push_back(SolveSlot{&el, 0, 0, -1});
    }
    e->reported = true;
    WriteFolded(e, base);
    TypeFromFolded(e);
    e->solving = false;
}

bool AsmExprSolver::FoldOperator(Expr* e, const Elem& el, size_t base) {
    const size_t n = stack_.size() - base;
    if (el.unary) {
        Val a = n == 0 ? Val{} : SlotValue(stack_.back());
        if (!a.ok || a.type != X_ABSOLUTE) return false;
        int32_t r = 0;
        // A wrong DATE argument is reported at the statement that first evaluates it, not
        // again at every later solve.
        if (!Arith(el.op, true, 0, a.v, r) && el.op == OP_DATE && !e->dateReported) {
            e->dateReported = true;
            host_.ReportDateArgument();
        }
        stack_.back() = SolveSlot{nullptr, r, 0, -1};
        return true;
    }
    Val a = n >= 2 ? SlotValue(stack_[base + n - 2]) : Val{};
    Val b = n >= 2 ? SlotValue(stack_[base + n - 1]) : Val{};
    int rtype = X_ABSOLUTE, rseg = 1;
    if (!a.ok || !b.ok || !FoldedType(el.op, a, b, rtype, rseg)) return false;
    int32_t r = 0;
    if (!Arith(el.op, false, a.v, b.v, r) && (el.op == OP_DIV || el.op == OP_MOD) && !e->reported)
        host_.ReportDivisionByZero();
    SolveSlot c{nullptr, r, 0, -1};
    if (rtype == X_RELOC) {
        const int segReloc = host_.SegmentReloc(rseg);
        c.reloc = segReloc ? segReloc : 1;
        c.seg = rseg;
    }
    stack_.pop_back();
    stack_.back() = c;
    return true;
}

// The folded list is written over in place: it keeps its buffer from the earlier solves.
void AsmExprSolver::WriteFolded(Expr* e, size_t base) {
    const size_t count = stack_.size() - base;
    e->folded.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const SolveSlot& slot = stack_[base + i];
        if (slot.source) {
            e->folded[i] = *slot.source;
        } else {
            Elem c;
            c.value = slot.value;
            c.reloc = slot.reloc;
            c.seg = slot.seg;
            e->folded[i] = std::move(c);
        }
    }
}

// Reads the folded list, which no nested solve touches while e is being solved.
void AsmExprSolver::TypeFromFolded(Expr* e) {
    Val single = e->folded.size() == 1 ? ElemValue(e->folded[0]) : Val{};
    if (single.ok) {
        SetValue(e, single);
        return;
    }
    int type = X_COMPLEX;
    for (const Elem& el : e->folded)
        if (el.tag == E_LABEL && !(el.label->attrs & A_EXTERN)) {
            Val v = ElemValue(el);
            if (!v.ok && el.label->value && el.label->value->type == X_UNSOLVED) type = X_UNSOLVED;
        }
    e->type = type;
}

}  // namespace quilla
