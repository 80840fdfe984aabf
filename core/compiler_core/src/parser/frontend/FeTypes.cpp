// The front end's type table and the operations on type records that the adaptor's type model
// uses: skipping references, qualifying, stripping qualifiers, identity, promotion, type text.
// Types made here (qualified types, pointers, arrays, routine types) are interned, so the same
// request answers the same record, and live until the end of the process.

#include <deque>
#include <map>
#include <memory>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/parser/frontend/FeFrontEndState.h"

namespace fe {

namespace {

// Chains of references are made by the front end and are short; the bound keeps a corrupt,
// circular chain from hanging the compiler.
constexpr int kChainLimit = 10000;

// The deques never move an element when they grow, so a record's address stays valid after it is
// handed out. The maps only find records again; they own nothing, and clearing one leaves its
// records alive.
struct Store {
    std::deque<TypeRecord> records;
    std::deque<RoutineSupplement> supplements;
    // The key is the type as it was passed in plus the normalized qualifier set, so a typedef and
    // the type it names get separate qualified records.
    std::map<std::pair<const TypeRecord*, std::uint64_t>, const TypeRecord*> qualified;
    std::map<const TypeRecord*, const TypeRecord*> pointers;
    std::map<const TypeRecord*, const TypeRecord*> sizedPointers;   // pointers into other memories
    std::map<std::pair<const TypeRecord*, std::uint64_t>, const TypeRecord*> arrays;
    std::map<const TypeRecord*, const TypeRecord*> routines;
    TypeRecord error;
    TypeRecord voidType;
    TypeRecord integers[11];
    TypeRecord floats[3];
    TypeRecord boolType;
    TypeRecord wcharType;
    bool basicsMade = false;
};

Store& Types() {
    static Store store;
    if (!store.basicsMade) {
        store.basicsMade = true;
        store.error.kind = TypeKind::Error;
        store.voidType.kind = TypeKind::Void;
        for (int k = 0; k < 11; ++k) {
            store.integers[k].kind = TypeKind::Integer;
            // The index is the kind's numeric value; IntegerType relies on this when it casts a
            // kind to find its record.
            store.integers[k].integerKind = static_cast<IntegerKind>(k);
        }
        for (int k = 0; k < 3; ++k) {
            store.floats[k].kind = TypeKind::Float;
            store.floats[k].floatKind = static_cast<FloatKind>(k);
        }
        store.boolType.kind = TypeKind::Integer;
        // Only the flag is fixed here. BoolType and WcharType fill in the kind and the layout from
        // the configuration on every call.
        store.boolType.integerFlags = kIntegerBool;
        store.wcharType.kind = TypeKind::Integer;
        store.wcharType.integerFlags = kIntegerWchar;
    }
    return store;
}

void Check(const char* text) { ReportInternalCheck(text); }

bool IsClassKind(TypeKind kind) { return kind == TypeKind::Class || kind == TypeKind::Struct || kind == TypeKind::Union; }

// A struct, union or class object that has just been put into a memory must fit the largest
// object of that memory; the adaptor knows the limits of the target's memories.
void CheckObjectFitsMemory(const TypeRecord* qualified, const TypeRecord& object, std::uint64_t qualifiers) {
    // Nothing is checked unless the set names a memory, the object is of class kind and the
    // adaptor installed the hook.
    if ((qualifiers & kQualMemory) == 0 || !IsClassKind(object.kind))
        return;
    const auto& largest = InstalledHooks().largestObjectOfMemory;
    if (!largest)
        return;
    const std::int64_t limit = largest(qualified);
    // A negative limit means the memory is not checked. The limit itself still fits: with a limit
    // of 128, a size of 128 passes and 129 is reported.
    if (limit < 0 || object.size <= static_cast<std::uint64_t>(limit))
        return;
    const FeMessage message = Config().cplusplus ? FeMessage::ClassObjectTooLargeForMemory
                                                 : FeMessage::ObjectTooLargeForMemory;
    // This string must outlive the Deliver call below, because the part holds only a pointer to
    // its characters.
    const std::string name = MemoryKeywordName(static_cast<std::uint8_t>((qualifiers >> kQualMemoryShift) & 0xff));
    DiagnosticPart part;
    part.number = static_cast<std::uint32_t>(message);
    part.severity = DefaultSeverity(message);
    part.type1 = qualified;
    part.string1 = name.c_str();
    part.position = CurrentParsePosition();
    ActiveDiagnosticSink().Deliver(part);
}

// The memory keyword of a qualifier set, empty without a memory or a keyword for it.
std::string MemoryText(std::uint64_t qualifiers) {
    if ((qualifiers & kQualMemory) == 0)
        return std::string();
    return MemoryKeywordName(static_cast<std::uint8_t>((qualifiers >> kQualMemoryShift) & 0xff));
}

// The basic types follow the configuration: their layout is taken when they are asked for.
const TypeRecord* WithLayout(TypeRecord& record, const TypeLayout& layout) {
    // The shared record is changed in place, so pointers handed out earlier see the new size and
    // alignment too.
    record.size = layout.size;
    record.alignment = layout.alignment;
    return &record;
}

// Joins two qualifier sets. Low bits and type attributes are united, but an object lies in one
// memory, so the outer set's memory replaces the inner one and the inner counts only when the
// outer names none.
std::uint64_t Merge(std::uint64_t outer, std::uint64_t inner) {
    std::uint64_t low = (outer | inner) & kQualLowBits;
    // This stays the answer when neither set names a memory. A byte left over in a set without the
    // memory flag is thus not carried along.
    std::uint64_t memory = kNoMemory;
    if ((outer & kQualMemory) != 0)
        memory = (outer >> kQualMemoryShift) & 0xff;
    else if ((inner & kQualMemory) != 0)
        memory = (inner >> kQualMemoryShift) & 0xff;
    std::uint64_t attributes = 0;
    if ((outer & kQualTypeAttributes) != 0)
        attributes |= outer >> kQualAttributeShift;
    if ((inner & kQualTypeAttributes) != 0)
        attributes |= inner >> kQualAttributeShift;
    return NormalizeQualifiers(low | (memory << kQualMemoryShift) | (attributes << kQualAttributeShift));
}

// Copies the prototype into the store. The callers enter the result in their map themselves;
// without that step the next equal request would make a second record.
const TypeRecord* NewRecord(const TypeRecord& prototype) {
    Store& store = Types();
    store.records.push_back(prototype);
    return &store.records.back();
}

// Each word ends in a blank so that a base type can follow directly. The pointer case of BuildText
// cuts the last blank off again.
void AppendQualifierText(std::uint64_t qualifiers, std::string& text) {
    if ((qualifiers & kQualConst) != 0)
        text += "const ";
    if ((qualifiers & kQualVolatile) != 0)
        text += "volatile ";
    if ((qualifiers & kQualRestrict) != 0)
        text += "restrict ";
}

// The flags are tested before the kind because bool and wchar_t records also carry the kind of
// their underlying integer, which would otherwise be printed.
const char* IntegerName(const TypeRecord& type) {
    if ((type.integerFlags & kIntegerBool) != 0)
        return "bool";
    if ((type.integerFlags & kIntegerWchar) != 0)
        return "wchar_t";
    static const char* const kNames[11] = {
        "char", "signed char", "unsigned char", "short", "unsigned short", "int", "unsigned int",
        "long", "unsigned long", "long long", "unsigned long long"};
    // The unsigned cast turns a negative value into a large one, so the single comparison below
    // guards both ends of the table.
    const auto k = static_cast<unsigned>(type.integerKind);
    return k < 11 ? kNames[k] : "int";
}

std::string EntityText(const Entity* entity) {
    return entity != nullptr && entity->name != nullptr ? entity->name : "";
}

// Builds the text around the declarator from the outside in, as C declarators nest: the
// base type and pointers go before the name, arrays and parameter lists after it, with
// parentheses where a pointer is applied to an array or a routine.
void BuildText(const TypeRecord* type, TypeText& text, int depth) {
    if (type == nullptr || depth > kChainLimit) {
        text.before = "<error-type>" + text.before;
        return;
    }
    std::string qualifiers;
    // The outermost memory counts, as for the qualifier set.
    std::string memory;
    // Steps over unnamed references and gathers their qualifiers. A typedef reference ends the
    // walk, since it prints by its name and the qualifiers beneath that name belong to the
    // typedef.
    const TypeRecord* record = type;
    while (record != nullptr && record->kind == TypeKind::TypeRef && record->typedefName == nullptr) {
        AppendQualifierText(record->qualifiers, qualifiers);
        if (memory.empty())
            memory = MemoryText(record->qualifiers);
        record = record->referenced;
    }
    if (record == nullptr) {
        text.before = "<error-type>" + text.before;
        return;
    }
    // Tells whether something already stands around the base type and so needs a blank before it:
    // "int *" and "int [3]", but plain "int".
    const bool declaratorPending = !text.before.empty() || !text.after.empty();
    // The memory keyword follows the type it qualifies: "char __code *".
    auto prefix = [&](const std::string& base) {
        // For a const char in memory __code below a pointer this joins "const ", "char", "
        // __code", " " and "*" to "const char __code *".
        text.before = qualifiers + base + (memory.empty() ? "" : " " + memory) + (declaratorPending ? " " : "") +
                      text.before;
    };
    switch (record->kind) {
    case TypeKind::TypeRef:
        prefix(EntityText(record->typedefName));
        return;
    case TypeKind::Void:
        prefix("void");
        return;
    case TypeKind::Integer:
        if ((record->integerFlags & kIntegerEnum) != 0)
            prefix("enum " + ClassName(record));
        else
            prefix(IntegerName(*record));
        return;
    case TypeKind::Float: {
        static const char* const kNames[3] = {"float", "double", "long double"};
        const auto k = static_cast<unsigned>(record->floatKind);
        prefix(k < 3 ? kNames[k] : "double");
        return;
    }
    case TypeKind::Class:
    case TypeKind::Struct:
        prefix("struct " + ClassName(record));
        return;
    case TypeKind::Union:
        prefix("union " + ClassName(record));
        return;
    case TypeKind::Pointer: {
        // Qualifiers and the memory of the pointer itself follow its star: "int *const __near p".
        std::string own = qualifiers.empty() ? "" : qualifiers.substr(0, qualifiers.size() - 1);
        if (!memory.empty())
            own += (own.empty() ? "" : " ") + memory;
        // The blank is needed only between a word and what follows it: a pointer to a const
        // pointer to int gives "*const *", while two plain pointers give "**".
        text.before = "*" + own + (text.before.empty() || own.empty() ? "" : " ") + text.before;
        // Parentheses where the pointed-to type prints as an array or a routine: qualified
        // references print with it, a typedef name prints alone.
        const TypeRecord* target = record->referenced;
        // Looks ahead past the same unnamed references that the recursive call will step over, so
        // both see the same target.
        for (int n = 0; target != nullptr && target->kind == TypeKind::TypeRef && target->typedefName == nullptr &&
                        n < kChainLimit;
             ++n)
            target = target->referenced;
        if (target != nullptr && (target->kind == TypeKind::Array || target->kind == TypeKind::Routine)) {
            // For a pointer to an array of 3 int, the text becomes "(*" and ")". The array then
            // appends "[3]" and the base type goes in front, giving "int (*" and ")[3]". Without
            // the parentheses it would read as an array of pointers.
            text.before = "(" + text.before;
            text.after = ")" + text.after;
        }
        BuildText(record->referenced, text, depth + 1);
        return;
    }
    case TypeKind::Array:
        // The outer bound is appended before the recursion adds the inner one, so an array of 2
        // arrays of 3 int reads "[2][3]". A count of zero prints as "[]".
        text.after += "[" + (record->elementCount != 0 ? std::to_string(record->elementCount) : std::string()) + "]";
        BuildText(record->referenced, text, depth + 1);
        return;
    case TypeKind::Routine: {
        // A function's memory stands before its declarator: "int __tiny_func f(void)".
        if (!memory.empty())
            text.before = memory + (text.before.empty() ? "" : " ") + text.before;
        std::string parameters = "(";
        const RoutineSupplement* routine = record->routine;
        if (routine != nullptr) {
            int count = 0;
            // Each parameter gets a text of its own through TypeToText, so its declarator does not
            // mix with the one being built here.
            for (const Parameter* p = routine->parameters; p != nullptr && count < kChainLimit; p = p->next, ++count) {
                if (count > 0)
                    parameters += ", ";
                const TypeText inner = TypeToText(p->type);
                parameters += inner.before + inner.after;
            }
            // Gives "(int, ...)" or "(...)" for variable arguments. An empty list prints as
            // "(void)" when the routine is prototyped and as "()" when it is not.
            if ((routine->flags & kRoutineVarArgs) != 0)
                parameters += count > 0 ? ", ..." : "...";
            else if (count == 0 && (routine->flags & kRoutinePrototyped) != 0)
                parameters += "void";
        }
        text.after += parameters + ")";
        BuildText(record->referenced, text, depth + 1);
        return;
    }
    case TypeKind::PtrToMember:
        text.before = "::*" + text.before;
        BuildText(record->referenced, text, depth + 1);
        return;
    default:
        prefix("<error-type>");
        return;
    }
}

// Declared ahead because this function and IdenticalRoutines call each other.
bool IdenticalDepth(const TypeRecord* a, const TypeRecord* b, int depth);

// Compares the result type, the two flags that matter, the class the routine belongs to and then
// the parameters in order. Names are not looked at.
bool IdenticalRoutines(const TypeRecord& a, const TypeRecord& b, int depth) {
    if (!IdenticalDepth(a.referenced, b.referenced, depth + 1))
        return false;
    // A routine without a supplement is compared as if it had a default one, so it can equal a
    // routine whose supplement holds nothing.
    const RoutineSupplement empty;
    const RoutineSupplement& ra = a.routine != nullptr ? *a.routine : empty;
    const RoutineSupplement& rb = b.routine != nullptr ? *b.routine : empty;
    const std::uint8_t compared = kRoutineVarArgs | kRoutinePrototyped;
    if ((ra.flags & compared) != (rb.flags & compared) || ra.memberOf != rb.memberOf)
        return false;
    const Parameter* pa = ra.parameters;
    const Parameter* pb = rb.parameters;
    for (int n = 0; pa != nullptr && pb != nullptr && n < kChainLimit; pa = pa->next, pb = pb->next, ++n) {
        if (!IdenticalDepth(pa->type, pb->type, depth + 1))
            return false;
    }
    // Both lists must end together. For (int) against (int, int) the loop stops after one step
    // with only the first list used up, and the types differ.
    return pa == nullptr && pb == nullptr;
}

// Structural comparison: two records made by separate requests can still be the same type. The
// depth grows with every nested level, and a nesting beyond the limit counts as different.
bool IdenticalDepth(const TypeRecord* a, const TypeRecord* b, int depth) {
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || depth > kChainLimit)
        return false;
    // This must come before the references are skipped, as skipping loses the qualifiers. Arrays
    // are not looked through here; the element's qualifiers are compared when the recursion
    // reaches the element.
    if (QualifiersOf(a, false) != QualifiersOf(b, false))
        return false;
    const TypeRecord* x = SkipTypeRefs(a);
    const TypeRecord* y = SkipTypeRefs(b);
    // Catches a class reached once directly and once through a typedef; classes are equal in no
    // other way.
    if (x == y)
        return true;
    if (x->kind != y->kind)
        return false;
    switch (x->kind) {
    case TypeKind::Error:
    case TypeKind::Void:
        return true;
    case TypeKind::Integer:
        if (((x->integerFlags | y->integerFlags) & kIntegerEnum) != 0)
            return false;  // distinct records: distinct enumerations
        // The kinds themselves are compared, so char and signed char differ even where plain char
        // is signed. The flags keep bool apart from the integer type it is stored as.
        return x->integerKind == y->integerKind && x->integerFlags == y->integerFlags;
    case TypeKind::Float:
        return x->floatKind == y->floatKind;
    case TypeKind::Pointer:
        // Size and alignment of the pointers are not compared; only the flags and the pointed-to
        // types decide.
        return x->pointerFlags == y->pointerFlags && IdenticalDepth(x->referenced, y->referenced, depth + 1);
    case TypeKind::Array:
        return x->elementCount == y->elementCount && x->variableLength == y->variableLength &&
               IdenticalDepth(x->referenced, y->referenced, depth + 1);
    case TypeKind::Routine:
        return IdenticalRoutines(*x, *y, depth);
    default:
        return false;  // classes, unions and the rest are the same only as the same record
    }
}

}  // namespace

