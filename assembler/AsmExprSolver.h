#pragma once
#include <cstdint>
#include <ctime>
#include <vector>

#include "assembler/AsmPool.h"
#include "assembler/AsmTypes.h"

namespace quilla {

// Folds the postfix elements of expressions as far as the assembler can: numbers, symbols whose
// values are known, and relocatable values that + and - keep in their segment part. What it
// cannot fold stays in the folded list for the linker. It owns the expression records (made by
// the ten thousand, kept in a pool that a new module reuses) and the evaluation stack; the
// assembly it serves answers the few questions folding asks through Host.
// The value of an element while an expression is solved: a number, absolute or relocatable in
// a segment, when ok.
struct SolvedValue {
    bool ok = false;
    int type = X_UNSOLVED;
    int32_t v = 0;
    int seg = 0;
};

class AsmExprSolver {
public:
    class Host {
    public:
        virtual int SegmentReloc(int seg) const = 0;  // the relocation kind of a segment part
        virtual const std::tm& AssemblyTime() const = 0;  // what DATE reads
        virtual void ReportDateArgument() = 0;  // a DATE argument outside 1-6
        virtual void ReportDivisionByZero() = 0;
        [[noreturn]] virtual void ReportInternalError(const char* function, const char* diagnostic, long p0, long p1) = 0;

    protected:
        ~Host() = default;
    };

    explicit AsmExprSolver(Host& host) : host_(host) {}
    AsmExprSolver(const AsmExprSolver&) = delete;
    AsmExprSolver& operator=(const AsmExprSolver&) = delete;

    Expr* NewExpr(int seg);  // an empty expression made in segment part seg
    Expr* Constant(int32_t v);
    void Solve(Expr* e);
    // The value of a symbol when it is absolute or relocatable; false for externals, unsolved
    // values and a symbol defined through itself.
    bool LabelValue(Label* l, int& type, int32_t& value, int& seg);
    // One operation on two numbers (or on r alone when unary); false when the result is not a
    // number (a division by zero, a DATE argument out of range).
    bool Arith(int op, bool unary, int32_t l, int32_t r, int32_t& out);
    static void SetSingleElem(std::vector<Elem>& list, const Elem& el);  // makes the list that one element

    AsmPool<Expr>& Pool() { return pool_; }

private:
    // The evaluation stack: an element of the expression as read (source) or a value folded
    // from several (source null; relocatable in segment seg when reloc is set). The solves of
    // symbol values nested in a solve work above the part of the one that called them.
    struct SolveSlot {
        const Elem* source;
        int32_t value;
        int reloc;
        int seg;
    };
    // Solve for the expressions of more than one element, in steps: each operator folds the
    // slots below it when it can, the slots left become the folded list, and that list gives
    // the expression its value or its type.
    void SolveElems(Expr* e);
    [[gnu::always_inline]] inline SolvedValue ElemValue(const Elem& el);
    [[gnu::always_inline]] inline SolvedValue SlotValue(SolveSlot slot);
    [[gnu::always_inline]] inline bool FoldOperator(Expr* e, const Elem& op, size_t base);  // false: the folding stops here
    void WriteFolded(Expr* e, size_t base);
    void TypeFromFolded(Expr* e);
    [[noreturn]] void NotAnOperator(int op);

    Host& host_;
    AsmPool<Expr> pool_;
    std::vector<SolveSlot> stack_;
};

}  // namespace quilla
