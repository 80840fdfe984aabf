/*
 * Implements how the ELF reader's types print, compare and describe themselves. To print, a type
 * adds its own part (a star, a suffix, a class prefix) to a shared Declarator and passes it on to
 * the type it refers to, until a named or basic type writes the base text with the collected parts
 * around it. PrintOptions travel along the same path and carry the expansion state that stops
 * aggregates from opening without end. Comparison is structural and goes down through Equals on
 * the referenced types. The iterators point straight into the vectors of their type, so the type
 * must outlive them and its vectors must not change meanwhile.
 */
#include "debugger/kernel/dwarf/ElfTypes.h"

#include <map>
#include <ostream>
#include <sstream>

#include "debugger/kernel/dwarf/DwarfTypeTable.h"
#include "debugger/kernel/typemodel/PaEnumTypeConstantIterator.h"
#include "debugger/kernel/typemodel/PaTypeVisitor.h"

using namespace dbginfo;

using PaTypeDwarf::Declarator;
using PaTypeDwarf::PrintOptions;
using PaTypeDwarf::Expansion;
using PaTypeDwarf::TypeRef;

namespace {

// Marks a name the reader made up for a type that has none in the source; HasName(), Tag() and the
// comparison all depend on it.
constexpr const char* kUnnamedPrefix = "<Unnamed ";

// The 9 is the length of the prefix with its trailing space and must change together with it.
// "<Unnamed 4>" matches; a shorter name such as "<Unna" compares unequal and counts as a real
// name.
bool IsGenerated(const std::string& name) { return name.compare(0, 9, kUnnamedPrefix) == 0; }

// The referenced type of a pointer always carries a memory attribute.
const PaType* WithDefaultMemory(const TypeRef& target, const PaTypeImplDwarf& pointer) {
    // A target without a type gives null, and an attribute the target already has wins over the
    // pointer's defaults.
    const PaType* type = target.Type();
    if (!type || type->HasMemoryAttribute()) return type;
    // Data types get the pointer's data default, all others, such as functions, its code default.
    return type->WithMemoryAttribute(type->AsDataType() ? pointer.DefaultDataMemoryAttribute()
                                                        : pointer.DefaultCodeMemoryAttribute());
}

// Walks the constants in stored order. Name() and Value() dereference the position, so they may be
// called only while AtEnd() is false.
class EnumIterImpl : public PaEnumTypeConstantIterator::Impl {
public:
    using Constants = std::vector<ElfEnumType::Constant>;
    EnumIterImpl(Constants::const_iterator position, Constants::const_iterator end) : position_(position), end_(end) {}
    Impl* Clone() const override { return new EnumIterImpl(*this); }
    bool AtEnd() const override { return position_ == end_; }
    void Next() override { ++position_; }
    void Name(std::string& name) const override { name = position_->name; }
    void Value(SsValue& value) const override { value = position_->value; }

private:
    Constants::const_iterator position_;
    Constants::const_iterator end_;
};

// Walks the fields of an aggregate, passing over artificial ones unless `unlowered` is set.
// Between calls the position is either the end or a field the caller should see. With fields
// [artificial, x, artificial] the lowered walk starts at x, and one Next() reaches the end.
class FieldIterImpl : public PaStructureType::FieldIteratorImpl {
public:
    using Fields = std::vector<PaTypeDwarf::Field>;
    FieldIterImpl(Fields::const_iterator position, Fields::const_iterator end, bool unlowered)
        : position_(position), end_(end), unlowered_(unlowered) {
        // The very first field may be artificial, so the rule must be set up before anyone calls
        // Current().
        SkipArtificial();
    }
    FieldIteratorImpl* Clone() const override { return new FieldIterImpl(*this); }
    void Next() override {
        ++position_;
        SkipArtificial();
    }
    const PaStructureType::AField& Current() const override {
        // The returned reference belongs to this iterator and lasts until the next Current() call
        // or the iterator's end. The const_cast only fits the AField constructor, which takes a
        // non-const field.
        current_ = std::make_unique<PaStructureType::AField>(const_cast<PaTypeDwarf::Field*>(&*position_));
        return *current_;
    }
    bool AtEnd() const override { return position_ == end_; }
    bool Equals(const FieldIteratorImpl& other) const override {
        // Only positions are compared, so both iterators must come from the same aggregate for the
        // answer to mean anything.
        const auto* that = dynamic_cast<const FieldIterImpl*>(&other);
        return that && that->position_ == position_;
    }

private:
    // Written by hand because the unique_ptr member can't be copied. A clone starts without a
    // current_ and makes its own on demand.
    FieldIterImpl(const FieldIterImpl& other)
        : FieldIteratorImpl(), position_(other.position_), end_(other.end_), unlowered_(other.unlowered_) {}
    void SkipArtificial() {
        if (unlowered_) return;
        while (position_ != end_ && position_->artificial) ++position_;
    }

