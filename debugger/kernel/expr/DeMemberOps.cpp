/*
 * Turns member access into locations: it finds a member in a structure's debug information,
 * through anonymous members and base classes, and applies its offset to the place of the object.
 * The dot operator starts from an lvalue in target memory or in the evaluator's own storage; the
 * arrow operator starts from the value of a target pointer or a host pointer. Both produce an
 * lvalue that covers just the member, down to its bits for a bit-field.
 */
#include "debugger/kernel/expr/DeCOperators.h"

#include "debugger/kernel/expr/DeEvalScope.h"
#include "debugger/kernel/expr/DeHostData.h"
#include "debugger/kernel/expr/DeTypeViews.h"
#include "debugger/kernel/expr/DeValue.h"

using namespace dbginfo;

namespace {

// Searches own fields and anonymous members first and base classes second, so a member of a
// derived class hides one of the same name in a base. The offset is relative to the structure of
// the current call, and each level adds the offset of the part it went through. On false, member
// is left untouched.
bool FindByName(const PaStructureType& structure, const std::string& name, DeMember& member) {
    for (auto field = structure.FieldsBegin(); !field.AtEnd(); ++field) {
        bool isVirtual = false;
        int access = 0;
        // Base classes are left to the second loop; taking them here would let a base member win
        // over a later own field.
        if (field->AsBase(isVirtual, access)) continue;
        const std::string fieldName = field->Name();
        if (fieldName == name) {
            member = DeMember{field->Type(), fieldName, field->ByteOffset(), field->IsBitfield(),
                              field->IsBitfield() ? field->BitOffset() : 0, field->IsBitfield() ? field->BitWidth() : 0};
            return true;
        }
        // An unnamed field that is not a structure gives null here and is passed over.
        const PaStructureType* anonymous = fieldName.empty() && field->Type() ? DeStructureView(*field->Type()) : nullptr;
        if (anonymous && FindByName(*anonymous, name, member)) {
            // The nested search counted from the start of the anonymous member. If that lies at 8
            // and the name at 4 inside it, the offset becomes 12.
            member.offset += field->ByteOffset();
            return true;
        }
    }
    for (auto field = structure.FieldsBegin(); !field.AtEnd(); ++field) {
        bool isVirtual = false;
        int access = 0;
        const PaDataType* base = field->AsBase(isVirtual, access);
        const PaStructureType* baseStructure = base ? DeStructureView(*base) : nullptr;
        // Bases are tried in field order, and the first one that has the name wins.
        if (baseStructure && FindByName(*baseStructure, name, member)) {
            member.offset += field->ByteOffset();
            return true;
        }
    }
    return false;
}

DeMember Lookup(const PaStructureType& structure, bool byIndex, std::uint32_t index, const std::string& name) {
    return byIndex ? DeMemberByIndex(structure, index) : DeFindMember(structure, name);
}

void PrintOperand(std::ostream& stream, const DeOperator* operand) {
    // The operand can be null: DeIdentifierOp builds an arrow node without one for a member
    // reached through "this".
    if (operand) operand->Print(stream);
}

}  // namespace

DeMember DeFindMember(const PaStructureType& structure, const std::string& name) {
    DeMember member;
    if (!FindByName(structure, name, member)) throw DeSubExprException(7);
    return member;
}

DeMember DeMemberByIndex(const PaStructureType& structure, std::uint32_t index) {
    // An index out of range gives the same error as an unknown name. Unlike the search by name, an
    // index reaches only the structure's direct fields.
    if (index >= structure.NumberOfFields()) throw DeSubExprException(7);
    const bool bitField = structure.IsBitfield(index);
    return DeMember{structure.Field(index), structure.FieldName(index), structure.ByteOffset(index), bitField,
                    bitField ? structure.BitOffset(index) : 0, bitField ? structure.BitWidth(index) : 0};
}