// Empties the lookup maps but keeps the records, so pointers held elsewhere remain usable. Pointer
// and array records take their size when they are made, so a request after this call gets a new
// record with the current layout. That record has another address than the old one: compare the
// two with IdenticalTypes, not by pointer.
void ForgetDerivedTypes() {
    Store& store = Types();
    store.qualified.clear();
    store.pointers.clear();
    store.sizedPointers.clear();
    store.arrays.clear();
    store.routines.clear();
}

const TypeRecord* ErrorType() { return &Types().error; }

const TypeRecord* VoidType() { return &Types().voidType; }

// A kind outside the table answers the error type, not null. The layout is written again on each
// call, so a changed configuration shows at the next request.
const TypeRecord* IntegerType(IntegerKind kind) {
    const auto k = static_cast<unsigned>(kind);
    if (k >= 11)
        return ErrorType();
    return WithLayout(Types().integers[k], Config().integers[k]);
}

const TypeRecord* FloatType(FloatKind kind) {
    const auto k = static_cast<unsigned>(kind);
    if (k >= 3)
        return ErrorType();
    return WithLayout(Types().floats[k], Config().floats[k]);
}

const TypeRecord* BoolType() {
    TypeRecord& record = Types().boolType;
    record.integerKind = Config().boolKind;
    // The remainder keeps the index inside the 11 entries whatever kind the configuration holds.
    return WithLayout(record, Config().integers[static_cast<unsigned>(record.integerKind) % 11]);
}

