// The type handles over the front end's type records: the factory, the qualifier and
// attribute operations, the integer relations and the pointer index types.

#include "core/compiler_core/src/ir/PaTypeEDG.h"

#include <deque>
#include <map>
#include <vector>

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/ssvalue/SsAbstractType.h"
#include "core/compiler_core/src/ir/PaEDGHooks.h"
#include "core/compiler_core/src/ir/PaTypeToOther.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace quillc {

namespace {

// Reports through the console. The callers go on to return a fallback such as null, false or
// kNoMemory, so each of them stays defined if the report comes back.
void Internal(std::string_view module, std::string_view text) { MsConsole::Instance().InternalError(module, text); }

// Attribute bit numbers index a 32-bit word.
bool BitInRange(int bit, int line) {
    // Only the upper end is checked here: 31 passes, 32 is reported. Negative numbers also pass,
    // so the callers sort those out first, where they mean "no such attribute".
    if (bit <= 31)
        return true;
    Internal("parser/edg_specific/PaTypeEDG", "line " + std::to_string(line));
    return false;
}

// The one state of the type model for the whole process, reached through State(). Apart from
// `handles`, the members hold plain pointers and own nothing.
struct ModelState {
    // Handles live as long as the process; records only point at them.
    std::deque<std::unique_ptr<PaType>> handles;
    // Both lists rise by bit count and hold one type per bit count; NextLarger, NextLesser and
    // SmallestSignedOfSize depend on that order.
    std::vector<PaIntegerType*> signedList;    // by bit count
    std::vector<PaIntegerType*> unsignedList;  // by bit count
    // The key is the CType() of the type that was asked about, not that of the signed type it
    // leads to. Types with the same code therefore share one relation.
    std::map<int, PaIntegerType*> signedOf;    // by basic code
    std::map<int, PaIntegerType*> unsignedOf;
    // The key is the memory number of the pointed-to type, not of the pointer itself.
    std::map<std::uint8_t, PaIntegerType*> indexTypes;
    // kNoMemory means that no default is set; PointerToDefault then leaves the pointee as it is.
    std::uint8_t defaultDataMemory = fe::kNoMemory;
    // While this is empty, PointerConverts answers false for each pair of types.
    PaAllTypesEDG::PointerConversionQuery conversion;
    PaIntegerType* shiftCount = nullptr;
    // A -1 in either half says that the index has no meaning for that kind of type.
    std::vector<std::pair<int, int>> registry;  // (data bit, function bit) by index
};

// The state is built on the first call, so set-up code can use it whatever the order of static
// initialization.
ModelState& State() {
    static ModelState state;
    return state;
}

// The handle of a record, created on first use. A slot that holds a handle made for another
// record (a record copied with its slot, or memory of a released record met again) is not
// trusted: this record gets a handle of its own, and the other handle stays valid for its
// owner, since handles are never freed during the run.
PaType* MakeHandle(const fe::TypeRecord* record) {
    // The class of the handle follows the record behind all type references, but the handle is
    // made for `record` itself. A const typedef of int gives a PaIntegerType that still knows its
    // const.
    const fe::TypeRecord* underlying = fe::SkipTypeRefs(record);
    std::unique_ptr<PaType> handle;
    switch (underlying->kind) {
    // These three kinds share the error handle, which can be passed around but reports an internal
    // error when visited.
    case fe::TypeKind::Error:
    case fe::TypeKind::Other14:
    case fe::TypeKind::Other15:
        handle = std::make_unique<PaErrorType>(record);
        break;
    case fe::TypeKind::Void:
        handle = std::make_unique<PaVoidType>(record);
        break;
    case fe::TypeKind::Integer:
        // An enumeration is an integer record with a flag set, so the flag has to be tested before
        // a plain integer handle is made.
        if ((underlying->integerFlags & fe::kIntegerEnum) != 0)
            handle = std::make_unique<PaEnumType>(record);
        else
            handle = std::make_unique<PaIntegerType>(record);
        break;
    case fe::TypeKind::Float:
        handle = std::make_unique<PaFloatType>(record);
        break;
    case fe::TypeKind::Pointer:
        handle = std::make_unique<PaPointerType>(record);
        break;
    case fe::TypeKind::Routine:
        handle = std::make_unique<PaFunctionType>(record);
        break;
    case fe::TypeKind::Array:
        handle = std::make_unique<PaArrayType>(record);
        break;
    case fe::TypeKind::Class:
    case fe::TypeKind::Struct:
        // Fixed-point types reach the model as class records marked by a flag. They become scalar
        // handles, so the optimizer does not see them as structures.
        if ((underlying->classFlags & fe::kClassFixedPoint) != 0) {
            auto fixed = std::make_unique<PaFixedPointType>(record);
            // The plain pointer registered here stays good after the move below, because moving a
            // unique_ptr hands over the object without relocating it.
            PaAllTypesEDG::InsertFixedPointType(record, fixed.get());
            handle = std::move(fixed);
        } else {
            handle = std::make_unique<PaStructType>(record);
        }
        break;
    case fe::TypeKind::Union:
        handle = std::make_unique<PaUnionType>(record);
        break;
    case fe::TypeKind::PtrToMember:
        handle = std::make_unique<PaPtrToMemberType>(record);
        break;
    // An unknown kind leaves `handle` empty: after the report nothing is stored, the slot becomes
    // null and the caller gets null.
    default:
        Internal("PaType - PaAllTypesEDG - Create", "Unknown kind");
        break;
    }
    // The address is taken before the move, which empties `handle`.
    PaType* made = handle.get();
    if (handle)
        State().handles.push_back(std::move(handle));
    // The wrapper slot is the model's field in every record; the front end never reads it.
    const_cast<fe::TypeRecord*>(record)->wrapper = made;
    return made;
}

// `qualifiers` is the complete word wanted, not just the bits to add. Callers that add a qualifier
// pass the record itself as the base; those that drop one pass its unqualified form.
PaType* Qualify(const fe::TypeRecord* base, std::uint64_t qualifiers) {
    return PaAllTypesEDG::Create(fe::MakeQualifiedType(base, qualifiers));
}

// Null goes straight through, and so does a failed conversion as null, so the results of Create
// and Qualify can be wrapped without a check.
PaDataType* AsData(PaType* type) { return type != nullptr ? type->AsDataType() : nullptr; }
PaFunctionType* AsFunction(PaType* type) { return type != nullptr ? type->AsFunctionType() : nullptr; }

// The one is 64 bits wide because the shift reaches beyond an int: bit 31 alone would already be
// its sign bit, even before the shift of the attribute word is added.
std::uint64_t AttributeBit(int bit) { return std::uint64_t{1} << (fe::kQualAttributeShift + bit); }

// A negative bit, which is what the registry gives for an unknown index, is a quiet false; a bit
// above 31 is reported and then false.
bool HasAttributeBit(const fe::TypeRecord* record, int bit) {
    if (bit < 0 || !BitInRange(bit, __LINE__))
        return false;
    // The flag and the bit must both be set. The flag tells that the attribute part of the word is
    // in use at all.
    const std::uint64_t q = fe::QualifiersOf(record);
    return (q & fe::kQualTypeAttributes) != 0 && (q & AttributeBit(bit)) != 0;
}

// Adds an attribute bit on the type itself; a registry entry without this meaning leaves the
// type as it is.
PaType* WithAttributeBit(const fe::TypeRecord* record, int bit) {
    if (bit < 0)
        return PaAllTypesEDG::Create(record);
    // A bit above 31 gives null after the report, unlike a negative bit, which gives the type
    // back. Callers must be ready for both.
    if (!BitInRange(bit, __LINE__))
        return nullptr;
    // The flag is set along with the bit, since HasAttributeBit ignores the bit without it.
    return Qualify(record, fe::QualifiersOf(record) | fe::kQualTypeAttributes | AttributeBit(bit));
}

// Clears an attribute bit on the unqualified form; the last bit takes the flag with it.
PaType* WithoutAttributeBit(const fe::TypeRecord* record, int bit) {
    if (bit < 0)
        return PaAllTypesEDG::Create(record);
    if (!BitInRange(bit, __LINE__))
        return nullptr;
    std::uint64_t q = fe::QualifiersOf(record) & ~AttributeBit(bit);
    // With bits 0 and 3 set, removing 3 leaves the value 1 and the flag stays; removing 0 next
    // leaves 0 and the flag goes too. The type then has the same word as one that never had an
    // attribute.
    if ((q >> fe::kQualAttributeShift) == 0)
        q &= ~fe::kQualTypeAttributes;
    return Qualify(fe::UnqualifiedType(record), q);
}

// Signed and unsigned types are ranked apart, so a step to the next size never changes the
// signedness.
std::vector<PaIntegerType*>& ListOf(const PaIntegerType& type) {
    return type.IsSigned() ? State().signedList : State().unsignedList;
}

// Enters `type` in `list` by bit count unless a type of its bit count is there.
void EnterByBitCount(std::vector<PaIntegerType*>& list, PaIntegerType* type) {
    const unsigned bits = type->BitCount();
    auto at = list.begin();
    // Stops at the first entry that is not narrower. Entering 16 bits into 8, 32 stops at 32 and
    // gives 8, 16, 32.
    while (at != list.end() && (*at)->BitCount() < bits)
        ++at;
    // The first type entered for a width stands for it. If int and long both have 32 bits and int
    // comes first, long is left out of the list, though its relation in the map is kept.
    if (at != list.end() && (*at)->BitCount() == bits)
        return;
    list.insert(at, type);
}

// The position of the entry of `type`'s bit count in its list, or -1.
long PlaceInList(const std::vector<PaIntegerType*>& list, const PaIntegerType& type) {
    // The match is by width alone, so `type` need not be in the list itself: a 32-bit long finds
    // the place held by a 32-bit int.
    const unsigned bits = type.BitCount();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->BitCount() == bits)
            return static_cast<long>(i);
    }
    return -1;
}