// Goes back from an offset and a type to a name of the form Tag::member. An empty string means
// that nothing matched, which the recursion uses to go on to the next base.
std::string DeQualifiedMemberName(const PaStructureType& structure, std::uint64_t offset, const PaType& type) {
    for (auto field = structure.FieldsBegin(); !field.AtEnd(); ++field) {
        bool isVirtual = false;
        int access = 0;
        if (field->AsBase(isVirtual, access)) continue;
        // The offset alone is not enough: an int and a float in one union both lie at 0, and only
        // the type tells them apart.
        if (field->ByteOffset() == offset && field->Type() && field->Type()->Equals(type))
            return structure.Tag() + "::" + field->Name();
    }
    for (auto field = structure.FieldsBegin(); !field.AtEnd(); ++field) {
        bool isVirtual = false;
        int access = 0;
        const PaDataType* base = field->AsBase(isVirtual, access);
        const PaStructureType* baseStructure = base ? DeStructureView(*base) : nullptr;
        if (!baseStructure) continue;
        const std::string text = DeQualifiedMemberName(*baseStructure, offset, type);
        if (!text.empty()) return text;
    }
    return std::string();
}

DeValue& DeDotOp::Apply(DeValue& result, const DeValue& operand, DeEvalScope&) const {
    const DeTypePair types = operand.Types();
    const PaStructureType* structure = types.target ? DeStructureView(*types.target) : nullptr;
    // Checked before the lookup, because the code below dereferences the structure and reads the
    // operand's location.
    if (!operand.IsLvalue() || !operand.IsTarget() || !structure) throw DeSubExprException(3);
    const DeMember member = Lookup(*structure, byIndex_, index_, name_);
    const DeLocation& location = operand.Location();
    if (location.GetKind() == DeLocation::kTarget)
        return result = DeValue(DeLocation(location.Target().Member(*member.type, member.offset, member.bitField,
                                                                    member.bitOffset, member.bitWidth)));
    // The object lies in the evaluator's storage, so the place is moved inside it and then
    // narrowed to the bits if need be.
    DeStorageLocation place = location.Storage().Moved(member.offset, *member.type);
    if (member.bitField) place.BitField(member.bitOffset, member.bitWidth);
    // The owner is passed on so that the object's storage stays alive as long as the member value.
    return result = DeValue(DeLocation(place, location.Owner()));
}

void DeDotOp::CollectReferences(std::vector<const DeOperator*>& nodes) const {
    nodes.push_back(this);
    DeUnaryOp::CollectReferences(nodes);
}

void DeDotOp::Print(std::ostream& stream) const {
    PrintOperand(stream, Operand());
    stream << "." << name_;
}

DeValue& DeArrowOp::ApplyTarget(DeValue& result, const DeTargetDatum& operand, DeEvalScope& scope) const {
    const PaPointerType* pointer = DePointerView(operand.Type());
    const PaType* referenced = pointer ? pointer->Ref() : nullptr;
    // A type that is no pointer, or a pointer to something else than a structure, leaves null down
    // this chain, so one test covers both.
    const PaStructureType* structure = referenced ? DeStructureView(*referenced) : nullptr;
    if (!structure) throw DeSubExprException(3);
    const DeMember member = DeFindMember(*structure, name_);
    const DkLocationRecord at = operand.ToLocation();
    // The pointer's value first becomes an lvalue of the whole structure, from which the member is
    // taken. A pointer to 0x2000 and a member at byte offset 6 give 0x2006.
    const DeValue object = DeTargetLvalue(DcLocation(at.zone, at.address), *referenced, scope);
    return result = DeValue(DeLocation(object.Location().Target().Member(
               *member.type, member.offset, member.bitField, member.bitOffset, member.bitWidth)));
}

DeValue& DeArrowOp::ApplyHost(DeValue& result, const DeHostValue& operand, DeEvalScope&) const {
    if (!operand.Type() || !operand.Type()->AsPointerType()) throw DeSubExprException(3);
    const DeHostPointerData& pointer = operand.Data().AsPointer();
    const PaStructureType* structure = pointer.TargetType() ? DeStructureView(*pointer.TargetType()) : nullptr;
    if (!structure) throw DeSubExprException(3);
    const DeMember member = DeFindMember(*structure, name_);
    // The place the host pointer refers to is viewed as the whole structure before it is moved to
    // the member.
    DeStorageLocation place = DeStoragePlace(pointer, *pointer.TargetType()).Moved(member.offset, *member.type);
    if (member.bitField) place.BitField(member.bitOffset, member.bitWidth);
    return result = DeValue(DeLocation(place, pointer.Storage()));
}

void DeArrowOp::CollectReferences(std::vector<const DeOperator*>& nodes) const {
    nodes.push_back(this);
    DeUnaryOp::CollectReferences(nodes);
}

void DeArrowOp::Print(std::ostream& stream) const {
    PrintOperand(stream, Operand());
    stream << "->" << name_;
}
