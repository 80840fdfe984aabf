/*
 * Answers questions about a symbol by casting it to its front-end-backed class and reading the
 * record behind it. The cast helpers at the top give null for a symbol of another class, and most
 * functions below turn that null into false, 0, null or an empty string, so callers can ask
 * without checking the kind first. Facts about functions come partly from the routine record and
 * partly from the supplement of its type, which Supplement finds. The file keeps no state of its
 * own between calls.
 */
#include "core/compiler_core/src/ir/PaSymbolServices.h"

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/ir/PaSymbolEDG.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace quillc {

namespace {

// The masks belong to different bytes: the first is tested in a variable's flagsA, the second in
// its flagsB, and the equal 0x08 on the next line in the flags of a routine type's supplement.
constexpr std::uint8_t kMadeByCompiler = 0x01, kImplicitThis = 0x08;
constexpr std::uint8_t kSpecialCallSupplementFlag = 0x08;

// PaSymbol is a virtual base, so static_cast cannot go down from it; dynamic_cast can, and it
// gives null for a null symbol too.
const PaSymbolEDG* Backed(const PaSymbol* symbol) { return dynamic_cast<const PaSymbolEDG*>(symbol); }

// The same class serves symbols over constants, so a non-null result does not promise a
// VariableRecord; callers check that separately.
const PaVariableSymbolEDG* Variable(const PaSymbol* symbol) {
    return dynamic_cast<const PaVariableSymbolEDG*>(symbol);
}

const fe::Routine* Routine(const PaSymbol* symbol) {
    const auto* function = dynamic_cast<const PaFunctionSymbolEDG*>(symbol);
    return function != nullptr ? function->RoutineRecord() : nullptr;
}

// The routine supplement of a routine's type, type references skipped.
const fe::RoutineSupplement* Supplement(const fe::Routine& routine) {
    const fe::TypeRecord* type = routine.type;
    // The guard ends the walk on a cyclic chain. After 1000 steps the type is still a TypeRef, so
    // the kind test below answers null.
    for (int guard = 0; type != nullptr && type->kind == fe::TypeKind::TypeRef && guard < 1000; ++guard)
        type = type->referenced;
    return type != nullptr && type->kind == fe::TypeKind::Routine ? type->routine : nullptr;
}

// Callers read the segment of the result without a check of their own, relying on
// IsSegmentOperator to have picked the constant.
const fe::Constant* SegmentConstant(const PaSymbol* symbol) {
    const PaVariableSymbolEDG* variable = Variable(symbol);
    return variable != nullptr && variable->IsSegmentOperator() ? variable->ConstantRecord() : nullptr;
}

}  // namespace

const fe::SymbolEntry* PaSymbolEntryOf(const PaSymbol* symbol) {
    const PaSymbolEDG* backed = Backed(symbol);
    return backed != nullptr ? backed->SymbolEntry() : nullptr;
}

void PaSymbolLinkName(const PaSymbol* symbol, std::string& linkName) { linkName = symbol->LinkName(); }

bool PaSymbolIsBlockLocal(const PaSymbol* symbol) {
    const PaSymbolEDG* backed = Backed(symbol);
    const fe::Entity* entity = backed != nullptr ? backed->Entity() : nullptr;
    return entity != nullptr && entity->blockLocal;
}

bool PaSymbolIsNamespaceMember(const PaSymbol* symbol) { return PaSymbolNamespace(symbol) != nullptr; }

const fe::Entity* PaSymbolNamespace(const PaSymbol* symbol) {
    const PaSymbolEDG* backed = Backed(symbol);
    const fe::Entity* entity = backed != nullptr ? backed->Entity() : nullptr;
    // Reads the entry field directly, because SymbolEntry() makes a missing entry an internal
    // error, while here it only means that there is no namespace.
    const fe::SymbolEntry* entry = entity != nullptr ? entity->entry : nullptr;
    return entry != nullptr ? entry->enclosingScope : nullptr;
}

bool PaVariableIsArtificial(const PaSymbol* symbol) {
    const PaVariableSymbolEDG* variable = Variable(symbol);
    const fe::Variable* record = variable != nullptr ? variable->VariableRecord() : nullptr;
    return record != nullptr && ((record->flagsA & kMadeByCompiler) || (record->flagsB & kImplicitThis));
}

// The object-attribute keywords the front-end driver registered are the registered-attribute
// table: a keyword's registry index in the data or function column is its attribute-set bit.
const char* PaVariableAttributeName(int number) { return PaEDG::ObjectAttributeName(number, false); }
const char* PaFunctionAttributeName(int number) { return PaEDG::ObjectAttributeName(number, true); }

// The lookup only confirms that a keyword exists in the chosen column; the index itself is the
// answer, so index 5 gives 5 or -1.
int PaRegisteredAttributeBit(int index, bool function) {
    // The front-end driver registers no index beyond the 128 bits of the attribute set.
    return PaEDG::KeywordText(107, index, function) != nullptr ? index : -1;
}

PaStructureType* PaEnclosingClassOf(const PaSymbol*) { return nullptr; }
bool PaSymbolOutsideInstanceClass(const PaSymbol*) { return true; }
bool PaSymbolIsExplicitSpecialization(const PaSymbol*) { return false; }
bool PaFunctionSpecifierFlag(const PaSymbol*) { return false; }

bool PaFunctionIsVirtual(const PaSymbol* symbol) {
    const fe::Routine* routine = Routine(symbol);
    // The member test must stay first: it is false for a null routine, which keeps the dereference
    // after it from running.
    return PaFunctionIsNonStaticMember(symbol) && routine->virtualIndex != 0;
}

bool PaFunctionHasTemplateArguments(const PaSymbol*) { return false; }
bool PaTemplateSpecifierFlag(const PaSymbol*) { return false; }
const fe::SymbolEntry* PaTemplateOf(const PaSymbol*) { return nullptr; }

bool PaSymbolHasCLinkage(const PaSymbol* symbol) {
    const fe::Routine* routine = Routine(symbol);
    return routine != nullptr && PaRoutineHasCLinkage(*routine);
}

bool PaRoutineHasCLinkage(const fe::Routine& routine) {
    // The supplement of the type decides when there is one. The linkage bits of the routine are
    // the fallback, and they read differently by language: in C++ only kLinkageCExternal counts as
    // C linkage, in C everything except kLinkageCppExternal does.
    if (const fe::RoutineSupplement* supplement = Supplement(routine))
        return (supplement->flags2 & fe::kRoutineLinkageMask) != fe::kRoutineLinkageCpp;
    const std::uint8_t linkage = routine.linkage & fe::kLinkageMask;
    if (fe::Config().cplusplus)
        return linkage == fe::kLinkageCExternal;
    return linkage != fe::kLinkageCppExternal;
}

int PaFunctionSpecialKind(const PaSymbol* symbol) {
    const fe::Routine* routine = Routine(symbol);
    if (routine == nullptr)
        return 0;
    // The front end numbers conversion functions 3 and operator functions 4.
    switch (routine->specialKind) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 3;
    default: return 0;
    }
}

