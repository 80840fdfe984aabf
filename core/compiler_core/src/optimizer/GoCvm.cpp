/*
 * Implements the behaviour of the optimizer's tree nodes: moving expressions between parents,
 * comparing trees, keeping dependent loads and stores linked, splicing statements in their circles
 * and handing nodes to the maker for cloning. A tree edit has two halves, the parent's slot
 * (PasteChild, CutChild) and the child's parent pointer (AttachToParent, Cut), and both must
 * change together. Removing one dependent load or store can cascade through its partners, so a
 * shared record of the nodes already being removed ends the recursion. Syncs and calls of an
 * inlined region refer back to it, and the destructors clear those links before memory is
 * released.
 */
#include "core/compiler_core/src/optimizer/GoCvm.h"

#include <algorithm>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/optimizer/GoBasicBlock.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaInlineAsmStatementInfo.h"

// Callers go on after the report, mostly with a fallback such as null or position 0, so the call
// must not be taken for the end of the program.
void GoInternalError(const char* module, const char* text) { MsConsole::Instance().InternalError(module, text); }

namespace {

// Identity is tested first, which also makes two null types equal; a null type and a real one
// differ.
bool TypesEqual(const quillc::PaType* a, const quillc::PaType* b) {
    if (a == b)
        return true;
    return a != nullptr && b != nullptr && a->Equals(*b);
}

}  // namespace

// ---- GoCvm -----------------------------------------------------------------------------------

void GoCvm::PasteChild(GoCvm*, int) {}
// Position 0 means "no such child"; real slots are numbered from 1. Nodes without operands keep
// this default.
int GoCvm::CutChild(GoCvm*) { return 0; }

// AsRoot answers null quietly for an expression; here that is an internal error, yet null is still
// returned, so callers such as InsertBefore test the result.
GoRootCvm* GoCvm::RootCvm() {
    GoRootCvm* root = AsRoot();
    if (root == nullptr)
        GoInternalError("GoCvm::RootCvm", "Not a root CVM");
    return root;
}

GoBasicBlock* GoCvm::Owner() { return nullptr; }

// Answers the node itself when it is a constant of the given value, otherwise null, so the result
// serves both as a test and as a downcast.
GoConstCvm* GoCvm::AsConstValue(std::int32_t value) {
    GoConstCvm* constant = AsConst();
    if (constant == nullptr)
        return nullptr;
    // Zero is asked of the value itself and so matches constants of non-integer types too; other
    // values match integer types only.
    if (value == 0)
        return constant->Constant().IsZero() ? constant : nullptr;
    if (constant->Type() == nullptr || constant->Type()->AsIntegerType() == nullptr)
        return nullptr;
    // The comparison is made on 32 bits: asking for -1 looks for 0xFFFFFFFF in payload word 0.
    return constant->Value() == static_cast<std::uint32_t>(value) ? constant : nullptr;
}

// Second half of a paste: the parent's slot must already hold this node, since the check below
// compares it with Op1 and Op2. Nodes that are not expressions are ignored, as they have no parent
// pointer.
void GoCvm::AttachToParent(GoCvm* parent) {
    GoExprCvm* self = AsExpr();
    if (self == nullptr)
        return;
    // An expression has one parent at most. It must be cut from the old one first, or two owners
    // would delete it.
    if (self->parent_ != nullptr)
        GoInternalError("GoCvm::AttachToParent", "CVM is attached");
    if (parent->Op1() != this && parent->Op2() != this)
        GoInternalError("GoCvm::AttachToParent", "Inconsistent tree");
    self->parent_ = parent;
}

// Takes the node out of its parent and reports the slot it had, 1 or 2, so that a replacement can
// be pasted into the same place. The caller owns the node afterwards. For a detached node the
// position is 0.
GoCvm* GoCvm::Cut(int& position) {
    GoExprCvm* self = AsExpr();
    if (self == nullptr || self->parent_ == nullptr) {
        GoInternalError("GoCvm::Cut", "CVM is detached");
        position = 0;
        return this;
    }
    // The parent is reached through parent_, so the slot has to be cleared before the pointer is
    // dropped.
    position = self->parent_->CutChild(this);
    self->parent_ = nullptr;
    return this;
}

GoCvm* GoCvm::Detach() {
    int position = 0;
    return Cut(position);
}

// The order matters: PasteChild fills the empty slot, and only then does AttachToParent find this
// node among the parent's operands.
void GoCvm::PasteInto(GoCvm* parent, int position) {
    parent->PasteChild(this, position);
    AttachToParent(parent);
}

// Puts a detached expression in this node's place and returns this node, now detached and owned by
// the caller. This node must be an attached expression, because its parent is used without a test.
GoCvm* GoCvm::ReplaceBy(GoCvm* other) {
    GoCvm* parent = AsExpr()->Parent();
    int position = 0;
    Cut(position);
    other->PasteInto(parent, position);
    return this;
}