const TypeRecord* WcharType() {
    TypeRecord& record = Types().wcharType;
    record.integerKind = Config().wcharKind;
    return WithLayout(record, Config().integers[static_cast<unsigned>(record.integerKind) % 11]);
}

// Plain char has a kind of its own; whether it is signed is decided in IntegerKindIsSigned.
const TypeRecord* PlainCharType() { return IntegerType(IntegerKind::Char); }

// There is one such record per result type, with a default supplement and no parameters. All
// requests for that result share it.
const TypeRecord* RoutineTypeReturning(const TypeRecord* result) {
    Store& store = Types();
    const auto found = store.routines.find(result);
    if (found != store.routines.end())
        return found->second;
    store.supplements.emplace_back();
    TypeRecord routine;
    routine.kind = TypeKind::Routine;
    routine.referenced = result;
    routine.routine = &store.supplements.back();
    const TypeRecord* made = NewRecord(routine);
    store.routines.emplace(result, made);
    return made;
}

// The pointee's address is the key, so pointers to int and to const int are separate records. The
// size is read from the configuration only when the record is made; later requests return it
// unchanged until ForgetDerivedTypes runs.
const TypeRecord* PointerType(const TypeRecord* pointee) {
    Store& store = Types();
    const auto found = store.pointers.find(pointee);
    if (found != store.pointers.end())
        return found->second;
    TypeRecord pointer;
    pointer.kind = TypeKind::Pointer;
    pointer.referenced = pointee;
    pointer.size = Config().dataPointer.size;
    pointer.alignment = Config().dataPointer.alignment;
    const TypeRecord* made = NewRecord(pointer);
    store.pointers.emplace(pointee, made);
    return made;
}

