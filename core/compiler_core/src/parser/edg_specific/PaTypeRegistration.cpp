/*
 * Carries the target's recorded type description over into the type model, where front-end type
 * records are paired with parst numbers and value types. PaRegisterFrontEndTypes clears the
 * process-wide registries first, then enters the special integers, the ordinary integers, plain
 * char and the floats, and last the settings that depend on memories, attributes and the target
 * control. The helpers above it turn front-end records and kind numbers into model types and
 * resolve bool and wchar_t through the integers they are based on. The front end must have built
 * its basic types before this runs, since their records are fetched here.
 */
#include "core/compiler_core/src/parser/edg_specific/PaTypeRegistration.h"

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/ssvalue/SsIntegralType.h"
#include "core/compiler_core/src/parser/edg_specific/PaInitImpl.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/ir/PaTypeToOther.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace quillc {

namespace {

PaIntegerType* IntegerHandle(const fe::TypeRecord* record) {
    PaType* type = PaAllTypesEDG::Create(record);
    return type != nullptr ? type->AsIntegerType() : nullptr;
}

// The kind is cast without a range check, so it must be one of the IntegerKind numbers 0 to 10; 5
// is int and 6 unsigned int, for example.
PaIntegerType* IntegerOfKind(int kind) { return IntegerHandle(fe::IntegerType(static_cast<fe::IntegerKind>(kind))); }

// bool holds one bit whatever the size of the integer type behind it.
const SsIntegralType& BoolValueType() {
    // The mapping is given the address of this object, so it has to be static and not a temporary.
    static const SsIntegralType oneBit(1, false);
    return oneBit;
}

// The integer record named like the base name of bool or wchar_t, with its value type and parst.
bool SpecialInteger(const PaInit::Impl& s, const PaIntegerTypeName& name, const SsAbstractType*& valueType,
                    std::uint16_t& parst) {
    for (const PaIntegerTypeInit& record : s.integers) {
        // The comparison is exact and the first record with the name wins.
        if (record.name != name.baseName)
            continue;
        valueType = name.isUnsigned ? record.unsignedType : record.signedType;
        // A negative parst means none was given. For base name "char" with isUnsigned set, parst
        // -1 yields the record's unsignedParst, while parst 7 yields 7; the value type is the
        // unsigned one in both cases.
        parst = name.parst >= 0 ? static_cast<std::uint16_t>(name.parst)
                                : name.isUnsigned ? record.unsignedParst : record.signedParst;
        return true;
    }
    MsConsole::Instance().InternalError("PaInit - InitSpecialIntegerEDG",
                                        "Didn't find the integer named '" + name.baseName + "'");
    // The outputs are untouched here. The caller reuses its variables for bool and then wchar_t,
    // so without this answer wchar_t could be entered with the values found for bool.
    return false;
}

}  // namespace