// Exchanges two attached expressions. Neither may lie inside the other, or a node would end up
// below itself. Siblings work because the slot is remembered: with x in slot 1 and y in slot 2, x
// is cut, replaces y in slot 2, and y is pasted into slot 1.
void GoCvm::Swap(GoCvm* other) {
    GoCvm* parent = AsExpr()->Parent();
    int position = 0;
    Cut(position);
    other->ReplaceBy(this);
    other->PasteInto(parent, position);
}

// Climbs the parent pointers to the statement. A root answers itself; a detached subtree has no
// statement and yields null.
GoRootCvm* GoCvm::EnclosingRoot() {
    GoCvm* node = this;
    while (node != nullptr && node->AsRoot() == nullptr) {
        GoExprCvm* expr = node->AsExpr();
        node = expr != nullptr ? expr->Parent() : nullptr;
    }
    return node != nullptr ? node->AsRoot() : nullptr;
}

// ---- Expressions -----------------------------------------------------------------------------

GoExprCvm::GoExprCvm(int operation, std::uint64_t classes, quillc::PaType* type, const void* valueNumber)
    : GoCvm(operation, classes | kClsExpr), type_(type != nullptr ? type : quillc::PaVoidType::Instance()),
      valueNumber_(valueNumber) {}

// A null type is stored as the void type, as in the constructor, so readers of Type() need no case
// for "no type given".
void GoExprCvm::SetType(quillc::PaType* type) { type_ = type != nullptr ? type : quillc::PaVoidType::Instance(); }

GoBasicBlock* GoExprCvm::Owner() {
    GoRootCvm* root = EnclosingRoot();
    return root != nullptr ? root->Owner() : nullptr;
}

// Steps through a tree in post-order: after operand 1 comes the first leaf of operand 2, after
// operand 2 the parent. For a + b * c the order is a, b, c, product, sum. The top expression has
// no successor, because its parent is a root or null.
GoExprCvm* GoExprCvm::NextInEvaluationOrder() {
    GoExprCvm* parent = parent_ != nullptr ? parent_->AsExpr() : nullptr;
    if (parent == nullptr)
        return nullptr;
    if (parent->Op1() == this && parent->Op2() != nullptr)
        return static_cast<GoExprCvm*>(parent->Op2()->FirstLeaf());
    return parent;
}

// For a + b * c the walk passes a, b, c and the product; with the initial 1 for the sum itself the
// answer is 5.
int GoExprCvm::NodeCount() {
    // Steps from the first leaf in evaluation order up to this node itself.
    int count = 1;
    for (GoExprCvm* node = static_cast<GoExprCvm*>(FirstLeaf()); node != nullptr && node != this;
         node = node->NextInEvaluationOrder())
        ++count;
    return count;
}

// These leaves carry no payload to compare, so the operation code alone decides; the type is not
// looked at.
bool GoExprLeafConcreteCvm::IsSame(GoCvm* other, bool) { return other->Operation() == Operation(); }

std::uint32_t GoConstCvm::Value() const {
    SsWord word = 0;
    value_.ToValue(&word, 0);
    return static_cast<std::uint32_t>(word);
}

namespace {

// The fall-back of IsSame when the other node is not of the node's kind: a dependent load
// counts as the expression it replaced.
bool SameAsDependent(GoCvm* self, GoCvm* other, bool strict) {
    // Under a strict comparison a load is not interchangeable with its expression. BinaryTest
    // compares operands strictly, so only the top of a comparison may look through a load.
    if (strict)
        return false;
    GoDependentLoadCvm* load = other->AsDependentLoad();
    // The call goes back through IsSame without strictness, so a load whose replaced expression is
    // itself a load is unwrapped step by step.
    return load != nullptr && load->Op2() != nullptr && self->IsSame(load->Op2(), false);
}

}  // namespace

bool GoConstCvm::IsSame(GoCvm* other, bool strict) {
    GoConstCvm* c = other->AsConst();
    if (c == nullptr)
        return SameAsDependent(this, other, strict);
    // Node types are compared by identity here, not with Equals as for symbols. The types of the
    // two values are checked before the values, so the payloads are compared only when they are of
    // one type.
    return c->Type() == Type() && c->value_.Type() == value_.Type() && c->value_ == value_;
}

bool GoSymbolCvm::IsSame(GoCvm* other, bool strict) {
    GoSymbolCvm* s = other->AsSymbol();
    if (s == nullptr)
        return SameAsDependent(this, other, strict);
    // The symbol must be the same object, while the type may be a different but equal one.
    return s->symbol_ == symbol_ && TypesEqual(s->Type(), Type());
}

bool GoVarAddrCvm::IsSame(GoCvm* other, bool strict) {
    GoVarAddrCvm* v = other->AsVarAddr(Operation());
    if (v == nullptr)
        return SameAsDependent(this, other, strict);
    return v->variable_ == variable_ && TypesEqual(v->Type(), Type());
}

// Takes ownership of both operands, either of which may be null. They must come in detached, since
// attaching a node that still has a parent is reported.
GoBinaryExprCvm::GoBinaryExprCvm(int operation, std::uint64_t classes, quillc::PaType* type, GoExprCvm* op1,
                                 GoExprCvm* op2, const void* valueNumber)
    : GoExprCvm(operation, classes | kClsBinary, type, valueNumber), op1_(op1), op2_(op2) {
    // The slots were filled by the initializer list, which AttachToParent needs in order to find
    // the operand in its parent.
    if (op1_ != nullptr)
        op1_->AttachToParent(this);
    if (op2_ != nullptr)
        op2_->AttachToParent(this);
}