const TypeRecord* PointerType(const TypeRecord* pointee, std::uint64_t size, std::uint8_t alignment) {
    // A layout equal to that of the data pointer goes to the other overload, so both ways of
    // asking answer the same record.
    if (size == Config().dataPointer.size && alignment == Config().dataPointer.alignment)
        return PointerType(pointee);
    Store& store = Types();
    const auto found = store.sizedPointers.find(pointee);
    if (found != store.sizedPointers.end())
        return found->second;
    TypeRecord pointer;
    pointer.kind = TypeKind::Pointer;
    pointer.referenced = pointee;
    pointer.size = size;
    pointer.alignment = alignment;
    const TypeRecord* made = NewRecord(pointer);
    store.sizedPointers.emplace(pointee, made);
    return made;
}

const TypeRecord* ArrayType(const TypeRecord* element, std::uint64_t count) {
    Store& store = Types();
    const auto key = std::make_pair(element, count);
    const auto found = store.arrays.find(key);
    if (found != store.arrays.end())
        return found->second;
    TypeRecord array;
    array.kind = TypeKind::Array;
    array.referenced = element;
    array.elementCount = count;
    if (element != nullptr) {
        // The element may be a typedef or a qualified type, so its layout is taken from the type
        // beneath: 10 elements of size 4 give 40. With a null element the record keeps the default
        // size and alignment.
        const TypeRecord* skipped = SkipTypeRefs(element);
        array.size = skipped->size * count;
        array.alignment = skipped->alignment;
    }
    const TypeRecord* made = NewRecord(array);
    store.arrays.emplace(key, made);
    return made;
}

