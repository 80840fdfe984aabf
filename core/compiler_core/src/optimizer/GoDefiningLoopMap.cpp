#include "core/compiler_core/src/optimizer/GoDefiningLoopMap.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/optimizer/GoBlockTree.h"
#include "core/compiler_core/src/optimizer/GoCvm.h"

namespace {
using C = GoCvmConstants;
}

void GoDefiningLoopMap::RecordRead(GoExprCvm* read, GoBlockTree* loop, GoRootCvm* definition) {
    reads_[read] = {loop, definition};
}

GoBlockTree* GoDefiningLoopMap::DefiningLoop(GoExprCvm* expression) const {
    if (expression == nullptr) return nullptr;
    switch (expression->Operation()) {
    case C::kNegate:
    case C::kComplement:
    case C::kConvert:
    case C::kSignExtend: return DefiningLoop(expression->Op1());
    case C::kAdd:
    case C::kSubtract:
    case C::kMultiply:
    case C::kDivide:
    case C::kRemainder:
    case C::kShiftRight:
    case C::kShiftLeft:
    case C::kAnd:
    case C::kOr:
    case C::kXor:
    case C::kGreater:
    case C::kLess:
    case C::kGreaterEqual:
    case C::kLessEqual:
    case C::kEqual:
    case C::kNotEqual:
    case C::kAddOffset:
    case C::kSubtractOffset: {
        GoBlockTree* first = DefiningLoop(expression->Op1());
        GoBlockTree* second = first != nullptr ? DefiningLoop(expression->Op2()) : nullptr;
        if (first == nullptr || second == nullptr) return nullptr;
        // The deeper loop is the smaller region in which both keep their values.
        return first->AncestorCount() > second->AncestorCount() ? first : second;
    }
    case C::kConstant:
    case C::kSymbol:
    case C::kAutoAddress: return functionLoop_;
    case C::kLoad: {
        // An array read as a value is its address, which no loop changes.
        const quillc::PaType* type = expression->Type() != nullptr ? expression->Type()->Underlying() : nullptr;
        if (type != nullptr && type->AsArrayType() != nullptr) return DefiningLoop(expression->Op1());
        auto found = reads_.find(expression);
        return found != reads_.end() ? found->second.first : nullptr;
    }
    default: return nullptr;
    }
}

GoRootCvm* GoDefiningLoopMap::Definition(GoExprCvm* expression) const {
    auto found = reads_.find(expression);
    return found != reads_.end() ? found->second.second : nullptr;
}