// Deletes the whole subtree. An operand that is to survive must be detached first, which leaves a
// null slot here.
GoBinaryExprCvm::~GoBinaryExprCvm() {
    delete op1_;
    delete op2_;
}

// Fills the slot only; PasteInto sets the child's parent pointer afterwards. An occupied slot is
// refused, so that the operand in it is not lost without being deleted.
void GoBinaryExprCvm::PasteChild(GoCvm* child, int position) {
    GoExprCvm* expr = child->AsExpr();
    if (position == 1 && op1_ == nullptr)
        op1_ = expr;
    else if (position == 2 && op2_ == nullptr)
        op2_ = expr;
    else
        GoInternalError("GoExprCvm::PasteChild", "Illegal argument");
}

// Clears the slot and returns its number for a later PasteChild. The child keeps its parent
// pointer until Cut resets it.
int GoBinaryExprCvm::CutChild(GoCvm* child) {
    if (child == op1_) {
        op1_ = nullptr;
        return 1;
    }
    if (child == op2_) {
        op2_ = nullptr;
        return 2;
    }
    GoInternalError("GoExprCvm::CutChild", "Inconsistent tree");
    return 0;
}

GoCvm* GoBinaryExprCvm::FirstLeaf() { return op1_ != nullptr ? op1_->FirstLeaf() : this; }

// Shared core of the comparisons: same operation, then operand by operand, strictly. Operand order
// counts, so a + b and b + a are not matched.
bool GoBinaryExprCvm::BinaryTest(GoBinaryExprCvm* other) {
    if (other->Operation() != Operation())
        return false;
    if (op1_ != nullptr && (other->op1_ == nullptr || !op1_->IsSame(other->op1_, true)))
        return false;
    if (op2_ != nullptr && (other->op2_ == nullptr || !op2_->IsSame(other->op2_, true)))
        return false;
    return true;
}

bool GoBinaryExprCvm::IsSame(GoCvm* other, bool strict) {
    GoBinaryExprCvm* b = other->AsBinaryExpr(Operation());
    if (b == nullptr)
        return SameAsDependent(this, other, strict);
    return BinaryTest(b);
}

bool GoIndExprCvm::IsSame(GoCvm* other, bool strict) {
    GoIndExprCvm* i = other->AsIndExpr(Operation());
    if (i == nullptr)
        return SameAsDependent(this, other, strict);
    return IndirectionTest(i);
}

GoCallCvm::GoCallCvm(int operation, std::uint64_t classes, quillc::PaType* signature, quillc::PaType* type,
                     GoExprCvm* callee, GoExprCvm* arguments, GoScope* scope, DiCallPoint* callInfo,
                     GoSyncInlineCallCvm* inlineCall)
    : GoIndExprCvm(operation, classes | kClsExpr | kClsBinary | kClsCall, type, callee, arguments, scope, nullptr),
      signature_(signature), callInfo_(callInfo), inlineCall_(inlineCall) {
    // Registers with the inlined region, so that the region's destructor can clear this pointer if
    // it goes first.
    if (inlineCall_ != nullptr)
        inlineCall_->Calls().insert(this);
}

// Withdraws from the region's set, which would otherwise keep the address of a deleted call. The
// pointer is null if the region went first.
GoCallCvm::~GoCallCvm() {
    if (inlineCall_ != nullptr)
        inlineCall_->Calls().erase(this);
}

bool GoCallCvm::CallTest(GoCallCvm* other) { return TypesEqual(signature_, other->signature_) && IndirectionTest(other); }

bool GoCallCvm::IsSame(GoCvm* other, bool strict) {
    GoCallCvm* c = other->AsCall(kCall);
    // Both sides must be plain calls. Anything else gets only the dependent-load comparison, which
    // fails at once when strict is set.
    if (c == nullptr || Operation() != kCall)
        return SameAsDependent(this, other, strict);
    return CallTest(c);
}

bool GoVCallCvm::IsSame(GoCvm* other, bool strict) {
    GoVCallCvm* v = other->AsVCall();
    if (v == nullptr)
        return SameAsDependent(this, other, strict);
    // The call test asks the other for a call of operation 3, which a virtual call never is.
    return v->AsCall(kCall) != nullptr && CallTest(v) && v->index_ == index_ && v->offset_ == offset_;
}

bool GoICallCvm::IsSame(GoCvm* other, bool strict) {
    GoICallCvm* i = other->AsICall();
    if (i == nullptr)
        return SameAsDependent(this, other, strict);
    return i->intrinsic_ == intrinsic_ && i->AsCall(kCall) != nullptr && CallTest(i);
}

// Besides the operation and the operand the step has to agree: adding 1 and adding 4 to the same
// place are different nodes.
bool GoIncDecCvm::IsSame(GoCvm* other, bool strict) {
    GoIncDecCvm* i = other->AsIncDec();
    if (i == nullptr)
        return SameAsDependent(this, other, strict);
    return i->step_ == step_ && IndirectionTest(i);
}