// Never returns null: a null type or a broken chain is reported and answered with the error type.
// Callers rely on this and use the result without a test.
const TypeRecord* SkipTypeRefs(const TypeRecord* type) {
    if (type == nullptr) {
        Check("f_skip_typerefs: NULL referenced type");
        return ErrorType();
    }
    for (int n = 0; type->kind == TypeKind::TypeRef; ++n) {
        if (type->referenced == nullptr || n > kChainLimit) {
            Check("f_skip_typerefs: NULL referenced type");
            return ErrorType();
        }
        type = type->referenced;
    }
    return type;
}

// Unlike SkipTypeRefs, this stops at the first reference that carries low qualifier bits. For a
// typedef of const int it steps off the typedef and returns the const reference. Null is passed
// through without a report.
const TypeRecord* SkipTypedefRefs(const TypeRecord* type) {
    for (int n = 0; type != nullptr && type->kind == TypeKind::TypeRef && n < kChainLimit; ++n) {
        if ((type->qualifiers & kQualLowBits) != 0 || type->referenced == nullptr)
            return type;
        type = type->referenced;
    }
    return type;
}

// Brings a set into one canonical form: without the memory flag the memory byte is kNoMemory, and
// without the attribute flag the 32 attribute bits are zero. Sets are compared with == and used as
// map keys, so unused bits must not make equal sets differ.
std::uint64_t NormalizeQualifiers(std::uint64_t q) {
    std::uint64_t result = q & kQualLowBits;
    result |= ((q & kQualMemory) != 0 ? (q >> kQualMemoryShift) & 0xff : kNoMemory) << kQualMemoryShift;
    if ((q & kQualTypeAttributes) != 0)
        result |= q & (0xffffffffULL << kQualAttributeShift);
    return result;
}