// These are indexes into the attribute registry. The first four are fixed function attributes, and
// general function attribute n lies at n + 4.
constexpr int kInterrupt = 0, kMonitor = 1, kTrap = 2, kTask = 3, kFirstGeneralFunctionAttribute = 4;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Factory and process-wide settings
// ---------------------------------------------------------------------------------------------

PaType* PaAllTypesEDG::Create(const fe::TypeRecord* record) {
    // Null in gives null out, which lets callers pass on the result of a front-end call unchecked.
    if (record == nullptr)
        return nullptr;
    auto* cached = static_cast<PaType*>(record->wrapper);
    if (cached != nullptr && cached->Record() == record)
        return cached;
    // MakeHandle also writes the new handle into the record's slot, so the next call for this
    // record ends at the test above.
    return MakeHandle(record);
}

void PaAllTypesEDG::InsertFixedPointType(const fe::TypeRecord* record, PaFixedPointType* handle) {
    // The name is the key of the fixed-point table. A class without one is reported and not
    // entered, but MakeHandle still makes its handle.
    const std::string name = fe::ClassName(record);
    if (name.empty())
        return Internal("PaType - InsertFixedPointType", "name of class not found");
    PaTypeToOther::Instance().InsertFixedPointType(name, handle);
}

void PaAllTypesEDG::SetDefaultDataMemory(std::uint8_t memory) { State().defaultDataMemory = memory; }
std::uint8_t PaAllTypesEDG::DefaultDataMemory() { return State().defaultDataMemory; }

