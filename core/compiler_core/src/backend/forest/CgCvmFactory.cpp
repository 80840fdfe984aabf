#include "core/compiler_core/src/backend/forest/CgCvmFactory.h"

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/backend/forest/CgCvmForest.h"

namespace {

// A node the factory cannot make: reported, and the operands it was given are freed, since
// nobody else owns them any longer.
template <class Node>
Node* Refuse(std::int32_t kind, CgCvm* op1 = nullptr, CgCvm* op2 = nullptr) {
    GeAssert(false, "Illegal CVM (%d)", kind);
    delete op1;
    delete op2;
    return nullptr;
}

}  // namespace

CgAsmCvm* CgCvmFactory::Asm(const std::string* text) { return new CgAsmCvm(voidType_, text); }

CgConstCvm* CgCvmFactory::Const(std::int32_t type, const SsValue& value) { return new CgConstCvm(type, value); }

CgVariableCvm* CgCvmFactory::VariableRef(std::int32_t kind, std::int32_t pointerType, CgVariableLocation* location,
                                         bool internalReference) {
    if (kind != BeCvmConstants::kObjectAddress && kind != BeCvmConstants::kVariableAddress)
        return Refuse<CgVariableCvm>(kind);
    return new CgVariableCvm(kind, pointerType, location, internalReference);
}

CgFunctionCvm* CgCvmFactory::Function(std::int32_t type, const void* symbol) { return new CgFunctionCvm(type, symbol); }

CgLabelCvm* CgCvmFactory::Label(const BeLabel* label) { return new CgLabelCvm(voidType_, label); }

CgJumpCvm* CgCvmFactory::Jump(std::int32_t kind, CgCvm* target, CgCvm* condition) {
    if (kind < BeCvmConstants::kJump || kind > BeCvmConstants::kJumpIfFalse)
        return Refuse<CgJumpCvm>(kind, condition);
    if (!target || target->Kind() != BeCvmConstants::kLabel)
        return Refuse<CgJumpCvm>(target ? target->Kind() : -1, condition);
    return new CgJumpCvm(kind, voidType_, static_cast<CgLabelCvm*>(target), condition);
}

CgBitCvm* CgCvmFactory::Bit(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, std::int32_t offset,
                            std::int32_t width, BeLocationSet* locations, CgCvm* op1, CgCvm* op2) {
    if (kind != BeCvmConstants::kBitLoad && kind != BeCvmConstants::kBitStore && kind != BeCvmConstants::kBitTest)
        return Refuse<CgBitCvm>(kind, op1, op2);
    GeAssert(kind != BeCvmConstants::kBitTest || offset == 0, "Illegal offset (%u)", static_cast<unsigned>(offset));
    return new CgBitCvm(kind, type, accessFlag, offset, width, locations, op1, op2);
}

CgIncDecCvm* CgCvmFactory::IncDec(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, std::int32_t step,
                                  BeLocationSet* locations, CgCvm* op1) {
    if (!BeCvmConstants::IsIncDec(kind)) return Refuse<CgIncDecCvm>(kind, op1);
    return new CgIncDecCvm(kind, type, accessFlag, step, locations, op1);
}

CgVSwitchCvm* CgCvmFactory::VSwitch(std::int32_t type, BeSwitchTable* table, CgCvm* selector) {
    return new CgVSwitchCvm(type, table, selector);
}

CgIndCvm* CgCvmFactory::Ind(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type, BeLocationSet* locations,
                            CgCvm* op1, CgCvm* op2) {
    if (kind == BeCvmConstants::kInitAuto) {
        delete op2;
        return new CgInitAutoCvm(type, op1);
    }
    if (!BeCvmConstants::IsIndirection(kind)) return Refuse<CgIndCvm>(kind, op1, op2);
    return new CgIndCvm(kind, type, accessFlag, locations, op1, op2);
}

CgCvm* CgCvmFactory::AddressedVariable(CgCvm* destination) {
    while (destination) {
        const std::int32_t kind = destination->Kind();
        if (kind == BeCvmConstants::kCast || kind == BeCvmConstants::kAddOffset) {
            destination = destination->Op1();
        } else if (kind == BeCvmConstants::kIndirectAddress || kind == BeCvmConstants::kIndirectAddressAlternate) {
            destination = destination->Op2();
        } else {
            break;
        }
    }
    return destination && (destination->Kind() == BeCvmConstants::kVariableAddress ||
                           destination->Kind() == BeCvmConstants::kObjectAddress)
               ? destination
               : nullptr;
}

CgStoreIndCvm* CgCvmFactory::Store(std::int32_t kind, std::uint8_t accessFlag, std::int32_t type,
                                   BeLocationSet* locations, CgCvm* destination, CgCvm* value) {
    if (kind != BeCvmConstants::kStore && kind != BeCvmConstants::kStoreAlternate)
        return Refuse<CgStoreIndCvm>(kind, destination, value);
    bool full = false;
    if (CgCvm* variable = AddressedVariable(destination)) {
        const std::int64_t stored = sizes_.ofType ? sizes_.ofType(type) : -1;
        const std::int64_t whole = sizes_.ofVariable ? sizes_.ofVariable(variable->ReferencedLocation()) : -1;
        full = stored >= 0 && whole >= 0 && stored >= whole;
    }
    return new CgStoreIndCvm(kind, type, accessFlag, full, locations, destination, value);
}

CgQMarkCvm* CgCvmFactory::QMark(std::int32_t type, CgCvm* op1, CgCvm* op2, const void* reference) {
    return new CgQMarkCvm(type, op1, op2, reference);
}

CgCvm* CgCvmFactory::Expression(std::int32_t kind, std::int32_t type, CgCvm* op1, CgCvm* op2) {
    if (kind == BeCvmConstants::kArgumentEnd || kind == BeCvmConstants::kNoSuccessor || kind == BeCvmConstants::kCast ||
        kind == BeCvmConstants::kQMark || BeCvmConstants::IsPlainOperator(kind))
        return new CgCvm(kind, type, op1, op2);
    if (kind == BeCvmConstants::kArgument) return new CgParaCvm(type, nullptr, op1, op2);
    if (kind == BeCvmConstants::kReturn) return new CgCvm(kind, type, op1, op2);
    if (kind == BeCvmConstants::kExpressionStatement) return new CgCvm(kind, op1 ? op1->TypeId() : voidType_, op1, op2);
    return Refuse<CgCvm>(kind, op1, op2);
}

void CgCvmFactory::Enter(DiStatement* statement, GeRcPtr<GeRcObjectShare> holder) {
    forest_.Enter(statement, std::move(holder));
}

void CgCvmFactory::AddRoot(CgCvm* root) {
    if (!root) return;
    root->LinkParents(nullptr);
    forest_.AddRoot(root);
}

void CgCvmFactory::EndBlock() { forest_.EndBlock(); }