// Gathers the qualifiers of the whole chain from the outside in and stops at the first type that
// is neither a reference nor an array to be looked through. The result is normalized even for a
// null type.
std::uint64_t QualifiersOf(const TypeRecord* type, bool throughArrays) {
    std::uint64_t gathered = NormalizeQualifiers(0);
    for (int n = 0; type != nullptr && n < kChainLimit; ++n) {
        if (type->kind == TypeKind::TypeRef) {
            // The outer reference's memory wins: merge the inner set under the gathered one.
            gathered = Merge(gathered, NormalizeQualifiers(type->qualifiers));
            type = type->referenced;
        } else if (type->kind == TypeKind::Array && throughArrays) {
            // With throughArrays set, the qualifiers of the elements count as those of the array.
            type = type->referenced;
        } else {
            break;
        }
    }
    return gathered;
}

// Returns a type with at least the wanted qualifiers and makes a reference record only when they
// add something. Null gives null.
const TypeRecord* MakeQualifiedType(const TypeRecord* type, std::uint64_t qualifiers) {
    if (type == nullptr)
        return nullptr;
    const std::uint64_t wanted = NormalizeQualifiers(qualifiers);
    if ((wanted & kQualLowBits) == 0)
        return type;
    const TypeRecord* skipped = SkipTypeRefs(type);
    // An array is qualified through its elements. For an array of 2 arrays of 3 int, const passes
    // down both levels to the int, and both arrays are then rebuilt around it.
    if (skipped->kind == TypeKind::Array)
        return ArrayType(MakeQualifiedType(skipped->referenced, wanted), skipped->elementCount);
    const std::uint64_t own = QualifiersOf(type);
    // If merging changes nothing, the type has the qualifiers already. Adding const to a const int
    // returns the same record, so references do not pile up.
    if (Merge(wanted, own) == own)
        return type;
    Store& store = Types();
    const auto key = std::make_pair(type, wanted);
    const auto found = store.qualified.find(key);
    if (found != store.qualified.end()) {
        // Checked for a known record as well: each use puts another object into the memory and is
        // reported at the current parse position.
        CheckObjectFitsMemory(found->second, *skipped, wanted);
        return found->second;
    }
    TypeRecord reference;
    reference.kind = TypeKind::TypeRef;
    // The reference points to the type as given, not to the skipped one, so a typedef name stays
    // visible in the type's text.
    reference.referenced = type;
    reference.qualifiers = wanted;
    reference.size = skipped->size;
    reference.alignment = skipped->alignment;
    const TypeRecord* made = NewRecord(reference);
    store.qualified.emplace(key, made);
    CheckObjectFitsMemory(made, *skipped, wanted);
    return made;
}