// A new query replaces the one before it.
void PaAllTypesEDG::SetPointerConversionQuery(PointerConversionQuery query) { State().conversion = std::move(query); }

bool PaAllTypesEDG::PointerConverts(const PaPointerType& from, const PaType& to) {
    if (!State().conversion)
        return false;
    // The flags start at zero for each query and are dropped afterwards; only the yes or no is
    // passed on.
    std::uint32_t flags = 0;
    return State().conversion(from, to, flags);
}

void PaAllTypesEDG::SetShiftCountType(PaIntegerType* type) { State().shiftCount = type; }

// Null until SetShiftCountType has been called.
PaIntegerType* PaShiftCountType() { return State().shiftCount; }

void PaTypeAttributeRegistry::Set(int index, int dataBit, int functionBit) {
    if (index < 0)
        return;
    auto& registry = State().registry;
    // Growing fills the gap with entries that mean nothing: setting index 5 in an empty registry
    // makes six entries, of which 0 to 4 are {-1, -1}. Existing entries are kept.
    if (registry.size() <= static_cast<std::size_t>(index))
        registry.resize(static_cast<std::size_t>(index) + 1, {-1, -1});
    registry[static_cast<std::size_t>(index)] = {dataBit, functionBit};
}

// Reads the function half first and writes it back, so only the data half changes. For a new index
// the function half is -1.
void PaTypeAttributeRegistry::SetDataBit(int index, int bit) { Set(index, bit, FunctionBit(index)); }

void PaTypeAttributeRegistry::SetFunctionBit(int index, int bit) { Set(index, DataBit(index), bit); }

// An index outside the registry gives -1, the same answer as an entry without a data meaning. The
// attribute operations treat both as absent.
int PaTypeAttributeRegistry::DataBit(int index) {
    const auto& registry = State().registry;
    return index >= 0 && static_cast<std::size_t>(index) < registry.size() ? registry[index].first : -1;
}

int PaTypeAttributeRegistry::FunctionBit(int index) {
    const auto& registry = State().registry;
    return index >= 0 && static_cast<std::size_t>(index) < registry.size() ? registry[index].second : -1;
}

// Types already made keep their attribute bits, but no index leads to them until the registry is
// filled again.
void PaTypeAttributeRegistry::Clear() { State().registry.clear(); }

std::uint8_t PaDefaultDataMemory() { return State().defaultDataMemory; }

int PaObjectBasicTypeCode(int basicCode) {
    static constexpr int kCodes[17] = {0, 1, 7, 2, 16, 13, 12, 14, 10, 8, 15, 11, 9, 3, 4, 5, 6};
    // Codes 0 to 16 are looked up, and 0 stays 0. Others, such as 17, give -1 instead of a read
    // past the table.
    return basicCode >= 0 && basicCode < 17 ? kCodes[basicCode] : -1;
}

PaPtrToMemberType* PaPtrToMemberOf(PaType* type) {
    if (type == nullptr)
        return nullptr;
    // PaType has no As... conversion for pointers to members, so the class is found by a visit. An
    // error type passed in here therefore ends in the internal error of its Accept.
    PaPtrToMemberDetector detector;
    type->Accept(detector);
    return detector.Found();
}

// ---------------------------------------------------------------------------------------------
// PaType
// ---------------------------------------------------------------------------------------------

PaType::~PaType() = default;

