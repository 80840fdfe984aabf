#include "core/compiler_core/src/optimizer/GoTargetControl.h"

#include "core/compiler_core/src/optimizer/GoConstEval.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"
#include "core/compiler_core/src/optimizer/GoCvmAdapter.h"
#include "core/compiler_core/src/optimizer/GoMain.h"
#include "core/compiler_core/src/parser/edg_specific/PaType.h"

namespace {

// The back end's numbering of the operations the defaults look at.
constexpr int kBeConvert = 33, kBeMultiply = 15, kBeDivide = 16, kBeConstant = 38, kBeSymbol = 39, kBe42 = 42,
              kBe47 = 47, kBeAddOffset = 56;

bool IsInteger(const quillc::PaType* type) { return type != nullptr && type->Underlying()->AsIntegerType() != nullptr; }

std::uint64_t SizeOf(const quillc::PaType* type) {
    quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr ? data->Size() : 0;
}

const GoOperationSupport& Support() { return GoMain::Instance().TargetControlRecord().support; }

}  // namespace

void GoOperationSupport::Registered(int operation) {
    if (operation == 43)
        registeredBitPair_ = true;
    else if (operation == 42)
        registeredBitPair_ = registeredOther_ = true;
    else
        registeredOther_ = true;
}

void GoOperationSupport::AddOperationType(int operation, std::uint16_t typeId) {
    std::vector<bool>& bits = types_[operation];
    if (bits.size() <= typeId)
        bits.resize(typeId + 1u, false);
    bits[typeId] = true;
    Registered(operation);
}

void GoOperationSupport::SetOperationTypes(int operation, const std::vector<bool>& types) {
    types_[operation] = types;
    Registered(operation);
}

void GoOperationSupport::SetOperationMemories(int operation, const std::vector<bool>& memories) {
    memories_[operation] = memories;
}

bool GoOperationSupport::SupportsOperation(int operation, const quillc::PaType* a, const quillc::PaType* b) const {
    const quillc::PaDataType* data = a != nullptr ? a->AsDataType() : nullptr;
    if (data == nullptr)
        return false;
    auto types = types_.find(operation);
    const std::uint16_t id = data->ParstType();
    if (types == types_.end() || id >= types->second.size() || !types->second[id])
        return false;
    auto memories = memories_.find(operation);
    if (memories == memories_.end())
        return true;
    quillc::PaPointerType* pointer = b != nullptr ? b->Underlying()->AsPointerType() : nullptr;
    quillc::PaType* pointee = pointer != nullptr ? pointer->Ref() : nullptr;
    if (pointee == nullptr || !pointee->HasMemoryAttribute())
        return false;
    const std::uint8_t memory = pointee->MemoryAttribute();
    return memory < memories->second.size() && memories->second[memory];
}

bool GoOperationSupport::TargetMapping(std::uint32_t key, int& operation) const {
    auto it = targetMap_.find(key);
    if (it == targetMap_.end())
        return false;
    operation = it->second;
    return true;
}

bool GoTargetControl::IsNontrivial(const GoCvmAdapter& node) const {
    GoCvmAdapter first;
    switch (node.Operation()) {
    case kBeConvert:
        node.Op1(first);
        return !(IsInteger(node.Type()) && IsInteger(first.Type()) && SizeOf(first.Type()) >= SizeOf(node.Type()));
    case kBeConstant:
    case kBeSymbol:
    case kBe42:
        return false;
    case kBe47:
        node.Op1(first);
        return first.Operation() != kBe42 && first.Operation() != kBeSymbol;
    case kBeAddOffset: {
        GoCvmAdapter second;
        node.Op2(second);
        if (second.Operation() != kBeConstant)
            return true;
        if (second.Constant(0) == 0 && second.Constant(1) == 0)
            return false;
        node.Op1(first);
        return first.Operation() != kBeSymbol;
    }
    default:
        return true;
    }
}

bool GoTargetControl::HasOtherOperations() const { return Support().RegisteredOther(); }
bool GoTargetControl::HasBitPairOperations() const { return Support().RegisteredBitPair(); }

bool GoTargetControl::SupportsNodeOperation(int operation, const GoCvmAdapter& node) const {
    GoCvmAdapter first;
    if (node.HasOp1())
        node.Op1(first);
    return Support().SupportsOperation(GoOperationFromBe(operation), node.Type(),
                                       first.Node() != nullptr ? first.Type() : nullptr);
}

bool GoTargetControl::SupportsTypeOperation(int operation, std::uint32_t, const quillc::PaType* a,
                                            const quillc::PaType* b) const {
    return Support().SupportsOperation(GoOperationFromBe(operation), a, b);
}

bool GoTargetControl::IsPassSixEnabled() const { return GoMain::Instance().TargetControlRecord().switches[6] != 0; }

bool GoTargetControl::CanUseShift(const GoCvmAdapter& node) const {
    const quillc::PaType* type = node.Type();
    if (!IsInteger(type))
        return false;
    if (node.Operation() == kBeMultiply)
        return true;
    return node.Operation() == kBeDivide && !type->Underlying()->AsIntegerType()->IsSigned();
}

bool GoTargetControl::IsWideEnough(const GoCvmAdapter& a, const GoCvmAdapter& b, const quillc::PaType* type) const {
    if (a.Operation() == kBeConstant && b.Operation() == kBeConstant && !PaIsBoolType(a.Type()))
        return true;
    const quillc::PaType* t = a.Type();
    return t != nullptr && t->AsScalarType() != nullptr && SizeOf(t) >= SizeOf(type);
}

std::uint8_t GoTargetControl::MemoryForConstants() const {
    GoInternalError("GoTargetControl::MemoryForConstants", "Must override this function!");
    return 0;
}
