/*
 * Answers the compiler's target-dependent questions: whether a declaration may have its location,
 * segment or vector, which memory a type or object lies in by default, which pointer conversions
 * are allowed and which functions are intrinsics. Default memories come from a table of roles with
 * fallbacks. The declaration checks put a message into the facts they are given and answer false.
 * They share a record of how each named segment was first used, so their answers depend on the
 * order of the declarations.
 */
#include "core/compiler_core/src/target/support/TBeTargetControl.h"

#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/target/support/TaGlobalState.h"
#include "core/compiler_core/src/target/support/TaIntrinsicNames.h"

using quillc::PaDataType;
using quillc::PaFunctionSymbol;
using quillc::PaFunctionType;
using quillc::PaIntrinsicFunctionNumber;
using quillc::PaPointerType;
using quillc::PaType;

namespace {

constexpr int kGeneralDefaultRole = 0, kFunctionRole = 8, kDataOverrideRole = 15;
// The default memories of declared objects and functions, by the declaration's kind. Of the
// located and the other non-constant data the target gives one role each (the second of each
// pair stands for both).
constexpr int kAutomaticRole = 1, kLocatedConstantRole = 4, kLocatedDataRole = 3, kConstantRole = 7, kDataRole = 6,
              kInterruptRole = 9;
// Stands for "no memory" when neither a role nor its fallback is present.
constexpr std::uint16_t kNoMemory = 255;
// The intrinsic number of fabs.
constexpr PaIntrinsicFunctionNumber kFabs = 11;
// The back end's messages of the declaration checks.
constexpr std::uint16_t kSegmentConflict = 6, kSegmentNotAllowed = 10, kFunctionLocation = 11, kLocationNotAllowed = 12,
                        kVectorNotAllowed = 13, kInterruptParameters = 14, kLocationMisaligned = 16,
                        kInterruptResult = 17, kSpecialMain = 18;

bool Refuse(quillc::PaDeclarationFacts& facts, std::uint16_t message, const std::string& text = {}) {
    facts.refusal = message;
    facts.refusalText = text;
    return false;
}

// The target accepts no change of a type attribute across a pointer conversion: every
// attribute the pointed-to types carry must be the same on both sides.
bool SameTypeAttributes(const PaType& a, const PaType& b) {
    // Two function types are compared by their kinds and target attributes, two data types by
    // target attributes alone. A function type against a data type falls through to the null test
    // below and does not match.
    const PaFunctionType* fa = a.AsFunctionType();
    const PaFunctionType* fb = b.AsFunctionType();
    if (fa != nullptr && fb != nullptr) {
        if (fa->IsInterrupt() != fb->IsInterrupt() || fa->IsTrap() != fb->IsTrap() ||
            fa->IsMonitor() != fb->IsMonitor() || fa->IsTask() != fb->IsTask())
            return false;
        for (int i = 0; i < PaFunctionType::MaxTargetFunctionTypeAttribute(); ++i) {
            if (fa->HasTargetFunctionTypeAttribute(i) != fb->HasTargetFunctionTypeAttribute(i))
                return false;
        }
        return true;
    }
    const PaDataType* da = a.AsDataType();
    const PaDataType* db = b.AsDataType();
    if (da == nullptr || db == nullptr)
        return false;
    for (int i = 0; i < PaDataType::MaxTargetDataTypeAttribute(); ++i) {
        if (da->HasTargetDataTypeAttribute(i) != db->HasTargetDataTypeAttribute(i))
            return false;
    }
    return true;
}

}  // namespace

// The first use of a segment name fixes its memory, whether it holds variables or functions, and
// for variables whether they are constant. Later uses must agree: a __no_init variable is refused
// in a segment that began with a constant. The record is updated although the method is const.
bool TBeTargetControl::UseSegment(quillc::PaDeclarationFacts& facts, bool variable, bool everyTime) const {
    const auto [use, first] = segments_.try_emplace(facts.segment);
    if (first) {
        use->second.memory = facts.memory;
        use->second.variables = variable;
        use->second.constants = variable && facts.isConst;
        return true;
    }
    const SegmentUse& was = use->second;
    const bool agrees =
        was.memory == facts.memory && was.variables == variable && (!variable || was.constants == facts.isConst);
    // After one reported conflict, further ones in the same segment are accepted silently unless
    // everyTime is set, which avoids a message for each declaration.
    if (agrees || (was.reported && !everyTime)) return true;
    use->second.reported = true;
    return Refuse(facts, kSegmentConflict, facts.segment);
}

bool TBeTargetControl::CheckVariableDeclaration(quillc::PaDeclarationFacts& facts) const {
    // A location or a segment holds what the program does not initialise at start-up: constants
    // and __no_init data of static storage.
    const bool placeable = !facts.automatic && (facts.isConst || facts.noInit);
    // The order of the checks decides which message is given, and a declaration refused up to the
    // static storage test leaves no trace in the segment record.
    if (facts.located && !placeable) return Refuse(facts, kLocationNotAllowed);
    if (!facts.segment.empty()) {
        if (!placeable || !facts.staticStorage) return Refuse(facts, kSegmentNotAllowed);
        if (!UseSegment(facts, true)) return false;
    }
    // With an alignment of 2, address 0x101 leaves remainder 1 and is refused. An object of size 0
    // is not checked.
    if (facts.located && facts.size != 0 && facts.alignment > 1 && facts.address % facts.alignment != 0)
        return Refuse(facts, kLocationMisaligned);
    return true;
}