PaType* PaType::Underlying() const { return PaAllTypesEDG::Create(fe::UnqualifiedType(record_)); }

bool PaType::Equals(const PaType& other) const {
    // Comparing the addresses first spares the front end's structural comparison for a type
    // compared with itself.
    return record_ == other.record_ || fe::IdenticalTypes(record_, other.record_);
}

bool PaType::HasMemoryAttribute() const { return (fe::QualifiersOf(record_) & fe::kQualMemory) != 0; }

std::uint8_t PaType::MemoryAttribute() const {
    const std::uint64_t q = fe::QualifiersOf(record_);
    if ((q & fe::kQualMemory) == 0) {
        Internal("PaType - MemoryAttribute", "no memory attribute set");
        // The caller gets kNoMemory after the report, so code that may meet an unattributed type
        // asks HasMemoryAttribute first.
        return fe::kNoMemory;
    }
    // The cast keeps the low eight bits after the shift, which are the memory number, and cuts off
    // what lies above them.
    return static_cast<std::uint8_t>(q >> fe::kQualMemoryShift);
}

PaType* PaType::WithMemoryAttribute(std::uint8_t memory) const {
    // The old memory number is cleared before the new one goes in. Without that the two would mix:
    // memory 1 changed to 2 would come out as 3.
    std::uint64_t q = fe::QualifiersOf(record_) & ~(std::uint64_t{0xff} << fe::kQualMemoryShift);
    q |= fe::kQualMemory | (std::uint64_t{memory} << fe::kQualMemoryShift);
    return Qualify(record_, q);
}

PaType* PaType::WithoutMemoryAttribute() const {
    std::uint64_t q = fe::QualifiersOf(record_) & ~fe::kQualMemory;
    q |= std::uint64_t{fe::kNoMemory} << fe::kQualMemoryShift;
    // `q` still carries the other qualifiers, so const, volatile and the target attributes survive
    // on the unqualified base.
    return Qualify(fe::UnqualifiedType(record_), q);
}

std::uint16_t PaType::ParstType() const { return PaTypeToOther::Instance().ParstType(*this); }

const SsAbstractType* PaType::SsType() const { return PaTypeToOther::Instance().SsType(*this); }

PaPointerType* PaType::PointerToDefault() const {
    const fe::TypeRecord* pointee = record_;
    const std::uint8_t memory = PaAllTypesEDG::DefaultDataMemory();
    // The default applies only if one is set, the type is a data type and it names no memory
    // itself. With default 1, a plain int is pointed to in memory 1, while an int in memory 2
    // stays there. Function types have no AsDataType and are left alone.
    if (memory != fe::kNoMemory && AsDataType() != nullptr && !HasMemoryAttribute()) {
        const std::uint64_t q = fe::QualifiersOf(record_) & ~(std::uint64_t{0xff} << fe::kQualMemoryShift);
        pointee = fe::MakeQualifiedType(record_, q | fe::kQualMemory | (std::uint64_t{memory} << fe::kQualMemoryShift));
    }
    PaType* pointer = PaAllTypesEDG::Create(PaEDG::PointerIntoMemory(pointee));
    return pointer != nullptr ? pointer->AsPointerType() : nullptr;
}

PaPointerType* PaType::PointerTo() const {
    PaType* pointer = PaAllTypesEDG::Create(PaEDG::PointerIntoMemory(record_));
    return pointer != nullptr ? pointer->AsPointerType() : nullptr;
}

void PaType::ToString(std::ostream& sink, bool) const {
    const fe::TypeText text = fe::TypeToText(record_);
    // Without a name the two halves simply meet: "int (*" and ")[3]" give "int (*)[3]".
    sink << text.before << text.after;
}

void PaType::Declare(std::ostream& text, std::string_view name, bool) const {
    const fe::TypeText parts = fe::TypeToText(record_);
    text << parts.before;
    // Empty leading text counts as ending in a space, so the name does not get a blank in front of
    // it.
    const char last = parts.before.empty() ? ' ' : parts.before.back();
    // A space goes in only where the name would run into a word: "int" gives "int p", while "int
    // *" and "int (*" take the name directly, as in "int *p".
    if (!name.empty() && last != ' ' && last != '*' && last != '(')
        text << ' ';
    text << name << parts.after;
}

// ---------------------------------------------------------------------------------------------
// PaDataType
// ---------------------------------------------------------------------------------------------

std::uint64_t PaDataType::Size() const { return fe::SkipTypeRefs(Record())->size; }

// Read from the record behind the type references, as Size() does, so a typedef has the alignment
// of the type it names.
std::uint8_t PaDataType::Alignment() const { return fe::SkipTypeRefs(Record())->alignment; }

bool PaDataType::HasTargetDataTypeAttribute(int index) const {
    return HasAttributeBit(Record(), PaTypeAttributeRegistry::DataBit(index));
}