    Fields::const_iterator position_;
    Fields::const_iterator end_;
    bool unlowered_;
    mutable std::unique_ptr<PaStructureType::AField> current_;
};

// Walks the base classes in stored order, including those whose type can't be given.
class BaseIterImpl : public PaTypeExpanded::BaseImpl {
public:
    using Bases = std::vector<ElfStructureType::Base>;
    BaseIterImpl(Bases::const_iterator position, Bases::const_iterator end) : position_(position), end_(end) {}
    BaseImpl* Clone() const override { return new BaseIterImpl(*this); }
    void Next() override { ++position_; }
    const PaStructType* Current() const override {
        // Null here doesn't mean the end of the walk: a base with a missing type, or one that
        // isn't a struct type, also yields null. Callers must test AtEnd() to stop.
        if (position_->type.Missing()) return nullptr;
        const PaStructureType* structure = position_->type.Type()->AsStructureType();
        return structure ? structure->AsStructType() : nullptr;
    }
    bool AtEnd() const override { return position_ == end_; }
    bool Equals(const BaseImpl& other) const override {
        const auto* that = dynamic_cast<const BaseIterImpl*>(&other);
        return that && that->position_ == position_;
    }

private:
    Bases::const_iterator position_;
    Bases::const_iterator end_;
};

// gcc names some basic types in a spelling of its own ("long unsigned int"); they print as C
// programmers write them, as gdb prints them too.
const std::string& CSpelling(const std::string& name) {
    static const std::map<std::string, std::string> spellings = {
        {"short int", "short"},
        {"short unsigned int", "unsigned short"},
        {"long int", "long"},
        {"long unsigned int", "unsigned long"},
        {"long long int", "long long"},
        {"long long unsigned int", "unsigned long long"},
    };
    const auto found = spellings.find(name);
    // Only whole names are replaced: "long unsigned int" becomes "unsigned long", while "unsigned
    // int" passes through. The result refers to the table or to the argument itself, so it must
    // not outlive `name`.
    return found == spellings.end() ? name : found->second;
}

}  // namespace

void ElfUnsupportedType::PrintDeclarator(std::ostream& stream, const PrintOptions&, Declarator& declarator) const {
    declarator.WriteAfter(stream, std::string("<") + (unsupported_ ? "Unsupported " : "") + text_ + ">");
}

void ElfUnspecifiedType::PrintDeclarator(std::ostream& stream, const PrintOptions&, Declarator& declarator) const {
    declarator.WriteAfter(stream, name_);
}

void ElfVoidType::PrintDeclarator(std::ostream& stream, const PrintOptions&, Declarator& declarator) const {
    declarator.WriteAfter(stream, "void");
}

// The code is looked up from the name as stored, not from the spelling CSpelling() prints.
int ElfBasicType::CType() const { return DwarfCTypeCode(name_); }

void ElfBasicType::PrintDeclarator(std::ostream& stream, const PrintOptions&, Declarator& declarator) const {
    declarator.WriteAfter(stream, CSpelling(name_));
}

const PaType* ElfPointerTypeBase::Ref() const { return WithDefaultMemory(target_, *this); }

// Finds the integer type used to index through this pointer: the target's memory attribute selects
// a table entry, the entry names a type, and the name's type code selects the table's basic type.
// Any step that finds nothing ends in null.
const PaIntegerType* ElfPointerTypeBase::Index() const {
    const PaType* ref = Ref();
    if (!ref) return nullptr;
    const DwarfMemoryAttributes::Attribute* attribute = Table().Memory().Find(ref->MemoryAttribute());
    if (!attribute) return nullptr;
    // A code of 0 means the name is no known C type.
    const int code = DwarfCTypeCode(attribute->indexTypeName);
    const PaType* basic = code ? Table().BasicType(code) : nullptr;
    return basic ? basic->AsIntegerType() : nullptr;
}

