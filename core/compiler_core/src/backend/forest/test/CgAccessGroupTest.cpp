#include <gtest/gtest.h>

#include "core/compiler_core/src/backend/forest/CgAccessGroup.h"
#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"
#include "core/compiler_core/src/backend/forest/test/LivenessTestSupport.h"

namespace {

constexpr std::int32_t kInt = TinyFunction::kInt;

// The generic cost: one unit per node in both halves, addresses of variables and plain loads
// and stores free; `loadWeight` makes a plain load cost that much in the first half only.
CgAccessGroup::TreeCost NodeCount(std::uint16_t loadWeight = 0) {
    return [loadWeight](const CgCvm* top) {
        std::function<std::uint32_t(const CgCvm*)> cost = [&](const CgCvm* n) -> std::uint32_t {
            if (!n) return 0;
            std::uint32_t own = 0x00010001u;
            if (n->Kind() == 39 || n->Kind() == 42 || n->Kind() == 48) own = 0;
            if (n->Kind() == 47) own = loadWeight;
            const std::uint32_t a = cost(n->Op1()), b = cost(n->Op2());
            const std::uint32_t low = (own + a + b) & 0xFFFFu;
            const std::uint32_t high = ((own >> 16) + (a >> 16) + (b >> 16)) & 0xFFFFu;
            return low | high << 16;
        };
        return cost(top);
    };
}

struct Fixture {
    TinyFunction f;
    CgCvmFactory factory{f.forest, TinyFunction::kVoid, {}};
    CgVariableLocation* p = f.Local("p");