// An index with no data meaning returns this type unchanged, so a non-null result does not prove
// that the attribute is set.
PaDataType* PaDataType::WithTargetDataTypeAttribute(int index) const {
    return AsData(WithAttributeBit(Record(), PaTypeAttributeRegistry::DataBit(index)));
}

PaDataType* PaDataType::WithoutTargetDataTypeAttribute(int index) const {
    return AsData(WithoutAttributeBit(Record(), PaTypeAttributeRegistry::DataBit(index)));
}

bool PaDataType::IsVolatile() const { return (fe::QualifiersOf(Record()) & fe::kQualVolatile) != 0; }
bool PaDataType::IsConst() const { return (fe::QualifiersOf(Record()) & fe::kQualConst) != 0; }
bool PaDataType::IsRestrict() const { return (fe::QualifiersOf(Record()) & fe::kQualRestrict) != 0; }

PaDataType* PaDataType::WithConst() const {
    return AsData(Qualify(Record(), fe::QualifiersOf(Record()) | fe::kQualConst));
}
PaDataType* PaDataType::WithVolatile() const {
    return AsData(Qualify(Record(), fe::QualifiersOf(Record()) | fe::kQualVolatile));
}
PaDataType* PaDataType::WithRestrict() const {
    return AsData(Qualify(Record(), fe::QualifiersOf(Record()) | fe::kQualRestrict));
}
// Removal starts from the unqualified record and applies what is left: const volatile int without
// const becomes volatile int. A typedef name that carried the const is lost on the way.
PaDataType* PaDataType::WithoutConst() const {
    return AsData(Qualify(fe::UnqualifiedType(Record()), fe::QualifiersOf(Record()) & ~fe::kQualConst));
}
PaDataType* PaDataType::WithoutVolatile() const {
    return AsData(Qualify(fe::UnqualifiedType(Record()), fe::QualifiersOf(Record()) & ~fe::kQualVolatile));
}
PaDataType* PaDataType::Requalified() const {
    return AsData(Qualify(fe::UnqualifiedType(Record()), fe::QualifiersOf(Record())));
}

// ---------------------------------------------------------------------------------------------
// PaScalarType
// ---------------------------------------------------------------------------------------------

unsigned PaScalarType::BitCount() const {
    const SsAbstractType* type = SsType();
    // A type without a target value type counts as 0 bits. InsertRelation sorts by this number, so
    // the mapping to target types has to be in place before the integer relations are set up.
    return type != nullptr ? type->BitCount() : 0;
}

PaScalarType* PaScalarType::PromotedType() const {
    // A pointer is promoted to a pointer into the default memory, if the target allows it. The
    // pointee loses its own memory, gets the default one, and the conversion query decides. For a
    // pointer into memory 2 with default 1, the candidate points into memory 1.
    if (const PaPointerType* pointer = AsPointerType()) {
        PaType* pointee = pointer->Ref();
        PaType* plain = pointee != nullptr ? pointee->WithoutMemoryAttribute() : nullptr;
        PaPointerType* candidate = plain != nullptr ? plain->PointerToDefault() : nullptr;
        if (candidate != nullptr && PaAllTypesEDG::PointerConverts(*pointer, *candidate))
            return candidate;
        // Without a candidate, without a query or after a refusal, the pointer is its own promoted
        // type.
        return const_cast<PaScalarType*>(static_cast<const PaScalarType*>(this));
    }
    PaType* promoted = PaAllTypesEDG::Create(fe::PromotedType(Record()));
    return promoted != nullptr ? promoted->AsScalarType() : nullptr;
}