void PaRegisterFrontEndTypes(const PaInit::Impl& s) {
    // Each compilation in the process describes its types anew.
    PaIntegerType::ClearRelations();
    PaPointerType::ClearIndexTypes();
    PaTypeAttributeRegistry::Clear();
    PaTypeToOther& mapping = PaTypeToOther::Instance();
    const SsAbstractType* valueType = nullptr;
    std::uint16_t parst = 0;
    PaIntegerType* boolType = IntegerHandle(fe::BoolType());
    // Only the parst of the base integer is used for bool; its value type is replaced by the
    // one-bit type.
    if (SpecialInteger(s, s.boolType, valueType, parst))
        mapping.InsertInteger(boolType, parst, &BoolValueType());
    PaIntegerType* wcharType = IntegerHandle(fe::WcharType());
    if (SpecialInteger(s, s.wcharType, valueType, parst))
        mapping.InsertInteger(wcharType, parst, valueType);

    for (const PaIntegerTypeInit& record : s.integers) {
        int unsignedKind = 0;
        // PaGetIK returns the signed kind and writes the unsigned one through its second argument.
        const int kind = PaGetIK(record.name, unsignedKind);
        PaIntegerType* signedType = IntegerOfKind(kind);
        PaIntegerType* unsignedType = IntegerOfKind(unsignedKind);
        mapping.InsertInteger(signedType, record.signedParst, record.signedType);
        mapping.InsertInteger(unsignedType, record.unsignedParst, record.unsignedType);
        // The pair is entered under both members, so either type leads to its signed and its
        // unsigned counterpart.
        PaIntegerType::InsertRelation(signedType, signedType, unsignedType);
        PaIntegerType::InsertRelation(unsignedType, signedType, unsignedType);
    }
    // A negative charRecord means the target described no char, and CharRecord() must not be used
    // then.
    if (s.charRecord >= 0) {
        const PaIntegerTypeInit& c = s.CharRecord();
        PaIntegerType* plainChar = IntegerHandle(fe::PlainCharType());
        mapping.InsertInteger(plainChar, c.plainCharSigned ? c.signedParst : c.unsignedParst,
                              c.plainCharSigned ? c.signedType : c.unsignedType);
        PaIntegerType::InsertRelation(plainChar, IntegerOfKind(1), IntegerOfKind(2));
    }
    // Bool has no signed counterpart, hence the null, and it is its own unsigned form.
    PaIntegerType::InsertRelation(boolType, nullptr, boolType);
    const int wcharKind = static_cast<int>(fe::Config().wcharKind);
    // Kinds come in signed and unsigned pairs from signed char (1, 2) on; plain char goes as
    // its signed and unsigned forms.
    const int wcharSigned = wcharKind == 0 ? 1 : wcharKind % 2 == 0 ? wcharKind - 1 : wcharKind;
    // The default kind 4 (unsigned short) is even and gives 3, so the pair is 3 and 4; kind 7
    // (long) stays 7 and pairs with 8; kind 0 (plain char) gives 1 and 2.
    PaIntegerType::InsertRelation(wcharType, IntegerOfKind(wcharSigned), IntegerOfKind(wcharSigned + 1));

    for (const PaFloatTypeInit& record : s.floats) {
        PaType* type = PaAllTypesEDG::Create(fe::FloatType(static_cast<fe::FloatKind>(PaGetFK(record.name))));
        mapping.InsertFloat(type != nullptr ? type->AsFloatType() : nullptr, record.parst, record.type);
    }

    for (const PaMemoryAttrInit& memory : s.memories) {
        // Code memories are not indexed as data, and a memory without an index type name gets no
        // entry.
        if (memory.codeMemory || memory.indexTypeName.empty())
            continue;
        int unsignedKind = 0;
        PaPointerType::InsertIndexType(static_cast<std::uint8_t>(memory.memory),
                                       IntegerOfKind(PaGetIK(memory.indexTypeName, unsignedKind)));
    }

    // "unsigned char" names the unsigned kind of "char".
    static const std::string kUnsigned = "unsigned ";
    const std::string& shift = s.shiftCountTypeName;
    int unsignedKind = 0;
    // For "unsigned int" the nine prefix characters are cut off, "int" is looked up and its
    // unsigned kind is taken. A plain "int" takes the returned signed kind, and an empty name
    // leaves the shift-count type unset by this call.
    if (shift.compare(0, kUnsigned.size(), kUnsigned) == 0) {
        PaGetIK(shift.substr(kUnsigned.size()), unsignedKind);
        PaAllTypesEDG::SetShiftCountType(IntegerOfKind(unsignedKind));
    } else if (!shift.empty()) {
        PaAllTypesEDG::SetShiftCountType(IntegerOfKind(PaGetIK(shift, unsignedKind)));
    }

    // A type attribute's keyword number is its registry index, and the bit it sets.
    for (const PaAttributeInit& a : s.dataTypeAttributes)
        PaTypeAttributeRegistry::SetDataBit(a.number, a.number);
    for (const PaAttributeInit& a : s.functionTypeAttributes)
        PaTypeAttributeRegistry::SetFunctionBit(a.number, a.number);

    std::uint16_t dataMemory = s.defaultPointerMemory;
    // A memory set by the target wins, and the target control is asked only when there is none. If
    // the query fails, dataMemory keeps kNoMemory.
    if (dataMemory == fe::kNoMemory && s.targetControl != nullptr) {
        try {
            dataMemory = s.targetControl->DefaultDataMemory();
        } catch (const PaTargetControl::Failure&) {
        }
    }
    PaAllTypesEDG::SetDefaultDataMemory(static_cast<std::uint8_t>(dataMemory));
    mapping.SetTargetControl(s.targetControl);
    // The lambda holds the bare control pointer beyond this call. A missing control and a Failure
    // both count as a refused conversion, so the exception does not reach the code that asks.
    PaAllTypesEDG::SetPointerConversionQuery(
        [control = s.targetControl](const PaPointerType& from, const PaType& to, std::uint32_t& flags) {
            if (control == nullptr)
                return false;
            try {
                return control->ConvertsPointer(from, to, flags);
            } catch (const PaTargetControl::Failure&) {
                return false;
            }
        });
    mapping.UseSingleFieldStructRule(s.singleFieldStructRule);
}

}  // namespace quillc
