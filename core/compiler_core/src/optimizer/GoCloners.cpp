// The makers that copy statements within a function or from another: loop unrolling and
// peeling, and inlining.
#include "core/compiler_core/src/ir/DiCallPoint.h"
#include "core/compiler_core/src/ir/DiStatement.h"
#include "core/compiler_core/src/optimizer/GoFunctionOptimizer.h"
#include "core/compiler_core/src/optimizer/GoMaker.h"
#include "core/compiler_core/src/ir/GoScope.h"
#include "core/compiler_core/src/optimizer/GoVar.h"
#include "core/compiler_core/src/ir/PaSymbol.h"

// The index map is kept by pointer, not copied, so it has to outlive the maker. A null map leaves
// the indexes as they are.
GoUnrollMaker::GoUnrollMaker(GoFunctionOptimizer* context, GoBasicBlock* targetBlock,
                             const std::vector<std::uint32_t>* indexMap)
    : GoMakerBase(context), targetBlock_(targetBlock), indexMap_(indexMap) {}

GoUnrollMaker::~GoUnrollMaker() = default;

// An index beyond the table stays as it is: with the map {4, 5}, index 1 becomes 5 and index 2
// stays 2.
std::uint32_t GoUnrollMaker::MapIndex(std::uint32_t index) const {
    return indexMap_ != nullptr && index < indexMap_->size() ? (*indexMap_)[index] : index;
}

// Enters the new temporary as its own counterpart. When Clone later meets it in a tree that is
// copied, it finds this entry and keeps the variable instead of making another. The caller owns
// the returned address node.
GoVarAddrCvm* GoUnrollMaker::MakeTemporary(quillc::PaType* type) {
    GoVarAddrCvm* address = GoMakerBase::MakeTemporary(type);
    temporaryMap_[address->Variable()] = address->Variable();
    return address;
}

// Picks the variable of the copied address in three ways. One with a symbol is asked for again by
// symbol and index. One without a symbol gets a counterpart from temporaryMap_ if it is unnumbered
// or replaceAllTemporaries_ is set. Otherwise old and new code share the variable.
GoCvm* GoUnrollMaker::Clone(GoVarAddrCvm* node) {
    GoVar* old = node->Variable();
    GoVar* copy = old;
    if (old != nullptr && old->Symbol() != nullptr) {
        std::uint32_t index = old->Index();
        const quillc::PaDataSymbol* data = old->Symbol()->AsDataSymbol();
        // Only automatic data is renumbered; other symbols keep their index, so the copy refers to
        // the same variable index as the original.
        if (data != nullptr && data->IsAutomatic() && indexMap_ != nullptr && index < indexMap_->size())
            index = MapIndex(index);
        copy = InheritScope(context_->Variables().CreateVariable(old->Symbol(), index), old);
    } else if (old != nullptr && (!old->IsNumbered() || replaceAllTemporaries_)) {
        // This reference has to stay valid while MakeTemporary adds an entry of its own to the
        // same map, so the map must be of a kind that doesn't move its elements on insertion.
        GoVar*& mapped = temporaryMap_[old];
        if (mapped == nullptr) {
            // Only the variable is wanted; the address node that comes with it is freed at the end
            // of the block.
            std::unique_ptr<GoVarAddrCvm> fresh(MakeTemporary(old->Type()));
            mapped = fresh->Variable();
        }
        copy = mapped;
    }
    return new GoVarAddrCvm(node->Operation(), copy, node->Type());
}

GoCvm* GoUnrollMaker::CloneDependentStore(GoDependentStoreCvm*) {
    GoInternalError("GoUnrollMaker::CloneDependentStore(GoDependentStoreCvm *)", "Can't clone");
    return nullptr;
}

// Fills in a scope only where there is none, so a variable that already has one keeps it.
GoVar* GoUnrollMaker::InheritScope(GoVar* copy, GoVar* old) {
    if (copy->Scope() == nullptr)
        copy->SetScope(old->Scope());
    return copy;
}

GoRootCvm* GoUnrollMaker::RegisterClone(GoRootCvm*, GoRootCvm* copy) {
    copy->SetOwner(targetBlock_);
    return copy;
}

// Copies the marker of an inlined call. With no statement cloner at work, the marker opens a
// region with its own DiInlineContext; with one at work, its statement is cloned through that.
// Regions opened here therefore don't nest: an inner marker takes the second way.
GoCvm* GoUnrollMaker::CloneSyncInlineCall(GoSyncInlineCallCvm* node) {
    DiStatement* statement = node->Statement();
    if (statement == nullptr || statement->InlinedCallPoint() == nullptr)
        return GoMakerBase::CloneSyncInlineCall(node);
    // The context gets the distance the low end moves: if low is 10 and maps to 25, the shift is
    // 15. The copy's own range maps both ends separately.
    const auto low = static_cast<std::uint32_t>(node->RangeA());
    const auto high = static_cast<std::uint32_t>(node->RangeB());
    GoSyncInlineCallCvm* copy = nullptr;
    if (statementCloner_ == nullptr) {
        // A region opens here: its steps are cloned with a context of their own until the copy
        // of its continuation sync closes it.
        openContext_ = std::make_unique<DiInlineContext>(statement->InlinedCallPoint(),
                                                         static_cast<int>(MapIndex(low)) - static_cast<int>(low));
        // Borrowed from openContext_, which stays the owner; CloneSyncConcrete clears both
        // together.
        statementCloner_ = openContext_.get();
        copy = new GoSyncInlineCallCvm(openContext_->InlinedCallStatement(), nullptr);
        openRegionEnd_ = node->ContinuationSync();
    } else {
        DiStatement* cloned = CloneStatement(statement);
        // Without a cloned statement there is no marker either, and the caller gets null.
        if (cloned == nullptr)
            return nullptr;
        copy = new GoSyncInlineCallCvm(cloned, inlineCall_);
    }
    copy->SetRange(static_cast<std::int32_t>(MapIndex(low)), static_cast<std::int32_t>(MapIndex(high)));
    return RegisterClone(node, copy);
}

