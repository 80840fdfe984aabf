// The optimizer's structures on hand-built trees: node edits and counts, root lists, switch
// tables, block trees, constant folding, the control-flow graph and the debug statements.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/ir/DiCallPoint.h"
#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/optimizer/GoBlockTree.h"
#include "core/compiler_core/src/optimizer/GoCanonicalize.h"
#include "core/compiler_core/src/optimizer/GoCanonicalizeImpl.h"
#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCtrlFlow.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapterQuery.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/optimizer/GoTargetControl.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoLiveness.h"
#include "core/compiler_core/src/ir/GoScope.h"
#include "core/compiler_core/src/optimizer/GoTreeDump.h"
#include "core/compiler_core/test/PaTypeTestSupport.h"

namespace {

using namespace patest;
using C = GoCvmConstants;

// The widths set here decide how constants wrap in the folding tests: int is 16 bits wide,
// unsigned char 8. SetUp registers the addresses of these objects, so they need static storage and
// must not become locals of the fixture.
const SsIntegralType s8(8, true), u8(8, false), s16(16, true), u16(16, false);

class GoStructures : public TypeModelTest {
protected:
    // Builds the four integer types anew for each test, after the base fixture has set itself up.
    // A type is created first, then mapped to its number and its SsIntegralType, and only then
    // related to its partner of the other signedness.
    void SetUp() override {
        TypeModelTest::SetUp();
        // The size passed on is in bytes, so 16 bits give 2. The parst numbers 1 to 4 must stay
        // distinct, as each identifies one type; the counting-loop test reads the number back
        // through ParstType() to register an operation for unsigned char.
        const auto integer = [&](fe::IntegerKind kind, const SsIntegralType& ss, std::uint16_t parst) {
            PaIntegerType* t = H(r_.Int(kind, ss.BitCount() / 8, 1))->AsIntegerType();
            PaTypeToOther::Instance().InsertInteger(t, parst, &ss);
            return t;
        };
        schar_ = integer(fe::IntegerKind::SignedChar, s8, 1);
        uchar_ = integer(fe::IntegerKind::UnsignedChar, u8, 2);
        int_ = integer(fe::IntegerKind::Int, s16, 3);
        uint_ = integer(fe::IntegerKind::UnsignedInt, u16, 4);
        // Each pair is entered twice, once under each member, always with the signed type before
        // the unsigned one. Entering it under one member only would leave the other without its
        // relation.
        PaIntegerType::InsertRelation(schar_, schar_, uchar_);
        PaIntegerType::InsertRelation(uchar_, schar_, uchar_);
        PaIntegerType::InsertRelation(int_, int_, uint_);
        PaIntegerType::InsertRelation(uint_, int_, uint_);
    }
    // Without a type the constant is an int, which is why most expected dumps end in ":int". The
    // node comes back unattached: either a tree takes it over or the caller has to delete it.
    GoConstCvm* Int(std::int64_t value, PaType* type = nullptr) {
        return GoMakerBase::MakeInt(value, type != nullptr ? type : int_);
    }
    // Runs the call and returns the text of the internal error it raises. Trailing newlines are
    // cut so that the expected texts can be written without them; the empty check comes first
    // because back() on an empty string is undefined.
    std::string InternalErrorText(const std::function<void()>& call) {
        std::string text = InternalError(call);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // These are set by SetUp rather than by the constructor, so a member initializer of a derived
    // fixture would still see null.
    PaIntegerType* schar_ = nullptr;
    PaIntegerType* uchar_ = nullptr;
    PaIntegerType* int_ = nullptr;
    PaIntegerType* uint_ = nullptr;
};

// A node counts itself and its operands: a constant is 1 and an add of two constants is 3. A
// return-value root adds one for itself and gives 4, while an expression statement adds nothing
// and stays at 3.
TEST_F(GoStructures, NodeCountsAndTreeEdits) {
    auto* sum = new GoExprConcreteCvm(C::kAdd, int_, Int(1), Int(2));
    EXPECT_EQ(sum->Op1()->NodeCount(), 1);
    EXPECT_EQ(sum->NodeCount(), 3);
    GoRootExprConcreteCvm value(C::kReturnValue, sum);
    EXPECT_EQ(value.NodeCount(), 4);
    GoRootExprConcreteCvm statement(C::kExpressionStatement, new GoExprConcreteCvm(C::kAdd, int_, Int(1), Int(2)));
    EXPECT_EQ(statement.NodeCount(), 3);

    // ReplaceBy hands back the replaced subtree whole; Swap exchanges two parents' operands.
    GoCvm* old = sum->Op1()->ReplaceBy(Int(7));
    EXPECT_EQ(GoDumpExpression(sum), "add(7:int, 2:int)");
    EXPECT_FALSE(old->IsAttached());
    // The replaced constant belongs to no tree any more, so the test has to free it.
    delete old;
    auto* other = new GoExprConcreteCvm(C::kSubtract, int_, Int(3), Int(4));
    GoRootExprConcreteCvm holder(C::kExpressionStatement, other);
    // The operands change places between two separate trees: the 2 moves from the add to the left
    // of the subtraction and the 3 comes back in its place. Nothing is copied or freed.
    sum->Op2()->Swap(other->Op1());
    EXPECT_EQ(GoDumpExpression(sum), "add(7:int, 3:int)");
    EXPECT_EQ(GoDumpExpression(other), "sub(2:int, 4:int)");

    // A zero of any type matches 0; 1 matches only an integer constant.
    EXPECT_NE(sum->Op1()->AsConstValue(7), nullptr);
    EXPECT_EQ(sum->Op1()->AsConstValue(0), nullptr);
    // A misplaced operand is refused with an internal error that names the class: position 1 on
    // this add and position 2 on a root.
    EXPECT_EQ(InternalErrorText([&] { sum->PasteChild(Int(9), 1); }), "[GoExprCvm::PasteChild]: Illegal argument");
    EXPECT_EQ(InternalErrorText([&] { value.PasteChild(Int(9), 2); }), "[GoRootCvm::PasteChild]: Illegal argument");
}

TEST_F(GoStructures, ANewOperationLeavesTheNodesClassesAsTheyWere) {
    // Declared before the nodes because locals are destroyed in reverse order: the goto in the
    // vector refers to this label, which therefore has to outlive it.
    GoLabelCvm label;
    // The positions matter, since the checks after the loop pick nodes by index: 2 is the
    // comparison, 3 the goto and 4 the inline-call sync.
    std::vector<std::unique_ptr<GoCvm>> nodes;
    nodes.emplace_back(Int(1));
    nodes.emplace_back(new GoExprConcreteCvm(C::kAdd, int_, Int(1), Int(2)));
    nodes.emplace_back(new GoCmpCvm(C::kEqual, int_, Int(1), Int(2)));
    nodes.emplace_back(new GoJumpCvm(C::kGoto, &label, nullptr));
    nodes.emplace_back(new GoSyncInlineCallCvm(nullptr, nullptr));
    // Operations from the lowest the passes use to the highest a node can hold, and below.
    const int operations[] = {0, C::kAdd, C::kAny - 1, C::kAny, 255, 32767, -1, -32768};
    // Each node takes every operation in turn, including both ends of the signed 16-bit range, and
    // must return it unchanged. A node that packs operation and class bits together would fail
    // here if a negative operation spilled its sign into the class bits.
    for (const std::unique_ptr<GoCvm>& node : nodes) {
        const std::uint64_t classes = node->Classes();
        const int original = node->Operation();
        for (int op : operations) {
            node->SetOperation(op);
            EXPECT_EQ(node->Operation(), op);
            EXPECT_EQ(node->Classes(), classes) << "operation " << op;
        }
        // The original operation goes back because the downcasts below depend on it:
        // AsJump(C::kGoto) on node 3 succeeds only while that node is a goto again.
        node->SetOperation(original);
        EXPECT_EQ(node->Classes(), classes);
    }
    // The downcasts that take an operation compare it with the node's own.
    GoCvm* cmp = nodes[2].get();
    EXPECT_NE(cmp->AsCmp(C::kEqual), nullptr);
    EXPECT_EQ(cmp->AsCmp(C::kAdd), nullptr);
    EXPECT_NE(cmp->AsBinaryExpr(), nullptr);
    EXPECT_EQ(cmp->AsRoot(), nullptr);
    // Only the operation changes here, yet AsCmp(C::kAdd), which gave null just above, now
    // succeeds. Being a comparison is a matter of the node's class, not of its operation.
    cmp->SetOperation(C::kAdd);
    EXPECT_NE(cmp->AsCmp(C::kAdd), nullptr);
    EXPECT_NE(nodes[4]->AsSync(), nullptr);
    EXPECT_NE(nodes[4]->AsSyncInlineCall(), nullptr);
    EXPECT_NE(nodes[3]->AsJump(C::kGoto), nullptr);
}

TEST_F(GoStructures, RootListsAppendDeleteAndRefuseLinkedRoots) {
    GoCvmList list;
    auto* a = new GoRootConcreteCvm(C::kReturn);
    auto* b = new GoLabelCvm();
    list.AddLast(a);
    EXPECT_EQ(list.Head(), a);
    list.AddLast(b);
    EXPECT_EQ(list.Last(), b);
    // End() can be stepped back to reach the last root; the inlined-region test below uses the
    // same step to find the continuation.
    GoCvmList::Iterator end = list.End();
    --end;
    EXPECT_EQ(*end, b);
    // A root can be in a list only once. The refused call leaves the list as it was: deleting the
    // first root afterwards makes b the head, with no second a behind it.
    EXPECT_EQ(InternalErrorText([&] { list.AddLast(a); }), "[GoCvmList::Insert]: CVM already inserted");
    GoCvmList::Iterator first = list.Begin();
    list.Delete(first);
    EXPECT_EQ(list.Head(), b);
    GoCvmList::Iterator only = list.Begin();
    list.Delete(only);
    EXPECT_TRUE(list.IsEmpty());
}

// An inlined region in one statement list: its begin, a sync of the inlined body and the
// continuation where the caller goes on. Deleting one of them never frees a node that a list
// still holds.
TEST_F(GoStructures, InlinedRegionsLeaveListedSyncsToTheirList) {
    // One continued statement serves all three regions below. It marks the continuation: the
    // region's other sync is built with a null statement, and ContinuationSync() returns the sync
    // that carries this one.
    DiStatement* body = DiStatement::Continue(new DiSimpleStatement(kDiExpression, DiSourceRange()));
    struct Region {
        GoCvmList list;
        GoSyncInlineCallCvm* begin;
        GoSyncConcreteCvm* member;
        GoSyncConcreteCvm* continuation;
        // The begin has to exist first, because the other two syncs are constructed with it and
        // are known to it from then on. They are listed in the order begin, member, continuation,
        // which the checks on Head() and Last() rely on.
        explicit Region(DiStatement* continued) {
            begin = new GoSyncInlineCallCvm(nullptr, nullptr);
            member = new GoSyncConcreteCvm(nullptr, begin);
            continuation = new GoSyncConcreteCvm(continued, begin);
            list.AddLast(begin);
            list.AddLast(member);
            list.AddLast(continuation);
        }
    };
    {
        Region r(body);
        EXPECT_EQ(r.begin->ContinuationSync(), r.continuation);
        EXPECT_EQ(r.begin->Syncs().count(r.member), 1u);
        // The list holds the begin and also the two syncs that the begin knows, so clearing must
        // free each of the three once, whichever of them goes first.
        r.list.Clear();
        EXPECT_TRUE(r.list.IsEmpty());
    }
    {
        Region r(body);
        // This takes out the begin and the continuation and keeps the member as the only root. The
        // member's link to its inline call is cleared too, as it would otherwise point to a freed
        // node.
        r.list.RemoveInlineSyncs();
        ASSERT_EQ(r.list.Head(), r.member);
        EXPECT_EQ(r.list.Last(), r.member);
        EXPECT_EQ(r.member->InlineCall(), nullptr);
    }
    {
        Region r(body);
        GoCvmList::Iterator last = r.list.End();
        --last;
        // Deleting the continuation also clears the begin's pointer to it, while the member keeps
        // its link to the begin.
        r.list.Delete(last);
        EXPECT_EQ(r.list.Last(), r.member);
        EXPECT_EQ(r.begin->ContinuationSync(), nullptr);
        EXPECT_EQ(r.member->InlineCall(), r.begin);
        // A region's begin that no list holds takes its unlisted syncs with it.
        r.list.Remove(r.member);
        // Remove only unlinks, whereas Delete also frees, so the begin and the member are both
        // still alive here. Deleting the begin frees the member too; a separate delete of the
        // member would free it twice.
        r.list.Remove(r.begin);
        delete r.begin;
        EXPECT_TRUE(r.list.IsEmpty());
    }
}

// Dependent loads and stores in one statement list: `sync; stores...; x = l1 + l2`.
struct DependentFixture {
    // The list holds the statements and their trees. The pointers below only refer into them and
    // dangle once the node they name has been removed.
    GoCvmList list;
    std::vector<GoDependentStoreCvm*> stores;
    GoDependentLoadCvm* l1 = nullptr;
    GoDependentLoadCvm* l2 = nullptr;
    GoExprCvm* sum = nullptr;