// Answers +1 or -1 for the four bit-field step operations. Other operations are reported and give
// 0, so call it only on nodes of that kind.
int GoBitCvm::Increment() {
    switch (Operation()) {
    case kBitPostIncrement:
    case kBitPreIncrement:
        return 1;
    case kBitPostDecrement:
    case kBitPreDecrement:
        return -1;
    default:
        GoInternalError("GoBitCvm::Increment", "Illegal CVM");
        return 0;
    }
}

bool GoBitCvm::IsSame(GoCvm* other, bool strict) {
    GoBitCvm* b = other->AsBit(Operation());
    if (b == nullptr)
        return SameAsDependent(this, other, strict);
    return b->bitOffset_ == bitOffset_ && b->bitWidth_ == bitWidth_ && IndirectionTest(b);
}

// The class is tested first, because the base comparison alone would accept any bit node with the
// same operation.
bool GoBitIncDecCvm::IsSame(GoCvm* other, bool strict) {
    if (other->AsBitIncDec(Operation()) == nullptr)
        return SameAsDependent(this, other, strict);
    return GoBitCvm::IsSame(other, strict);
}

// The table is indexed by operation minus kGreater, so the six codes must stay consecutive in the
// order greater, less, greater-or-equal, less-or-equal, equal, not-equal. For kLess the index is
// 1, which gives kGreaterEqual. Negating twice restores both the operation and the flag.
void GoCmpCvm::Negate() {
    static const int negation[] = {kLessEqual, kGreaterEqual, kLess, kGreater, kNotEqual, kEqual};
    const int op = Operation();
    if (op < kGreater || op > kNotEqual) {
        GeAssert(false, "Illegal CVM");
        SetOperation(kAny);
        return;
    }
    SetOperation(negation[op - kGreater]);
    ToggleNegated();
}

bool GoCmpCvm::IsSame(GoCvm* other, bool strict) {
    GoCmpCvm* c = other->AsCmp();
    if (c == nullptr)
        return SameAsDependent(this, other, strict);
    // The flag takes part: a > b after one Negate is a <= b with flag 1, and it does not match a
    // <= b built with flag 0.
    return c->negated_ == negated_ && BinaryTest(c);
}

// There is no fallback through a dependent load here: a load is not matched with a conditional
// even in a loose comparison.
bool GoQMarkCvm::IsSame(GoCvm* other, bool) {
    GoQMarkCvm* q = other->AsQMark();
    return q != nullptr && q->info_ == info_ && BinaryTest(q);
}

// The node takes the type of its second operand, the value it stands for; without one it becomes
// void.
GoDependentCvm::GoDependentCvm(int operation, std::uint64_t classes, GoExprCvm* first, GoExprCvm* second)
    : GoBinaryExprCvm(operation, classes | kClsExpr | kClsBinary | kClsDependent,
                      second != nullptr ? second->Type() : nullptr, first, second, nullptr) {}

// ---- Dependent loads and stores --------------------------------------------------------------

namespace {

// The loads whose links are being taken down and the stores being removed: the mutual calls
// between loads and stores end at a node that is already on its way out.
struct DependentGuards {
    // Nodes listed here are still alive but already being removed. Entries are erased at the end
    // of the removal, because a later node may get the same address.
    std::set<const GoDependentLoadCvm*> loads;
    std::set<const GoDependentStoreCvm*> stores;
    // Source of the stores' sequence numbers. It only counts up, so a store made later sorts
    // behind the earlier ones.
    std::uint64_t nextStore = 0;
    GoDependentStoreCvm::RemovalObserver observer = nullptr;
};

// A single instance serves all loads and stores of the program, so the two sets, the counter and
// the observer are shared between functions.
DependentGuards& Guards() {
    static DependentGuards guards;
    return guards;
}

bool StoreBefore(const GoDependentStoreCvm* a, const GoDependentStoreCvm* b) {
    return a->Sequence() < b->Sequence();
}

}  // namespace

// Drops the links to the stores without reverting anything, as the load's place is already gone. A
// store left with too few loads removes itself during this loop.
GoDependentLoadCvm::~GoDependentLoadCvm() {
    Guards().loads.insert(this);
    // The list is read afresh on every turn instead of by iterator, since a cascade set off by the
    // call below may take further stores out of it.
    while (!stores_.empty()) {
        GoDependentStoreCvm* store = stores_.back();
        stores_.pop_back();
        store->RemoveDependentLoad(this, nullptr);
    }
    Guards().loads.erase(this);
}

// Keeps the list sorted by sequence number: adding store 7 to stores 4 and 9 gives 4, 7, 9. Only
// this side of the link is made; the caller also needs AddLoad on the store.
void GoDependentLoadCvm::AddStore(GoDependentStoreCvm* store) {
    stores_.insert(std::upper_bound(stores_.begin(), stores_.end(), store, StoreBefore), store);
}