// Closes the region when the sync remembered in openRegionEnd_ comes by; other syncs take the base
// class's way.
GoCvm* GoUnrollMaker::CloneSyncConcrete(GoSyncConcreteCvm* node) {
    if (openRegionEnd_ == nullptr || node != openRegionEnd_)
        return GoMakerBase::CloneSyncConcrete(node);
    // The continuation has to be fetched before the context is destroyed. Clearing
    // statementCloner_ afterwards removes a pointer into the freed context and lets the next
    // marker open a region again.
    auto* copy = new GoSyncConcreteCvm(openContext_->Continuation(), inlineCall_);
    openContext_.reset();
    statementCloner_ = nullptr;
    openRegionEnd_ = nullptr;
    if (inlineCall_ != nullptr)
        inlineCall_->SetContinuationSync(copy);
    return RegisterClone(node, copy);
}

// Makes the new label at the first request, whether that comes from a jump or from the label
// itself, so later requests for the same old label meet the same new one.
GoLabelCvm* GoUnrollMaker::MapFromTable(GoLabelCvm* old) {
    GoLabelCvm*& mapped = labelMap_[old];
    if (mapped == nullptr)
        mapped = new GoLabelCvm();
    return mapped;
}

// Seeds the label table, so that jumps to from lead to the existing label to in the copy and no
// new label is made for it.
GoPeelMaker::GoPeelMaker(GoFunctionOptimizer* context, GoLabelCvm* from, GoLabelCvm* to,
                         const std::vector<std::uint32_t>* indexMap)
    : GoUnrollMaker(context, nullptr, indexMap) {
    labelMap_[from] = to;
}

// Temporaries are replaced even when numbered, since the copy is made for record.caller. The
// result's variable is the exception: mapped to itself, it is kept when Clone copies
// resultDestination_ for a return value. A statement cloner given in the record also keeps
// CloneSyncInlineCall from opening regions of its own.
GoInlineCloner::GoInlineCloner(const GoInlineClonerRecord& record)
    : GoUnrollMaker(record.caller, nullptr, record.indexMap), resultDestination_(record.resultDestination),
      returnLabel_(record.returnLabel), resultType_(record.resultType), scopeMap_(record.scopeMap) {
    statementCloner_ = record.statementCloner;
    replaceAllTemporaries_ = true;
    if (resultDestination_ != nullptr)
        temporaryMap_[resultDestination_->Variable()] = resultDestination_->Variable();
}

GoCvm* GoInlineCloner::Clone(GoDependentLoadCvm*) {
    GoInternalError("GoInlineCloner::Clone(GoDependentLoadCvm *)", "Should not happen");
    return nullptr;
}

// A return without a value becomes a goto to returnLabel_; another kind of node here is an
// internal error.
GoCvm* GoInlineCloner::CloneRootConcrete(GoRootConcreteCvm* node) {
    if (node->Operation() != kReturn) {
        GoInternalError("GoInlineCloner::Clone(GoRootConcreteCvm *)", "Should not happen");
        return nullptr;
    }
    return RegisterClone(node, new GoJumpCvm(kGoto, returnLabel_, nullptr));
}

// Turns the return of a value into a statement that stores it in the result destination, with
// fresh copies of both address and expression. The store is all that is made here, with no jump to
// returnLabel_. Without a destination, the base class copies the statement.
GoCvm* GoInlineCloner::CloneRootExprConcrete(GoRootExprConcreteCvm* node) {
    if (node->Operation() != kReturnValue || resultDestination_ == nullptr)
        return GoMakerBase::CloneRootExprConcrete(node);
    auto* store = new GoIndExprConcreteCvm(kStore, resultType_, Copy(resultDestination_), Copy(node->Expression()),
                                           nullptr);
    return RegisterClone(node, new GoRootExprConcreteCvm(kExpressionStatement, store));
}

// Leaves the copy without an owning block and moves the alias keys of its memory accesses to the
// mapped scopes. This needs the finished tree, as it walks the operands in evaluation order. A
// root that is its own first leaf has none to visit.
GoRootCvm* GoInlineCloner::RegisterClone(GoRootCvm*, GoRootCvm* copy) {
    copy->SetOwner(nullptr);
    GoCvm* first = copy->FirstLeaf();
    GoExprCvm* node = first != nullptr && first != copy ? first->AsExpr() : nullptr;
    for (; node != nullptr; node = node->NextInEvaluationOrder()) {
        GoIndExprCvm* access = node->AsIndExpr();
        if (access == nullptr || scopeMap_ == nullptr)
            continue;
        GoScope* mapped = scopeMap_->Lookup(access->AliasKey());
        if (mapped != nullptr && mapped != access->AliasKey())
            access->SetAliasKey(mapped);
    }
    return copy;
}

GoVar* GoInlineCloner::InheritScope(GoVar* copy, GoVar* old) {
    if (copy->Scope() != nullptr)
        return copy;
    // A scope that the map doesn't know is taken over unchanged.
    GoScope* scope = old->Scope();
    GoScope* mapped = scopeMap_ != nullptr && scope != nullptr ? scopeMap_->Lookup(scope) : nullptr;
    copy->SetScope(mapped != nullptr ? mapped : scope);
    return copy;
}