bool TBeTargetControl::CheckSegmentPragma(quillc::PaDeclarationFacts& facts) const {
    return UseSegment(facts, true, true);
}

bool TBeTargetControl::CheckFunctionDeclaration(quillc::PaDeclarationFacts& facts) const {
    // Tested first, so main declared as an interrupt with parameters gets this message rather than
    // the one about parameters.
    if (facts.isMain && (facts.interruptKind || facts.trapKind || facts.monitorKind))
        return Refuse(facts, kSpecialMain);
    if (facts.hasVector && !facts.interruptKind && !facts.trapKind) return Refuse(facts, kVectorNotAllowed);
    if (facts.interruptKind && facts.hasParameters) return Refuse(facts, kInterruptParameters);
    if (facts.interruptKind && facts.returnsValue) return Refuse(facts, kInterruptResult);
    if (facts.located) return Refuse(facts, kFunctionLocation);
    // Comes last so that a function refused for another reason does not fix the segment's use.
    if (!facts.segment.empty() && !UseSegment(facts, false)) return false;
    return true;
}

std::uint16_t TBeTargetControl::DefaultDataMemory() const {
    if (memories_.roles[kDataOverrideRole].present)
        return memories_.roles[kDataOverrideRole].memory;
    return memories_.roles[kGeneralDefaultRole].present ? memories_.roles[kGeneralDefaultRole].memory : 255;
}

// A memory attribute on the type wins. Function types do not fall back to the data defaults when
// their role is missing; they get 255.
std::uint16_t TBeTargetControl::MemoryOf(const PaType& type) const {
    if (type.HasMemoryAttribute())
        return type.MemoryAttribute();
    if (type.AsFunctionType() != nullptr)
        return memories_.roles[kFunctionRole].present ? memories_.roles[kFunctionRole].memory : 255;
    return DefaultDataMemory();
}

bool TBeTargetControl::ConvertsPointer(const PaPointerType& from, const PaType& to, std::uint32_t&) const {
    const PaPointerType* target = to.AsPointerType();
    const PaType* source = from.Ref();
    const PaType* destination = target != nullptr ? target->Ref() : nullptr;
    if (source == nullptr || destination == nullptr)
        return false;
    // Function pointers and data pointers do not convert into each other.
    if ((source->AsFunctionType() == nullptr) != (destination->AsFunctionType() == nullptr))
        return false;
    const std::uint16_t inner = MemoryOf(*source);
    const std::uint16_t outer = MemoryOf(*destination);
    // The destination's memory must be the source's or contain it, so a pointer may widen its
    // reach but not narrow it.
    if (inner != outer && !memories_.Contains(outer, inner))
        return false;
    return SameTypeAttributes(*source, *destination);
}

bool TBeTargetControl::IsIntrinsicFunction(const PaFunctionSymbol& function, PaIntrinsicFunctionNumber& number) const {
    const auto id = TaIntrinsicNames::Find(function.Name(), TaGlobalState::Instance().coreFamily);
    if (!id)
        return false;
    // fabs is the intrinsic only as the floating function it is: one called without a
    // declaration returns int, which the intrinsic's code does not give, and is an ordinary
    // function of the program.
    if (*id == kFabs) {
        // A missing type, signature or result counts as not floating, and number is left
        // untouched, as with an unknown name.
        const PaType* type = function.Type();
        const PaFunctionType* signature = type != nullptr ? type->Underlying()->AsFunctionType() : nullptr;
        const PaType* result = signature != nullptr ? signature->ReturnType() : nullptr;
        if (result == nullptr || result->Underlying()->AsFloatType() == nullptr) return false;
    }
    number = *id;
    return true;
}

std::uint16_t TBeTargetControl::RoleMemory(int role, int fallback) const {
    if (memories_.roles[role].present)
        return memories_.roles[role].memory;
    return memories_.roles[fallback].present ? memories_.roles[fallback].memory : kNoMemory;
}

// Automatic storage outranks location and constness: a constant automatic object gets role 1, a
// located constant 4, other located data 3, a remaining constant 7 and other data 6. Data falls
// back to the general role, an interrupt function to the ordinary function role.
std::uint16_t TBeTargetControl::DefaultMemory(const quillc::PaDeclarationFacts& facts, bool function) const {
    if (function)
        return RoleMemory(facts.interruptKind ? kInterruptRole : kFunctionRole, kFunctionRole);
    int role = facts.isConst ? kConstantRole : kDataRole;
    if (facts.automatic)
        role = kAutomaticRole;
    else if (facts.located)
        role = facts.isConst ? kLocatedConstantRole : kLocatedDataRole;
    return RoleMemory(role, kGeneralDefaultRole);
}
