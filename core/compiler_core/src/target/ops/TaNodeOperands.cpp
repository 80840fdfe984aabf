/*
 * Turns code-generator tree nodes and finished operands into the operands that instruction
 * selection works with, and answers questions about a node's access, register bank, fixed address
 * and type attribute. The operand makers choose by node kind: a constant node gives its first
 * word, an object-address node the symbol at its location plus the offset. Where nothing fits, the
 * GetImm forms and GetAbsInd8 raise an internal error before they return null, while GetDirect
 * returns null without one. No state is kept between calls.
 */
#include "core/compiler_core/src/target/ops/TaNodeOperands.h"

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgLocation.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/target/instr/TaInternalError.h"
#include "core/compiler_core/src/target/instr/TaOpConstant.h"
#include "core/compiler_core/src/target/instr/TaOpRegister.h"
#include "core/compiler_core/src/target/instr/TaOpSymbol.h"
#include "core/compiler_core/src/target/instr/TaParst.h"
#include "core/compiler_core/src/target/instr/TaSupport.h"

namespace {

// The target data-type attribute the front end gives bank-register bit variables.
constexpr int kBankBitsAttribute = 17;

// The locations of the code generator carry the front end's symbol as their object.
const quillc::PaSymbol* SymbolOf(const CgLocation& location) {
    // The cast is unchecked, so it holds only while a location's object really is a front-end
    // symbol. The two callers that read through the result test it for null first.
    return static_cast<const quillc::PaSymbol*>(location.Variable());
}

}  // namespace

// Classes are grouped by width: 9 to 21 take one byte, 22 to 28 two. A new class needs a case
// here, or it ends in the internal error and a size of 0.
std::int32_t TaSupport::SizeOfClass(std::int32_t registerClass) {
    switch (registerClass) {
        case 0: case 3:
        case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20:
        case 21:
            return 1;
        case 1: case 7:
        case 22: case 23: case 24: case 25: case 26: case 27: case 28:
            return 2;
        case 8: case 32: case 33:
            return 3;
        case 2: case 29: case 30:
            return 4;
        default:
            TaInternalError("TaSupport::SizeOfClass", "Illegal register class", registerClass, 0, -1);
            return 0;
    }
}

// An answer of 0 covers a long argument, a node that reports no flag, and a flag that is itself 0;
// the caller cannot tell them apart.
std::uint8_t TaSupport::AccessFlag(const CgCvm& node) {
    if (node.Kind() == CgCvm::kLongArgument) return 0;
    std::uint8_t flag = 0;
    return node.AccessFlag(flag) ? flag : 0;
}

TaOp* GetImm(const CgCvm& node) {
    switch (node.Kind()) {
        case CgCvm::kConst:
            return new TaOpConstantImm(node.ConstantWord(0), node.TypeId());
        case CgCvm::kObjectAddress:
            if (const CgLocation* location = node.Location())
                return new TaOpSymbolImm(location, SymbolOf(*location), location->Offset());
            break;
        default:
            break;
    }
    // An object address without a location ends here too, not just a node of another kind.
    TaInternalError("GetImm", "Illegal CVM", node.Kind(), 0, -1);
    return nullptr;
}

TaOp* GetImm(const TaOp& op) {
    if (const TaOpConstant* constant = op.AsConstant()) return constant->Immediate();
    if (const TaOpSymbol* symbol = op.AsSymbol()) return symbol->Immediate();
    TaInternalError("GetImm", "Illegal operand", 0, 0, -1);
    return nullptr;
}

TaOp* TaSupport::GetDirect(const CgCvm& node) {
    switch (node.Kind()) {
        case CgCvm::kConst:
            return new TaOpConstant(node.ConstantWord(0), node.TypeId());
        case CgCvm::kObjectAddress:
            if (const CgLocation* location = node.Location())
                return new TaOpSymbol(location, SymbolOf(*location), location->Offset());
            return nullptr;
        default:
            return nullptr;
    }
}

TaOp* GetAbsInd8(const TaOp& op) {
    if (const TaOpSymbol* symbol = op.AsSymbol()) return symbol->Indirect();
    if (const TaOpConstant* constant = op.AsConstant()) return constant->Indirect();
    TaInternalError("GetAbsInd8 (TaSupport)", "illegal op", 0, 0, -1);
    return nullptr;
}

TaOpRegister* TaSupport::Reg(std::int32_t number) { return TaOpRegister::Create(number); }

bool TaIsBankRegister(const CgCvm& node) {
    return node.TypeId() == TaParst::kBank0 || node.TypeId() == TaParst::kBank1;
}

// The address is written only when the answer is true; on false the caller's variable keeps its
// old value.
bool TaFixedAddress(const CgCvm& node, std::uint32_t& address) {
    if (node.Kind() == CgCvm::kConst) {
        address = node.ConstantWord(0);
        return true;
    }
    // Each step passes a null on, so a break anywhere between node, location, symbol and variable
    // ends in the single test below.
    const auto* reference = dynamic_cast<const CgVariableCvm*>(&node);
    const CgLocation* location = reference != nullptr && node.Kind() == CgCvm::kObjectAddress ? node.Location() : nullptr;
    const quillc::PaSymbol* object = location != nullptr ? SymbolOf(*location) : nullptr;
    const quillc::PaVariableSymbol* variable = object != nullptr ? object->AsVariableSymbol() : nullptr;
    if (variable == nullptr || !variable->IsLocated()) return false;
    address = static_cast<std::uint32_t>(variable->Location());
    return true;
}

// The parent's kind is tested first; then the path runs from the location through symbol and type
// to the data type, and a null on the way answers false.
bool TaIsMarkedLogicAssignTarget(const CgCvm& node) {
    const CgCvm* parent = node.Parent();
    if (parent == nullptr || parent->Kind() < 30 || parent->Kind() > 32) return false;
    const CgLocation* location = node.Location();
    if (location == nullptr) return false;
    const quillc::PaSymbol* object = SymbolOf(*location);
    const quillc::PaType* type = object != nullptr ? object->Type() : nullptr;
    const quillc::PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr && data->HasTargetDataTypeAttribute(kBankBitsAttribute);
}
