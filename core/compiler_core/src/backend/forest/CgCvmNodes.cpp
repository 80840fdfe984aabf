/*
 * Implements the parts of the tree nodes that depend on their kind: copying, reading constants,
 * tracking variable uses and answering what a store or call defines. Clone builds a node with the
 * same data but no operands and leaves those to WithClonedOperands, while nodes that mark a place
 * in the function refuse. Variable nodes enter themselves as uses of their location when built, so
 * a tree has to release its references before it is deleted. Call nodes record whether their call
 * and return points were taken, which CheckPointsTaken verifies.
 */
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/backend/forest/CgDriverError.h"

namespace {

// Entry, label, jump and switch nodes stand for one place of the function: a copy of them
// would make a second definition of that place.
CgCvm* RefuseClone() {
    CgDriverError("Clone", "Cannot clone CVM");
    return nullptr;
}

// A node's kind and data decide whether it overwrites a whole variable.
bool IsVariableAddress(const CgCvm* node) {
    // Null is allowed, since a node can be built before its operands are set.
    return node && (node->Kind() == BeCvmConstants::kVariableAddress || node->Kind() == BeCvmConstants::kObjectAddress);
}

}  // namespace

CgCvm* CgEnterCvm::Clone() const { return RefuseClone(); }
CgCvm* CgLabelCvm::Clone() const { return RefuseClone(); }
CgCvm* CgJumpCvm::Clone() const { return RefuseClone(); }
CgCvm* CgVSwitchCvm::Clone() const { return RefuseClone(); }

const BeLabel* CgLabelCvm::Label() const {
    // Starts as null so that a location that sets no label is seen as having none;
    // BuildControlFlow leaves such a label out of its switch map.
    const BeLabel* label = nullptr;
    location_.Label(label);
    return label;
}

CgCvm* CgAsmCvm::Clone() const { return WithClonedOperands(new CgAsmCvm(TypeId(), text_)); }

std::uint32_t CgConstCvm::ConstantWord(int index) const {
    // Valid indexes run from 0 to SsStatusWord - 1. Others give 0 after the assertion, so the
    // array below is not read out of bounds.
    if (index < 0 || index >= SsStatusWord) {
        GeAssert(false, "Illegal CVM %d", Kind());
        return 0;
    }
    // A floating constant's words are those of its encoding, which the code loads; the value
    // keeps it unpacked.
    if (const SsAbstractType* type = value_.Type(); type != nullptr && type->AsFloat() != nullptr) {
        // Words past the encoding read as 0. For 64 bits the last index is 63 / 32 = 1, so word 2
        // gives 0; for 16 bits only word 0 exists.
        if (static_cast<unsigned>(index) > (type->BitCount() - 1u) / 32u) return 0;
        SsWord word = 0;
        value_.ToValue(&word, static_cast<unsigned>(index));
        return static_cast<std::uint32_t>(word);
    }
    // Values that are not floating, or have no type, are read straight from the stored data, cut
    // to 32 bits.
    return static_cast<std::uint32_t>(value_.Data()[index]);
}

CgLocation* CgConstCvm::Location() const { return source_; }
CgCvm* CgConstCvm::Clone() const { return WithClonedOperands(new CgConstCvm(TypeId(), value_, source_)); }

CgVariableCvm::CgVariableCvm(std::int32_t kind, std::int32_t type, CgVariableLocation* location, bool internalReference)
    : CgCvm(kind, type), location_(location), internalReference_(internalReference) {
    // The location holds a pointer to this node from here on. Clone comes through this constructor
    // too, so a copy counts as a use of its own.
    if (location_) location_->AddUse(this);
}

CgLocation* CgVariableCvm::Location() const { return location_; }

CgCvm* CgVariableCvm::Clone() const {
    // A copy is not marked as an internal reference, whatever the source node was.
    return WithClonedOperands(new CgVariableCvm(Kind(), TypeId(), location_, false));
}

regal_node* CgVariableCvm::RegisterHandle() const {
    // Null is the answer both for a node without a location and for a location that is no register
    // candidate.
    CgRegisterLocation* reg = location_ ? location_->AsRegisterCandidate() : nullptr;
    return reg ? reg->AllocatorNode() : nullptr;
}

void CgVariableCvm::ReleaseReferences() {
    // Undoes the constructor's AddUse for a register candidate, which would otherwise keep a
    // pointer to a deleted node. SortEntryCopies and DropDeadEntryCopies therefore call
    // ReleaseReferences on an assignment before deleting it.
    if (CgRegisterLocation* reg = location_ ? location_->AsRegisterCandidate() : nullptr) reg->RemoveUse(this);
    CgCvm::ReleaseReferences();
}

CgCvm* CgFunctionCvm::Clone() const { return WithClonedOperands(new CgFunctionCvm(*this)); }
CgCvm* CgCastCvm::Clone() const { return WithClonedOperands(new CgCastCvm(TypeId(), sourceType_, nullptr)); }
CgCvm* CgQMarkCvm::Clone() const {
    return WithClonedOperands(new CgQMarkCvm(TypeId(), nullptr, nullptr, reference_));
}

