#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "assembler/AsmExprSolver.h"

// The solver on its own: expressions and symbols made by hand, the assembly behind a fake host.

namespace quilla {
namespace {

class FakeHost : public AsmExprSolver::Host {
public:
    int SegmentReloc(int seg) const override { return seg == 3 ? 2 : 1; }
    const std::tm& AssemblyTime() const override { return time; }
    void ReportDateArgument() override { reports.push_back("date"); }
    void ReportDivisionByZero() override { reports.push_back("division"); }
    [[noreturn]] void ReportInternalError(const char* function, const char*, long, long) override {
        throw std::runtime_error(function);
    }
    std::tm time{};
    std::vector<std::string> reports;
};

Elem Abs(int32_t v) {
    Elem e;
    e.value = v;
    return e;
}
Elem Reloc(int32_t v, int seg = 2) {
    Elem e;
    e.value = v;
    e.reloc = 1;
    e.seg = seg;
    return e;
}
Elem Op(int code, bool unary = false) {
    Elem e;
    e.tag = E_OP;
    e.op = code;
    e.unary = unary;
    return e;
}
Elem Sym(Label* l) {
    Elem e;
    e.tag = E_LABEL;
    e.label = l;
    return e;
}

// Folding keeps a segment only for + and - with one relocatable operand; two values of one
// segment part subtract to a number; anything else with a relocatable operand is the linker's.
TEST(AsmExprSolver, FoldingRules) {
    FakeHost host;
    AsmExprSolver solver(host);
    struct Case {
        std::vector<Elem> elems;
        int type;
        int32_t value;
        int seg;
    };
    const Case cases[] = {
        {{Reloc(4), Abs(2), Op(OP_PLUS)}, X_RELOC, 6, 2},
        {{Abs(2), Reloc(4), Op(OP_PLUS)}, X_RELOC, 6, 2},
        {{Reloc(4), Abs(2), Op(OP_MINUS)}, X_RELOC, 2, 2},
        {{Abs(2), Reloc(4), Op(OP_MINUS)}, X_COMPLEX, 0, 0},
        {{Abs(3), Reloc(4), Op(OP_MUL)}, X_COMPLEX, 0, 0},
        {{Reloc(4), Abs(3), Op(OP_MUL)}, X_COMPLEX, 0, 0},
        {{Reloc(10), Reloc(4), Op(OP_MINUS)}, X_ABSOLUTE, 6, 1},
        {{Reloc(10), Reloc(4, 3), Op(OP_MINUS)}, X_COMPLEX, 0, 0},
        {{Reloc(10), Reloc(4), Op(OP_PLUS)}, X_COMPLEX, 0, 0},
        {{Abs(-1), Abs(28), Op(OP_SHR)}, X_ABSOLUTE, 15, 1},
        {{Abs(0x123456), Op(OP_BYTE3, true)}, X_ABSOLUTE, 0x12, 1},
        {{Abs(5), Op(OP_MINUS, true), Abs(3), Op(OP_MUL)}, X_ABSOLUTE, -15, 1},
    };
    for (const Case& c : cases) {
        Expr* e = solver.NewExpr(2);
        e->elems = c.elems;
        solver.Solve(e);
        EXPECT_EQ(e->type, c.type) << &c - cases;
        if (c.type != X_COMPLEX) {
            EXPECT_EQ(e->value, c.value) << &c - cases;
            EXPECT_EQ(e->seg, c.seg) << &c - cases;
        } else {
            EXPECT_EQ(e->folded.size(), c.elems.size()) << &c - cases;
        }
    }
    EXPECT_TRUE(host.reports.empty());
}

// A relocatable result keeps the relocation kind of its segment part in the folded element.
TEST(AsmExprSolver, FoldedRelocationOfTheSegmentPart) {
    FakeHost host;
    AsmExprSolver solver(host);
    Expr* e = solver.NewExpr(3);
    e->elems = {Reloc(8, 3), Abs(1), Op(OP_PLUS), Abs(2), Op(OP_DIV)};
    solver.Solve(e);
    ASSERT_EQ(e->type, X_COMPLEX);
    ASSERT_EQ(e->folded.size(), 3u);
    EXPECT_EQ(e->folded[0].value, 9);
    EXPECT_EQ(e->folded[0].reloc, 2);
    EXPECT_EQ(e->folded[0].seg, 3);
}

// Division by zero warns once however often the expression is solved; a DATE argument out of
// range is reported once per expression; DATE reads the host's clock.
TEST(AsmExprSolver, ReportsOncePerExpression) {
    FakeHost host;
    host.time.tm_mon = 10;
    host.time.tm_year = 126;
    AsmExprSolver solver(host);
    Label date;
    date.value = solver.NewExpr(1);
    date.value->elems = {Abs(9), Op(OP_DATE, true)};
    Expr* div = solver.NewExpr(1);
    div->elems = {Abs(7), Abs(0), Op(OP_DIV)};
    Expr* month = solver.NewExpr(1);
    month->elems = {Abs(5), Op(OP_DATE, true), Abs(100), Op(OP_MUL), Abs(6), Op(OP_DATE, true), Op(OP_PLUS)};
    for (int i = 0; i < 3; ++i) {
        solver.Solve(div);
        solver.Solve(date.value);
        solver.Solve(month);
    }
    EXPECT_EQ(host.reports, (std::vector<std::string>{"division", "date"}));
    EXPECT_EQ(div->value, -1);
    EXPECT_EQ(month->value, 1126);
}

// Symbols are solved through their values; a symbol defined through itself, an external and a
// symbol without a value stay unsolved or are left to the linker.
TEST(AsmExprSolver, SymbolsThroughTheirValues) {
    FakeHost host;
    AsmExprSolver solver(host);
    Label base, twice, self, ext, undefined;
    base.value = solver.NewExpr(2);
    base.value->elems = {Reloc(0x40)};
    twice.value = solver.NewExpr(1);
    twice.value->elems = {Sym(&base), Abs(2), Op(OP_PLUS)};
    self.value = solver.NewExpr(1);
    self.value->elems = {Sym(&self), Abs(1), Op(OP_PLUS)};
    ext.attrs |= A_EXTERN;
    ext.value = solver.Constant(0);
    undefined.value = solver.NewExpr(1);

    Expr* e = solver.NewExpr(1);
    e->elems = {Sym(&twice), Abs(1), Op(OP_PLUS)};
    solver.Solve(e);
    EXPECT_EQ(e->type, X_RELOC);
    EXPECT_EQ(e->value, 0x43);

    solver.Solve(self.value);
    EXPECT_NE(self.value->type, X_ABSOLUTE);
    EXPECT_NE(self.value->type, X_RELOC);

    Expr* x = solver.NewExpr(1);
    x->elems = {Sym(&ext)};
    solver.Solve(x);
    EXPECT_EQ(x->type, X_COMPLEX);

    Expr* u = solver.NewExpr(1);
    u->elems = {Sym(&undefined), Abs(1), Op(OP_PLUS)};
    solver.Solve(u);
    EXPECT_EQ(u->type, X_UNSOLVED);
}

TEST(AsmExprSolver, UnknownOperatorIsAnInternalError) {
    FakeHost host;
    AsmExprSolver solver(host);
    int32_t out = 0;
    EXPECT_THROW(solver.Arith(1, false, 1, 2, out), std::runtime_error);
}

}  // namespace
}  // namespace quilla
