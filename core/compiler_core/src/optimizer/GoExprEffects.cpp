#include "core/compiler_core/src/optimizer/GoExprEffects.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"

namespace {

using C = GoCvmConstants;

bool IsVolatile(const quillc::PaType* type) {
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr && data->IsVolatile();
}

bool IsVolatileAccess(GoExprCvm* node) {
    if (IsVolatile(node->Type())) return true;
    GoExprCvm* address = node->Op1();
    const quillc::PaPointerType* pointer =
        address != nullptr && address->Type() != nullptr ? address->Type()->AsPointerType() : nullptr;
    return pointer != nullptr && IsVolatile(pointer->Ref());
}

bool IsWrite(int operation) {
    switch (operation) {
    case C::kStore:
    case C::kBitAssign:
    case C::kAddAssign:
    case C::kSubtractAssign:
    case C::kMultiplyAssign:
    case C::kDivideAssign:
    case C::kRemainderAssign:
    case C::kShiftRightAssign:
    case C::kShiftLeftAssign:
    case C::kAndAssign:
    case C::kOrAssign:
    case C::kXorAssign:
    case C::kPointerAddAssign:
    case C::kPointerSubtractAssign:
    case C::kBitAddAssign:
    case C::kBitXorAssign: return true;
    default: return operation > C::kBitAddAssign && operation < C::kBitXorAssign;
    }
}

}  // namespace

bool GoHasEffect(GoExprCvm* expression) {
    if (expression == nullptr) return false;
    if (expression->AsCall() != nullptr || expression->AsIncDec() != nullptr || expression->AsBitIncDec() != nullptr ||
        expression->AsDependent() != nullptr || IsWrite(expression->Operation()))
        return true;
    if ((expression->Operation() == C::kLoad || expression->Operation() == C::kBitRead) && IsVolatileAccess(expression))
        return true;
    return GoHasEffect(expression->Op1()) || GoHasEffect(expression->Op2());
}
