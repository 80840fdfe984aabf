/*
 * Folds postfix expressions as far as known values allow. Solve walks elems with an output vector
 * as its stack, reduces operators through Arith, and leaves the outcome in folded, type, value and
 * seg. Label operands get their values through LabelValue, which calls Solve on the label's own
 * expression, so solving is recursive and the solving flag breaks cycles. Solve never alters
 * elems, so an expression can be solved again when more symbols have values.
 */
#include <climits>
#include <cstdio>

#include "assembler/AsmEngine.h"

// Expression objects: postfix elements, folding as far as the assembler can, the value kind
// of the result, and the linker checks carried by relocatable values.

namespace quilla {
namespace {

// Value of one operand during folding; type, v and seg count only when ok is true.
struct Val {
    bool ok = false;
    int type = X_UNSOLVED;
    int32_t v = 0;
    int seg = 0;
};

}  // namespace

Expr* AsmEngine::NewExpr() {
    Expr* e = &exprPool.Make();
    e->seg = curSeg;
    return e;
}

// Filled in as Solve would leave it, including segment 1, which absolute results carry, so it is
// usable without being solved.
Expr* AsmEngine::Constant(int32_t v) {
    Expr* e = NewExpr();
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

// Returns false for a label whose value is still being solved, which ends loops such as a = b + 1
// with b = a. The output arguments are left untouched on failure.
bool AsmEngine::LabelValue(Label* l, int& type, int32_t& value, int& seg) {
    if (!l || (l->attrs & A_EXTERN) || !l->value || l->value->solving) return false;
    Solve(l->value);
    if (l->value->type != X_ABSOLUTE && l->value->type != X_RELOC) return false;
    type = l->value->type;
    value = l->value->value;
    seg = l->value->seg;
    return true;
}

// Sums, differences and products go through unsigned arithmetic so that overflow wraps at 32 bits
// instead of being undefined. Unary operators take their operand in r and ignore l.
bool AsmEngine::Arith(int op, bool unary, int32_t l, int32_t r, int32_t& out) {
    uint32_t ul = static_cast<uint32_t>(l), ur = static_cast<uint32_t>(r);
    if (unary) {
        switch (op) {
        case 7: out = r; return true;
        case 8: out = static_cast<int32_t>(0u - ur); return true;
        case 89: out = r == 0; return true;
        case 123: out = static_cast<int32_t>(~ur); return true;
        // For 0x12345678, operators 90, 91 and 125 give 0x78, 0x56 and 0x34, while 92 and 93 give
        // 0x5678 and 0x1234.
        case 90: out = static_cast<int32_t>(ur & 0xFF); return true;
        case 91:
        case 124: out = static_cast<int32_t>((ur >> 8) & 0xFF); return true;
        case 125: out = static_cast<int32_t>((ur >> 16) & 0xFF); return true;
        case 92: out = static_cast<int32_t>(ur & 0xFFFF); return true;
        case 93: out = static_cast<int32_t>(ur >> 16); return true;
        case 94: {
            switch (r) {
            case 1: out = startTime.tm_sec; return true;
            case 2: out = startTime.tm_min; return true;
            case 3: out = startTime.tm_hour; return true;
            case 4: out = startTime.tm_mday; return true;
            // tm_mon counts from 0 and tm_year from 1900, so a year stored as 124 comes out as 24.
            case 5: out = startTime.tm_mon + 1; return true;
            case 6: out = startTime.tm_year % 100; return true;
            default:
                UserError(48, "1-6");
                out = 0;
                return true;
            }
        }
        default: return false;
        }
    }
    switch (op) {
    case 5: out = static_cast<int32_t>(ul * ur); return true;
    case 7: out = static_cast<int32_t>(ul + ur); return true;
    case 8: out = static_cast<int32_t>(ul - ur); return true;
    case 100: out = (l != 0 && r != 0); return true;
    case 101: out = (l != 0 || r != 0); return true;
    case 102: out = ((l != 0) != (r != 0)); return true;
    case 11:
        // A zero divisor returns false but still sets a result, which Solve folds in along with a
        // warning.
        if (r == 0) {
            out = -1;
            return false;
        }
        // INT_MIN / -1 does not fit in 32 bits and is undefined in C++, so it is answered without
        // dividing; the remainder below avoids the same case.
        out = (l == INT_MIN && r == -1) ? INT_MIN : l / r;
        return true;
    case 97:
        if (r == 0) {
            out = 0;
            return false;
        }
        out = (r == -1) ? 0 : l % r;
        return true;
    // The shift is logical and its count is taken modulo 32: a count of 33 shifts by 1, and 32
    // changes nothing.
    case 98: out = static_cast<int32_t>(ul >> (ur & 31)); return true;
    case 99: out = static_cast<int32_t>(ul << (ur & 31)); return true;
    case 105: out = l >= r; return true;
    case 107: out = l > r; return true;
    case 106: out = l <= r; return true;
    case 108: out = l < r; return true;
    case 104:
    case 19: out = l != r; return true;
    case 103:
    case 21: out = l == r; return true;
    // Operators 109 and 110 compare unsigned: -1 against 1 is greater here, but less under 107 and
    // 108.
    case 109: out = ul > ur; return true;
    case 110: out = ul < ur; return true;
    case 120: out = static_cast<int32_t>(ul & ur); return true;
    case 121: out = static_cast<int32_t>(ul | ur); return true;
    case 122: out = static_cast<int32_t>(ul ^ ur); return true;
    default: InternalError("arithmethics in A08", "Not an Operator", op);
    }
}

void AsmEngine::Solve(Expr* e) {
    if (!e || e->solving) return;
    if (e->elems.empty()) {
        // Without elements there is nothing to compute, so a type set directly by other code is
        // kept.
        if (e->type != X_ABSOLUTE && e->type != X_RELOC && e->type != X_COMPLEX) e->type = X_UNSOLVED;
        return;
    }
    e->solving = true;
    auto valueOf = [&](const Elem& el) {
        Val v;
        if (el.tag == E_CONST) {
            v.ok = true;
            v.type = el.reloc ? X_RELOC : X_ABSOLUTE;
            v.v = el.value;
            v.seg = el.reloc ? el.seg : 1;
        } else if (el.tag == E_LABEL) {
            v.ok = LabelValue(el.label, v.type, v.v, v.seg);
        }
        return v;
    };
    // Solving is recursive through the values of symbols: each depth has a buffer of its own,
    // kept for the next expression (the deque keeps the outer buffers in place).
    struct Depth {
        size_t& depth;
        ~Depth() { --depth; }
    } depth{solveDepth_};
    if (solveDepth_ == solveBuffers_.size()) solveBuffers_.emplace_back();
    std::vector<Elem>& out = solveBuffers_[solveDepth_++];
    out.clear();
    bool stopped = false;
    for (const Elem& el : e->elems) {
        // After the first operator that cannot be folded, the rest is copied as it stands. With
        // ext external, 2 3 * ext + becomes 6 ext +, but ext 2 3 * + keeps its product, unless the
        // product comes before the stop.
        if (stopped) {
            out.push_back(el);
            continue;
        }
        if (el.tag == E_SFB || el.tag == E_SFE || (el.tag == E_OP && (el.op == 117 || el.op == 118))) {
            stopped = true;
            out.push_back(el);
            continue;
        }
        if (el.tag != E_OP) {
            out.push_back(el);
            continue;
        }
        if (el.unary) {
            Val a = out.empty() ? Val{} : valueOf(out.back());
            // Unary operators need an absolute operand, since a relocatable value is not final
            // yet.
            if (!a.ok || a.type != X_ABSOLUTE) {
                stopped = true;
                out.push_back(el);
                continue;
            }
            int32_t r = 0;
            Arith(el.op, true, 0, a.v, r);
            Elem c;
            c.value = r;
            out.back() = c;
            continue;
        }
        size_t n = out.size();
        Val a = n >= 2 ? valueOf(out[n - 2]) : Val{};
        Val b = n >= 2 ? valueOf(out[n - 1]) : Val{};
        bool fold = a.ok && b.ok;
        int rtype = X_ABSOLUTE, rseg = 1;
        if (fold) {
            // Only + and - keep a segment: anything else with a relocatable operand is the
            // linker's to compute.
            if (a.type == X_ABSOLUTE && b.type == X_ABSOLUTE) {
            } else if (a.type == X_RELOC && b.type == X_ABSOLUTE && (el.op == 7 || el.op == 8)) {
                rtype = X_RELOC, rseg = a.seg;
            } else if (a.type == X_ABSOLUTE && b.type == X_RELOC && el.op == 7) {
                // A label at offset 16 of segment 2 plus 4 gives offset 20 in segment 2. Minus a
                // label at offset 4 of the same segment it gives the absolute value 12. Labels of
                // different segments stay unfolded.
                rtype = X_RELOC, rseg = b.seg;
            } else if (a.type == X_RELOC && b.type == X_RELOC && el.op == 8 && a.seg == b.seg) {
            } else {
                fold = false;
            }
        }
        if (!fold) {
            stopped = true;
            out.push_back(el);
            continue;
        }
        int32_t r = 0;
        // The reported flag keeps later solves of the same expression from repeating the warning.
        if (!Arith(el.op, false, a.v, b.v, r) && (el.op == 11 || el.op == 97) && !e->reported) UserWarning(14);
        Elem c;
        c.value = r;
        if (rtype == X_RELOC) {
            // reloc must be nonzero here, because valueOf would otherwise read the folded address
            // as an absolute number.
            c.reloc = segments[static_cast<size_t>(rseg)].reloc ? segments[static_cast<size_t>(rseg)].reloc : 1;
            c.seg = rseg;
        }
        out.pop_back();
        out.back() = c;
    }
    e->reported = true;
    e->folded.assign(out.begin(), out.end());  // keeps the buffer of an earlier solve
    Val single = out.size() == 1 ? valueOf(out[0]) : Val{};
    if (single.ok) {
        e->type = single.type;
        e->value = single.v;
        e->seg = single.seg;
        e->reloc = single.type == X_RELOC ? 1 : 0;
    } else {
        // value and seg are not updated on this path, so callers must test type first. The result
        // is unsolved rather than complex only if a remaining label's own expression is unsolved.
        int type = X_COMPLEX;
        for (const Elem& el : out)
            if (el.tag == E_LABEL && !(el.label->attrs & A_EXTERN)) {
                Val v = valueOf(el);
                if (!v.ok && el.label->value && el.label->value->type == X_UNSOLVED) type = X_UNSOLVED;
            }
        e->type = type;
    }
    e->solving = false;
}

// Appends the check behind the value already in elems, without solving again. Solve stops at
// operators 117 and 118, so a checked expression never reduces to a single value.
void AsmEngine::PushCheck(Expr* e, int32_t lo, int32_t hi, const std::string& msg) {
    auto op = [](int code) {
        Elem el;
        el.tag = E_OP;
        el.op = code;
        return el;
    };
    auto cst = [](int32_t v) {
        Elem el;
        el.value = v;
        return el;
    };
    Elem t;
    t.tag = E_TEXT;
    t.text = msg;
    e->elems.push_back(t);
    e->elems.push_back(op(118));
    e->elems.push_back(cst(lo));
    e->elems.push_back(cst(hi));
    e->elems.push_back(op(117));
    Elem empty;
    empty.tag = E_TEXT;
    e->elems.push_back(empty);
    e->elems.push_back(op(118));
}

Label* AsmEngine::LocationLabel() {
    char buf[40];
    // The counter gives each call a new name.
    snprintf(buf, sizeof buf, "__lab%d", locationLabels++);
    Label* l = UserSymbol(buf, true, false);
    l->attrs |= A_LOCATION;
    l->attrs &= ~A_UNDEFINED;
    l->def = curStmt;
    if (curStmt) curStmt->locLabels.push_back(l);
    return l;
}

bool AsmEngine::ReadExpression(Expr*& out, int mode) {
    int saved = lookupMode;
    lookupMode = mode;
    out = NewExpr();
    SkipBlanks();
    bool ok = ParseExpr(out);
    // Restored before the result is tested, so a failed parse does not leave the caller in the
    // wrong lookup mode.
    lookupMode = saved;
    if (!ok) {
        if (curStmt) curStmt->error = true;
        return false;
    }
    // A true return means only that parsing succeeded; the type may still be unsolved or complex.
    Solve(out);
    return true;
}

int32_t AsmEngine::AbsoluteOperand(bool& ok) {
    Expr* e = nullptr;
    long before = moduleErrors;
    ok = ReadExpression(e);
    if (!ok) return 0;
    if (e->type != X_ABSOLUTE) {
        // Error 54 is raised only if reading has not already counted an error, so one bad operand
        // is not reported twice. Callers must test ok, as 0 is also a valid value.
        if (moduleErrors == before) UserError(54);
        ok = false;
        return 0;
    }
    return e->value;
}

}  // namespace quilla