// Makes both halves of each link, so that the copy is told when a store goes away and the store
// counts the copy among its users.
void GoDependentLoadCvm::CopyLinksTo(GoDependentLoadCvm* copy) {
    for (GoDependentStoreCvm* store : stores_) {
        copy->AddStore(store);
        store->AddLoad(copy);
    }
}

void GoDependentLoadCvm::RemoveDependentLoad(GoDependentStoreCvm* store, const void* context) {
    DependentGuards& guards = Guards();
    // The load is already being taken down further up the call chain. Only the link is dropped,
    // which keeps that caller's loop from reaching a store that has since been deleted.
    if (guards.loads.count(this) != 0) {
        stores_.erase(std::remove(stores_.begin(), stores_.end(), store), stores_.end());
        return;
    }
    const auto found = std::find(stores_.begin(), stores_.end(), store);
    if (found == stores_.end()) {
        GoInternalError("GoDependentLoadCvm::RemoveDependentLoad", "Not my store");
        return;
    }
    guards.loads.insert(this);
    stores_.erase(found);
    // With a context the remaining stores are released here and pass it on to the removal
    // observer. Without one they are released by the destructor below, with a null context.
    if (context != nullptr) {
        while (!stores_.empty()) {
            GoDependentStoreCvm* other = stores_.back();
            stores_.pop_back();
            other->RemoveDependentLoad(this, context);
        }
    }
    // The load gives its place back to the expression it replaced.
    if (Op2() != nullptr && Parent() != nullptr) {
        // The expression is detached from the load before it takes the load's place, so deleting
        // the load does not delete it too.
        GoCvm* replaced = Op2()->Detach();
        ReplaceBy(replaced);
    } else if (Parent() != nullptr) {
        Detach();
    }
    // The destructor enters the load in the guard set again for its own loop, then erases it, so
    // no address of a deleted load stays behind.
    guards.loads.erase(this);
    delete this;
}

// Only a positive answer is kept. A negative one is worked out again on the next call, because a
// load sharing a store may be marked later.
bool GoDependentLoadCvm::IsUsed() {
    if (used_)
        return true;
    for (GoDependentStoreCvm* store : stores_) {
        if (store->IsUsed()) {
            used_ = true;
            return true;
        }
    }
    return false;
}

bool GoDependentLoadCvm::IsSame(GoCvm* other, bool strict) {
    GoDependentLoadCvm* load = other->AsDependentLoad(Operation());
    if (load == nullptr) {
        if (strict)
            return false;
        GoDependentLoadCvm* any = other->AsDependentLoad();
        return any != nullptr && any->Op2() != nullptr && IsSame(any->Op2(), false);
    }
    // The store lists can be compared element by element because AddStore keeps both in sequence
    // order.
    return BinaryTest(load) && load->stores_ == stores_;
}

GoDependentStoreCvm::GoDependentStoreCvm(int operation, GoExprCvm* first, GoExprCvm* second)
    : GoDependentCvm(operation, kClsDependentStore, first, second), sequence_(Guards().nextStore++) {}

// Reverts the loads still linked but leaves the statement alone, since whoever is deleting the
// store is already dealing with it.
GoDependentStoreCvm::~GoDependentStoreCvm() { Remove(false, nullptr); }

void GoDependentStoreCvm::SetRemovalObserver(RemovalObserver observer) { Guards().observer = observer; }

void GoDependentStoreCvm::AddLoad(GoDependentLoadCvm* load) { loads_.push_back(load); }

// After a false result the store may have been deleted, so the caller must not touch it again. A
// null load unlinks nothing and only repeats the count test.
bool GoDependentStoreCvm::RemoveDependentLoad(GoDependentLoadCvm* load, const void* context) {
    if (load != nullptr) {
        const auto found = std::find(loads_.begin(), loads_.end(), load);
        if (found == loads_.end())
            GoInternalError("GoDependentStoreCvm::RemoveDependentLoad", "Load not found");
        else
            loads_.erase(found);
    }
    // A store of operation kDependentStore needs two loads, other stores need one. With three
    // loads it survives the loss of one; losing a second leaves one, below 2, so the store goes
    // and the last load reverts to its expression.
    const std::size_t threshold = Operation() == kDependentStore ? 2 : 1;
    if (loads_.size() >= threshold)
        return true;
    Remove(true, context);
    return false;
}

// Loads go first, the observer is told next, and the statement is deleted last, so the observer
// still receives a live store. A detached store is only unlinked, even when deletion is asked for.
void GoDependentStoreCvm::Remove(bool deleteRoot, const void* context) {
    DependentGuards& guards = Guards();
    // A store already being removed is left to the outer call. This ends the recursion through the
    // loads and through the store's own destructor.
    if (!guards.stores.insert(this).second)
        return;
    while (!loads_.empty()) {
        GoDependentLoadCvm* load = loads_.back();
        loads_.pop_back();
        load->RemoveDependentLoad(this, context);
    }
    if (guards.observer != nullptr)
        guards.observer(this, context);
    // The store may be deleted below, so its address is saved for the final erase, which must not
    // go through members any more.
    const GoDependentStoreCvm* self = this;
    GoRootCvm* root = deleteRoot ? EnclosingRoot() : nullptr;
    if (root != nullptr && root->Owner() != nullptr) {
        // The root's destructor deletes this store, whose own removal then stops at the guard.
        root->Owner()->Statements().Remove(root);
        delete root;
    } else if (root != nullptr) {
        // A statement outside the blocks may head a list that only its holder knows, so it is
        // not unlinked here: it stays as an empty statement, which the clean-up drops.
        Detach();
        delete this;
    }
    guards.stores.erase(self);
}