std::uint64_t ElfPointerTypeBase::Size() const {
    // A stored size of 0 means that none was given; the size then follows from the memory the
    // target lives in, or stays 0 if that is unknown too.
    if (size_ != 0) return size_;
    const PaType* ref = Ref();
    const DwarfMemoryAttributes::Attribute* attribute = ref ? Table().Memory().Find(ref->MemoryAttribute()) : nullptr;
    return attribute ? attribute->pointerSize : 0;
}

void ElfPointerType::PrintDeclarator(std::ostream& stream, const PrintOptions& options, Declarator& declarator) const {
    // The star must be in the declarator before the target prints, since an array or function
    // target has to wrap it: a pointer to an array of 4 ints reads int (*)[4].
    declarator.AddPointer("*");
    target_.Impl()->PrintDeclarator(stream, options, declarator);
}

// Compares the targets as Ref() gives them, with default memory attributes filled in. The
// pointers' own sizes play no part here.
bool ElfPointerType::EqualsPointer(const ElfPointerType& other) const { return Ref()->Equals(*other.Ref()); }

void ElfReferenceType::PrintDeclarator(std::ostream& stream, const PrintOptions& options,
                                       Declarator& declarator) const {
    declarator.AddPointer("&");
    target_.Impl()->PrintDeclarator(stream, options, declarator);
}

bool ElfReferenceType::EqualsReference(const ElfReferenceType& other) const { return Ref()->Equals(*other.Ref()); }

const PaDataType* ElfArrayType::Element() const {
    // Null both for a missing element type and for one that isn't a data type.
    const PaType* element = element_.Type();
    return element ? element->AsDataType() : nullptr;
}

std::uint64_t ElfArrayType::Size() const {
    const PaDataType* element = Element();
    // Ten elements of 4 bytes give 40. An array with a count of 0, printed as [], has size 0, as
    // has one without a usable element type.
    return element ? element->Size() * count_ : 0;
}

void ElfArrayType::PrintDeclarator(std::ostream& stream, const PrintOptions& options, Declarator& declarator) const {
    // Pointer parts collected so far belong to the array as a whole, so they are enclosed before
    // the bounds are added.
    declarator.Parenthesize();
    declarator.AddSuffix(count_ ? "[" + std::to_string(count_) + "]" : std::string("[]"));
    element_.Impl()->PrintDeclarator(stream, options, declarator);
}

bool ElfArrayType::EqualsArray(const ElfArrayType& other) const {
    return count_ == other.count_ && element_.Type()->Equals(*other.element_.Type());
}

const PaType* ElfPtrToMemberType::PtrToMemberRef() const { return WithDefaultMemory(member_, *this); }

void ElfPtrToMemberType::PrintDeclarator(std::ostream& stream, const PrintOptions& options,
                                         Declarator& declarator) const {
    const PaType* containing = containing_.Type();
    const PaStructureType* structure = containing ? containing->AsStructureType() : nullptr;
    // A containing type that is missing, anonymous or not a structure leaves an empty tag, so only
    // "::*" is printed.
    declarator.AddPointer((structure ? structure->Tag() : std::string()) + "::*");
    member_.Impl()->PrintDeclarator(stream, options, declarator);
}

bool ElfPtrToMemberType::EqualsPtrToMember(const ElfPtrToMemberType& other) const {
    // The member types are compared as stored, without the default memory attribute that
    // PtrToMemberRef() adds.
    if (!member_.Type()->Equals(*other.member_.Type())) return false;
    const PaType* mine = containing_.Type();
    const PaType* theirs = other.containing_.Type();
    // If either side lacks its containing type, the two match only when both lack it.
    return mine && theirs ? mine->Equals(*theirs) : mine == theirs;
}

bool ElfNamedDataType::HasName() const { return !IsGenerated(name_); }

// Gives the name with its scope, or an empty string for a generated name. The text is built on the
// first call and kept, so name and scope must not change afterwards.
std::string ElfNamedDataType::Tag() const {
    if (!HasName()) return {};
    if (!qualifiedNameSet_) {
        std::ostringstream text;
        if (scope_) {
            scope_->PrintScope(text);
            text << "::";
        }
        text << name_;
        qualifiedName_ = text.str();
        qualifiedNameSet_ = true;
    }
    return qualifiedName_;
}

