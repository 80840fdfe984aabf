/*
 * Answers the questions of the symbol interfaces by reading the front end's records, with one
 * small class for each kind of entity. The base class works from the entity that each kind
 * supplies through Entity, and a kind replaces only the answers that differ. Nearly everything is
 * computed afresh on each call; the setters write into the same front-end records, so a later
 * question sees the change. Attributes are bits in the entity whose positions come from the
 * registered-attribute table. Whether a symbol may be removed or inlined is settled first by rules
 * on linkage and attributes, and only then by the target control.
 */
#include "core/compiler_core/src/ir/PaSymbolEDG.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/ir/PaBlockScopes.h"
#include "core/compiler_core/src/ir/PaEDG.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/ir/PaSymbolServices.h"
#include "core/compiler_core/src/ir/PaTargetControl.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/ir/PaTypeEDG.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace quillc {

namespace {

// Indices of the fixed attributes in the registered-attribute table; numbered attribute n is
// table index n + 2.
constexpr int kNoInitIndex = 0, kRootIndex = 1, kIntrinsicIndex = 0, kRootFunctionIndex = 1;
constexpr int kFirstNumbered = 2;
// A variable's numbers therefore run from 0 to 28 and take table indices 2 to 30.
constexpr int kNumberedAttributes = 29;
constexpr std::size_t kConstantTextLimit = 200;

// Flag bits of variables.
constexpr std::uint8_t kAddressTaken = 0x02, kLoweringTemporary = 0x04, kTemplateStaticMember = 0x20;
// These two are tested in flagsB and the three above in flagsA, so the value 0x20 can appear twice
// without a clash.
constexpr std::uint8_t kImplicitThis = 0x08, kAnonymousUnion = 0x20;

// A yes-or-no question to the target control: yes without one (its general answer), no when
// the control fails.
template <typename Question>
bool AskTarget(Question question) {
    const PaTargetControl* target = PaEDG::TargetControl();
    if (target == nullptr)
        return true;
    // Only the control's own Failure turns into a no; other exceptions pass through to the caller.
    try {
        return question(*target);
    } catch (const PaTargetControl::Failure&) {
        return false;
    }
}

// Bits of the 128-bit object attribute set; the registered-attribute table only gives bits
// that fit it, and -1 for a missing entry.
bool TestAttributeBit(const fe::Entity& entity, int bit) {
    // The set is an array of 32-bit words: bit 37 is bit 5 of word 1. The range test comes first,
    // so a missing entry never indexes the array.
    return bit >= 0 && ((entity.attributes[bit / 32] >> (bit % 32)) & 1u);
}

// Changing an attribute without a registered bit does nothing, and a later test of it answers no.
void ChangeAttributeBit(fe::Entity& entity, int bit, bool on) {
    if (bit < 0)
        return;
    // The mask is unsigned so that shifting up to bit 31 stays well defined.
    const std::uint32_t mask = std::uint32_t{1} << (bit % 32);
    if (on)
        entity.attributes[bit / 32] |= mask;
    else
        entity.attributes[bit / 32] &= ~mask;
}

// The process-wide numbering of unnamed symbols, in the order their names are first asked for.
std::string UnnamedText(const PaSymbol* symbol) {
    // The key is the symbol's address, which works because one entity always gives the same
    // object.
    static std::map<const PaSymbol*, unsigned long> numbers;
    static unsigned long next = 0;
    // try_emplace adds the number only for a new symbol, and the counter moves on only then: the
    // first symbol asked gets 0 and keeps it, the next new one gets 1. An extra early request for
    // a name therefore shifts the numbers of later symbols.
    const auto found = numbers.try_emplace(symbol, next);
    if (found.second)
        ++next;
    // Enough for a 64-bit number: 9 characters before it, up to 20 digits, the closing bracket and
    // the terminator make 31.
    char text[40];
    std::snprintf(text, sizeof text, "<Unnamed %lu>", found.first->second);
    return text;
}

// Shared by all variable symbols; while it is null, Initializer answers null.
PaVariableSymbolEDG::InitializerFactory initializerFactory = nullptr;

// A symbol with storage None counts as external just like an Extern one; the difference shows in
// PaVariableSymbolEDG::IsDefinition, where only Extern means a mere declaration.
bool IsExternStorage(fe::StorageClass storage) {
    return storage == fe::StorageClass::Extern || storage == fe::StorageClass::None;
}

// A null type gives an empty text, so callers can append the result without a test.
std::string TypeText(const PaType* type) {
    std::ostringstream text;
    if (type != nullptr)
        type->ToString(text);
    return text.str();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PaSymbolEDG
// ---------------------------------------------------------------------------------------------

const fe::SymbolEntry* PaSymbolEDG::SymbolEntry() const {
    // For callers that require an entry: a missing entity and a missing entry both raise the
    // internal error. EntryIfAny is the quiet form, for callers that can do without.
    const fe::Entity* entity = Entity();
    const fe::SymbolEntry* entry = entity != nullptr ? entity->entry : nullptr;
    if (entry == nullptr)
        MsConsole::Instance().InternalError("PaSymbolEDG", "Failed to find corresponding a_symbol_ptr");
    return entry;
}

const char* PaSymbolEDG::EntityName() const {
    const fe::Entity* entity = Entity();
    return entity != nullptr ? entity->name : nullptr;
}

std::string PaSymbolEDG::UnnamedName() const { return UnnamedText(this); }

const fe::SymbolEntry* PaSymbolEDG::EntryIfAny() const {
    const fe::Entity* entity = Entity();
    return entity != nullptr ? entity->entry : nullptr;
}

std::string PaSymbolEDG::PrintedName() const {
    // C names are not qualified: the entry's name is the printed one.
    if (const fe::SymbolEntry* entry = EntryIfAny(); entry != nullptr && entry->name != nullptr)
        return entry->name;
    // Reached when there is no entry or the entry has no name; the front end's display name then
    // serves, provided there is an entity.
    const fe::Entity* entity = Entity();
    if (entity == nullptr) {
        // The base version of EntityName gives null without an entity, so a name here can only
        // come from a kind with its own version, such as PaOtherSymbolEDG, which then falls back
        // on the entry.
        const char* name = EntityName();
        return name != nullptr ? name : "<unnamed>";
    }
    return fe::EntityDisplayName(*entity);
}

// IsUnnamed is decided by the kind, so a kind can count as named although its record holds no
// name, as the implicit this does.
std::string PaSymbolEDG::Name() const {
    if (IsUnnamed())
        return UnnamedName();
    return PrintedName();
}

// The external name wins, then the source name unless the record forbids its use for linking. The
// last resort is Name, which for an unnamed symbol yields its numbered text and so may hand out a
// number.
std::string PaSymbolEDG::LinkName() const {
    const fe::Entity* entity = Entity();
    if (entity != nullptr && entity->externalName != nullptr)
        return entity->externalName;
    if (entity != nullptr && !entity->noLinkName && entity->name != nullptr)
        return entity->name;
    return Name();
}

void PaSymbolEDG::PrintDeclaration(std::ostream& stream) const {
    // Static is tested first, so a static symbol that is only declared prints as static, not
    // extern. A definition that is not static gets neither word.
    if (IsStatic())
        stream << "static ";
    else if (!IsDefinition())
        stream << "extern ";
    stream << AttributeKeywords();
    // The name passed on is PrintedName, not Name: a function's Name may already end in its type
    // text, which the declaration would then show twice.
    if (const PaType* type = Type())
        type->Declare(stream, PrintedName());
    else
        stream << PrintedName();
}

DiSourceRange PaSymbolEDG::SourceRange() const {
    const fe::Entity* entity = Entity();
    if (entity == nullptr)
        return DiSourceRange();
    // The full range is used when the front end recorded one; otherwise the range is built from
    // the declaration's position alone, with no end.
    if (entity->range != nullptr)
        return PaRange(&entity->range->start, &entity->range->end);
    return PaRange(&entity->position, nullptr);
}

// By default a name is visible from its declaration to the end of the source. A block-local symbol
// ends with its block, but if no block is found for it the default range is given.
DiSourceRange PaSymbolEDG::ScopeRange() const {
    DiSourcePosition start = SourceRange().Start();
    const fe::Entity* entity = Entity();
    if (entity != nullptr && entity->blockLocal) {
        if (const DiBlock* block = PaBlockScopes::FindForSymbol(this)) {
            const DiSourceRange blockRange = PaBlockScopes::RangeOf(*block);
            if (start.IsNone() || start < blockRange.Start())
                start = blockRange.Start();
            return DiSourceRange(start, blockRange.End());
        }
    }
    return DiSourceRange(start, DiSourcePosition::End());
}

const char* PaSymbolEDG::VariableAttributeName(int number) const { return PaVariableAttributeName(number); }
const char* PaSymbolEDG::FunctionAttributeName(int number) const { return PaFunctionAttributeName(number); }

bool PaSymbolEDG::HasAssociatedPragmas() const {
    const fe::Entity* entity = Entity();
    return entity != nullptr && entity->hasPragmas;
}

PaPragmaIterator PaSymbolEDG::AssociatedPragmas() const {
    const bool has = HasAssociatedPragmas();
    GeAssert(has, "Must check if has associated pragmas before calling here");
    static const fe::Entity none;
    // C has no class template instances, so no parent class selects pragmas.
    return PaPragmaIterator(has ? *Entity() : none, nullptr);
}

// ---------------------------------------------------------------------------------------------
// PaVariableSymbolEDG
// ---------------------------------------------------------------------------------------------

PaVariableSymbolEDG::PaVariableSymbolEDG(const fe::Variable* variable) : variable_(variable) {}
// The methods tell a variable from a constant by which pointer is set. Several, such as Alignment,
// use constant_ as soon as variable_ is null, so neither constructor may be given a null pointer.
PaVariableSymbolEDG::PaVariableSymbolEDG(const fe::Constant* constant) : constant_(constant) {}
PaVariableSymbolEDG::~PaVariableSymbolEDG() = default;

// Has to be set before the first request for an initializer. Symbols that already keep one are not
// affected by a later change.
void PaVariableSymbolEDG::SetInitializerFactory(InitializerFactory factory) { initializerFactory = factory; }

const fe::Entity* PaVariableSymbolEDG::Entity() const {
    if (variable_ != nullptr)
        return variable_;
    return constant_;
}

// The records are held as const, and the setters cast that away here. A change is made in the
// front end's own record, so whoever reads that record sees it.
fe::Variable* PaVariableSymbolEDG::MutableVariable() const { return const_cast<fe::Variable*>(variable_); }
fe::Entity* PaVariableSymbolEDG::MutableEntity() const { return const_cast<fe::Entity*>(Entity()); }

// All three conditions are needed: Type follows constant_->segment as soon as this answers yes.
bool PaVariableSymbolEDG::IsSegmentOperator() const {
    return constant_ != nullptr && constant_->kind == fe::ConstantKind::Address &&
           constant_->subKind == fe::kSegmentOperatorSubKind && constant_->segment != nullptr;
}

PaType* PaVariableSymbolEDG::Type() const {
    if (variable_ != nullptr)
        return PaAllTypesEDG::Create(variable_->type);
    if (constant_ == nullptr)
        return nullptr;
    // The symbol of a segment operator stands for the segment: for the start and the end it is
    // what their address points to; the size, an integer, takes the same segment type.
    if (IsSegmentOperator() && constant_->segment->type != nullptr)
        return PaAllTypesEDG::Create(constant_->segment->type);
    // Used when the segment has no type of its own: a pointer constant gives the type it points
    // to. A constant that is no pointer falls through to its declared type.
    if (IsSegmentOperator() && constant_->type != nullptr) {
        if (PaType* type = PaAllTypesEDG::Create(constant_->type); type != nullptr && type->AsPointerType())
            return type->AsPointerType()->Ref();
    }
    return PaAllTypesEDG::Create(constant_->type);
}

bool PaVariableSymbolEDG::IsGlobal() const { return !Entity()->blockLocal; }

// A static variable inside a function answers no here, as it is not global, while HasStaticStorage
// answers yes for it.
bool PaVariableSymbolEDG::IsStatic() const {
    return variable_ != nullptr && variable_->storage == fe::StorageClass::Static && IsGlobal();
}

bool PaVariableSymbolEDG::IsExternal() const { return variable_ != nullptr && IsExternStorage(variable_->storage); }

bool PaVariableSymbolEDG::IsUnnamed() const {
    // The implicit this counts as named whatever its record holds; Name makes the same test first
    // and supplies the word itself.
    if (variable_ != nullptr && (variable_->flagsB & kImplicitThis))
        return false;
    return Entity()->name == nullptr;
}

std::string PaVariableSymbolEDG::Name() const {
    if (variable_ != nullptr && (variable_->flagsB & kImplicitThis))
        return "this";
    if (IsUnnamed()) {
        GeAssert(!IsAnonymousUnion(), "We shouldn't come here with an Anonymouos, since we do this in EDG");
        // An unnamed constant is named by its value, cut after 200 characters, so the whole name
        // has at most 211. An unnamed variable goes on to the base class and gets a number.
        if (constant_ != nullptr)
            return "<Constant " + fe::ConstantText(*constant_).substr(0, kConstantTextLimit) + ">";
    }
    return PaSymbolEDG::Name();
}

std::string PaVariableSymbolEDG::LinkName() const { return PaSymbolEDG::LinkName(); }

bool PaVariableSymbolEDG::IsDefinition() const {
    if (variable_ != nullptr)
        return variable_->storage != fe::StorageClass::Extern;
    // A constant carries its own value and so defines itself, whereas a segment operator only
    // refers to a segment.
    return !IsSegmentOperator();
}

bool PaVariableSymbolEDG::HasVagueLinkage() const {
    if (variable_ == nullptr)
        return false;
    // Three independent cases: a block-local variable with storage None, a variable at a fixed
    // address, and a static member of a template. IsOkToDelete relies on this to let some external
    // variables go.
    return (variable_->storage == fe::StorageClass::None && variable_->blockLocal) || IsLocated() ||
           (variable_->flagsA & kTemplateStaticMember);
}

PaType* PaVariableSymbolEDG::SetType(PaType* type) {
    // Only the front-end record behind the type is stored, and Type builds its answer from that
    // record again. A null type clears it, after which Size is 0.
    const fe::TypeRecord* record = type != nullptr ? type->Record() : nullptr;
    if (variable_ != nullptr)
        MutableVariable()->type = record;
    else if (constant_ != nullptr)
        const_cast<fe::Constant*>(constant_)->type = record;
    return type;
}

std::uint64_t PaVariableSymbolEDG::Size() const {
    const PaType* type = Type();
    const PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    if (data == nullptr)
        return 0;
    const std::uint64_t size = data->Size();
    const std::uint64_t alignment = Alignment();
    // Rounding would change nothing for alignment 1, and returning here also keeps 0 out of the
    // division below.
    if (alignment <= 1)
        return size;
    // Size 10 with alignment 4 gives 13 / 4 * 4 = 12; a size of 12 stays 12, and 0 stays 0.
    return (size + alignment - 1) / alignment * alignment;
}

unsigned PaVariableSymbolEDG::Alignment() const {
    // An alignment set on the object itself wins over the type's; 0 in the record means that none
    // was set.
    const std::uint32_t explicitAlignment = variable_ != nullptr ? variable_->alignment : constant_->alignment;
    if (explicitAlignment != 0)
        return explicitAlignment;
    const PaType* type = Type();
    const PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr ? data->Alignment() : 1;
}

bool PaVariableSymbolEDG::HasObjectAlignment() const {
    return (variable_ != nullptr ? variable_->alignment : constant_->alignment) != 0;
}

// An object may be aligned more strictly than its type, not less. Raising the alignment can also
// raise Size: 6 bytes at alignment 2 take 6, at alignment 4 they take 8.
void PaVariableSymbolEDG::SetObjectAlignment(unsigned alignment) {
    const PaType* type = Type();
    const PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    GeAssert(data == nullptr || alignment >= data->Alignment(),
             "Cannot set object alignment to less than type alignment");
    if (variable_ != nullptr)
        MutableVariable()->alignment = alignment;
    else
        const_cast<fe::Constant*>(constant_)->alignment = alignment;
}

bool PaVariableSymbolEDG::IsBlockLocal() const { return Entity()->blockLocal; }
bool PaVariableSymbolEDG::IsTemporary() const { return variable_ != nullptr && (variable_->flagsA & kLoweringTemporary); }

bool PaVariableSymbolEDG::HasStaticStorage() const {
    // Constants always have static storage, and so does every external variable, whether declared
    // Extern or without a storage class.
    return variable_ == nullptr || IsExternStorage(variable_->storage) || variable_->storage == fe::StorageClass::Static;
}

bool PaVariableSymbolEDG::IsAutomatic() const {
    return variable_ != nullptr &&
           (variable_->storage == fe::StorageClass::Automatic || variable_->storage == fe::StorageClass::Register);
}

bool PaVariableSymbolEDG::HasInitializer() const {
    // A constant always has a value. For a variable, implicit initialization counts as having no
    // initializer.
    return variable_ == nullptr ||
           (variable_->initKind != fe::InitKind::None && variable_->initKind != fe::InitKind::Implicit);
}

PaInitializer* PaVariableSymbolEDG::Initializer() const {
    // Built once with the size of that moment: a later SetType or SetObjectAlignment does not
    // rebuild the kept object. Without a factory nothing is kept, so a later request tries again.
    if (!initializer_ && initializerFactory != nullptr) {
        // A constant is its own initial value, so its record takes the place that a variable's
        // initializer has in the other call.
        if (constant_ != nullptr)
            initializer_ = initializerFactory(1, constant_, Size(), 1);
        else
            initializer_ = initializerFactory(static_cast<int>(variable_->initKind), variable_->initializer, Size(), 1);
    }
    return initializer_.get();
}

bool PaVariableSymbolEDG::TestBit(int tableIndex) const {
    // The false selects the table's entries for variables; functions pass true. The same index
    // differs between them: 0 is the no-init attribute here and the intrinsic attribute there.
    return TestAttributeBit(*Entity(), PaRegisteredAttributeBit(tableIndex, false));
}

void PaVariableSymbolEDG::ChangeBit(int tableIndex, bool on) {
    ChangeAttributeBit(*MutableEntity(), PaRegisteredAttributeBit(tableIndex, false), on);
}

// Number 3 tests table index 5. Negative numbers must be refused before the shift, since -1 would
// land on index 1, the root attribute.
bool PaVariableSymbolEDG::HasAttribute(int number) const { return number >= 0 && TestBit(number + kFirstNumbered); }

void PaVariableSymbolEDG::SetAttribute(int number) {
    if (number >= 0)
        ChangeBit(number + kFirstNumbered, true);
}

void PaVariableSymbolEDG::ClearAttribute(int number) {
    if (number >= 0)
        ChangeBit(number + kFirstNumbered, false);
}
// With a count of 0, AttributeKeywords gives an empty text for a constant.
int PaVariableSymbolEDG::AttributeCount() const { return constant_ != nullptr ? 0 : kNumberedAttributes; }

bool PaVariableSymbolEDG::IsAnonymousUnion() const { return variable_ != nullptr && (variable_->flagsB & kAnonymousUnion); }

bool PaVariableSymbolEDG::IsConstant() const {
    if (constant_ != nullptr)
        return true;
    // The override makes a variable count as modifiable even when its type is const, so it has to
    // be tested before the type.
    if (variable_->readOnlyOverride)
        return false;
    const PaType* type = Type();
    const PaDataType* data = type != nullptr ? type->AsDataType() : nullptr;
    return data != nullptr && data->IsConst();
}

bool PaVariableSymbolEDG::IsLocated() const { return variable_ != nullptr && variable_->located; }
std::uintmax_t PaVariableSymbolEDG::Location() const { return IsLocated() ? variable_->address : 0; }

void PaVariableSymbolEDG::SetLocation(bool located, std::uintmax_t location) {
    if (variable_ == nullptr)
        return;
    // Only the low 32 bits of the address are kept. When located is false the address is still
    // stored, but Location answers 0.
    MutableVariable()->located = located;
    MutableVariable()->address = static_cast<std::uint32_t>(location);
}

const char* PaVariableSymbolEDG::LocationString() const {
    return variable_ != nullptr ? variable_->locationString : nullptr;
}

void PaVariableSymbolEDG::SetLocationString(const char* str) {
    // The record keeps what KeepText returns, not the caller's pointer.
    if (variable_ != nullptr)
        MutableVariable()->locationString = str != nullptr ? fe::KeepText(str) : nullptr;
}

bool PaVariableSymbolEDG::HasAttributeNoInit() const { return TestBit(kNoInitIndex); }

void PaVariableSymbolEDG::ClearAttributeNoInit() {
    // The fixed attributes can be read on a constant but changed only on a variable.
    GeAssert(constant_ == nullptr, "ClearAttributeNoInit on a constant");
    ChangeBit(kNoInitIndex, false);
}

void PaVariableSymbolEDG::SetAttributeNoInit() {
    GeAssert(constant_ == nullptr, "SetAttributeNoInit on a constant");
    ChangeBit(kNoInitIndex, true);
}

bool PaVariableSymbolEDG::HasAttributeRoot() const { return TestBit(kRootIndex); }

void PaVariableSymbolEDG::ClearAttributeRoot() {
    GeAssert(constant_ == nullptr, "ClearAttributeRoot on a constant");
    ChangeBit(kRootIndex, false);
}

void PaVariableSymbolEDG::SetAttributeRoot() {
    GeAssert(constant_ == nullptr, "SetAttributeRoot on a constant");
    ChangeBit(kRootIndex, true);
}

bool PaVariableSymbolEDG::AddressTaken() const { return variable_ != nullptr && (variable_->flagsA & kAddressTaken); }

bool PaVariableSymbolEDG::IsOkToDelete() const {
    // Other modules may refer to an external variable, so lack of use in this one proves nothing
    // unless its linkage is vague. A plain file-scope variable without a fixed address thus stays.
    if (IsExternal()) {
        if (!HasVagueLinkage())
            return false;
        const fe::SymbolEntry* entry = Entity()->entry;
        // variable_ is not null here, as IsExternal answers no for constants. Of the vague cases,
        // only template static members heed the entry's keep mark.
        if ((variable_->flagsA & kTemplateStaticMember) && entry != nullptr && entry->keep)
            return false;
    }
    // This also covers variables that are not external: the root attribute overrules the target.
    if (HasAttributeRoot())
        return false;
    return AskTarget([this](const PaTargetControl& target) { return target.MayDeleteVariable(*this); });
}

std::string PaVariableSymbolEDG::AttributeKeywords() const {
    std::string keywords;
    for (int n = 0; n < AttributeCount(); ++n) {
        const char* name = PaVariableAttributeName(n);
        // Every keyword brings its own trailing space, so the declaration can follow the result
        // directly. Numbers without a name are skipped.
        if (name != nullptr && HasAttribute(n))
            keywords += std::string(name) + " ";
    }
    return keywords;
}

// ---------------------------------------------------------------------------------------------
// PaFunctionSymbolEDG
// ---------------------------------------------------------------------------------------------

const fe::Entity* PaFunctionSymbolEDG::Entity() const { return routine_; }
fe::Routine* PaFunctionSymbolEDG::MutableRoutine() const { return const_cast<fe::Routine*>(routine_); }

PaType* PaFunctionSymbolEDG::Type() const { return PaAllTypesEDG::Create(routine_->type); }
// C has no member functions: every function is global.
bool PaFunctionSymbolEDG::IsGlobal() const { return true; }
bool PaFunctionSymbolEDG::IsStatic() const { return routine_->storage == fe::StorageClass::Static; }
bool PaFunctionSymbolEDG::IsExternal() const { return IsExternStorage(routine_->storage); }

std::string PaFunctionSymbolEDG::Name() const {
    std::string name = PaSymbolEDG::Name();
    // Without C linkage, functions may share a name, so the type text is added to tell them apart.
    // Unnamed functions are already distinct by their number.
    if (!IsUnnamed() && !PaSymbolHasCLinkage(this))
        name += TypeText(Type());
    return name;
}

std::string PaFunctionSymbolEDG::LinkName() const {
    if (routine_->externalName != nullptr)
        return routine_->externalName;
    if (!routine_->noLinkName && routine_->name != nullptr)
        return routine_->name;
    // Reached only without an external name and without a usable source name. These fixed texts
    // are the same for all functions of a kind, so they do not identify one.
    switch (routine_->specialKind) {
    case 1: return "<Constructor>";
    case 2: return "<Destructor>";
    case 3: return "<Conversion>";
    default: return Name();
    }
}

bool PaFunctionSymbolEDG::IsDefinition() const {
    // Either record may say so: the routine's own flag or the mark on its symbol entry.
    return routine_->defined || (routine_->entry != nullptr && routine_->entry->definition);
}

bool PaFunctionSymbolEDG::HasVagueLinkage() const {
    // An inline function with an explicit Static or Extern storage class does not qualify.
    return routine_->isInline && routine_->storage == fe::StorageClass::None;
}

void PaFunctionSymbolEDG::PrintDeclaration(std::ostream& stream) const {
    // Kinds 1 to 3 print as display name followed by type text instead of going through the type's
    // Declare, which handles all other functions.
    const bool special = routine_->specialKind >= 1 && routine_->specialKind <= 3;
    if (!special)
        return PaSymbolEDG::PrintDeclaration(stream);
    if (IsStatic())
        stream << "static ";
    else if (!IsDefinition())
        stream << "extern ";
    stream << AttributeKeywords() << fe::EntityDisplayName(*routine_) << TypeText(Type());
}

void PaFunctionSymbolEDG::SetType(PaType* type) { MutableRoutine()->type = type != nullptr ? type->Record() : nullptr; }

bool PaFunctionSymbolEDG::IsMain() const { return routine_ != nullptr && fe::MainRoutine() == routine_; }

bool PaFunctionSymbolEDG::IsStaticInitializer() const {
    // A function written in the source does not qualify, whatever its name. Leaving early for
    // unnamed ones also avoids LinkName, which could use up a number for them.
    if (!routine_->compilerGenerated || IsUnnamed())
        return false;
    // A name shorter than the seven characters simply compares as different.
    return LinkName().compare(0, 7, "__sti__") == 0;
}

bool PaFunctionSymbolEDG::TestBit(int tableIndex) const {
    return TestAttributeBit(*routine_, PaRegisteredAttributeBit(tableIndex, true));
}

void PaFunctionSymbolEDG::ChangeBit(int tableIndex, bool on) {
    ChangeAttributeBit(*MutableRoutine(), PaRegisteredAttributeBit(tableIndex, true), on);
}

// As for variables, a negative number must not reach the fixed attributes: -1 would test the
// root-function one.
bool PaFunctionSymbolEDG::HasAttribute(int number) const { return number >= 0 && TestBit(number + kFirstNumbered); }

void PaFunctionSymbolEDG::SetAttribute(int number) {
    if (number >= 0)
        ChangeBit(number + kFirstNumbered, true);
}

void PaFunctionSymbolEDG::ClearAttribute(int number) {
    if (number >= 0)
        ChangeBit(number + kFirstNumbered, false);
}

bool PaFunctionSymbolEDG::IsLocated() const { return routine_->located; }
std::uintmax_t PaFunctionSymbolEDG::Location() const { return routine_->located ? routine_->address : 0; }

void PaFunctionSymbolEDG::SetLocation(bool located, std::uintmax_t location) {
    MutableRoutine()->located = located;
    MutableRoutine()->address = static_cast<std::uint32_t>(location);
}

const char* PaFunctionSymbolEDG::LocationString() const { return routine_->locationString; }

void PaFunctionSymbolEDG::SetLocationString(const char* str) {
    MutableRoutine()->locationString = str != nullptr ? fe::KeepText(str) : nullptr;
}

bool PaFunctionSymbolEDG::IsVectorized() const { return routine_->vectorized; }

std::vector<std::uintmax_t> PaFunctionSymbolEDG::Vector() const {
    if (!routine_->vectorized)
        return {};
    std::vector<std::uintmax_t> vector(routine_->vectors.begin(), routine_->vectors.end());
    // Sorts the copy only, so the record keeps the order it was given: 24, 8 is answered as 8, 24.
    // Duplicates stay.
    std::sort(vector.begin(), vector.end());
    return vector;
}

void PaFunctionSymbolEDG::SetVector(const std::vector<std::uintmax_t>& v) {
    if (!routine_->vectorized)
        MsConsole::Instance().InternalError("PaFunctionSymbolEDG", "Changing vector on a non vectorized symbol");
    // Replaces the whole list. An empty v leaves the function vectorized, since the flag is not
    // touched.
    MutableRoutine()->vectors.assign(v.begin(), v.end());
}

bool PaFunctionSymbolEDG::HasAttributeIntrinsic() const { return TestBit(kIntrinsicIndex); }
void PaFunctionSymbolEDG::SetAttributeIntrinsic() { ChangeBit(kIntrinsicIndex, true); }
void PaFunctionSymbolEDG::ClearAttributeIntrinsic() { ChangeBit(kIntrinsicIndex, false); }

bool PaFunctionSymbolEDG::HasAttributeIntrinsicTarget(PaIntrinsicFunctionNumber& inumber) const {
    if (!HasAttributeIntrinsic())
        return false;
    // Without a target that knows the function, an intrinsic function stays an ordinary call.
    const PaTargetControl* target = PaEDG::TargetControl();
    // The opposite of AskTarget, which answers yes without a control; that is why this method asks
    // the target itself.
    if (target == nullptr)
        return false;
    try {
        // The target fills a local first, so the caller's inumber changes only when the answer is
        // yes.
        PaIntrinsicFunctionNumber number = 0;
        if (!target->IsIntrinsicFunction(*this, number))
            return false;
        inumber = number;
        return true;
    } catch (const PaTargetControl::Failure&) {
        return false;
    }
}

bool PaFunctionSymbolEDG::HasAttributeRootFunction() const { return TestBit(kRootFunctionIndex); }
void PaFunctionSymbolEDG::SetAttributeRootFunction() { ChangeBit(kRootFunctionIndex, true); }
void PaFunctionSymbolEDG::ClearAttributeRootFunction() { ChangeBit(kRootFunctionIndex, false); }

bool PaFunctionSymbolEDG::AddressTaken() const { return routine_->addressTaken; }

// The front-end driver decides the memory of temporaries; until it does, they get none.
std::uint8_t PaFunctionSymbolEDG::MemoryForTemps() const { return 255; }

bool PaFunctionSymbolEDG::IsInline() const { return routine_->isInline; }
bool PaFunctionSymbolEDG::IsForcedInline() const { return routine_->forcedInline != 0; }

bool PaFunctionSymbolEDG::IsOkToDelete() const {
    // An external function can go only if it is inline and its entry is not marked to be kept.
    if (IsExternal()) {
        if (!IsInline())
            return false;
        if (routine_->entry != nullptr && routine_->entry->keep)
            return false;
    }
    // Both kinds are kept even when nothing in the module calls them.
    if (HasAttributeRootFunction() || IsStaticInitializer())
        return false;
    const PaType* type = Type();
    const PaFunctionType* function = type != nullptr ? type->AsFunctionType() : nullptr;
    // Such functions are entered through an interrupt or a trap rather than an ordinary call, so
    // missing callers do not show that they are unused.
    if (function != nullptr && (function->IsInterrupt() || function->IsTrap()))
        return false;
    return AskTarget([this](const PaTargetControl& target) { return target.MayDeleteFunction(*this); });
}

bool PaFunctionSymbolEDG::IsOkToInline(int arg) const {
    const PaType* type = Type();
    const PaFunctionType* function = type != nullptr ? type->AsFunctionType() : nullptr;
    // A monitor function is never inlined, and the target is not even asked. For other functions a
    // missing target control means yes, whether or not they are declared inline.
    if (function != nullptr && function->IsMonitor())
        return false;
    return AskTarget([this, arg](const PaTargetControl& target) { return target.MayInlineFunction(*this, arg); });
}

std::string PaFunctionSymbolEDG::AttributeKeywords() const {
    std::string keywords;
    for (int n = 0; n < AttributeCount(); ++n) {
        const char* name = PaFunctionAttributeName(n);
        if (name != nullptr && HasAttribute(n))
            keywords += std::string(name) + " ";
    }
    // The intrinsic attribute is a fixed one, outside the numbers of the loop, so it is added by
    // hand. The root-function attribute is not printed.
    if (HasAttributeIntrinsic())
        keywords += "__intrinsic ";
    return keywords;
}

// ---------------------------------------------------------------------------------------------
// Labels, typedefs and other entries
// ---------------------------------------------------------------------------------------------

const fe::Entity* PaLabelSymbolEDG::Entity() const { return label_; }

// The set-up gives labels no type of their own.
PaType* PaLabelSymbolEDG::Type() const { return nullptr; }

const fe::Entity* PaTypedefSymbolEDG::Entity() const { return type_->typedefName; }

PaType* PaTypedefSymbolEDG::Type() const {
    // A typedef's type is the one it refers to; a record that refers to none stands for itself.
    return PaAllTypesEDG::Create(type_->referenced != nullptr ? type_->referenced : type_);
}

bool PaTypedefSymbolEDG::IsGlobal() const {
    const fe::Entity* entity = Entity();
    // A type record without a name entity counts as global.
    return entity == nullptr || !entity->blockLocal;
}

// Null for an entry without a record; the base class then gives an empty source range and takes
// the name from EntityName.
const fe::Entity* PaOtherSymbolEDG::Entity() const { return entry_->record; }

const char* PaOtherSymbolEDG::EntityName() const {
    return entry_->record != nullptr ? entry_->record->name : entry_->name;
}

// Only the linkage bits are compared, and whatever is not internal counts as external.
bool PaOtherSymbolEDG::IsStatic() const { return (entry_->linkage & fe::kLinkageMask) == fe::kLinkageInternal; }
bool PaOtherSymbolEDG::IsExternal() const { return !IsStatic(); }

}  // namespace quillc
