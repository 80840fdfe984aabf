/*
 * Covers the tree nodes and the locations they refer to: cloning, parent links, queries a node
 * class cannot answer, call points, and the numbering and merging of locations. A node that names
 * a variable enters itself in its location's list, so several tests read that list or its count to
 * see what an operation did. Reports of failed checks gather in CheckCapture until its texts are
 * cleared. Locations are declared before the trees that use them, so that the trees are destroyed
 * first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/test/ForestTestSupport.h"

namespace {

constexpr std::int32_t kInt = 7;
constexpr std::int32_t kVoid = 1;

// A register location of a local, with its own node list.
CgRegisterLocation* NewCandidate() { return new CgRegisterLocation(nullptr, nullptr, 0, -1, false); }

// Structural equality of two trees: kinds, types and the class data the tests set.
void ExpectSameTree(const CgCvm* a, const CgCvm* b) {
    // Two null operands match and end the recursion. ASSERT_EQ returns from the current function,
    // which is why this helper has to return void.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    // A deep copy shares no node with its source, so equal pointers are a failure even though
    // everything else would match.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Kind(), b->Kind());
    EXPECT_EQ(a->TypeId(), b->TypeId());
    if (a->Kind() == BeCvmConstants::kVariableAddress) {
        EXPECT_EQ(a->ReferencedLocation(), b->ReferencedLocation());
    }
    // Step() is asked of this kind only, since a node class without a step reports the query as an
    // illegal CVM.
    if (a->Kind() == BeCvmConstants::kIncDecFirst) {
        EXPECT_EQ(a->Step(), b->Step());
    }
    ExpectSameTree(a->Op1(), b->Op1());
    ExpectSameTree(a->Op2(), b->Op2());
    if (a->Op1()) {
        EXPECT_EQ(b->Op1()->Parent(), b);
    }
    if (a->Op2()) {
        EXPECT_EQ(b->Op2()->Parent(), b);
    }
}

TEST(CgCvm, CloneCopiesDeeplyAndRegistersReferences) {
    std::unique_ptr<CgRegisterLocation> location(NewCandidate());
    auto* variable = new CgVariableCvm(BeCvmConstants::kVariableAddress, kInt, location.get(), true);
    // Set on the source so that the cleared flag on the copy below proves it was not carried over.
    variable->SetFlagA(true);
    auto* load = new CgIndCvm(BeCvmConstants::kLoad, kInt, 1, nullptr, variable);
    auto* step = new CgIncDecCvm(BeCvmConstants::kIncDecFirst, kInt, 0, -2, nullptr,
                                 new CgVariableCvm(BeCvmConstants::kVariableAddress, kInt, location.get(), false));
    std::unique_ptr<CgCvm> root(new CgCvm(BeCvmConstants::kExpressionStatement, kInt, new CgCvm(12, kInt, load, step)));
    root->LinkParents(nullptr);
    // One reference sits under the load and one under the step; cloning the tree adds two more,
    // which gives the four expected below.
    ASSERT_EQ(location->Nodes().size(), 2u);

    std::unique_ptr<CgCvm> copy(root->Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Parent(), nullptr);
    // The comparison also checks parent links, so the copy has to be linked first, as the source
    // was.
    copy->LinkParents(nullptr);
    ExpectSameTree(root.get(), copy.get());
    // The copy's reference is a new use of the same location, with fresh flags.
    EXPECT_EQ(location->Nodes().size(), 4u);
    // Down from the statement: the binary node, its load, then the variable.
    const CgCvm* copiedVariable = copy->Op1()->Op1()->Op1();
    EXPECT_FALSE(copiedVariable->FlagA());
    EXPECT_EQ(copiedVariable->State(), -1);
    EXPECT_EQ(copiedVariable->Terminal(), -1);

    // Releasing the copy's references leaves the source's two.
    copy->ReleaseReferences();
    EXPECT_EQ(location->Nodes().size(), 2u);
}

TEST(CgCvm, PlacesOfTheFunctionRefuseToBeCloned) {
    CheckCapture capture;
    CgLabelCvm label(kVoid, nullptr);
    EXPECT_THROW(label.Clone(), MsConsoleException);
    EXPECT_TRUE(CheckCapture::Saw("[CgDriver]: Cannot clone CVM"));
    // Both nodes produce the same text, so the label's report has to go before the enter node's
    // can be proved.
    CheckCapture::Texts().clear();
    CgEnterCvm enter(kVoid, nullptr, kInt);
    EXPECT_THROW(enter.Clone(), MsConsoleException);
    EXPECT_TRUE(CheckCapture::Saw("Cannot clone CVM"));
}

TEST(CgCvm, DetachAttachAndTheirChecks) {
    CheckCapture capture;
    std::unique_ptr<CgCvm> parent(new CgCvm(12, kInt, new CgCvm(38, kInt), new CgCvm(38, kInt)));
    CgCvm* second = parent->Op2();
    int position = 0;
    // Detaching empties the parent's slot and passes the node to the caller; `position` receives
    // the operand number, which AttachOperand takes to put it back.
    std::unique_ptr<CgCvm> detached(second->DetachFromParent(position));
    EXPECT_EQ(position, 2);
    EXPECT_EQ(parent->Op2(), nullptr);
    EXPECT_EQ(detached->Parent(), nullptr);
    EXPECT_TRUE(CheckCapture::Texts().empty());

    // A root is no operand of anything.
    detached->DetachFromParent(position);
    EXPECT_EQ(position, 0);
    EXPECT_TRUE(CheckCapture::Saw("Cvm not member of parent"));

    // release() gives the node up to `parent`, which owns it again from here.
    CgCvm::AttachOperand(parent.get(), detached.release(), 2);
    EXPECT_EQ(parent->Op2()->Parent(), parent.get());
    CheckCapture::Texts().clear();
    CgCvm other(12, kInt);
    // The node is still the first operand of `parent`, so a second attachment has to be reported.
    CgCvm::AttachOperand(&other, parent->Op1(), 1);
    EXPECT_TRUE(CheckCapture::Saw("Already has parent."));
    other.SetOp1(nullptr);  // the node still belongs to `parent`
}

TEST(CgCvm, QueriesOfOtherClassesAreReported) {
    CheckCapture capture;
    CgCvm plain(12, kInt);
    EXPECT_EQ(plain.Step(), 0);
    EXPECT_TRUE(CheckCapture::Saw("Illegal CVM 12"));
    // Starts at a value other than 0, so the check shows that the query wrote its answer.
    std::uint8_t flag = 9;
    plain.AccessFlag(flag);
    EXPECT_EQ(flag, 0);
    CgAsmCvm noText(kVoid, nullptr);
    EXPECT_EQ(noText.AsmText(), "");
}

TEST(CgCvm, DefinedVariableNeedsAFullStoreToAVariable) {
    std::unique_ptr<CgRegisterLocation> location(NewCandidate());
    auto variable = [&] { return new CgVariableCvm(BeCvmConstants::kVariableAddress, kInt, location.get(), false); };
    CgStoreIndCvm full(BeCvmConstants::kStore, kInt, 0, true, nullptr, variable(), new CgCvm(38, kInt));
    EXPECT_EQ(full.DefinedVariable(), full.Op1());
    CgStoreIndCvm partial(BeCvmConstants::kStore, kInt, 0, false, nullptr, variable(), new CgCvm(38, kInt));
    EXPECT_EQ(partial.DefinedVariable(), nullptr);
    // Marked as a full store, but its address is loaded from the variable: it writes where the
    // variable points and leaves the variable itself unchanged.
    CgStoreIndCvm throughPointer(BeCvmConstants::kStore, kInt, 0, true, nullptr,
                                 new CgIndCvm(BeCvmConstants::kLoad, kInt, 0, nullptr, variable()), new CgCvm(38, kInt));
    EXPECT_EQ(throughPointer.DefinedVariable(), nullptr);
    // An automatic initialisation defines its operand although it stores no value.
    CgInitAutoCvm init(kInt, variable());
    EXPECT_EQ(init.DefinedVariable(), init.Op1());
}

TEST(CgCvm, BareAutoInitIsFoundFromAnyNodeAndNotLabelled) {
    std::unique_ptr<CgRegisterLocation> location(NewCandidate());
    auto* variable = new CgVariableCvm(BeCvmConstants::kVariableAddress, kInt, location.get(), false);
    std::unique_ptr<CgCvm> root(new CgCvm(BeCvmConstants::kExpressionStatement, kInt, new CgInitAutoCvm(kInt, variable)));
    // Needed before asking the leaf, which can reach the statement only through its parent links.
    root->LinkParents(nullptr);
    EXPECT_TRUE(root->IsBareAutoInit());
    EXPECT_TRUE(variable->IsBareAutoInit());
    // Zero-initialised tables are enough here, because a bare initialisation is not labelled: -1
    // means no state, and both nodes must keep it.
    TaGrammar none{};
    RecordingPhase phase(none);
    EXPECT_EQ(root->LabelStates(phase), -1);
    EXPECT_EQ(root->State(), -1);
    EXPECT_EQ(variable->State(), -1);
}

TEST(CgCvm, CallClonesOweNoPoints) {
    CheckCapture capture;
    CgCallSite site;
    // A fresh call expects both its call point and its return point to be taken; each one left
    // over gives a report of its own.
    CgCallCvm call(kInt, nullptr, nullptr, nullptr, site, new CgCvm(39, kInt), new CgCvm(2, kVoid));
    call.CheckPointsTaken();
    EXPECT_TRUE(CheckCapture::Saw("Call Point not used!"));
    EXPECT_TRUE(CheckCapture::Saw("Return Point not used!"));
    CheckCapture::Texts().clear();
    std::unique_ptr<CgCvm> copy(call.Clone());
    // Clone() returns the base node type, while the check belongs to the call classes. A clone has
    // no points to hand out, so it must stay silent.
    static_cast<CgCallCvmBase*>(copy.get())->CheckPointsTaken();
    EXPECT_TRUE(CheckCapture::Texts().empty());
    // The copy stands for the same call and keeps its location number.
    EXPECT_EQ(copy->Location()->Number(), call.Location()->Number());
    call.TakeCallPointValue();
    call.TakeReturnPointRecord();
    call.CheckPointsTaken();
    EXPECT_TRUE(CheckCapture::Texts().empty());
}

TEST(CgLocation, NumbersComeFromOneCounter) {
    // The counter is shared by all locations, so exact numbers can be expected only after a reset.
    CgLocation::ResetCounterForTest(1);
    CgStaticLocation first(nullptr, nullptr, 0);
    CgFunctionCvm function(kInt, nullptr);
    CgLabelCvm label(kVoid, nullptr);
    EXPECT_EQ(first.Number(), 1u);
    EXPECT_EQ(function.Location()->Number(), 2u);
    EXPECT_EQ(label.Location()->Number(), 3u);
    std::unique_ptr<CgCvm> copy(function.Clone());
    // Cloning reuses number 2 and draws none from the counter, so the next location gets 4, not 5.
    EXPECT_EQ(copy->Location()->Number(), 2u);
    CgStaticLocation next(nullptr, nullptr, 0);
    EXPECT_EQ(next.Number(), 4u);

    CheckCapture capture;
    // Puts the counter at its largest value, so the next location overflows it. That is reported,
    // and numbering resumes at 1, not 0.
    CgLocation::ResetCounterForTest(~0u);
    CgStaticLocation wrapped(nullptr, nullptr, 0);
    EXPECT_TRUE(CheckCapture::Saw("Too many BeLocations created"));
    CgStaticLocation after(nullptr, nullptr, 0);
    EXPECT_EQ(after.Number(), 1u);
}

TEST(CgLocation, FrameRangeAndRegisterMerging) {
    CgFrameLocation frame(nullptr, nullptr, 0);
    // An empty range has its lowest above its highest, so the first recorded position replaces
    // both ends. After 7 and then 3 the range is 3 to 7.
    EXPECT_EQ(frame.LowestPosition(), ~0u);
    EXPECT_EQ(frame.HighestPosition(), 0u);
    frame.RecordPosition(7);
    frame.RecordPosition(3);
    EXPECT_EQ(frame.LowestPosition(), 3u);
    EXPECT_EQ(frame.HighestPosition(), 7u);
    int word = -1;
    frame.SetFrameWords(4, 5);
    EXPECT_TRUE(frame.IsInFrame());
    EXPECT_TRUE(frame.FrameWord2(word));
    EXPECT_EQ(word, 5);

    std::unique_ptr<CgRegisterLocation> reg(NewCandidate());
    std::unique_ptr<CgCvm> use(new CgVariableCvm(BeCvmConstants::kVariableAddress, kInt, reg.get(), false));
    EXPECT_EQ(reg->AsRegisterCandidate(), reg.get());
    int reassigned = 0;
    // Moves every node of the register location over to the frame location and calls back once per
    // node, here once. From then on the frame location represents it and it is no register
    // candidate.
    reg->Retarget(&frame, [&](CgCvm*) { ++reassigned; });
    EXPECT_EQ(reassigned, 1);
    EXPECT_EQ(reg->Representative(), &frame);
    EXPECT_EQ(reg->AsRegisterCandidate(), nullptr);
    EXPECT_EQ(use->ReferencedLocation(), &frame);
    EXPECT_EQ(frame.UseCount(), 1);
    // Reclaim undoes the merge: it returns the location that had taken over, and the node refers
    // to the register location again.
    EXPECT_EQ(reg->Reclaim(), &frame);
    EXPECT_EQ(use->ReferencedLocation(), reg.get());
    EXPECT_EQ(reg->Representative(), reg.get());
}

TEST(CgLocation, RegisterAskedBeforeAllocationIsReported) {
    CheckCapture capture;
    std::unique_ptr<CgRegisterLocation> reg(NewCandidate());
    int r = 0;
    // Before allocation there is no valid answer, so the query reports and throws instead of
    // returning false.
    EXPECT_THROW(reg->InRegister(r), MsConsoleException);
    EXPECT_TRUE(CheckCapture::Saw("[CgDriver]: Register allocation not yet performed"));
}

}  // namespace