const PaStructureType* ElfNamedDataType::NamedType(const PaType&) const {
    return scope_ ? scope_->EnclosingClassType() : nullptr;
}

bool ElfNamedDataType::HasTypedef(const PaType&) const { return scope_ && scope_->IsBlockScope(); }

bool ElfNamedDataType::SameNameAndScope(const ElfNamedDataType& other) const {
    // Generated names match each other whatever follows the prefix: "<Unnamed 3>" and "<Unnamed
    // 7>" pass, and the scope, size and members decide. A generated name never matches a real one.
    const bool namesMatch = (IsGenerated(name_) && IsGenerated(other.name_)) || name_ == other.name_;
    if (!namesMatch) return false;
    // A type without a scope matches only another without one.
    if (!scope_ || !other.scope_) return scope_ == other.scope_;
    return scope_->SameScope(*other.scope_);
}

// Unlike Tag(), this prints generated names too and keeps no copy; callers decide beforehand
// whether such a name may be shown.
void ElfNamedDataType::PrintHead(std::ostream& stream) const {
    if (scope_) {
        scope_->PrintScope(stream);
        stream << "::";
    }
    stream << name_;
}

// One signed constant makes the whole enumeration signed; one without constants, or without typed
// values, counts as unsigned.
bool ElfEnumType::IsSigned() const {
    for (const Constant& constant : constants_)
        if (constant.value.Type() && constant.value.Type()->IsSigned()) return true;
    return false;
}

void ElfEnumType::Constants(PaEnumTypeConstantIterator& iterator) const {
    iterator.Reset(new EnumIterImpl(constants_.cbegin(), constants_.cend()));
}

void ElfEnumType::PrintDeclarator(std::ostream& stream, const PrintOptions& options, Declarator& declarator) const {
    // The head is collected first because WriteAfter() takes the base text as one string.
    std::ostringstream head;
    head << "enum ";
    // An anonymous enumeration prints as C would show it, not under the name the reader gave it.
    if (HasName() || options.showOrigins)
        PrintHead(head);
    else
        head << "{...}";
    declarator.WriteAfter(stream, head.str());
}

// Constants are compared pairwise, so the same constants in another order make a different
// enumeration.
bool ElfEnumType::EqualsEnum(const ElfEnumType& other) const {
    if (!SameNameAndScope(other) || Size() != other.Size() || constants_.size() != other.constants_.size())
        return false;
    for (std::size_t i = 0; i < constants_.size(); ++i) {
        const Constant& a = constants_[i];
        const Constant& b = other.constants_[i];
        // The value types must be the same object here, not merely equal ones.
        if (a.name != b.name || a.value.Type() != b.value.Type() || !(a.value == b.value)) return false;
    }
    return true;
}

// Indices count all stored fields, artificial ones included. With [artificial, x], x has index 1
// although FieldsBegin() delivers it first, so positions from that walk can't be used as indices.
const PaTypeDwarf::Field& ElfStructureType::At(std::uint32_t index) const {
    if (index >= fields_.size()) NotApplicable("Field index");
    return fields_[index];
}

const PaDataType* ElfStructureType::Field(std::uint32_t index) const { return At(index).Type(); }
std::string ElfStructureType::FieldName(std::uint32_t index) const { return At(index).name; }
bool ElfStructureType::IsBitfield(std::uint32_t index) const { return At(index).IsBitfield(); }
std::uint64_t ElfStructureType::ByteOffset(std::uint32_t index) const { return At(index).byteOffset; }
std::uint32_t ElfStructureType::BitOffset(std::uint32_t index) const { return At(index).BitOffset(); }
std::uint32_t ElfStructureType::BitWidth(std::uint32_t index) const { return At(index).bitSize; }

PaStructureType::FieldIteratorImpl* ElfStructureType::FieldsBegin(const PaStructureType&) const {
    return new FieldIterImpl(fields_.cbegin(), fields_.cend(), false);
}

PaStructureType::FieldIteratorImpl* ElfStructureType::UnloweredFieldsBegin(const PaStructureType&) const {
    // The true asks for the unfiltered walk, whose order and count agree with the indices of At().
    return new FieldIterImpl(fields_.cbegin(), fields_.cend(), true);
}

