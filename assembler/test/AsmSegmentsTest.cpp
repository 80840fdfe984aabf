/*
 * Builds statements, labels and expressions by hand, lets AsmSegments place them in its parts, and
 * checks locations, sizes, label values and reported problems. A test first creates parts and
 * statements in source order, then calls Layout with pass 0 or later passes, and finally with
 * kFinalPass, which also reports what is still unknown or overlaps. The fixture owns the names and
 * labels and connects solver, segments and host; the host collects reports, and throws where the
 * interface does not allow a return.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "assembler/AsmSegments.h"

// The segment parts and their statements on their own: statements made by hand, placed by the
// layout passes, with the problems the host is told of.

namespace quilla {
namespace {

struct Report {
    const Stmt* stmt;
    int number;
    int column;
    std::string name;
};

class FakeHost : public AsmExprSolver::Host, public AsmSegments::Host {
public:
    // The solver asks the host for relocations and the host asks the segments, so the fixture has
    // to set this pointer; until then the answer is 0.
    int SegmentReloc(int seg) const override { return segments ? segments->Part(seg).reloc : 0; }
    const std::tm& AssemblyTime() const override { return time; }
    void ReportDateArgument() override {}
    void ReportDivisionByZero() override {}
    [[noreturn]] void ReportInternalError(const char* function, const char* diagnostic, long, long) override {
        throw std::runtime_error(std::string(function) + ": " + diagnostic);
    }
    void SegmentError(Stmt* s, int number, int column, const std::string& name) override {
        reports.push_back({s, number, column, name});
    }
    [[noreturn]] void LocationOverflow(Stmt* s, uint32_t limit) override {
        // The overflow is recorded like other problems, with the limit as its name, before the
        // throw ends the layout. A test can therefore catch the exception and still inspect the
        // report.
        reports.push_back({s, 66, 1, std::to_string(limit)});
        throw std::runtime_error("location overflow");
    }
    [[noreturn]] void TooManyStatements() override { throw std::runtime_error("too many statements"); }

    const AsmSegments* segments = nullptr;
    std::tm time{};
    std::vector<Report> reports;
};

// Declaration order matters: the solver is built on the host, and the segments on both. Names and
// labels are held by unique_ptr so that the raw pointers handed out stay valid when the vectors
// grow.
struct Fixture {
    FakeHost host;
    AsmExprSolver solver{host};
    AsmSegments segs{host, solver};
    std::vector<std::unique_ptr<Name>> names;
    std::vector<std::unique_ptr<Label>> labels;

    Fixture() {
        host.segments = &segs;
        segs.StartModule();
    }

    Label* NewLabel(const char* text) {
        names.push_back(std::make_unique<Name>());
        names.back()->text = text;
        labels.push_back(std::make_unique<Label>());
        Label* l = labels.back().get();
        l->name = names.back().get();
        // A new label starts undefined, with an empty expression that points back to it as owner.
        // DefineLabel clears the flag when the label is placed.
        l->attrs = A_UNDEFINED;
        l->value = solver.NewExpr(segs.Current());
        l->value->owner = l;
        return l;
    }
    Stmt* Instruction(uint32_t bytes, const char* label = nullptr) {
        Stmt* s = segs.NewStatement();
        s->kind = S_INSTR;
        s->bytes = bytes;
        // The size is given and final, so layout only has to place the statement. Storage with an
        // unknown count is the opposite case and leaves bytesFixed false.
        s->bytesFixed = true;
        if (label) segs.DefineLabel(NewLabel(label), s);
        return s;
    }
    Stmt* Data(std::vector<int> sizes) {
        Stmt* s = segs.NewStatement();
        segs.StartData(s);
        for (int size : sizes) {
            DataItem d;
            d.size = size;
            d.value = solver.Constant(0);
            segs.AddData(s, d);
        }
        return s;
    }
    Stmt* Origin(int kind, Expr* address) {
        Stmt* s = segs.NewStatement();
        s->kind = kind;
        s->addr = address;
        return s;
    }
    // Makes an expression that only refers to the label, so it can be solved once the label has a
    // value; tests use it for counts and addresses that become known late or never.
    Expr* Unknown(Label* l) {
        Expr* e = solver.NewExpr(segs.Current());
        e->elems.push_back(Elem{E_LABEL, 0, -1, 0, l});
        return e;
    }
    std::vector<int> Numbers() const {
        std::vector<int> n;
        for (const Report& r : host.reports) n.push_back(r.number);
        return n;
    }
};

TEST(AsmSegments, ModuleStartsInTheAbsolutePartWithTheFixedParts) {
    Fixture f;
    f.Instruction(2);
    f.segs.Create("CODE", 1, 1, 0);
    // Starting a module again drops the earlier statement and the CODE part, and makes the
    // absolute part current.
    f.segs.StartModule();
    ASSERT_EQ(f.segs.Parts().size(), 2u);
    EXPECT_EQ(f.segs.Parts()[0].name, "__EXTERNS");
    EXPECT_EQ(f.segs.Parts()[1].name, "ASEG");
    EXPECT_EQ(f.segs.Current(), AsmSegments::kAbsolute);
    EXPECT_TRUE(f.segs.Statements().empty());
    EXPECT_EQ(f.segs.Openings(), 0);
}

// Statements keep their creation order, and each part holds its own in order; a segment switch
// takes the statement being read with it only while it is the last of its old part.
TEST(AsmSegments, StatementsInCreationOrderAndByPart) {
    Fixture f;
    const int code = f.segs.Create("CODE", 1, 1, 0);
    const int data = f.segs.Create("DATA", 2, 1, 0);
    Stmt* a = f.Instruction(1);
    Stmt* rseg = f.Instruction(0);
    // At this point rseg is the last statement of the absolute part, so it moves to CODE. After b
    // has followed it there, the next Select leaves it in place but still makes DATA current,
    // which is why c lands in DATA.
    f.segs.Select(code, rseg);
    Stmt* b = f.Instruction(1);
    f.segs.Select(data, rseg);  // no longer the last of its part: stays
    Stmt* c = f.Instruction(1);
    EXPECT_EQ(f.segs.Statements(), (std::vector<Stmt*>{a, rseg, b, c}));
    EXPECT_EQ(f.segs.Part(1).stmts, (std::vector<Stmt*>{a}));
    EXPECT_EQ(f.segs.Part(code).stmts, (std::vector<Stmt*>{rseg, b}));
    EXPECT_EQ(f.segs.Part(data).stmts, (std::vector<Stmt*>{c}));
    EXPECT_EQ(rseg->seg, code);
    EXPECT_EQ(a->seg, 1);
    EXPECT_EQ(f.segs.Current(), data);
    f.segs.SetCurrent(AsmSegments::kExterns);
    EXPECT_EQ(f.Instruction(0)->seg, AsmSegments::kExterns);
    // No part has index 9, and selecting it ends in a throw instead of a report.
    EXPECT_THROW(f.segs.Select(9, nullptr), std::runtime_error);
}

TEST(AsmSegments, FindsTheFirstUserPartOfAName) {
    Fixture f;
    const int first = f.segs.Create("CODE", 1, 1, 0);
    f.segs.Create("CODE", 1, 1, 0);
    EXPECT_EQ(f.segs.Find("CODE"), first);
    EXPECT_EQ(f.segs.Find("ASEG"), -1);  // the fixed parts are no segment names
    EXPECT_EQ(f.segs.Find("__EXTERNS"), -1);
    EXPECT_EQ(f.segs.Find("code"), -1);
}

TEST(AsmSegments, LabelDefinitions) {
    Fixture f;
    Stmt* s1 = f.Instruction(1);
    Stmt* s2 = f.Instruction(1);
    Label* l = f.NewLabel("L");
    f.segs.DefineLabel(l, s1);
    EXPECT_EQ(l->def, s1);
    EXPECT_EQ(s1->label, l);
    EXPECT_FALSE(l->attrs & A_UNDEFINED);
    // A second definition is reported as 42 and the label keeps its first statement. The external
    // label below gets the same number although it was never placed, because its definition
    // belongs elsewhere.
    f.segs.DefineLabel(l, s2);  // twice
    Label* ext = f.NewLabel("X");
    ext->attrs |= A_EXTERN;
    f.segs.DefineLabel(ext, s2);
    Label* set = f.NewLabel("S");
    set->attrs = A_SET;
    set->def = s1;
    f.segs.DefineLabel(set, s2);  // a SET symbol may be placed again
    ASSERT_EQ(f.host.reports.size(), 2u);
    EXPECT_EQ(f.host.reports[0].number, 42);
    EXPECT_EQ(f.host.reports[0].column, 1);
    EXPECT_EQ(f.host.reports[0].name, "L");
    EXPECT_EQ(f.host.reports[1].name, "X");
    EXPECT_EQ(s2->label, set);
    EXPECT_EQ(set->def, s2);
}

// Labels in the absolute part and in a part placed at an address are absolute; labels in a
// relocatable part are offsets in it. ORG moves the location, alignment pads to its boundary.
TEST(AsmSegments, LayoutPlacesStatementsAndLabels) {
    // In the absolute part A0 takes 0 to 2, ORG moves on to 0x100, and the data fills 1+2+4 = 7
    // bytes up to 0x107. Align takes an exponent: 3 means a boundary of 8, so one byte of padding
    // puts A1 at 0x108.
    Fixture f;
    f.Instruction(3, "A0");
    Stmt* org = f.Origin(S_ORG, f.solver.Constant(0x100));
    Stmt* d = f.Data({1, 2, 4});
    Stmt* align = f.segs.NewStatement();
    f.segs.Align(align, 3);
    Stmt* a1 = f.Instruction(2, "A1");
    const int code = f.segs.Create("CODE", 1, 1, 0);
    Stmt* rseg = f.Instruction(0);
    f.segs.Select(code, rseg);
    rseg->kind = S_RSEG;
    f.Instruction(5);
    Stmt* r1 = f.Instruction(1, "R1");
    const int fixed = f.segs.Create("FIXED", 1, 1, 0);
    f.segs.Part(fixed).hasAddr = true;
    f.segs.Part(fixed).addr = 0x2000;
    f.segs.SetCurrent(fixed);
    Stmt* p1 = f.Instruction(1, "P1");

    EXPECT_FALSE(f.segs.Layout(AsmSegments::kFinalPass));
    EXPECT_TRUE(f.host.reports.empty());
    EXPECT_EQ(org->loc, 0x100u);
    EXPECT_EQ(d->bytes, 7u);
    EXPECT_EQ(align->loc, 0x107u);
    EXPECT_EQ(align->bytes, 1u);
    EXPECT_EQ(a1->loc, 0x108u);
    // Size is the location after the last statement, not a count of bytes: 0x108 + 2 here, and
    // 0x2001 for the one-byte part placed at 0x2000.
    EXPECT_EQ(f.segs.Part(1).size, 0x10Au);
    EXPECT_EQ(f.segs.Part(code).size, 6u);
    EXPECT_EQ(f.segs.Part(fixed).size, 0x2001u);
    struct Case {
        const Stmt* s;
        int type, value, seg;
    };
    // P1 lies in the part placed at 0x2000, yet its value belongs to segment 1, as absolute values
    // do. The label itself still records the part of its statement.
    for (const Case& c : {Case{f.segs.Statements()[0], X_ABSOLUTE, 0, 1}, Case{a1, X_ABSOLUTE, 0x108, 1},
                          Case{r1, X_RELOC, 5, code}, Case{p1, X_ABSOLUTE, 0x2000, 1}}) {
        const Expr* v = c.s->label->value;
        EXPECT_EQ(v->type, c.type) << c.s->label->name->text;
        EXPECT_EQ(v->value, c.value) << c.s->label->name->text;
        EXPECT_EQ(v->seg, c.seg) << c.s->label->name->text;
        EXPECT_EQ(c.s->label->seg, c.s->seg);
    }
    // The relocatable value keeps one term for its part beside the offset 5, since the start of
    // the part is not yet known.
    ASSERT_EQ(r1->label->value->folded.size(), 1u);
    EXPECT_EQ(r1->label->value->folded[0].reloc, 1);
}

// A size or an address that depends on a later value: the first pass guesses, the later ones
// place what became known, and the final one reports what never did.
TEST(AsmSegments, ValuesKnownOnlyInLaterPasses) {
    Fixture f;
    Label* count = f.NewLabel("N");
    Stmt* ds = f.segs.NewStatement();
    ds->kind = S_DATA;
    ds->fill = true;
    // An unknown count is no error yet: Storage returns 0 and leaves the size open for later
    // passes.
    EXPECT_EQ(f.segs.Storage(ds, f.Unknown(count), 2), 0);
    EXPECT_FALSE(ds->bytesFixed);
    Stmt* after = f.Instruction(1, "AFTER");
    // True means that something was still unknown. The storage counts as 0 bytes for now, so AFTER
    // stands at 0; with N = 3 and items of 2 bytes the next pass makes it 6.
    EXPECT_TRUE(f.segs.Layout(0));
    EXPECT_EQ(ds->bytes, 0u);
    EXPECT_EQ(after->loc, 0u);
    count->attrs = A_EQU;
    count->value = f.solver.Constant(3);
    // The constant replaces the label's old expression, so the owner has to be set again.
    count->value->owner = count;
    EXPECT_FALSE(f.segs.Layout(1));
    EXPECT_EQ(ds->bytes, 6u);
    EXPECT_EQ(after->loc, 6u);
    EXPECT_TRUE(f.host.reports.empty());

    Fixture g;
    Label* where = g.NewLabel("W");
    Stmt* org = g.Origin(S_ORG, g.Unknown(where));
    Stmt* next = g.Instruction(1);
    g.segs.Layout(0);
    // In the first pass an ORG without a known address still moves the location, and nothing is
    // reported. Only the final pass reports 52, against the ORG and not the statement after it.
    EXPECT_EQ(next->loc, 257u);
    EXPECT_TRUE(g.host.reports.empty());
    g.segs.Layout(AsmSegments::kFinalPass);
    ASSERT_EQ(g.Numbers(), std::vector<int>{52});
    EXPECT_EQ(g.host.reports[0].stmt, org);
    EXPECT_EQ(g.host.reports[0].column, 3);
}

TEST(AsmSegments, StorageOfARelocatableCountIsRefused) {
    Fixture f;
    const int code = f.segs.Create("CODE", 1, 1, 0);
    f.segs.SetCurrent(code);
    Stmt* l = f.Instruction(1, "HERE");
    // This pass gives HERE its relocatable value; without it the expression below could not solve
    // to X_RELOC.
    f.segs.Layout(0);
    f.segs.SetCurrent(1);
    Stmt* ds = f.segs.NewStatement();
    Expr* e = f.solver.NewExpr(1);
    e->elems.push_back(Elem{E_LABEL, 0, -1, 0, l->label});
    f.solver.Solve(e);
    ASSERT_EQ(e->type, X_RELOC);
    // Unlike an unknown count, a relocatable one is refused at once with 53. The size is then
    // fixed at 0, so later passes do not try it again.
    EXPECT_EQ(f.segs.Storage(ds, e, 1), 53);
    EXPECT_TRUE(ds->bytesFixed);
    EXPECT_EQ(ds->bytes, 0u);
}

// Only the final pass compares the absolute part's code and data with what lies before them.
TEST(AsmSegments, OverlapInTheAbsolutePart) {
    Fixture f;
    // The instruction covers 0 to 3, so the data byte at 2 overlaps it. The last instruction
    // starts at 4, right behind the first, and is no overlap: each final pass gives one report.
    f.Instruction(4);
    f.Origin(S_ORG, f.solver.Constant(2));
    Stmt* over = f.Data({1});
    f.Origin(S_ORG, f.solver.Constant(4));
    f.Instruction(4);
    f.segs.Layout(0);
    EXPECT_TRUE(f.host.reports.empty());
    f.segs.Layout(AsmSegments::kFinalPass);
    f.segs.Layout(AsmSegments::kFinalPass);  // a second final walk starts afresh
    ASSERT_EQ(f.Numbers(), (std::vector<int>{90, 90}));
    EXPECT_EQ(f.host.reports[0].stmt, over);
    EXPECT_EQ(f.host.reports[0].column, 2);
}

TEST(AsmSegments, LocationsBeyondTheAddressSpace) {
    Fixture f;
    f.Origin(S_ORG, f.solver.Constant(0xFFFF));
    f.Instruction(1, "LAST");  // starts at 0xFFFF: allowed
    // The one-byte instruction ends the address space, so the next location is 0x10000. The
    // statement there takes no bytes, but its location already exceeds the limit of 65535.
    Stmt* beyond = f.segs.NewStatement();
    beyond->kind = S_EMPTY;
    f.segs.DefineLabel(f.NewLabel("BEYOND"), beyond);
    EXPECT_THROW(f.segs.Layout(0), std::runtime_error);
    ASSERT_EQ(f.Numbers(), std::vector<int>{66});
    EXPECT_EQ(f.host.reports[0].stmt, beyond);
    EXPECT_EQ(f.host.reports[0].name, "65535");

    Fixture g;
    Stmt* a = g.segs.NewStatement();
    // The argument is an exponent, and a boundary of 2 to the power of 32 does not fit a 32-bit
    // location; Align throws at once, before any layout.
    EXPECT_THROW(g.segs.Align(a, 32), std::runtime_error);
}

}  // namespace
}  // namespace quilla