    // An indirect read through p, under a statement: p->x + 1.
    CgCvm* ReadStatement(CgCvm** access, CgCvm** second) {
        *second = f.Constant();
        *access = new CgIndCvm(CgAccessGroup::kRead, kInt, 0, f.Set({p}), f.Ref(p), *second);
        return f.Root(f.Plus(*access, f.Constant()));
    }
};

TEST(CgAccessGroup, FormsOfReadsAndWritesSwitchInPlace) {
    Fixture x;
    CgCvm *access, *second;
    CgCvm* readRoot = x.ReadStatement(&access, &second);
    CgCvm* plus = readRoot->Op1();
    CgCvm* base = access->Op1();
    CgCvm* value = x.f.Constant();
    auto* write = new CgIndCvm(CgAccessGroup::kWrite, kInt, 0, x.f.Set({x.p}), x.f.Ref(x.p), value);
    CgCvm* writeRoot = x.f.Root(write);
    CgCvm* writeBase = write->Op1();
    x.f.forest.AddRoot(readRoot);
    x.f.forest.AddRoot(writeRoot);

    CgAccessGroup group;
    group.AddRead(access);
    group.AddWrite(write);
    EXPECT_EQ(group.BaseLocation(), x.p);
    EXPECT_EQ(group.FirstWriteSecondOperand(), value);

    group.Prepare(x.factory);
    // Replaced: a plain load of the base stands for the read, a plain store for the write.
    ASSERT_EQ(plus->Op1()->Kind(), BeCvmConstants::kLoad);
    EXPECT_EQ(plus->Op1()->Op1(), base);
    ASSERT_EQ(writeRoot->Op1()->Kind(), BeCvmConstants::kStore);
    EXPECT_TRUE(writeRoot->Op1()->FullStore());
    EXPECT_EQ(writeRoot->Op1()->Op1(), writeBase);
    EXPECT_EQ(writeRoot->Op1()->Op2(), value);
    EXPECT_EQ(group.FirstWriteSecondOperand(), value);
    EXPECT_EQ(group.UsefulReadCount(), 1);

    group.GiveUp();
    // Reduced: the read is its second operand alone; the write has left the tree.
    EXPECT_EQ(plus->Op1(), second);
    EXPECT_EQ(second->Parent(), plus);
    EXPECT_EQ(writeRoot->Op1(), nullptr);
    EXPECT_EQ(group.FirstWriteSecondOperand(), value);
    EXPECT_EQ(group.UsefulReadCount(), 0);

    group.Restore();
    EXPECT_EQ(plus->Op1(), access);
    EXPECT_EQ(access->Op1(), base);
    EXPECT_EQ(access->Op2(), second);
    EXPECT_EQ(access->Parent(), plus);
    EXPECT_EQ(writeRoot->Op1(), write);
    EXPECT_EQ(write->Op1(), writeBase);
    EXPECT_EQ(write->Op2(), value);
}

TEST(CgAccessGroup, BaseFromTheFirstWriteWhenThereAreNoReads) {
    Fixture x;
    CgVariableLocation* q = x.f.Local("q");
    auto* first = new CgIndCvm(CgAccessGroup::kWriteSingle, kInt, 0, nullptr, x.f.Ref(q), x.f.Constant());
    auto* other = new CgIndCvm(CgAccessGroup::kWrite, kInt, 0, nullptr, x.f.Ref(x.p), x.f.Constant());
    x.f.forest.AddRoot(x.f.Root(first));
    x.f.forest.AddRoot(x.f.Root(other));
    CgAccessGroup group;
    EXPECT_EQ(group.BaseLocation(), nullptr);
    group.AddWrite(first);
    group.AddWrite(other);
    EXPECT_EQ(group.BaseLocation(), q);
    EXPECT_TRUE(group.SingleAccess());
    EXPECT_EQ(group.UsefulReadCount(), 0);
}

TEST(CgAccessGroup, BenefitComparesTheReducedAndReplacedTrees) {
    struct Case {
        std::uint16_t loadWeight;
        bool firstHalf;
        bool reduced;       // the read ends reduced for good
        std::int16_t benefit;
    };
    // Reduced tree: statement, plus, two constants = (4, 4). Replaced: statement, plus,
    // constant, load (weight, 0) = (3 + weight, 3).
    const Case cases[] = {
        {0, true, false, 1},
        {0, false, false, 1},
        {5, true, true, 0},    // the load costs more than the second operand: reduced
        {5, false, false, 1},  // ... but not in the half that is asked
        {1, true, false, 0},   // equal costs keep the register
    };
    for (const Case& c : cases) {
        Fixture x;
        CgCvm *access, *second;
        CgCvm* root = x.ReadStatement(&access, &second);
        x.f.forest.AddRoot(root);
        CgAccessGroup group;
        group.AddRead(access);
        group.Prepare(x.factory);
        bool changed = true;
        EXPECT_EQ(group.Benefit(NodeCount(c.loadWeight), c.firstHalf, changed), c.benefit) << c.loadWeight;
        EXPECT_EQ(changed, c.reduced);
        EXPECT_EQ(root->Op1()->Op1() == second, c.reduced);
        EXPECT_TRUE(group.Evaluated());
        EXPECT_EQ(group.RegisterLimit(), static_cast<std::uint16_t>(c.benefit));
        group.Restore();
    }
}

TEST(CgAccessGroup, ReadsOutsideStatementsAndWritesInTheBenefit) {
    Fixture x;
    // A read whose tree has no statement on top counts nothing and stays replaced.
    auto* loose = new CgIndCvm(CgAccessGroup::kRead, kInt, 0, nullptr, x.f.Ref(x.p), x.f.Constant());
    std::unique_ptr<CgCvm> top(x.f.Plus(loose, x.f.Constant()));
    top->LinkParents(nullptr);
    // A write under a statement of one more node costs its whole tree.
    auto* write = new CgIndCvm(CgAccessGroup::kWrite, kInt, 0, nullptr, x.f.Ref(x.p), x.f.Plus(x.f.Constant(), x.f.Constant()));
    x.f.forest.AddRoot(x.f.Root(write));
    CgAccessGroup group;
    group.AddRead(loose);
    group.AddWrite(write);
    group.Prepare(x.factory);
    EXPECT_FALSE(CgAccessGroup::IsStatementRoot(loose));
    bool changed = true;
    // Replaced write tree: statement, store (free), plus, two constants = (4, 4).
    EXPECT_EQ(group.Benefit(NodeCount(), true, changed), -4);
    EXPECT_FALSE(changed);
    EXPECT_EQ(top->Op1()->Kind(), BeCvmConstants::kLoad);
    group.Restore();
}

}  // namespace