// Hands the field types to the visitor, artificial fields included; base classes are not visited,
// and fields without a type are passed over.
void ElfStructureType::VisitElements(PaTypeVisitor& visitor) const {
    for (const PaTypeDwarf::Field& field : fields_)
        if (const PaType* type = field.type.Type()) type->Accept(visitor);
}

PaTypeExpanded::BaseImpl* ElfStructureType::Bases(const PaStructureType&) const {
    return new BaseIterImpl(bases_.cbegin(), bases_.cend());
}

// Compares names, sizes and counts first, as they are cheap and rule out most pairs, then fields
// and bases pairwise in stored order. The equal counts also make the shared index in both loops
// valid.
bool ElfStructureType::SameMembers(const ElfStructureType& other) const {
    if (!SameNameAndScope(other) || Size() != other.Size() || fields_.size() != other.fields_.size() ||
        bases_.size() != other.bases_.size())
        return false;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const PaTypeDwarf::Field& a = fields_[i];
        const PaTypeDwarf::Field& b = other.fields_[i];
        if (a.name != b.name || a.byteOffset != b.byteOffset || a.accessibility != b.accessibility ||
            a.artificial != b.artificial || a.byteSize != b.byteSize || a.bitSize != b.bitSize ||
            a.bitOffset != b.bitOffset)
            return false;
        const PaType* ta = a.type.Type();
        const PaType* tb = b.type.Type();
        // Identical pointers, including two nulls, settle the pair without descending; a null on
        // one side only is a difference.
        if (ta != tb && (!ta || !tb || !ta->Equals(*tb))) return false;
    }
    for (std::size_t i = 0; i < bases_.size(); ++i) {
        const Base& a = bases_[i];
        const Base& b = other.bases_[i];
        if (a.first != b.first || a.second != b.second) return false;
        const PaType* ta = a.type.Type();
        const PaType* tb = b.type.Type();
        if (ta != tb && (!ta || !tb || !ta->Equals(*tb))) return false;
    }
    return true;
}

// Prints the keyword, then the name, the member list or both, and last the declarator. When
// expanded, a struct S with an int a and a 3-bit int b reads struct S{ int a; int b : 3; }.
void ElfStructureType::PrintBody(std::ostream& stream, const char* keyword, const PrintOptions& options,
                                 Declarator& declarator) const {
    // An anonymous aggregate opens on either of two options, whereas a named one opens only
    // through expandBodies.
    const bool anonymousExpanded = !HasName() && (options.expandUnnamed || options.showOrigins);
    Expansion ownExpansion;
    // The outermost aggregate supplies the counter and nested ones share it, so the budget limits
    // one whole printout and not each level.
    Expansion& expansion = options.expansion ? *options.expansion : ownExpansion;
    bool expand = (anonymousExpanded || options.expandBodies) && expansion.used < Expansion::kBudget;
    // Walks the chain of aggregates now being printed. If this one is already among them, as when
    // a struct holds a pointer to itself, it isn't opened again, which ends the recursion.
    for (const Expansion::Link* link = options.expanding; link && expand; link = link->outer)
        expand = link->aggregate != this;
    // Taken out before the keyword is written, so that they stand in front of it, as in const
    // struct S.
    const std::string qualifiers = declarator.TakeQualifiers();
    if (!qualifiers.empty()) stream << qualifiers << ' ';
    stream << keyword;
    // An anonymous aggregate that is not expanded prints as C would show it; the reader's own
    // name for it keeps apart the aggregates that merging compares.
    if (!anonymousExpanded || !expand) {
        if (HasName() || options.showOrigins)
            PrintHead(stream);
        else
            stream << "{...}";
    }
    if (expand) {
        // The count only rises, so aggregates side by side use up the budget just as nested ones
        // do.
        ++expansion.used;
        // The link lives on this call's stack and is valid only while the members print; nothing
        // may keep memberOptions longer.
        const Expansion::Link link{this, options.expanding};
        PrintOptions memberOptions = options;
        memberOptions.expansion = &expansion;
        memberOptions.expanding = &link;
        // Only the outermost named aggregate shows its body; named members print by name, while
        // anonymous ones can still open through the options copied above.
        memberOptions.expandBodies = false;
        memberOptions.expandTypedefs = options.expandTypedefs || (options.showOrigins && options.expandBodies);
        stream << "{ ";
        // All stored fields are printed, artificial ones too, each with a declarator of its own so
        // that no pointer or suffix leaks into the next.
        for (const PaTypeDwarf::Field& field : fields_) {
            Declarator fieldDeclarator;
            fieldDeclarator.AddName(field.name);
            field.type.Impl()->PrintDeclarator(stream, memberOptions, fieldDeclarator);
            if (field.IsBitfield()) stream << " : " << field.bitSize;
            stream << "; ";
        }
        stream << "}";
    }
    if (!declarator.Empty()) stream << ' ';
    declarator.Write(stream);
}