// Asks the loads for their flag with Used(), not IsUsed(): the load's IsUsed calls this method,
// and the two would otherwise call each other without end.
bool GoDependentStoreCvm::IsUsed() {
    if (!used_) {
        for (GoDependentLoadCvm* load : loads_) {
            if (load->Used()) {
                used_ = true;
                break;
            }
        }
    }
    // Use spreads to the whole group: one used load marks the store, and the store marks all its
    // loads.
    if (used_) {
        for (GoDependentLoadCvm* load : loads_)
            load->SetUsed();
    }
    return used_;
}

// ---- Roots -----------------------------------------------------------------------------------

void GoRootCvm::Unlink() {
    // The neighbours are joined first, then the root closes into a circle of its own. On a lone
    // root this changes nothing, so it may be repeated.
    next_->prev_ = prev_;
    prev_->next_ = next_;
    next_ = prev_ = this;
}

// Splices the whole circle of the other root in front of this one, with the other root last. For a
// circle p, q, r, passing p gives q, r, p before this root. The two must not share a circle
// beforehand.
GoRootCvm* GoRootCvm::InsertBefore(GoCvm* otherNode) {
    GoRootCvm* other = otherNode->RootCvm();
    if (other == nullptr)
        return nullptr;
    // The other circle, entered at its next and ending at the other root itself.
    GoRootCvm* first = other->next_;
    GoRootCvm* last = other;
    GoRootCvm* before = prev_;
    before->next_ = first;
    first->prev_ = before;
    last->next_ = this;
    prev_ = last;
    return other;
}

// The same splice seen from the other side: this root's circle goes before `other`, and this root
// becomes its direct predecessor.
GoRootCvm* GoRootCvm::PlaceBefore(GoRootCvm* other) {
    other->InsertBefore(this);
    return this;
}

// The other root must be unlinked, since its links are overwritten. This root comes back alone and
// belongs to the caller. Owners are not changed, and if this root was alone the other is left
// untouched.
GoRootCvm* GoRootCvm::ReplaceWith(GoRootCvm* other) {
    GoRootCvm* previous = prev_;
    const bool alone = previous == this;
    Unlink();
    if (!alone) {
        other->prev_ = previous;
        other->next_ = previous->next_;
        // After Unlink, previous->next_ is the old successor; it has to be used before the next
        // line overwrites it.
        previous->next_->prev_ = other;
        previous->next_ = other;
    }
    return this;
}

// Unlike InsertBefore, the spliced circle starts with the given root: for p, q, r, passing p gives
// p, q, r before this root.
GoRootCvm* GoRootCvm::LinkBefore(GoRootCvm* other) {
    // The other circle from the other root to its predecessor goes just before this root.
    GoRootCvm* first = other;
    // The tail is read now because the splice below overwrites the first root's back link.
    GoRootCvm* last = other->prev_;
    GoRootCvm* before = prev_;
    before->next_ = first;
    first->prev_ = before;
    last->next_ = this;
    prev_ = last;
    return other;
}

// Cuts the run from this root to `last` into a circle of its own. In A, B, C, D, calling it on B
// with C leaves A, D and the circle B, C. `last` must be reachable forwards from this root.
void GoRootCvm::CutRange(GoRootCvm* last) {
    GoRootCvm* before = prev_;
    GoRootCvm* after = last->next_;
    if (before == last)  // the run is the whole circle
        return;
    before->next_ = after;
    after->prev_ = before;
    prev_ = last;
    last->next_ = this;
}

namespace {

// A root inside a block leaves through the block's statement list, so that the list learns of it;
// a root without an owner is merely unlinked.
void DeleteRoot(GoRootCvm* root) {
    if (GoBasicBlock* block = root->Owner())
        block->Statements().Remove(root);
    else
        root->Unlink();
    delete root;
}

bool IsInlineMark(GoSyncCvm* sync) {
    return sync->AsSyncInlineCall() != nullptr ||
           (sync->Statement() != nullptr && sync->Statement()->IsContinuation());
}

}  // namespace