CgCvm* CgIndCvm::Clone() const {
    return WithClonedOperands(new CgIndCvm(Kind(), TypeId(), accessFlag_, locations_, nullptr));
}
CgCvm* CgInitAutoCvm::Clone() const { return WithClonedOperands(new CgInitAutoCvm(TypeId(), nullptr)); }

// Answers the address operand only when the store covers the whole variable and names it directly.
// A partial store, or a full one through a computed address, gives null, because the old value may
// survive.
CgCvm* CgStoreIndCvm::DefinedVariable() const { return fullStore_ && IsVariableAddress(Op1()) ? Op1() : nullptr; }
CgCvm* CgStoreIndCvm::Clone() const {
    return WithClonedOperands(
        new CgStoreIndCvm(Kind(), TypeId(), accessFlag_, fullStore_ != 0, locations_, nullptr, nullptr));
}

CgCvm* CgIncDecCvm::Clone() const {
    return WithClonedOperands(new CgIncDecCvm(Kind(), TypeId(), accessFlag_, step_, locations_, nullptr));
}

// Follows the same rule as the indirect store: a long move defines a variable only if it is full
// and its destination is a direct variable address.
CgCvm* CgMoveLongCvm::DefinedVariable() const { return fullStore_ && IsVariableAddress(Op1()) ? Op1() : nullptr; }
CgCvm* CgMoveLongCvm::Clone() const {
    return WithClonedOperands(new CgMoveLongCvm(TypeId(), accessFlag_, fullStore_ != 0, byteCount_, alignment_,
                                                locations_, sourceLocations_, nullptr, nullptr));
}

CgCvm* CgBitCvm::Clone() const {
    return WithClonedOperands(
        new CgBitCvm(Kind(), TypeId(), accessFlag_, offset_, width_, locations_, nullptr, nullptr));
}

CgCvm* CgParaCvm::Clone() const {
    auto* copy = new CgParaCvm(TypeId(), argument_.Type(), nullptr, nullptr);
    // The constructor is given only the argument's type, so the complete description is copied
    // over what it set up.
    copy->argument_ = argument_;
    return WithClonedOperands(copy);
}

CgCvm* CgLongFargCvm::Clone() const {
    auto* copy = new CgLongFargCvm(TypeId(), argument_.Type(), sizes_, sourceLocations_, nullptr, nullptr);
    // As for the plain argument, the full description replaces the one made from the type alone.
    copy->argument_ = argument_;
    return WithClonedOperands(copy);
}

CgCallCvmBase::CgCallCvmBase(std::int32_t kind, std::int32_t type, const void* callee, const CgCallSite& site,
                             CgCvm* op1, CgCvm* op2)
    : CgCvm(kind, type, op1, op2), site_(site), callee_(callee) {}

// A clone never owes its points: the source node hands them to code emission.
CgCallCvmBase::CgCallCvmBase(const CgCallCvmBase& source)
    : CgCvm(source.Kind(), source.TypeId()), callPointTaken_(1), returnPointTaken_(1), site_(source.site_),
      callPointValue_(source.callPointValue_), returnPointRecord_(source.returnPointRecord_), callee_(source.callee_) {}

std::int32_t CgCallCvmBase::TakeCallPointValue() {
    // Only the flag changes. The value stays, so taking it again returns the same one.
    callPointTaken_ = 1;
    return callPointValue_;
}

void* CgCallCvmBase::TakeReturnPointRecord() {
    returnPointTaken_ = 1;
    return returnPointRecord_;
}

void CgCallCvmBase::CheckPointsTaken() const {
    // Call this after emission has taken both points. A clone passes at once, because its copy
    // constructor sets both flags.
    GeAssert(callPointTaken_ != 0, "Call Point not used!");
    GeAssert(returnPointTaken_ != 0, "Return Point not used!");
}

CgCvm* CgCallCvm::Clone() const { return WithClonedOperands(new CgCallCvm(*this)); }
CgCvm* CgVCallCvm::Clone() const { return WithClonedOperands(new CgVCallCvm(*this)); }
CgCvm* CgIntrinsicCvm::Clone() const { return WithClonedOperands(new CgIntrinsicCvm(*this)); }

CgCvm* CgCallCvm::HiddenResultAddress() const {
    // A negative position means the call has no hidden result argument.
    if (hiddenPosition_ < 0) return nullptr;
    // The argument chain hangs on the first operand of a virtual call and on the second of other
    // calls. Each argument links to the next by its first operand and holds its value in the
    // second.
    CgCvm* argument = Kind() == kVirtualCall ? Op1() : Op2();
    // With hiddenPosition_ 1 on a plain call, the walk starts at Op2, takes one step through Op1
    // and answers that argument's Op2. A chain that ends early gives null.
    for (int i = 0; argument && i < hiddenPosition_; ++i) argument = argument->Op1();
    // The kind is checked because the walk follows first operands blindly and may end on a node
    // that is no argument.
    const bool isArgument = argument && (argument->Kind() == kArgument || argument->Kind() == kLongArgument);
    return isArgument ? argument->Op2() : nullptr;
}