void ElfStructType::PrintDeclarator(std::ostream& stream, const PrintOptions& options, Declarator& declarator) const {
    PrintBody(stream, classKeyword_ ? "class " : "struct ", options, declarator);
}

bool ElfStructType::EqualsStruct(const ElfStructType& other) const {
    // A class and a struct with the same name and members count as different types.
    return classKeyword_ == other.classKeyword_ && SameMembers(other);
}

void ElfUnionType::PrintDeclarator(std::ostream& stream, const PrintOptions& options, Declarator& declarator) const {
    PrintBody(stream, "union ", options, declarator);
}

const PaType* ElfFunctionType::Parameter(std::uint32_t index) const {
    if (index >= parameters_.size()) NotApplicable("Parameter index");
    return parameters_[index].Type();
}

// Derives the class of a member function from what its object pointer points to. Null means no
// object pointer, or one that leads to no data type.
const PaDataType* ElfFunctionType::ObjectType() const {
    if (objectPointer_.Missing()) return nullptr;
    const PaPointerType* pointer = objectPointer_.Type()->AsPointerType();
    const PaType* ref = pointer ? pointer->Ref() : nullptr;
    return ref ? ref->AsDataType() : nullptr;
}

bool ElfFunctionType::IsConstMemberFunction() const {
    const PaDataType* object = ObjectType();
    // Constness isn't stored on the function: it is read off the object type, so an object pointer
    // to const S makes a const member function.
    return object && object->IsConst();
}

bool ElfFunctionType::IsVolatileMemberFunction() const {
    const PaDataType* object = ObjectType();
    return object && object->IsVolatile();
}

void ElfFunctionType::PrintDeclarator(std::ostream& stream, const PrintOptions& options, Declarator& declarator) const {
    // Qualifiers of a function type mean nothing in C.
    declarator.TakeQualifiers();
    // The list needs a stream of its own because it has to be complete before it can become a
    // suffix, while the return type, printed later, comes first in the text.
    std::ostringstream parameters;
    parameters << '(';
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (i) parameters << ", ";
        Declarator parameter;
        parameters_[i].Impl()->PrintDeclarator(parameters, options, parameter);
    }
    // The comma is needed only after a named parameter type: (int, ...) against (...).
    if (varArgs_) parameters << (parameters_.empty() ? "..." : ", ...");
    // C writes an empty prototype `(void)`; `()` is a function declared without one.
    if (parameters_.empty() && !varArgs_ && prototyped_) parameters << "void";
    parameters << ')';
    if (IsConstMemberFunction()) parameters << " const";
    if (IsVolatileMemberFunction()) parameters << " volatile";
    // Encloses the pointer parts before the list is added, so a pointer to a function reads
    // (*)(int) and not as a function returning a pointer.
    declarator.Parenthesize();
    declarator.AddSuffix(parameters.str());
    // A function without a return type is one that returns void, and is printed so.
    if (PaTypeImplDwarf* returned = returnType_.Impl())
        returned->PrintDeclarator(stream, options, declarator);
    else
        declarator.WriteAfter(stream, "void");
}

bool ElfFunctionType::EqualsFunction(const ElfFunctionType& other) const {
    const PaType* mine = returnType_.Type();
    const PaType* theirs = other.returnType_.Type();
    // Two functions without a return type agree here; one with and one without differ.
    if (mine != theirs && (!mine || !theirs || !mine->Equals(*theirs))) return false;
    if (varArgs_ != other.varArgs_ || prototyped_ != other.prototyped_ ||
        parameters_.size() != other.parameters_.size())
        return false;
    // Parameters must be the very same type objects.
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].Impl() != other.parameters_[i].Impl()) return false;
    return true;
}