void GoRootCvm::MergeSyncs(GoRootCvm* later) {
    // The syncs right before this root stay as they are; the stretch ends at the first root
    // before them that is no sync.
    std::set<GoSyncCvm*> entry;
    // Stops at this root itself when the circle holds nothing but syncs before it, so the walk
    // ends in any case.
    GoRootCvm* bound = prev_;
    while (bound != this && bound->AsSync() != nullptr) {
        entry.insert(bound->AsSync());
        bound = bound->prev_;
    }
    // The first sync of the stretch, walking back from the root after `later`, that is not an
    // entry sync and passes the test.
    GoRootCvm* after = later->next_;
    // Every search starts again from the root after `later`, because the previous round may have
    // deleted syncs, `later` itself included.
    auto findSync = [&](auto test) -> GoSyncCvm* {
        for (GoRootCvm* r = after->prev_; r != bound; r = r->prev_) {
            GoSyncCvm* sync = r->AsSync();
            if (sync != nullptr && entry.count(sync) == 0 && test(sync))
                return sync;
        }
        return nullptr;
    };
    // Marks go first, so that the merging below meets only ordinary syncs inside the stretch.
    while (GoSyncCvm* mark = findSync(IsInlineMark))
        DeleteRoot(mark);
    // Each round deletes a sync or adds one to the entry set, so the loop comes to an end.
    while (GoSyncCvm* sync = findSync([](GoSyncCvm*) { return true; })) {
        GoSyncCvm* preceding = FindPrecedingSync(sync);
        while (preceding != nullptr && preceding->Statement() != nullptr && preceding->Statement()->IsContinuation()) {
            GoSyncCvm* continuation = preceding;
            // A continuation is skipped together with its inlined call: the search resumes before
            // the call's own sync. The new position has to be found before the continuation is
            // deleted, as its link to the call is needed.
            preceding = preceding->InlineCall() != nullptr ? FindPrecedingSync(preceding->InlineCall()) : nullptr;
            DeleteRoot(continuation);
        }
        if (preceding == nullptr) {
            // Nothing to merge into: the sync stays, and so does the stretch from here on.
            entry.insert(sync);
            continue;
        }
        if (preceding->AsSyncInlineCall() == nullptr) {
            if (preceding->Statement() != nullptr && sync->Statement() != nullptr)
                preceding->SetStatement(DiStatement::MakeCompound(preceding->Statement(), sync->Statement()));
            DeleteRoot(sync);
        } else {
            // An inlined call directly before the sync is removed and the sync kept; the next
            // round looks for the sync's predecessor again.
            DeleteRoot(preceding);
        }
    }
}

bool GoRootConcreteCvm::IsSame(GoCvm* other, bool) { return other->AsRootExpr(Operation()) != nullptr; }

GoRootExprCvm::GoRootExprCvm(int operation, std::uint64_t classes, GoExprCvm* expression)
    : GoRootCvm(operation, classes | kClsRootExpr), expression_(expression) {
    if (expression_ != nullptr)
        expression_->AttachToParent(this);
}

GoRootExprCvm::~GoRootExprCvm() { delete expression_; }

// A statement has one slot, number 1, and it must be empty, or the expression in it would lose its
// owner.
void GoRootExprCvm::PasteChild(GoCvm* child, int position) {
    if (position != 1 || expression_ != nullptr) {
        GoInternalError("GoRootCvm::PasteChild", "Illegal argument");
        return;
    }
    expression_ = child->AsExpr();
}

int GoRootExprCvm::CutChild(GoCvm* child) {
    if (child != expression_) {
        GoInternalError("GoRootCvm::CutChild", "Inconsistent tree");
        return 0;
    }
    expression_ = nullptr;
    return 1;
}

GoCvm* GoRootExprCvm::FirstLeaf() { return expression_ != nullptr ? expression_->FirstLeaf() : nullptr; }

// An expression statement costs only its expression, other kinds one node more: a conditional jump
// on a condition of 3 nodes counts 4.
int GoRootExprCvm::NodeCount() {
    const int count = expression_ != nullptr ? expression_->NodeCount() : 0;
    return Operation() == kExpressionStatement ? count : count + 1;
}

bool GoRootExprCvm::IsSame(GoCvm* other, bool) {
    GoRootExprCvm* r = other->AsRootExpr(Operation());
    if (r == nullptr)
        return false;
    if (expression_ == nullptr)
        return true;
    return r->expression_ != nullptr && expression_->IsSame(r->expression_, true);
}

GoJumpCvm::GoJumpCvm(int operation, GoLabelCvm* target, GoExprCvm* condition)
    : GoRootExprCvm(operation, kClsJump, condition), use_(this) {
    use_.SetTarget(target);
}

GoLabelCvm* GoJumpCvm::Target() const { return use_.Target(); }

// The use leaves the old label before it takes the new one, so it is not counted at both. Null
// leaves the jump without a target.
void GoJumpCvm::SetTarget(GoLabelCvm* label) {
    use_.Leave();
    use_.SetTargetOnly(nullptr);
    if (label != nullptr)
        use_.SetTarget(label);
}

// A goto whose target block is the first successor of its own block is not counted: 0 for the
// missing expression, plus 1, minus 1.
int GoJumpCvm::NodeCount() {
    int count = GoRootExprCvm::NodeCount();
    if (Operation() == kGoto && Owner() != nullptr && Target() != nullptr) {
        GoSuccessorIterator successors(Owner());
        if (successors.Next() == Target()->Owner())
            --count;
    }
    return count;
}

// Targets are compared by label identity, so jumps to two labels at the same spot are different.
bool GoJumpCvm::IsSame(GoCvm* other, bool strict) {
    GoJumpCvm* j = other->AsJump(Operation());
    return j != nullptr && j->Target() == Target() && GoRootExprCvm::IsSame(other, strict);
}