// Drops references only as long as the rest of the chain still carries low qualifier bits. A const
// reference to a typedef T of int gives T, while a typedef of const int gives int, because the
// qualifier lies below the name.
const TypeRecord* UnqualifiedType(const TypeRecord* type) {
    for (int n = 0; type != nullptr && type->kind == TypeKind::TypeRef && n < kChainLimit; ++n) {
        if ((QualifiersOf(type, false) & kQualLowBits) == 0 || type->referenced == nullptr)
            break;
        type = type->referenced;
    }
    if (type == nullptr)
        return nullptr;
    const TypeRecord* skipped = SkipTypeRefs(type);
    if (skipped->kind == TypeKind::Array) {
        const TypeRecord* element = UnqualifiedType(skipped->referenced);
        // The array is rebuilt only when its element changed; otherwise the type given is
        // returned, along with any typedef name on it.
        if (element != skipped->referenced)
            return ArrayType(element, skipped->elementCount);
    }
    return type;
}

bool IdenticalTypes(const TypeRecord* a, const TypeRecord* b) { return IdenticalDepth(a, b, 0); }

bool IsIntegralType(const TypeRecord* type) {
    return type != nullptr && SkipTypeRefs(type)->kind == TypeKind::Integer;
}

bool IntegerKindIsSigned(IntegerKind kind) {
    switch (kind) {
    case IntegerKind::Char:
        return Config().plainCharSigned;
    case IntegerKind::SignedChar:
    case IntegerKind::Short:
    case IntegerKind::Int:
    case IntegerKind::Long:
    case IntegerKind::LongLong:
        return true;
    default:
        return false;
    }
}

// Applies the integer promotions. Types that are not integers come back as they were given, and
// null gives null.
const TypeRecord* PromotedType(const TypeRecord* type) {
    if (type == nullptr)
        return nullptr;
    const TypeRecord* skipped = SkipTypeRefs(type);
    if (skipped->kind != TypeKind::Integer)
        return type;
    // Tested before the kind, so bool becomes int whatever integer type it is stored as.
    if ((skipped->integerFlags & kIntegerBool) != 0)
        return IntegerType(IntegerKind::Int);
    const IntegerKind kind = skipped->integerKind;
    // Enumerations and wchar_t promote as the integer type of their kind.
    const bool plain = (skipped->integerFlags & (kIntegerEnum | kIntegerWchar)) == 0;
    // Relies on the order of IntegerKind, where the kinds before Int are the ones to be widened. A
    // plain type is returned itself with its typedef and qualifiers; an enumeration of kind Int
    // becomes int.
    if (kind >= IntegerKind::Int)
        return plain ? type : IntegerType(kind);
    // A smaller type becomes int, or unsigned int when int cannot hold all its values.
    const TypeRecord* intType = IntegerType(IntegerKind::Int);
    // An unsigned type needs an int that is strictly larger. With a 2-byte int, unsigned short (2
    // < 2 fails) becomes unsigned int and unsigned char (1 < 2) becomes int; with a 4-byte int
    // both become int.
    const bool fits = IntegerKindIsSigned(kind) ? skipped->size <= intType->size : skipped->size < intType->size;
    return fits ? intType : IntegerType(IntegerKind::UnsignedInt);
}

// The two halves surround the declared name: a caller places it between "int (*" and ")[3]".
// Without a name they are simply joined, as for routine parameters.
TypeText TypeToText(const TypeRecord* type) {
    TypeText text;
    BuildText(type, text, 0);
    return text;
}

std::string ClassName(const TypeRecord* type) {
    if (type == nullptr)
        return {};
    const TypeRecord* record = SkipTypeRefs(type);
    // A record flagged as having a generated tag keeps its name in a separate field. Enumerations
    // come through here as well, and a missing name gives an empty string.
    const char* name = (record->classFlags & kClassGeneratedTag) != 0 ? record->generatedTag : record->tag;
    return name != nullptr ? name : "";
}

}  // namespace fe