int PaScalarType::CType() const {
    const fe::TypeRecord* t = fe::SkipTypeRefs(Record());
    switch (t->kind) {
    case fe::TypeKind::Float:
        // The float kinds follow one another from 12: kind 0 gives 12 and kind 2 gives 14.
        return 12 + static_cast<int>(t->floatKind);
    case fe::TypeKind::Class:
    case fe::TypeKind::Struct:
        // The code of a fixed-point type is looked up by its class name, the same name under which
        // InsertFixedPointType entered it.
        return AsFixedPointType() != nullptr ? PaTypeToOther::Instance().FixedPointCode(fe::ClassName(t)) : 0;
    case fe::TypeKind::Integer:
        // The bool and wchar_t flags come before the integer kind, because such a record also has
        // a kind and would otherwise get the code of a plain integer.
        if ((t->integerFlags & fe::kIntegerBool) != 0)
            return 15;
        if ((t->integerFlags & fe::kIntegerWchar) != 0)
            return 16;
        // The codes are the integer kinds moved up by one, so that 0 stays free for "none". Kinds
        // beyond unsigned long long have no code.
        return static_cast<int>(t->integerKind) <= static_cast<int>(fe::IntegerKind::UnsignedLongLong)
                   ? 1 + static_cast<int>(t->integerKind)
                   : 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Integers and enumerations
// ---------------------------------------------------------------------------------------------

void PaIntegerType::Accept(PaTypeVisitor& visitor) { visitor.VisitInteger(*this); }

bool PaIntegerType::IsSigned() const {
    const fe::TypeRecord* t = fe::SkipTypeRefs(Record());
    // A bool is unsigned whatever integer kind it is stored in, so the flag is tested before the
    // kind.
    return (t->integerFlags & fe::kIntegerBool) == 0 && fe::IntegerKindIsSigned(t->integerKind);
}

void PaIntegerType::InsertRelation(PaIntegerType* type, PaIntegerType* signedType, PaIntegerType* unsignedType) {
    static const char* const kModule = "PaIntegerType - InsertRelation";
    if (type == nullptr)
        return;
    ModelState& state = State();
    // Typedefs and qualified forms of a type have its code, so one relation serves them all.
    const int code = type->CType();
    if (signedType != nullptr) {
        // A code takes one signed counterpart; a second one is reported and the first stays.
        // Setting up anew needs ClearRelations first.
        if (state.signedOf.count(code) != 0)
            return Internal(kModule, "Already inserted into signed");
        if (!signedType->IsSigned())
            return Internal(kModule, "Not signed");
        state.signedOf[code] = signedType;
        // The counterpart goes into the list, not `type`. A type gets a rank only by being named
        // as someone's signed or unsigned form, which for int means relating it to itself or from
        // another type.
        EnterByBitCount(state.signedList, signedType);
    }
    // The signed half is already stored at this point and stays so if a check below fails.
    if (unsignedType != nullptr) {
        if (state.unsignedOf.count(code) != 0)
            return Internal(kModule, "Already inserted into unsigned");
        if (unsignedType->IsSigned())
            return Internal(kModule, "Not unsigned");
        state.unsignedOf[code] = unsignedType;
        EnterByBitCount(state.unsignedList, unsignedType);
    }
}

PaIntegerType* PaIntegerType::SmallestSignedOfSize(std::uint64_t bytes) {
    // The list rises by bit count, so the first hit is the smallest. With sizes 1, 2, 4 and 8,
    // asking for 3 bytes gives the 4-byte type, and asking for 9 gives null.
    for (PaIntegerType* type : State().signedList) {
        if (type->Size() >= bytes)
            return type;
    }
    return nullptr;
}

void PaIntegerType::ClearRelations() {
    // Lists and maps are emptied together. A code left in a map would make the next InsertRelation
    // for it fail.
    ModelState& state = State();
    state.signedList.clear();
    state.unsignedList.clear();
    state.signedOf.clear();
    state.unsignedOf.clear();
}

PaIntegerType* PaIntegerType::NextLarger() const {
    const auto& list = ListOf(*this);
    const long at = PlaceInList(list, *this);
    if (at < 0) {
        Internal("PaIntegerType - NextLarger", "Not inserted");
        return nullptr;
    }
    // In a list of 8, 16 and 32 bits, 16 leads to 32, and 32 gives null. That null is a normal
    // answer, without the report made for a width that was never entered.
    return static_cast<std::size_t>(at) + 1 < list.size() ? list[static_cast<std::size_t>(at) + 1] : nullptr;
}

PaIntegerType* PaIntegerType::NextLesser() const {
    const auto& list = ListOf(*this);
    const long at = PlaceInList(list, *this);
    if (at < 0) {
        Internal("PaIntegerType - NextLesser", "Not inserted");
        return nullptr;
    }
    // The narrowest type has no lesser one and gives null without a report.
    return at > 0 ? list[static_cast<std::size_t>(at) - 1] : nullptr;
}

PaIntegerType* PaIntegerType::Signed() const {
    // An enumeration has the code of its integer kind, so it finds the relation of that integer
    // type.
    const auto found = State().signedOf.find(CType());
    if (found != State().signedOf.end())
        return found->second;
    // The one-bit boolean has no signed form; it stands for itself.
    if (CType() == 15 && BitCount() == 1)
        return const_cast<PaIntegerType*>(this);
    Internal("PaIntegerType - Signed", "Not inserted");
    return nullptr;
}

PaIntegerType* PaIntegerType::Unsigned() const {
    const auto found = State().unsignedOf.find(CType());
    if (found != State().unsignedOf.end())
        return found->second;
    Internal("PaIntegerType - Unsigned", "Not inserted");
    return nullptr;
}

PaIntegerType* PaIntegerType::SwitchConversion() const {
    // An enumeration goes through its basic type, while an unsigned type is returned as it is. In
    // 16 bits a case of -1 is then ordered as 65535, after all the non-negative cases.
    return IsSigned() ? BasicType()->Unsigned() : const_cast<PaIntegerType*>(this);
}

void PaEnumConstantIterator::Next() {
    // Stepping at the end does nothing, so the iterator stays at its end.
    if (current_ != nullptr)
        current_ = current_->next;
}

void PaEnumType::Accept(PaTypeVisitor& visitor) { visitor.VisitEnum(*this); }

PaIntegerType* PaEnumType::BasicType() const {
    // The integer type is made anew from the enumeration's kind, so qualifiers of the enumeration
    // do not pass to it.
    PaType* basic = PaAllTypesEDG::Create(fe::IntegerType(fe::SkipTypeRefs(Record())->integerKind));
    return basic != nullptr ? basic->AsIntegerType() : nullptr;
}

std::string PaEnumType::Tag() const { return fe::ClassName(Record()); }

std::unique_ptr<PaEnumConstantIterator> PaEnumType::Constants() const {
    // Each call starts a new walk at the first enumerator; an enumeration without any gives an
    // iterator that is at its end at once.
    return std::make_unique<PaEnumConstantIterator>(fe::SkipTypeRefs(Record())->enumerators);
}

void PaFloatType::Accept(PaTypeVisitor& visitor) { visitor.VisitFloat(*this); }
void PaFixedPointType::Accept(PaTypeVisitor& visitor) { visitor.VisitFixedPoint(*this); }

// ---------------------------------------------------------------------------------------------
// Pointers, arrays, void, errors
// ---------------------------------------------------------------------------------------------

void PaPointerType::Accept(PaTypeVisitor& visitor) { visitor.VisitPointer(*this); }

PaType* PaPointerType::Ref() const { return PaAllTypesEDG::Create(fe::SkipTypeRefs(Record())->referenced); }

PaIntegerType* PaPointerType::Index() const {
    PaType* pointee = Ref();
    // The attribute is tested first because MemoryAttribute() reports an internal error when there
    // is none.
    if (pointee == nullptr || !pointee->HasMemoryAttribute())
        return nullptr;
    const auto found = State().indexTypes.find(pointee->MemoryAttribute());
    return found != State().indexTypes.end() ? found->second : nullptr;
}

bool PaPointerType::ConvertsTo(const PaType& other) const { return PaAllTypesEDG::PointerConverts(*this, other); }

void PaPointerType::InsertIndexType(std::uint8_t memory, PaIntegerType* indexType) {
    static const char* const kModule = "PaPointerType - InsertIndexType";
    if (indexType == nullptr)
        return;
    // The first index type of a memory stays; another one is reported until ClearIndexTypes has
    // run.
    if (State().indexTypes.count(memory) != 0)
        return Internal(kModule, "Already inserted type for this Mattr");
    // Index types have to be signed, as pointer arithmetic also steps backwards.
    if (!indexType->IsSigned())
        return Internal(kModule, "Not signed");
    State().indexTypes[memory] = indexType;
}

void PaPointerType::ClearIndexTypes() { State().indexTypes.clear(); }

void PaArrayType::Accept(PaTypeVisitor& visitor) { visitor.VisitArray(*this); }

PaType* PaArrayType::Element() const { return PaAllTypesEDG::Create(fe::SkipTypeRefs(Record())->referenced); }

std::uint64_t PaArrayType::NumberOfElements() const { return fe::SkipTypeRefs(Record())->elementCount; }

void PaVoidType::Accept(PaTypeVisitor& visitor) { visitor.VisitVoid(*this); }

PaVoidType* PaVoidType::Instance() {
    PaType* type = PaAllTypesEDG::Create(fe::VoidType());
    return type != nullptr ? type->AsVoidType() : nullptr;
}

void PaPtrToMemberType::Accept(PaTypeVisitor& visitor) { visitor.VisitPtrToMember(*this); }

// PaTypeVisitor has no operation for error types, so the visitor is not called at all.
void PaErrorType::Accept(PaTypeVisitor&) { Internal("Visit types", "Error type"); }

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

namespace {

// May be null; the functions below read that as no parameters and no flags.
const fe::RoutineSupplement* Supplement(const fe::TypeRecord* record) {
    return fe::SkipTypeRefs(record)->routine;
}

}  // namespace

void PaFunctionType::Accept(PaTypeVisitor& visitor) { visitor.VisitFunction(*this); }

PaType* PaFunctionType::ReturnType() const { return PaAllTypesEDG::Create(fe::SkipTypeRefs(Record())->referenced); }

std::size_t PaFunctionType::NumberOfParameters() const {
    const fe::RoutineSupplement* routine = Supplement(Record());
    std::size_t count = 0;
    // The count walks the list on each call, so a loop over the parameters does better to keep it
    // than to ask again.
    for (const fe::Parameter* p = routine != nullptr ? routine->parameters : nullptr; p != nullptr; p = p->next)
        ++count;
    return count;
}

PaType* PaFunctionType::Parameter(std::size_t index) const {
    // Callers walk the parameters in order; the walk goes on from the last one reached.
    static const fe::Parameter* cachedList = nullptr;
    // The three values form one cursor shared by all function types: the list, the entry reached
    // and its index. Moving to another function's list starts the walk over.
    static const fe::Parameter* cachedEntry = nullptr;
    static std::size_t cachedIndex = 0;
    const fe::RoutineSupplement* routine = Supplement(Record());
    const fe::Parameter* first = routine != nullptr ? routine->parameters : nullptr;
    const fe::Parameter* entry = first;
    std::size_t at = 0;
    // The cursor serves only the same list and an index at or after it. Asking for 0, 1, 2 takes
    // at most one step each; asking for 1 after 2 starts again at the head.
    if (first != nullptr && first == cachedList && index >= cachedIndex && cachedEntry != nullptr) {
        entry = cachedEntry;
        at = cachedIndex;
    }
    for (; entry != nullptr && at < index; ++at)
        entry = entry->next;
    // An index past the last parameter lands here. The cursor is dropped, the error reported and
    // null returned.
    if (entry == nullptr) {
        cachedList = nullptr;
        Internal("PaType - FindParam", "pp zero");
        return nullptr;
    }
    cachedList = first;
    cachedEntry = entry;
    cachedIndex = at;
    return PaAllTypesEDG::Create(entry->type);
}

bool PaFunctionType::IsVarArgs() const {
    const fe::RoutineSupplement* routine = Supplement(Record());
    // A routine without a supplement counts as neither variadic nor, below, prototyped.
    return routine != nullptr && (routine->flags & fe::kRoutineVarArgs) != 0;
}

bool PaFunctionType::IsPrototyped() const {
    const fe::RoutineSupplement* routine = Supplement(Record());
    return routine != nullptr && (routine->flags & fe::kRoutinePrototyped) != 0;
}

bool PaFunctionType::HasTargetFunctionTypeAttribute(int index) const {
    // General attribute 0 is registry entry 4. The shift keeps the general numbers clear of
    // interrupt, monitor, trap and task.
    return HasAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(index + kFirstGeneralFunctionAttribute));
}

PaFunctionType* PaFunctionType::WithTargetFunctionTypeAttribute(int index) const {
    return AsFunction(WithAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(index + kFirstGeneralFunctionAttribute)));
}