namespace {

// Gives the integer form of the selector's type where there is one, otherwise the type itself. The
// selector must not be null.
quillc::PaType* SwitchCaseType(GoExprCvm* selector) {
    quillc::PaType* type = selector->Type();
    return type != nullptr && type->AsIntegerType() != nullptr ? type->AsIntegerType() : type;
}

}  // namespace

GoSwitchCvm::GoSwitchCvm(GoLabelCvm* defaultLabel, GoExprCvm* selector)
    : GoRootExprCvm(kSwitch, kClsSwitch, selector), table_(this, defaultLabel, SwitchCaseType(selector)) {}

bool GoAsmCvm::IsSame(GoCvm* other, bool) {
    GoAsmCvm* a = other->AsAsm();
    return a != nullptr && a->text_ == text_ && a->info_ == info_;
}

// Registers the sync with its region, either as the one continuation or in the set of syncs. A
// region given itself is skipped: its own members are not constructed yet while this base
// constructor runs.
GoSyncCvm::GoSyncCvm(std::uint64_t classes, DiStatement* statement, GoSyncInlineCallCvm* inlineCall)
    : GoRootCvm(kSync, classes | kClsSync), statement_(statement), inlineCall_(inlineCall) {
    if (inlineCall_ == nullptr || this == inlineCall_)
        return;
    if (statement_ != nullptr && statement_->IsContinuation())
        inlineCall_->SetContinuationSync(this);
    else
        inlineCall_->Syncs().insert(this);
}

// A sync still linked into a statement list belongs to that list: deleting it from here would
// leave the list's head, or a walk that is deleting the list, holding a freed node. Such a
// sync only loses its region and goes with its list; one that no list holds goes at once.
namespace {

template <class Sync>
void DeleteUnlessListed(Sync* sync) {
    // Clearing the region first makes the sync's destructor return early, so it does not reach
    // back into the region being destroyed.
    sync->SetInlineCall(nullptr);
    if (!sync->IsAttached())
        delete sync;
}

}  // namespace

// A continuation keeps an unlisted region alive: when the continuation goes, a region that is in
// no statement list is deleted with it.
GoSyncCvm::~GoSyncCvm() {
    if (inlineCall_ == nullptr || AsSyncInlineCall() != nullptr)
        return;
    GoSyncInlineCallCvm* call = inlineCall_;
    if (call->ContinuationSync() == this) {
        // Cleared before the region is deleted, or the region's destructor would delete this sync
        // a second time.
        call->SetContinuationSync(nullptr);
        if (!call->IsAttached())
            delete call;
    } else {
        call->Syncs().erase(this);
    }
}

GoSyncInlineCallCvm::~GoSyncInlineCallCvm() {
    // The loop runs over a copy, so that deletions do not disturb the iteration.
    for (GoSyncCvm* sync : std::set<GoSyncCvm*>(syncs_))
        DeleteUnlessListed(sync);
    syncs_.clear();
    if (continuationSync_ != nullptr) {
        GoSyncCvm* continuation = continuationSync_;
        // Reset before the deletion, so that the region no longer names a sync that may be freed.
        continuationSync_ = nullptr;
        DeleteUnlessListed(continuation);
    }
    // The calls belong to their own trees and stay. They lose the region, so their destructors do
    // not reach into its freed set, and also the call information.
    for (GoCallCvm* call : calls_) {
        call->SetInlineCall(nullptr);
        call->SetCallInfo(nullptr);
    }
}

// ---- Visitor entries -------------------------------------------------------------------------

GoCvm* GoExprLeafConcreteCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
// The bodies look alike but call different overloads: `this` has another static type in each
// class. A new node class needs its own Accept for that reason.
GoCvm* GoConstCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoSymbolCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoVarAddrCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoExprConcreteCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoIndExprConcreteCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoFCallCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoVCallCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoICallCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoIncDecCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoBitConcreteCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoBitIncDecCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoCmpCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoQMarkCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoDependentLoadCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
// Stores, plain roots, switches, labels and syncs go to maker functions with names of their own
// instead of the Clone overloads.
GoCvm* GoDependentStoreCvm::Accept(GoMaker& maker) { return maker.CloneDependentStore(this); }
GoCvm* GoRootConcreteCvm::Accept(GoMaker& maker) { return maker.CloneRootConcrete(this); }
GoCvm* GoRootExprConcreteCvm::Accept(GoMaker& maker) { return maker.CloneRootExprConcrete(this); }
GoCvm* GoJumpCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoSwitchCvm::Accept(GoMaker& maker) { return maker.CloneSwitch(this); }
GoCvm* GoPhiCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoAsmCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoEnterCvm::Accept(GoMaker& maker) { return maker.Clone(this); }
GoCvm* GoLabelCvm::Accept(GoMaker& maker) { return maker.CloneLabel(this); }
GoCvm* GoSyncConcreteCvm::Accept(GoMaker& maker) { return maker.CloneSyncConcrete(this); }
GoCvm* GoSyncInlineCallCvm::Accept(GoMaker& maker) { return maker.CloneSyncInlineCall(this); }