    // Links every store with every load. The stores and l1 have the operands 100 and 7, l2 has 100
    // and 8, so a dump shows which load has turned back into its second operand: l1 becomes 7 and
    // l2 becomes 8.
    DependentFixture(PaType* type, std::vector<int> storeOperations, bool twoLoads) {
        // This sync counts as one of the statements in Roots(), so a fixture with two stores
        // starts at 4: the sync, the two stores and the sum.
        list.AddLast(new GoSyncConcreteCvm(nullptr, nullptr));
        for (int operation : storeOperations) {
            stores.push_back(new GoDependentStoreCvm(operation, GoMakerBase::MakeInt(100, type),
                                                     GoMakerBase::MakeInt(7, type)));
            list.AddLast(new GoRootExprConcreteCvm(C::kExpressionStatement, stores.back()));
        }
        l1 = new GoDependentLoadCvm(C::kDependentLoad, GoMakerBase::MakeInt(100, type), GoMakerBase::MakeInt(7, type));
        l2 = twoLoads ? new GoDependentLoadCvm(C::kDependentLoad, GoMakerBase::MakeInt(100, type),
                                               GoMakerBase::MakeInt(8, type))
                      : nullptr;
        // With a single load the right operand is the constant 1, which gives dumps such as
        // "add(7:int, 1:int)".
        sum = new GoExprConcreteCvm(C::kAdd, type, l1,
                                    l2 != nullptr ? static_cast<GoExprCvm*>(l2) : GoMakerBase::MakeInt(1, type));
        list.AddLast(new GoRootExprConcreteCvm(C::kExpressionStatement, sum));
        for (GoDependentStoreCvm* store : stores) {
            // A link has two halves, one kept by the load and one by the store, and both must be
            // entered. l2 is null in the one-load form and is skipped.
            for (GoDependentLoadCvm* load : {l1, l2}) {
                if (load != nullptr) {
                    load->AddStore(store);
                    store->AddLoad(load);
                }
            }
        }
    }
    // The statements that still hold something (a removed store leaves its statement empty).
    int Roots() const {
        int count = 0;
        // The conditional covers the whole "or", so each root adds 1 or 0. A sync is counted by
        // its class because it has no operand; any other root counts only while its first operand
        // is there.
        for (GoCvmList::Iterator i = list.Begin(); i != list.End(); ++i)
            count += (*i)->AsSync() != nullptr || (*i)->Op1() != nullptr ? 1 : 0;
        return count;
    }
};

// At namespace scope, so the observer can count without a capture. Its address also serves as the
// non-null context in the loop below, where only being non-null matters.
int removalsSeen = 0;

TEST_F(GoStructures, DependentLinksComeDownOnBothSides) {
    // The observer is set on the class, not on one store, so it stays in force after this test
    // unless it is taken back; the last line of the test does that.
    GoDependentStoreCvm::SetRemovalObserver([](GoDependentStoreCvm*, const void*) { ++removalsSeen; });
    removalsSeen = 0;
    {
        // A plain store needs two loads: losing one takes the store, its statement and the
        // other load with it; the loads give their places back to the reads they replaced.
        DependentFixture f(int_, {C::kDependentStore}, true);
        // ReplaceBy first puts the 5 into the sum and hands back the load; deleting that load then
        // brings the links down. The store goes, l2 turns back into its 8, and of the three
        // statements the sync and the sum are left.
        delete f.l1->ReplaceBy(Int(5));
        EXPECT_EQ(GoDumpExpression(f.sum), "add(5:int, 8:int)");
        EXPECT_EQ(f.Roots(), 2);
        EXPECT_EQ(removalsSeen, 1);
    }
    {
        // Any other store stays while one load is left.
        DependentFixture f(int_, {86}, true);
        // The same step with operation 86 keeps the store, so all three statements remain. The
        // link between the store and l2 must still be intact on both sides.
        delete f.l1->ReplaceBy(Int(5));
        EXPECT_EQ(f.Roots(), 3);
        ASSERT_EQ(f.stores[0]->Loads().size(), 1u);
        EXPECT_EQ(f.stores[0]->Loads()[0], f.l2);
        EXPECT_EQ(f.l2->Stores().size(), 1u);
    }
    for (const void* context : {static_cast<const void*>(&removalsSeen), static_cast<const void*>(nullptr)}) {
        // A load fed by two stores: removing one store reverts the load, and the other store,
        // left without loads, removes itself too (with a context at once, without one through
        // the load's destructor).
        removalsSeen = 0;
        DependentFixture f(int_, {86, 86}, false);
        // Only the first store is removed by hand; the second follows because its one load is
        // gone. The observer therefore sees two removals, and the four statements shrink to the
        // sync and the sum.
        f.stores[0]->Remove(true, context);
        EXPECT_EQ(GoDumpExpression(f.sum), "add(7:int, 1:int)");
        EXPECT_EQ(f.Roots(), 2);
        EXPECT_EQ(removalsSeen, 2);
    }
    {
        DependentFixture f(int_, {86, 86}, false);
        // This store has the right operation but was linked to no load. Both refusals have to come
        // before any link is touched, so all four statements are still there afterwards.
        GoDependentStoreCvm stranger(86, Int(1), Int(2));
        EXPECT_EQ(InternalErrorText([&] { f.l1->RemoveDependentLoad(&stranger, nullptr); }),
                  "[GoDependentLoadCvm::RemoveDependentLoad]: Not my store");
        GoDependentLoadCvm strangerLoad(C::kDependentLoad, Int(1), Int(2));
        EXPECT_EQ(InternalErrorText([&] { f.stores[0]->RemoveDependentLoad(&strangerLoad, nullptr); }),
                  "[GoDependentStoreCvm::RemoveDependentLoad]: Load not found");
        EXPECT_EQ(f.Roots(), 4);
    }
    GoDependentStoreCvm::SetRemovalObserver(nullptr);
}

TEST_F(GoStructures, DependentLoadsCompareByStoresAndShareTheirUse) {
    DependentFixture f(int_, {86, 86}, true);
    // Same operands and the same stores, added in the other order: equal.
    GoDependentLoadCvm other(C::kDependentLoad, Int(100), Int(7));
    for (auto store = f.stores.rbegin(); store != f.stores.rend(); ++store) {
        other.AddStore(*store);
        (*store)->AddLoad(&other);
    }
    EXPECT_TRUE(f.l1->IsSame(&other, true));
    // l2 is fed by the same two stores but has 8 instead of 7 as its second operand, so equal
    // stores alone do not make two loads the same.
    EXPECT_FALSE(f.l2->IsSame(&other, true));
    // A copy made through a maker is fed by the same stores.
    GoSimpleMaker maker(static_cast<GoFunctionOptimizer*>(nullptr));
    std::unique_ptr<GoCvm> copy(f.l1->Accept(maker));
    EXPECT_TRUE(f.l1->IsSame(copy.get(), true));
    // The four loads are l1, l2, other and the copy. The count shows that the maker entered the
    // copy on the store's side as well.
    EXPECT_EQ(f.stores[1]->Loads().size(), 4u);

    EXPECT_FALSE(f.stores[0]->IsUsed());
    EXPECT_FALSE(f.l1->IsUsed());
    // One call on one load is enough: the mark reaches the stores that feed it and, through them,
    // every other load of those stores, such as l1 and other.
    f.l2->SetUsed();
    EXPECT_TRUE(f.stores[0]->IsUsed());
    EXPECT_TRUE(f.l1->Used());
    EXPECT_TRUE(other.IsUsed());
}

TEST_F(GoStructures, SwitchTablesKeepValueAndInsertionOrder) {
    // The labels come before the switch, so they outlive it; its cases hold references to them.
    GoLabelCvm defaultLabel, one, two;
    GoSwitchCvm s(&defaultLabel, Int(0));
    for (int v : {3, 1, 2, 2})
        s.AddCase(SsValue(int_->SsType(), v), v == 1 ? &one : &two);
    std::string ring, inserted;
    // The table's NextCase walks in ascending order of value, while the case's own NextCase, used
    // in the second loop, walks in order of insertion. The duplicate 2 appears in both. Reading
    // the first data byte is enough for values this small.
    for (GoCaseLabel* c = s.Table().FirstCase(); c != nullptr; c = s.Table().NextCase(c))
        ring += std::to_string(c->Value().IsNegative() ? -1 : static_cast<int>(c->Value().Data()[0])) + " ";
    for (GoCaseLabel* c = s.Table().FirstInserted(); c != nullptr; c = c->NextCase())
        inserted += std::to_string(static_cast<int>(c->Value().Data()[0])) + " ";
    EXPECT_EQ(ring, "1 2 2 3 ");
    EXPECT_EQ(inserted, "3 1 2 2 ");
    // Each case holds one reference to its target, duplicates included: the value 1 goes to one,
    // and 3, 2 and 2 go to two.
    EXPECT_EQ(one.References().Count(), 1);
    EXPECT_EQ(two.References().Count(), 3);
    EXPECT_EQ(FindCaseTarget(s.Table(), SsValue(int_->SsType(), 2)), &two);
    // A value without a case, here 5, leads to the default label.
    EXPECT_EQ(FindCaseTarget(s.Table(), SsValue(int_->SsType(), 5)), &defaultLabel);
}

TEST_F(GoStructures, NarrowingASwitchDropsTheCasesTheNewTypeCannotHold) {
    GoLabelCvm defaultLabel, target;
    GoSwitchCvm s(&defaultLabel, Int(0, uint_));
    for (int v : {0x007F, 0x0080, 0xFF80, 0x01FF})
        s.AddCase(SsValue(uint_->SsType(), v), &target);
    // Four cases go in and two remain. 0x007F stays 127. 0x0080 and 0xFF80 share the low byte
    // 0x80, which is -128 in 8 signed bits, but only 0xFF80 is -128 extended to 16 bits, and just
    // one -128 remains. 0x01FF would be cut to -1 and is dropped.
    s.Table().ChangeType(schar_);
    std::string values;
    for (GoCaseLabel* c = s.Table().FirstInserted(); c != nullptr; c = c->NextCase()) {
        char text[80] = {};
        c->Value().ToDecimalString(text, sizeof text);
        values += std::string(text) + " ";
    }
    EXPECT_EQ(values, "127 -128 ");
    // The value ring is in ascending order of the new values, so a lookup of -128 finds it.
    std::string ring;
    for (GoCaseLabel* c = s.Table().FirstCase(); c != nullptr; c = s.Table().NextCase(c)) {
        char text[80] = {};
        c->Value().ToDecimalString(text, sizeof text);
        ring += std::string(text) + " ";
    }
    EXPECT_EQ(ring, "-128 127 ");
    EXPECT_EQ(FindCaseTarget(s.Table(), SsValue(schar_->SsType(), -128)), &target);
    // The dropped cases have given up their references to the target, leaving 2 of the original 4.
    EXPECT_EQ(target.References().Count(), 2);
    GoLabelCvm alone;
    GoSwitchCvm all(&alone, Int(0));
    // A case that goes where the default goes has no effect of its own, so RemoveCasesToDefault()
    // takes it out and returns true to report a change.
    all.AddCase(SsValue(int_->SsType(), 1), &alone);
    EXPECT_TRUE(all.Table().RemoveCasesToDefault());
    EXPECT_EQ(all.Table().CaseCount(), 0);
}

TEST_F(GoStructures, BlockTreesAnswerAncestorsByTheirOrderNumbers) {
    // The tree is root, then a, then b and c as children of a. It is made in steps whose order
    // counts: set every parent, insert every node, then reverse the children of each node that has
    // some. The ancestor queries come only after that.
    auto* root = new GoBlockTree(nullptr, 0);
    auto* a = new GoBlockTree(nullptr, -1);
    auto* b = new GoBlockTree(nullptr, -2);
    auto* c = new GoBlockTree(nullptr, -3);
    a->attach_to_parent(root);
    b->attach_to_parent(a);
    c->attach_to_parent(a);
    for (GoBlockTree* n : {a, b, c})
        n->insert(nullptr);
    for (GoBlockTree* n : {root, a})
        n->ReverseChildren();
    // A node counts as its own ancestor here: the common ancestor of b with itself is b, and of b
    // with its parent a is a.
    EXPECT_EQ(GoBlockTree::CommonAncestor(b, c), a);
    EXPECT_EQ(GoBlockTree::CommonAncestor(b, b), b);
    EXPECT_EQ(GoBlockTree::CommonAncestor(b, a), a);
    EXPECT_TRUE(root->IsAncestorOf(c));
    EXPECT_FALSE(b->IsAncestorOf(c));
    std::vector<GoBlockTree*> post;
    // The walk starts at the first leaf and ends with null after the root, each node coming after
    // its children. b precedes c, the order in which they were inserted.
    for (GoBlockTree* n = root->FirstLeaf(); n != nullptr; n = n->NextPostOrder())
        post.push_back(n);
    EXPECT_EQ(post, (std::vector<GoBlockTree*>{b, c, a, root}));
    // b was inserted in the loop above, so a second insertion is refused, even under the parent it
    // already has.
    EXPECT_EQ(InternalErrorText([&] { b->insert(a); }), "[GoBlockTree::insert child]: Already inserted");
    delete root;
}

TEST_F(GoStructures, FoldingFollowsTheTargetsArithmetic) {
    GoFunctionOptimizer function(nullptr);
    GoConstEval& eval = function.Constants();
    struct Case {
        int operation;
        std::int64_t left, right;
        PaType* type;
        const char* result;
    } cases[] = {
        {C::kDivide, 7, 0, int_, "div(7:int, 0:int)"},      // division by zero is refused
        {C::kAdd, 200, 100, uchar_, "44:unsigned char"},    // an integer overflow still folds
        {C::kLess, 2, 3, int_, "1:int"},
        {C::kEqual, 2, 3, int_, "0:int"},
        {C::kShiftLeft, 1, 15, int_, "-32768:int"},
    };
    // Worked through: 200 + 100 is 300, which leaves 300 - 256 = 44 in 8 bits, and 1 shifted left
    // by 15 is 32768, which reads as -32768 in 16 signed bits. The operands stay owned by l and r,
    // and the result is a separate tree, even for the division that is not folded.
    for (const Case& c : cases) {
        std::unique_ptr<GoExprCvm> l(Int(c.left, c.type)), r(Int(c.right, c.type));
        std::unique_ptr<GoExprCvm> folded(eval.Expression(c.operation, c.type, l.get(), r.get()));
        EXPECT_EQ(GoDumpExpression(folded.get()), c.result) << c.operation;
    }
    std::unique_ptr<GoExprCvm> five(Int(5)), one(Int(1));
    // The node serves as its own value number, simply a pointer that is easy to recognize. 5 * 1
    // has the value of 5, so the new node must carry the same number although it is a different
    // object.
    five->SetValueNumber(five.get());
    std::unique_ptr<GoExprCvm> product(eval.Expression(C::kMultiply, int_, five.get(), one.get()));
    EXPECT_EQ(product->ValueNumber(), five.get());
    // The evaluator takes kLess and kEqual but raises an error for kGreater, so a caller has to
    // bring such a comparison into another form first.
    EXPECT_EQ(InternalErrorText([&] { delete eval.Expression(C::kGreater, int_, five.get(), one.get()); }),
              "[GoConstEval::Expression]: bad operator");
    // Only an exact power of two has a logarithm here: 0 and 6 give -1, and 0x80000000, which is 2
    // to the 31st, gives 31.
    EXPECT_EQ(GoLog2(0), -1);
    EXPECT_EQ(GoLog2(6), -1);
    EXPECT_EQ(GoLog2(0x80000000u), 31);
    // The width counts one bits that run without a gap from bit 0. 0xFF has eight; 0xFE has bit 0
    // clear and gives 0, meaning that it is no such mask.
    EXPECT_EQ(GoMaskWidth(0xFF), 8);
    EXPECT_EQ(GoMaskWidth(0xFE), 0);
    EXPECT_EQ(GoMaskWidth(0xFFFFFFFFu), 32);
    EXPECT_EQ(GoOperationToBe(35), 34);
    EXPECT_EQ(GoOperationToBe(84), 86);
    EXPECT_EQ(InternalErrorText([] { GoOperationToBe(82); }), "[CoreUtil/General]: Illegal CVM (82)");
}

TEST_F(GoStructures, ASignExtensionFoldsFromTheFieldsWidth) {
    GoFunctionOptimizer function(nullptr);
    GoCanonicalize pass(function, nullptr);
    GoCanonicalizeImpl impl(function.Constants(), function.Maker(), nullptr, pass);
    // The bits 1101 of a 4-bit field are -3, not 13.
    GoExprCvm* extended = impl.CheckConstant(GoMakerBase::CreateBit(C::kSignExtend, int_, 0, 4, Int(13), nullptr, nullptr), C::kAny);
    EXPECT_EQ(GoDumpExpression(extended), "-3:int");
    delete extended;
    // 3 + x puts the constant right; x - 5 adds -5; x & 0 is 0.
    GoVarAddrCvm* x = function.Maker().MakeTemporary(int_);
    // Builds a new tree on each call, because every result is deleted together with its operands.
    // All the trees refer to the one variable behind x, so x is deleted last.
    auto load = [&] { return GoMakerBase::MakeLoad(int_, new GoVarAddrCvm(C::kAutoAddress, x->Variable(), x->Type()), nullptr); };
    // The remaining rows: 0 - x becomes a negation, and x & -1 and x << 0 give back x itself
    // without an operation around it.
    const struct {
        int operation;
        bool constantLeft;
        std::int64_t constant;
        const char* result;
    } cases[] = {
        {C::kAdd, true, 3, "add(load:int(&t1), 3:int)"},
        {C::kSubtract, false, 5, "add(load:int(&t1), -5:int)"},
        {C::kSubtract, true, 0, "neg(load:int(&t1))"},
        {C::kAnd, false, 0, "0:int"},
        {C::kAnd, false, -1, "load:int(&t1)"},
        {C::kShiftLeft, false, 0, "load:int(&t1)"},
    };
    for (const auto& c : cases) {
        // The flag decides which side holds the constant. The casts give both branches of the
        // conditional one pointer type.
        GoExprCvm* l = c.constantLeft ? static_cast<GoExprCvm*>(Int(c.constant)) : load();
        GoExprCvm* r = c.constantLeft ? load() : static_cast<GoExprCvm*>(Int(c.constant));
        GoExprCvm* result = impl.CheckConstant(new GoExprConcreteCvm(c.operation, int_, l, r), C::kAny);
        EXPECT_EQ(GoDumpExpression(result), c.result);
        delete result;
    }
    delete x;
}

TEST_F(GoStructures, TheGraphHasASeparateEntryBlockAndOneExitBlock) {
    GoFunctionOptimizer function(nullptr);
    GoCvmList& roots = function.Roots();
    auto* skip = new GoLabelCvm();
    roots.AddLast(function.Maker().MakeEnter(0));
    roots.AddLast(new GoJumpCvm(C::kJumpIfTrue, skip, new GoCmpCvm(C::kEqual, int_, Int(1), Int(2))));
    roots.AddLast(new GoRootExprConcreteCvm(C::kExpressionStatement, Int(4)));
    roots.AddLast(new GoRootConcreteCvm(C::kReturn));
    roots.AddLast(new GoRootExprConcreteCvm(C::kExpressionStatement, Int(5)));  // never runs
    roots.AddLast(skip);
    roots.AddLast(new GoRootConcreteCvm(C::kReturn));
    GoCtrlFlow flow(&function.Maker());
    // Build() takes the statements out of the list, so roots is empty afterwards, and returns the
    // exit block it has made.
    GoBasicBlock* exit = flow.Build(roots);
    EXPECT_TRUE(roots.IsEmpty());
    int blocks = 0;
    for (GoBasicBlock* b = flow.FirstBlock(); b != nullptr; b = b->LayoutNext())
        ++blocks;
    // entry [enter, if, goto], [label, 4, goto exit], [skip, goto exit], exit [label, return].
    EXPECT_EQ(blocks, 4);
    // The entry block ends in the conditional jump and thus has two successors. Nothing leads back
    // to it.
    EXPECT_EQ(flow.FirstBlock()->PredecessorCount(), 0);
    EXPECT_EQ(flow.FirstBlock()->Successors(), 2);
    // Both returns have become jumps to the one exit block, so it has two predecessors and is the
    // only block that still ends in a return.
    EXPECT_EQ(exit->PredecessorCount(), 2);
    EXPECT_EQ(GoDumpRoots(exit->Statements()), "  L1:\n  return\n");
    // Dominators can be asked for only after these two updates, made in this order. The exit can
    // be reached through either arm of the branch, so neither arm dominates it and its immediate
    // dominator is the entry block.
    flow.UpdateOrder();
    flow.UpdateTrees();
    EXPECT_EQ(exit->ImmediateDominator(), flow.FirstBlock());
    EXPECT_TRUE(flow.FirstBlock()->Dominates(exit));
}

TEST_F(GoStructures, DebugStatementsDeriveWithoutChangingTheirSources) {
    DiSimpleStatement a(kDiExpression, DiSourceRange()), b(kDiIf, DiSourceRange());
    // The compound lists one range for each of its two parts. Both are empty here and print as
    // "[]".
    DiStatement* compound = DiStatement::MakeCompound(&a, &b);
    EXPECT_EQ(compound->RangeCount(), 2);
    std::ostringstream text;
    compound->Print(text);
    EXPECT_EQ(text.str(), "Compound stmt ([],[])");
    DiStatement* once = DiStatement::Continue(&a);
    // Continuing a continuation does not stack up: the text below says "Continuation of" once, not
    // twice.
    DiStatement* twice = DiStatement::Continue(once);
    std::ostringstream continued;
    twice->Print(continued);
    EXPECT_EQ(continued.str(), "Continuation of Expression stmt ([])");
    // The block of a derived statement cannot be set through it; the attempt raises an internal
    // error.
    EXPECT_EQ(InternalErrorText([&] { twice->SetBlock(nullptr); }), "[CoreUtil/General]: Illegal SetBlock()");
    DiCallPoint* call = DiCallPoint::Create(DiSourceRange(), kDiCallDirect, nullptr);
    call->SetStatement(&a);
    // The context stands for one inlining of the call and has the instance number 2. The call
    // point gets its statement first, because the context derives the inlined call's statement
    // from it.
    DiInlineContext context(call, 2);
    DiStatement* clone = context.StatementCloneFor(&b);
    EXPECT_EQ(clone->InlineInstance(), 2);
    // The context remembers its clones, so a second request for b returns the same object.
    // Statements that shared b before inlining therefore still share one after it.
    EXPECT_EQ(context.StatementCloneFor(&b), clone);
    EXPECT_EQ(DiStatement::InlinedCallInstanceNumber(context.InlinedCallStatement()), 2);
}

TEST_F(GoStructures, TheTargetLooksAtTreesThroughAdapters) {
    GoTargetControl control;
    const struct {
        int operation;
        PaType* type;
        // All four nodes have the operands 6 and 2, so the second is a power of two. An unsigned
        // division by 2 is a shift, but a signed one rounds toward zero where an arithmetic shift
        // rounds down: -3 / 2 is -1, while the shift gives -2.
        bool shift;
    } cases[] = {
        {C::kDivide, uint_, true}, {C::kDivide, int_, false}, {C::kMultiply, int_, true}, {C::kAdd, uint_, false}};
    for (const auto& c : cases) {
        GoExprConcreteCvm node(c.operation, c.type, Int(6, c.type), Int(2, c.type));
        EXPECT_EQ(control.CanUseShift(GoCvmAdapter(&node)), c.shift) << c.operation;
    }
    GoExprConcreteCvm widened(C::kConvert, int_, Int(1, schar_), nullptr);
    std::unique_ptr<GoConstCvm> one(Int(1));
    EXPECT_FALSE(control.IsNontrivial(GoCvmAdapter(one.get())));
    // Even a conversion of a constant counts as nontrivial; the bare constant checked just before
    // does not.
    EXPECT_TRUE(control.IsNontrivial(GoCvmAdapter(&widened)));
    GoExprConcreteCvm negation(C::kNegate, int_, Int(1), nullptr);
    GoCvmAdapter second;
    // A negation has one operand. Asking for the second raises an error instead of returning an
    // empty adapter, so a caller has to know the kind of operation first.
    EXPECT_EQ(InternalErrorText([&] { GoCvmAdapter(&negation).Op2(second); }), "[GoCvmAdapter::Op2]: no op2");
    GoPhiCvm phi(nullptr, int_);
    EXPECT_EQ(InternalErrorText([&] { GoCvmAdapter(&phi).Operation(); }), "[CoreUtil/General]: Illegal CVM (82)");
    // The phi was built with int_, yet its adapter reports no type. Code that reads types through
    // adapters has to expect null here.
    EXPECT_EQ(GoCvmAdapter(&phi).Type(), nullptr);
}

TEST_F(GoStructures, DeadVariablesAreWrittenBeforeBeingReadOnEveryPath) {
    GoFunctionOptimizer function(nullptr);
    GoVarTab& variables = function.Variables();
    // Element 0 stays null so that the indices match the names t1 to t4 used in the comment below.
    GoVar* t[5] = {nullptr};
    for (int i = 1; i <= 4; ++i)
        t[i] = variables.CreateTemporary(int_);
    auto address = [&](int i) { return new GoVarAddrCvm(C::kAutoAddress, t[i], nullptr); };
    auto store = [&](int i, GoExprCvm* value) {
        return new GoRootExprConcreteCvm(C::kExpressionStatement,
                                         new GoIndExprConcreteCvm(C::kStore, int_, address(i), value, nullptr));
    };
    auto load = [&](int i) { return new GoIndExprConcreteCvm(C::kLoad, int_, address(i), nullptr, nullptr); };
    // entry: t1 = 1; t2 = 1; if (1 == 2) goto L;   B: t3 = t1; t2 = 7;   L: t4 = t2;   return
    auto* other = new GoLabelCvm();
    auto* entry = function.Maker().MakeEnter(0);
    GoCvmList list;
    list.AddLast(entry);
    // The list type is spelled out because its elements are pointers to different node classes,
    // from which no common type could be deduced. They are built from left to right, in program
    // order.
    for (GoRootCvm* root : std::initializer_list<GoRootCvm*>{
             store(1, Int(1)), store(2, Int(1)),
             new GoJumpCvm(C::kJumpIfTrue, other, new GoCmpCvm(C::kEqual, int_, Int(1), Int(2))),
             store(3, load(1)), store(2, Int(7)), other, store(4, load(2)), new GoRootConcreteCvm(C::kReturn)})
        list.AddLast(root);
    // Release() hands the statements over to the function. The graph has to be built after this
    // and before the liveness queries, which are asked by block.
    function.Configure(list.Release(), {}, GoOptimizeOptions(9, true, GoTransformFlags()), 0);
    function.BuildControlFlow();
    GoLiveness& liveness = function.Liveness();
    // t3 and t4 are stored once and never read elsewhere: they need no number.
    EXPECT_TRUE(t[1]->IsNumbered() && t[2]->IsNumbered());
    EXPECT_FALSE(t[3]->IsNumbered() || t[4]->IsNumbered());
    GoBasicBlock* first = function.Flow()->FirstBlock();
    GoBasicBlock* b = first->LayoutNext();
    GoBasicBlock* l = b->LayoutNext();
    // This makes sure that the layout is entry, B, L before the queries rely on it; with another
    // order b and l would name the wrong blocks.
    ASSERT_EQ(l->LeadingLabel(), other);
    // B writes t2 before reading it; L reads it, so t2 lives on from the entry block.
    EXPECT_TRUE(liveness.IsDeadIn(b, t[2]));
    EXPECT_FALSE(liveness.IsDeadIn(b, t[1]));
    EXPECT_FALSE(liveness.IsDeadIn(l, t[2]));
    // On leaving the entry block both are alive, by different paths: t2 is read in L when the jump
    // is taken, and t1 is read in B when it is not.
    EXPECT_FALSE(liveness.IsDeadOut(first, t[2]));
    EXPECT_FALSE(liveness.IsDeadOut(first, t[1]));
    // Nothing after the function reads its temporaries; an unnumbered one is always dead.
    EXPECT_TRUE(liveness.IsDeadOut(l, t[2]));
    EXPECT_TRUE(liveness.IsDeadIn(b, t[3]));
    // The whole set holds one bit for each variable number, so it can be asked only about numbered
    // variables. It must agree with the single queries above: t2 is dead on entry to B and t1 is
    // not.
    const GeBitVector deadInB = liveness.DeadIn(b);
    EXPECT_TRUE(deadInB.Test(static_cast<std::uint32_t>(t[2]->Number())));
    EXPECT_FALSE(deadInB.Test(static_cast<std::uint32_t>(t[1]->Number())));
}

TEST_F(GoStructures, InlinedScopeTreesNestUnderTheCallSite) {
    std::unique_ptr<GoScope> caller = GoScope::MakeFunctionScope(0);
    GoScope* site = caller->CreateChild(1);
    std::unique_ptr<GoScope> callee = GoScope::MakeFunctionScope(0);
    GoScope* a = callee->CreateChild(1);
    GoScope* b = a->CreateChild(2);
    // Copies the callee's scopes under the call site and returns the map from each original to its
    // copy. The nesting is kept: the copy of b lies in the copy of a, which lies in the copy of
    // the callee's outermost scope.
    std::unique_ptr<GoScopeMap> map = site->CreateInlineMap(callee.get());
    ASSERT_NE(map->Lookup(callee.get()), nullptr);
    EXPECT_EQ(map->Lookup(callee.get())->Parent(), site);
    EXPECT_EQ(map->Lookup(a)->Parent(), map->Lookup(callee.get()));
    EXPECT_EQ(map->Lookup(b)->Parent(), map->Lookup(a));
    EXPECT_EQ(map->Lookup(b)->Outermost(), caller.get());
    // Null and a scope that is not part of the callee, such as the call site itself, have no entry
    // and give null.
    EXPECT_EQ(map->Lookup(nullptr), nullptr);
    EXPECT_EQ(map->Lookup(site), nullptr);
    // The callee keeps its own three scopes, so it can be inlined again. The caller has five: its
    // own two and the three copies.
    EXPECT_EQ(callee->TreeScopes().size(), 3u);
    EXPECT_EQ(caller->TreeScopes().size(), 5u);
}

TEST_F(GoStructures, MovedStatementsMergeTheirSyncsIntoThePrecedingOne) {
    GoFunctionOptimizer function(nullptr);
    // Three statements with one range each, so the number of ranges in a merged sync tells how
    // many of them have gone into it.
    DiSimpleStatement a(kDiExpression, DiSourceRange()), b(kDiIf, DiSourceRange()), c(kDiReturn, DiSourceRange());
    GoCvmList list;
    list.AddLast(function.Maker().MakeEnter(0));
    auto* s0 = new GoSyncConcreteCvm(&a, nullptr);
    auto* x = new GoRootExprConcreteCvm(C::kExpressionStatement, Int(1));
    auto* z = new GoRootExprConcreteCvm(C::kExpressionStatement, Int(3));
    for (GoRootCvm* root : std::initializer_list<GoRootCvm*>{
             s0, x, new GoSyncConcreteCvm(&b, nullptr), new GoRootExprConcreteCvm(C::kExpressionStatement, Int(2)),
             new GoSyncConcreteCvm(&c, nullptr), z, new GoRootConcreteCvm(C::kReturn)})
        list.AddLast(root);
    function.Configure(list.Release(), {}, GoOptimizeOptions(9, true, GoTransformFlags()), 0);
    function.BuildControlFlow();
    // The span runs from x to z. The syncs for b and c lie inside it and disappear; s0, just
    // before it, takes over their statements, and its range count grows from 1 to 3.
    x->MergeSyncs(z);
    // The two syncs after x merge, one after the other, into the sync before x.
    EXPECT_EQ(GoDumpRoots(function.Flow()->FirstBlock()->Statements()),
              "  enter\n  sync Compound\n  1:int\n  2:int\n  3:int\n  goto L1\n");
    EXPECT_EQ(s0->Statement()->RangeCount(), 3);
}

TEST_F(GoStructures, ClonersReplaceTemporariesLabelsAndReturns) {
    GoFunctionOptimizer function(nullptr);
    GoVarTab& variables = function.Variables();
    GoVar* loose = variables.CreateTemporary(int_);
    GoVar* numbered = variables.CreateTemporary(int_);
    // Having a number is the only difference between the two temporaries, and the unrolling copy
    // below treats them differently because of it.
    variables.NumberTemporary(numbered);
    auto address = [](GoVar* v) { return new GoVarAddrCvm(C::kAutoAddress, v, nullptr); };
    auto load = [&](GoVar* v) { return new GoIndExprConcreteCvm(C::kLoad, int_, address(v), nullptr, nullptr); };
    // t_loose = t_loose + t_numbered
    GoRootExprConcreteCvm body(C::kExpressionStatement,
                               new GoIndExprConcreteCvm(C::kStore, int_, address(loose),
                                                        new GoExprConcreteCvm(C::kAdd, int_, load(loose), load(numbered)),
                                                        nullptr));
    // Reads a variable out of the copied tree: 0 is the one stored to, 1 the first addend and 2
    // the second. This works only for the exact shape of body, a store whose value is an add of
    // two loads.
    auto variableAt = [](GoCvm* root, int which) {
        GoExprCvm* store = root->Op1();
        return which == 0 ? store->Op1()->AsVarAddr()->Variable()
                          : (which == 1 ? store->Op2()->Op1()->Op1() : store->Op2()->Op2()->Op1())->AsVarAddr()->Variable();
    };
    {
        // An unrolled copy: both uses of the loose temporary share one fresh temporary; the
        // numbered one stays; a jump keeps its label.
        GoUnrollMaker unroll(&function, nullptr, nullptr);
        std::unique_ptr<GoCvm> copy(body.Accept(unroll));
        EXPECT_NE(variableAt(copy.get(), 0), loose);
        // The store and the load must agree on the fresh temporary. With two different ones, the
        // copy would read a variable that it does not write.
        EXPECT_EQ(variableAt(copy.get(), 0), variableAt(copy.get(), 1));
        EXPECT_EQ(variableAt(copy.get(), 2), numbered);
        GoLabelCvm target;
        GoJumpCvm jump(C::kGoto, &target, nullptr);
        std::unique_ptr<GoCvm> jumpCopy(jump.Accept(unroll));
        EXPECT_EQ(jumpCopy->AsJump()->Target(), &target);
        jumpCopy->AsJump()->SetTarget(nullptr);
    }
    {
        // Peeling maps its loop label to the given one and every other label to a fresh one.
        GoLabelCvm head, after, inner;
        GoPeelMaker peel(&function, &head, &after, nullptr);
        EXPECT_EQ(peel.MapLabel(&head), &after);
        // The peel maker remembers the label it made for inner, so the second request returns the
        // same one. Jumps to inner and the label itself thus still meet in the copy.
        std::unique_ptr<GoLabelCvm> fresh(peel.MapLabel(&inner));
        EXPECT_NE(fresh.get(), &inner);
        EXPECT_EQ(peel.MapLabel(&inner), fresh.get());
    }
    {
        // Inlining replaces even numbered temporaries; a return jumps to the label after the
        // body and a returned value goes to the result temporary.
        GoLabelCvm returnLabel;
        GoVar* result = variables.CreateTemporary(int_);
        std::unique_ptr<GoVarAddrCvm> destination(address(result));
        // The record holds plain pointers to the destination, the return label and the caller, so
        // these are declared before the cloner and outlive it.
        GoInlineClonerRecord record;
        record.resultDestination = destination.get();
        record.returnLabel = &returnLabel;
        record.resultType = int_;
        record.caller = &function;
        GoInlineCloner cloner(record);
        std::unique_ptr<GoCvm> copy(body.Accept(cloner));
        EXPECT_NE(variableAt(copy.get(), 2), numbered);
        GoRootConcreteCvm ret(C::kReturn);
        // Control must not leave the caller where the inlined body returned, so the copied return
        // is a goto.
        std::unique_ptr<GoCvm> jump(ret.Accept(cloner));
        ASSERT_NE(jump->AsJump(C::kGoto), nullptr);
        EXPECT_EQ(jump->AsJump()->Target(), &returnLabel);
        jump->AsJump()->SetTarget(nullptr);
        GoRootExprConcreteCvm value(C::kReturnValue, Int(4));
        // The statement becomes an ordinary expression statement around a store: its first operand
        // is the address of the result temporary and its second the returned 4.
        std::unique_ptr<GoCvm> stored(value.Accept(cloner));
        EXPECT_EQ(stored->Operation(), C::kExpressionStatement);
        EXPECT_EQ(variableAt(stored.get(), 0), result);
        EXPECT_EQ(GoDumpExpression(stored->Op1()->Op2()), "4:int");
    }
}

TEST_F(GoStructures, AccessSetsFollowTheScopesOfAddressTakenVariables) {
    GoVarTab variables;
    std::unique_ptr<GoScope> outer = GoScope::MakeFunctionScope(0);
    GoScope* inner = outer->CreateChild(1);
    GoScope* sibling = outer->CreateChild(2);
    GoVarSetMap map;
    GeBitVector escapes;
    // No address-taken variable with a scope: every key gives the default set.
    map.Build(variables, escapes);
    // The addresses are compared, not the contents: every key gives the very same set object, null
    // included.
    EXPECT_EQ(&map.Lookup(inner), &map.Lookup(nullptr));
    auto* a = static_cast<GoVarConcrete*>(variables.CreateTemporary(int_));
    auto* b = static_cast<GoVarConcrete*>(variables.CreateTemporary(int_));
    variables.NumberTemporary(a);
    variables.NumberTemporary(b);
    a->SetAddressTaken(true);
    b->SetAddressTaken(true);
    // Temporaries keep no scope of their own: as unscoped address-taken variables they are in
    // every scope's set.
    map.Build(variables, escapes);
    EXPECT_TRUE(map.Lookup(inner).Test(1) && map.Lookup(sibling).Test(2));
}

}  // namespace

namespace {

// A common-subexpression pass that keeps what it is asked about, with pointer ranges up to 4.
struct KeepingContext final : GoCseContext {
    // Accepts whatever it is asked about, so a refusal in the test below comes from the target and
    // not from the pass.
    bool Decide(const GoCvmAdapter&) const override { return true; }
    bool PointerRangesEnabled() const override { return true; }
    std::int64_t PointerRange() const override { return 4; }
};

// A target whose indirect accesses reach as far as the pass allows.
struct RangedTarget final : GoTargetControl {
    // The base class raises an internal error here, so a target has to override this before
    // pointer ranges are turned on. Returning the pass's own range adds no limit of the target's.
    std::int64_t IndirectOffsetRange(const PaType*, std::int64_t range) const override { return range; }
};

TEST_F(GoStructures, TheTargetDecidesCountingLoopsAndCommonSubexpressions) {
    RangedTarget control;
    // The target counts down in 8-bit unsigned values with the operation registered for them.
    const int subtract = GoOperationToBe(C::kSubtract);
    // The registration goes to the single GoMain object with the plain kSubtract, while the
    // queries below pass the operation mapped by GoOperationToBe(). It is not undone at the end of
    // the test.
    GoMain::Instance().TargetControlRecord().support.AddOperationType(C::kSubtract, uchar_->ParstType());
    for (int comparison : {C::kNotEqual, C::kEqual}) {
        GoCmpCvm test(comparison, uchar_, Int(9, uchar_), Int(0, uchar_));
        const GoCvmAdapter counter(test.Op1());
        // 255 and -1 are the same step in 8 bits, so both are accepted as counting down by one.
        // 254 would be a step of -2 and is refused, as is an add of -1, which has no registration.
        EXPECT_TRUE(control.SupportsCountingLoop(counter, subtract, 255, 0));
        EXPECT_TRUE(control.SupportsCountingLoop(counter, subtract, -1, 0));
        EXPECT_FALSE(control.SupportsCountingLoop(counter, subtract, 254, 0));
        EXPECT_FALSE(control.SupportsCountingLoop(counter, GoOperationToBe(C::kAdd), -1, 0));
    }
    GoCmpCvm signedTest(C::kNotEqual, schar_, Int(9, schar_), Int(0, schar_));
    // Only the signedness differs from the accepted case. The subtraction was registered for
    // unsigned char alone, so the same loop over a signed char is refused.
    EXPECT_FALSE(control.SupportsCountingLoop(GoCvmAdapter(signedTest.Op1()), subtract, 255, 0));
    // For an unsigned counter, "less than 1" means the same as "equal to 0", but the target wants
    // the comparison with 0 itself and refuses this form.
    GoCmpCvm toOne(C::kLess, uchar_, Int(9, uchar_), Int(1, uchar_));
    EXPECT_FALSE(control.SupportsCountingLoop(GoCvmAdapter(toOne.Op1()), subtract, -1, 0));

    KeepingContext keep;
    std::unique_ptr<GoConstCvm> constant(Int(3));
    // The context would agree to anything, yet a constant is not worth keeping in a temporary. The
    // sum, which needs a computation, is accepted.
    EXPECT_FALSE(control.IsCseCandidate(GoCvmAdapter(constant.get()), 2, keep));
    GoExprConcreteCvm sum(C::kAdd, int_, Int(1), Int(2));
    EXPECT_TRUE(control.IsCseCandidate(GoCvmAdapter(&sum), 2, keep));
    GoTargetControl base;
    EXPECT_EQ(InternalErrorText([&] { base.IndirectOffsetRange(int_, 4); }),
              "[GoTargetControl::IndirectOffsetRange]: Must override this if enabling eitherCSE Pointer ranges or "
              "static clustering.");

    GoTargetControlRecord record;
    EXPECT_EQ(record.LoopSizeLimit(true), 100);
    EXPECT_EQ(record.LoopSizeLimit(false), 35);
    EXPECT_EQ(record.InlineLimitA(false, false, true), 32);
    const GoLoopIdiomDescriptor idiom(3, 7, 49, 56, 48, 0);
    EXPECT_FALSE(record.loopIdioms.Any());
    // Add() returns the position of the new entry. The same descriptor goes in twice and gets 0
    // and then 1, so equal entries are not merged. A descriptor that is refused gives -1.
    EXPECT_EQ(record.loopIdioms.Add(idiom), 0);
    EXPECT_EQ(record.loopIdioms.Add(idiom), 1);
    EXPECT_TRUE(record.loopIdioms.Any());
    EXPECT_EQ(record.loopIdioms.Add(GoLoopIdiomDescriptor(12, 7, 49, 56, 48, 0)), -1);
}

TEST_F(GoStructures, QueriesRecognizeSelectsAndShiftCounts) {
    GoCvmAdapterQMarkQuery query(nullptr);
    // x < y ? x : y is a minimum, x >= y ? x : y a maximum; conversions do not count.
    auto* x = new GoVarAddrCvm(C::kAutoAddress, nullptr, int_);
    auto* y = new GoVarAddrCvm(C::kAutoAddress, nullptr, uint_);
    GoCmpCvm less(C::kLess, int_, x, y);
    // Both arms are nodes of their own rather than the operands of the comparison, so the query
    // has to match them by structure. The conversion around x must be looked through.
    std::unique_ptr<GoCvm> xCopy(new GoExprConcreteCvm(C::kConvert, int_, new GoVarAddrCvm(C::kAutoAddress, nullptr, int_), nullptr));
    std::unique_ptr<GoCvm> yCopy(new GoVarAddrCvm(C::kAutoAddress, nullptr, uint_));
    EXPECT_TRUE(query.IsMinimumSelect(GoCvmAdapter(&less), GoCvmAdapter(xCopy.get()), GoCvmAdapter(yCopy.get())));
    EXPECT_FALSE(query.IsMaximumSelect(GoCvmAdapter(&less), GoCvmAdapter(xCopy.get()), GoCvmAdapter(yCopy.get())));
    // The comparison is still x < y; only the arms have changed places. x < y ? y : x picks the
    // larger value.
    EXPECT_TRUE(query.IsMaximumSelect(GoCvmAdapter(&less), GoCvmAdapter(yCopy.get()), GoCvmAdapter(xCopy.get())));
    // x < 0 ? -x : x is an absolute value, negated when the condition holds.
    GoCmpCvm negative(C::kLess, int_, new GoVarAddrCvm(C::kAutoAddress, nullptr, int_), Int(0));
    GoExprConcreteCvm minus(C::kNegate, int_, new GoVarAddrCvm(C::kAutoAddress, nullptr, int_), nullptr);
    std::unique_ptr<GoCvm> plain(new GoVarAddrCvm(C::kAutoAddress, nullptr, int_));
    int side = 0;
    // The side tells which arm holds the negation: 2 stands for the first, taken when x < 0. With
    // the arms exchanged, x < 0 ? x : -x is the negative of the absolute value and is refused.
    EXPECT_TRUE(query.IsAbsoluteSelect(GoCvmAdapter(&negative), GoCvmAdapter(&minus), GoCvmAdapter(plain.get()), side));
    EXPECT_EQ(side, 2);
    EXPECT_FALSE(query.IsAbsoluteSelect(GoCvmAdapter(&negative), GoCvmAdapter(plain.get()), GoCvmAdapter(&minus), side));
    std::unique_ptr<GoCvm> one(Int(1)), zero(Int(0));
    // Starts as true so that the check for false proves that the query has written it. The arms 1
    // and 0 give the condition's own value, 0 and 1 its opposite.
    bool negated = true;
    EXPECT_TRUE(query.IsBoolSelect(GoCvmAdapter(&less), GoCvmAdapter(one.get()), GoCvmAdapter(zero.get()), negated));
    EXPECT_FALSE(negated);
    EXPECT_TRUE(query.IsBoolSelect(GoCvmAdapter(&less), GoCvmAdapter(zero.get()), GoCvmAdapter(one.get()), negated));
    EXPECT_TRUE(negated);

    GoCvmAdapterBoolQuery shifts(nullptr);
    GoExprConcreteCvm shifted(C::kAdd, int_, new GoExprConcreteCvm(C::kShiftLeft, int_, Int(1), Int(3)),
                              new GoExprConcreteCvm(C::kShiftRight, int_, Int(1), Int(5)));
    // The whole tree is searched and shifts in both directions count, so 3 to the left and 5 to
    // the right give 5.
    EXPECT_EQ(shifts.MaxShiftCount(GoCvmAdapter(&shifted)), 5);
    GoExprConcreteCvm variable(C::kShiftLeft, int_, Int(1), new GoVarAddrCvm(C::kAutoAddress, nullptr, int_));
    // A count that is not constant could be anything, so the result is 999, larger than any real
    // shift of these types.
    EXPECT_EQ(shifts.MaxShiftCount(GoCvmAdapter(&variable)), 999);
    // This kind of query answers questions about shifts but raises an error when asked about a
    // select, so the two query classes cannot stand in for each other.
    EXPECT_EQ(InternalErrorText([&] { shifts.IsBoolSelect(GoCvmAdapter(&less), GoCvmAdapter(one.get()),
                                                        GoCvmAdapter(zero.get()), negated); }),
              "[CoreUtil/General]: Illegal question now.");
}
}  // namespace
