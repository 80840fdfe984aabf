#include <gtest/gtest.h>

#include <map>

#include "core/compiler_core/src/backend/forest/CgInlineContext.h"
#include "core/compiler_core/src/backend/forest/CgLiveness.h"
#include "core/compiler_core/src/backend/forest/test/LivenessTestSupport.h"

namespace {

using Names = std::set<std::string>;

bool StaysLive(const CgVariableLocation& l) { return l.IsStatic(); }

std::vector<Names> LiveIn(TinyFunction& f) {
    f.forest.BuildControlFlow();
    CgComputeLiveLocations(f.forest, f, f.Count(), StaysLive);
    std::vector<Names> out;
    for (const auto& block : f.forest.Blocks()) out.push_back(f.Names(block->live));
    return out;
}

// Each case builds one function and names, per block (the exit block last), the locations
// live at its entry, and which references end with the last-use flag (A) or the
// complete-definition flag (B). The expected sets were worked out by hand from the source
// in the comment.
TEST(CgLiveLocations, StraightLineBranchAndLoop) {
    {
        // x = 1; g = x; y = y;   (y read before any definition)
        TinyFunction f;
        auto *x = f.Local("x"), *y = f.Local("y"), *g = f.Global("g");
        CgVariableCvm *xDef, *xRead, *gDef, *yRead;
        f.forest.AddRoot(f.Assign(x, f.Constant(), &xDef));
        f.forest.AddRoot(f.Assign(g, f.Read(x, &xRead), &gDef));
        f.forest.AddRoot(f.Assign(y, f.Read(y, &yRead)));
        EXPECT_EQ(LiveIn(f), std::vector<Names>({{"y"}, {"g"}}));
        EXPECT_TRUE(xRead->FlagA());   // the value of x is not read again
        EXPECT_FALSE(xDef->FlagA());   // x is read after this definition
        EXPECT_TRUE(xDef->FlagB());
        EXPECT_FALSE(gDef->FlagA());  // g is read after the function returns
        EXPECT_TRUE(yRead->FlagA());   // redefined at once
    }
    {
        // b0: x = 1; if (g) goto L;  b1: y = x; goto M;  b2: L: y = 2;  b3: M: g = y; return
        TinyFunction f;
        auto *x = f.Local("x"), *y = f.Local("y"), *g = f.Global("g");
        CgLabelCvm *l = f.Label(), *m = f.Label();
        CgVariableCvm *xDef, *xRead, *yDefB1, *yRead;
        f.forest.AddRoot(f.Assign(x, f.Constant(), &xDef));
        f.forest.AddRoot(f.JumpIf(l, f.Read(g)));
        f.forest.EndBlock();
        f.forest.AddRoot(f.Assign(y, f.Read(x, &xRead), &yDefB1));
        f.forest.AddRoot(f.Jump(m));
        f.forest.EndBlock();
        f.forest.AddRoot(l);
        f.forest.AddRoot(f.Assign(y, f.Constant()));
        f.forest.EndBlock();
        f.forest.AddRoot(m);
        f.forest.AddRoot(f.Assign(g, f.Read(y, &yRead)));
        f.forest.AddRoot(f.Return());
        EXPECT_EQ(LiveIn(f), std::vector<Names>({{"g"}, {"x"}, {}, {"y"}, {"g"}}));
        EXPECT_FALSE(xDef->FlagA());  // live at the end of its block: read in b1
        EXPECT_TRUE(xRead->FlagA());
        EXPECT_FALSE(yDefB1->FlagA());
        EXPECT_TRUE(yRead->FlagA());
    }
    {
        // b0: i = 0;  b1: L: g = i; i = i + 1; if (i) goto L;  b2: return
        TinyFunction f;
        auto *i = f.Local("i"), *g = f.Global("g");
        CgLabelCvm* l = f.Label();
        CgVariableCvm *first, *second, *third, *iDef;
        f.forest.AddRoot(f.Assign(i, f.Constant()));
        f.forest.EndBlock();
        f.forest.AddRoot(l);
        f.forest.AddRoot(f.Assign(g, f.Read(i, &first)));
        f.forest.AddRoot(f.Assign(i, f.Plus(f.Read(i, &second), f.Constant()), &iDef));
        f.forest.AddRoot(f.JumpIf(l, f.Read(i, &third)));
        f.forest.EndBlock();
        f.forest.AddRoot(f.Return());
        EXPECT_EQ(LiveIn(f), std::vector<Names>({{}, {"i"}, {"g"}, {"g"}}));
        EXPECT_FALSE(first->FlagA());
        EXPECT_TRUE(second->FlagA());  // i is redefined right after this read
        EXPECT_FALSE(third->FlagA());  // the loop reads i again
        EXPECT_TRUE(iDef->FlagB());
    }
}

TEST(CgLiveLocations, StoresInPartAndThroughSeveralLocations) {
    // b0: p = 1; q = 1; (*) ambiguous store to {p, q}; x in part; g = p + q + x
    TinyFunction f;
    auto *p = f.Local("p"), *q = f.Local("q"), *x = f.Local("x"), *g = f.Global("g");
    f.forest.AddRoot(f.Assign(p, f.Constant()));
    f.forest.AddRoot(f.Assign(q, f.Constant()));
    CgVariableCvm* ambiguous = f.Ref(p);
    f.forest.AddRoot(f.Root(new CgStoreIndCvm(BeCvmConstants::kStore, TinyFunction::kInt, 0, true, f.Set({p, q}),
                                              ambiguous, f.Constant())));
    CgVariableCvm* partial;
    f.forest.AddRoot(f.Assign(x, f.Constant(), &partial, false));
    f.forest.AddRoot(f.Assign(g, f.Plus(f.Plus(f.Read(p), f.Read(q)), f.Read(x))));

    CgLocationBits used, defined, killed;
    f.forest.BuildControlFlow();
    CgBlockUseScan(*f.forest.Blocks()[0], &f, used, defined, killed);
    auto bits = [&](std::initializer_list<CgVariableLocation*> ls) {
        CgLocationBits out(1, 0);
        for (auto* l : ls) out[0] |= 1u << l->TableIndex();
        return out;
    };
    used.resize(1);
    defined.resize(1);
    killed.resize(1);
    // A complete store to one location kills it; through two it only marks both defined; a
    // store in part reads the rest of the variable.
    EXPECT_EQ(killed, bits({p, q, g}));
    EXPECT_EQ(defined, bits({p, q, x, g}));
    EXPECT_EQ(used, bits({p, q, x}));

    CgComputeLiveLocations(f.forest, f, f.Count(), StaysLive);
    EXPECT_EQ(f.Names(f.forest.Blocks()[0]->live), Names({"x"}));
    EXPECT_FALSE(ambiguous->FlagB());
    EXPECT_FALSE(partial->FlagB());
    EXPECT_FALSE(partial->FlagA());
}

TEST(CgLiveLocations, CallsAndInlinedParameters) {
    // t = 1; call that reads {a} and writes {t}; the statement of an inlined body keeps its
    // parameter u alive; r = t
    TinyFunction f;
    auto *t = f.Local("t"), *a = f.Local("a"), *u = f.Local("u"), *r = f.Global("r");
    CgVariableCvm* tDef;
    f.forest.AddRoot(f.Assign(t, f.Constant(), &tDef));
    CgCallSite site;
    site.resultLocations = f.Set({t});
    site.accessLocations = f.Set({a});
    auto* call = new CgCallCvm(TinyFunction::kInt, nullptr, nullptr, nullptr, site, new CgCvm(38, TinyFunction::kInt), nullptr);
    f.forest.AddRoot(f.Root(call));
    f.forest.Enter(nullptr, GeRcPtr<GeRcObjectShare>(new CgInlineContext({}, {u})));
    f.forest.AddRoot(f.Assign(r, f.Read(t)));

    CgLocationBits used, defined, killed;
    f.forest.BuildControlFlow();
    CgBlockUseScan(*f.forest.Blocks()[0], &f, used, defined, killed);
    EXPECT_EQ(used[0], (1u << a->TableIndex()) | (1u << u->TableIndex()) | (1u << t->TableIndex()));
    EXPECT_EQ(killed[0], (1u << t->TableIndex()) | (1u << r->TableIndex()));
    EXPECT_TRUE(defined[0] & (1u << a->TableIndex()));

    CgComputeLiveLocations(f.forest, f, f.Count(), StaysLive);
    EXPECT_EQ(f.Names(f.forest.Blocks()[0]->live), Names({"a", "u"}));
    // The call overwrites t, so the first definition's value dies there.
    EXPECT_TRUE(tDef->FlagA());
}

}  // namespace