bool PaFunctionIsNonStaticMember(const PaSymbol* symbol) {
    const fe::Routine* routine = Routine(symbol);
    const fe::RoutineSupplement* supplement = routine != nullptr ? Supplement(*routine) : nullptr;
    // Membership is read from the function's type, so a routine whose type does not lead to a
    // routine type counts as no member.
    return supplement != nullptr && supplement->memberOf != nullptr;
}

bool PaFunctionIsCompilerGenerated(const PaSymbol* symbol) {
    const fe::Routine* routine = Routine(symbol);
    return routine != nullptr && routine->compilerGenerated;
}

bool PaFunctionSpecialCallFlag(const PaSymbol* symbol) {
    const fe::Routine* routine = Routine(symbol);
    const fe::RoutineSupplement* supplement = routine != nullptr ? Supplement(*routine) : nullptr;
    return routine != nullptr && routine->oldStyleDefinition && supplement != nullptr &&
           (supplement->flags & kSpecialCallSupplementFlag);
}

bool PaIsSegmentSymbol(const PaSymbol* symbol) { return SegmentConstant(symbol) != nullptr; }

std::string PaSegmentSymbolName(const PaSymbol* symbol) {
    const fe::Constant* constant = SegmentConstant(symbol);
    // A segment without a name also gives an empty string, so use PaIsSegmentSymbol to tell
    // whether the symbol is a segment at all.
    if (constant == nullptr || constant->segment->name == nullptr)
        return std::string();
    return constant->segment->name;
}

int PaSymbolAdvanced::GetSegmentSymbolKind(const PaSymbol* symbol) {
    const fe::Constant* constant = SegmentConstant(symbol);
    // Operators 0, 1 and 2 become kinds 1, 2 and 3. A symbol that is no segment symbol takes the
    // same internal-error path as an unknown operator.
    if (constant != nullptr && constant->segment->op <= 2)
        return constant->segment->op + 1;
    MsConsole::Instance().InternalError("PaSymbolAdvanced",
                                        "PaSymbolAdvanced::GetSegmentSymbolKind - unknown segment symbol kind");
    return 0;
}

}  // namespace quillc