PaFunctionType* PaFunctionType::WithoutTargetFunctionTypeAttribute(int index) const {
    // Removing an attribute that the registry does not know returns the same function type.
    return AsFunction(
        WithoutAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(index + kFirstGeneralFunctionAttribute)));
}

// The four tests depend on the registry: until a function bit is registered for the attribute, the
// answer is false for every type.
bool PaFunctionType::IsInterrupt() const { return HasAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(kInterrupt)); }
bool PaFunctionType::IsTrap() const { return HasAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(kTrap)); }
bool PaFunctionType::IsMonitor() const { return HasAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(kMonitor)); }
bool PaFunctionType::IsTask() const { return HasAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(kTask)); }

PaFunctionType* PaFunctionType::WithInterrupt() const {
    // With no bit registered the result is this same type, on which IsInterrupt() is still false.
    // The registry must be filled before the attributes are applied.
    return AsFunction(WithAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(kInterrupt)));
}
PaFunctionType* PaFunctionType::WithTrap() const {
    return AsFunction(WithAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(kTrap)));
}
PaFunctionType* PaFunctionType::WithMonitor() const {
    return AsFunction(WithAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(kMonitor)));
}
PaFunctionType* PaFunctionType::WithTask() const {
    return AsFunction(WithAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(kTask)));
}
PaFunctionType* PaFunctionType::WithoutInterrupt() const {
    // Works on the unqualified form and puts the remaining qualifiers back, so the other function
    // attributes stay.
    return AsFunction(WithoutAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(kInterrupt)));
}
PaFunctionType* PaFunctionType::WithoutTrap() const {
    return AsFunction(WithoutAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(kTrap)));
}
PaFunctionType* PaFunctionType::WithoutMonitor() const {
    return AsFunction(WithoutAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(kMonitor)));
}
PaFunctionType* PaFunctionType::WithoutTask() const {
    return AsFunction(WithoutAttributeBit(Record(), PaTypeAttributeRegistry::FunctionBit(kTask)));
}

PaType* PaParameterType(const PaFunctionType& function, std::size_t index) {
    // An index out of range is reported in Parameter(); the null it gives is passed on below.
    PaType* declared = function.Parameter(index);
    const fe::RoutineSupplement* routine = Supplement(function.Record());
    const fe::Parameter* entry = routine != nullptr ? routine->parameters : nullptr;
    // The list is walked a second time because the flags are in the parameter entry, and the type
    // handle does not carry them.
    for (std::size_t at = 0; entry != nullptr && at < index; ++at)
        entry = entry->next;
    // Only an entry with the 0x02 flag goes on to be rebuilt as an array; the others keep their
    // declared type.
    if (declared == nullptr || entry == nullptr || (entry->flags & 0x02) == 0)
        return declared;
    const fe::TypeRecord* pointer = fe::SkipTypeRefs(entry->type);
    if (pointer->kind != fe::TypeKind::Pointer)
        return declared;
    // A flagged parameter of type int * comes out as an array of int with element count 0. The
    // array is built from the pointed-to type, so qualifiers on the pointer itself are not carried
    // over.
    return PaAllTypesEDG::Create(fe::ArrayType(pointer->referenced, 0));
}

}  // namespace quillc
