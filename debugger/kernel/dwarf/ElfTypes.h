/*
 * Models the DWARF types that stand on their own, from basic types to functions, as
 * implementations behind the type library's facade classes. A client holds the facade that Type()
 * returns, and the facade has its questions answered by the object that contains it. Types refer
 * to each other through TypeRef values, and InnerRefs() hands out the addresses of some of these
 * so that a caller can redirect them in place. Comparison is a double dispatch: DispatchEquals()
 * calls the Equals method for its own kind on the other type and passes itself, so a kind has to
 * override both halves to be able to match.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ToolUtil/ssvalue/SsValue.h"
#include "debugger/kernel/dwarf/PaTypeImplDwarf.h"

// The kinds of DWARF type that are types of their own (the wrappers that put a qualifier, a
// memory attribute, a function kind or a typedef name on another type are in
// ElfWrapperTypes.h). Each class owns the facade that fits its kind. The classes are small and
// differ only in what they answer, so the family is kept together here.

// A construct the family does not model, or the table's "Nonexistent type" placeholder for an
// entry that is referred to but never read.
class ElfUnsupportedType : public dbginfo::PaTypeImplDwarf {
public:
    // A false flag marks the placeholder for an entry that was never read, and IsNonexistent()
    // then answers true.
    ElfUnsupportedType(std::string text, bool unsupported) : text_(std::move(text)), unsupported_(unsupported) {}
    const dbginfo::PaType* Type() const override { return &facade_; }
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.EqualsUnsupported(*this); }
    // Only the text decides; the unsupported_ flag takes no part in the comparison.
    bool EqualsUnsupported(const ElfUnsupportedType& other) const override { return text_ == other.text_; }
    bool IsNonexistent() const override { return !unsupported_; }

private:
    std::string text_;
    bool unsupported_;
    // The facade is given the address of this object, so the object has to stay where it was built
    // for as long as anyone uses the facade. It is declared after the other fields and is
    // therefore constructed last, when they already have their values. The same holds for the
    // facade_ member of the other classes here.
    dbginfo::PaUnsupportedType facade_{const_cast<ElfUnsupportedType*>(this)};
};

// Common base of the kinds that have a size. It stores the size handed to the constructor and
// answers 0 for CType(), which ElfBasicType overrides.
class ElfDataType : public dbginfo::PaTypeImplDwarf {
public:
    explicit ElfDataType(std::uint64_t size) : size_(size) {}
    std::uint64_t Size() const override { return size_; }
    int CType() const override { return 0; }

protected:
    // Not necessarily what Size() answers: the pointer and array kinds override Size(), and the
    // array passes 0 here.
    std::uint64_t size_;
};

// Keeps a name and a size, but shows itself to clients through the unsupported facade. It
// overrides only the dispatching half of the comparison, so no EqualsUnspecified() here ever gives
// a match.
class ElfUnspecifiedType : public ElfDataType {
public:
    ElfUnspecifiedType(std::string name, std::uint64_t size) : ElfDataType(size), name_(std::move(name)) {}
    const dbginfo::PaType* Type() const override { return &facade_; }
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    // Compares equal to no other type.
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.EqualsUnspecified(*this); }

private:
    std::string name_;
    dbginfo::PaUnsupportedType facade_{const_cast<ElfUnspecifiedType*>(this)};
};

// Void has no state, so any two objects of this class are equal, and the size is fixed at 0.
class ElfVoidType : public ElfDataType {
public:
    ElfVoidType() : ElfDataType(0) {}
    const dbginfo::PaType* Type() const override { return &facade_; }
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.EqualsVoid(*this); }
    bool EqualsVoid(const ElfVoidType&) const override { return true; }

private:
    dbginfo::PaVoidType facade_{const_cast<ElfVoidType*>(this)};
};

// Holds what integers and floats share. The subclasses add only the facade class that clients see,
// so whoever creates the type decides between the two by choosing the subclass.
class ElfBasicType : public ElfDataType {
public:
    ElfBasicType(std::string name, std::uint8_t encoding, std::uint64_t size)
        : ElfDataType(size), name_(std::move(name)), encoding_(encoding) {}
    const std::string& Name() const { return name_; }
    std::uint8_t Encoding() const { return encoding_; }
    int CType() const override;
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.EqualsBasic(*this); }
    // Integers and floats both arrive here, so the class itself is not compared and the encoding
    // has to keep them apart. Two 4-byte types named "int" with encodings 5 and 7 differ, and so
    // do two of encoding 5 with sizes 2 and 4.
    bool EqualsBasic(const ElfBasicType& other) const override {
        return name_ == other.name_ && encoding_ == other.encoding_ && Size() == other.Size();
    }

private:
    std::string name_;
    std::uint8_t encoding_;
};

class ElfIntegerType : public ElfBasicType {
public:
    using ElfBasicType::ElfBasicType;
    const dbginfo::PaType* Type() const override { return &facade_; }
    // DW_ATE_signed and DW_ATE_signed_char.
    bool IsSigned() const override { return Encoding() == 5 || Encoding() == 6; }

private:
    dbginfo::PaIntegerType facade_{const_cast<ElfIntegerType*>(this)};
};

class ElfFloatType : public ElfBasicType {
public:
    using ElfBasicType::ElfBasicType;
    const dbginfo::PaType* Type() const override { return &facade_; }

private:
    dbginfo::PaFloatType facade_{const_cast<ElfFloatType*>(this)};
};

// Pointers and references: the referenced type always carries a memory attribute, the
// program's default one when the entry gave none.
class ElfPointerTypeBase : public ElfDataType {
public:
    // The size goes to the base class, but Size() is overridden below, so callers should ask
    // Size() and not read size_.
    ElfPointerTypeBase(dbginfo::PaTypeDwarf::TypeRef target, std::uint64_t size) : ElfDataType(size), target_(target) {}
    const dbginfo::PaType* Type() const override { return &facade_; }
    const dbginfo::PaTypeDwarf::TypeRef& Target() const { return target_; }
    // Gives out the address of the member itself, not a copy, so writing through it changes what
    // this pointer or reference points to.
    void InnerRefs(std::vector<dbginfo::PaTypeDwarf::TypeRef*>& refs) override { refs.push_back(&target_); }
    const dbginfo::PaType* Ref() const override;
    const dbginfo::PaIntegerType* Index() const override;
    std::uint64_t Size() const override;

protected:
    dbginfo::PaTypeDwarf::TypeRef target_;

private:
    // Pointers and references share this one facade class; a client has to ask IsReference() to
    // tell them apart.
    dbginfo::PaPointerType facade_{const_cast<ElfPointerTypeBase*>(this)};
};

// A pointer and a reference to the same target do not match through a shared method, because each
// kind dispatches to an Equals method of its own.
class ElfPointerType : public ElfPointerTypeBase {
public:
    using ElfPointerTypeBase::ElfPointerTypeBase;
    bool IsReference() const override { return false; }
    // DW_TAG_pointer_type.
    std::uint32_t ModifierTag() const override { return 0x0f; }
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.EqualsPointer(*this); }
    bool EqualsPointer(const ElfPointerType& other) const override;
};

class ElfReferenceType : public ElfPointerTypeBase {
public:
    using ElfPointerTypeBase::ElfPointerTypeBase;
    bool IsReference() const override { return true; }
    // DW_TAG_reference_type.
    std::uint32_t ModifierTag() const override { return 0x10; }
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.EqualsReference(*this); }
    bool EqualsReference(const ElfReferenceType& other) const override;
};

// An array is an element type and a count. No size is stored: the base class gets 0 and Size() is
// overridden to give the answer.
class ElfArrayType : public ElfDataType {
public:
    ElfArrayType(dbginfo::PaTypeDwarf::TypeRef element, std::uint32_t count)
        : ElfDataType(0), element_(element), count_(count) {}
    const dbginfo::PaType* Type() const override { return &facade_; }
    const dbginfo::PaDataType* Element() const override;
    std::uint64_t NumberOfElements() const override { return count_; }
    // The count is not a type, so the element is the only reference to report.
    void InnerRefs(std::vector<dbginfo::PaTypeDwarf::TypeRef*>& refs) override { refs.push_back(&element_); }
    std::uint64_t Size() const override;
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.EqualsArray(*this); }
    bool EqualsArray(const ElfArrayType& other) const override;

private:
    dbginfo::PaTypeDwarf::TypeRef element_;
    // Held in 32 bits and widened to 64 by NumberOfElements().
    std::uint32_t count_;
    dbginfo::PaArrayType facade_{const_cast<ElfArrayType*>(this)};
};

// Joins two types: the one pointed to and the class that contains it. The base class gets 0 as the
// size.
class ElfPtrToMemberType : public ElfDataType {
public:
    ElfPtrToMemberType(dbginfo::PaTypeDwarf::TypeRef member, dbginfo::PaTypeDwarf::TypeRef containing)
        : ElfDataType(0), member_(member), containing_(containing) {}
    const dbginfo::PaType* Type() const override { return &facade_; }
    const dbginfo::PaType* PtrToMemberRef() const override;
    // Read through the reference at each call, so the answer follows whatever type the reference
    // leads to at that time.
    const dbginfo::PaType* PtrToMemberClass() const override { return containing_.Type(); }
    // Reports only the member type. A caller that redirects inner references through this list
    // leaves containing_ as it was.
    void InnerRefs(std::vector<dbginfo::PaTypeDwarf::TypeRef*>& refs) override { refs.push_back(&member_); }
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.EqualsPtrToMember(*this); }
    bool EqualsPtrToMember(const ElfPtrToMemberType& other) const override;

private:
    dbginfo::PaTypeDwarf::TypeRef member_;
    dbginfo::PaTypeDwarf::TypeRef containing_;
    dbginfo::PaPtrToMemberType facade_{const_cast<ElfPtrToMemberType*>(this)};
};

// Enumerations, structures and unions: a name (generated for an anonymous entry, "<Unnamed n>")
// and the scope that declares it.
class ElfNamedDataType : public ElfDataType {
public:
    // The scope is kept as a plain pointer and is not owned, so it has to outlive this type.
    ElfNamedDataType(std::string name, const dbginfo::DwarfScopeIdentity* scope, std::uint64_t size)
        : ElfDataType(size), name_(std::move(name)), scope_(scope) {}
    const std::string& Name() const { return name_; }
    const dbginfo::DwarfScopeIdentity* Scope() const { return scope_; }
    bool HasName() const override;
    std::string Tag() const override;
    // An entry without a name of its own gives an empty string here, not its generated name;
    // Name() still returns the generated one.
    std::string SimpleTag(const dbginfo::PaType&) const override { return HasName() ? name_ : std::string(); }
    const dbginfo::PaStructureType* NamedType(const dbginfo::PaType&) const override;
    bool HasTypedef(const dbginfo::PaType&) const override;
    // Same name (or both generated) and the same scope.
    bool SameNameAndScope(const ElfNamedDataType& other) const;

protected:
    void PrintHead(std::ostream& stream) const;

private:
    std::string name_;
    const dbginfo::DwarfScopeIdentity* scope_;
    // Mutable, together with its flag, so that const queries can fill it in.
    mutable std::string qualifiedName_;
    mutable bool qualifiedNameSet_ = false;
};

class ElfEnumType : public ElfNamedDataType {
public:
    // One enumerator. The value is an SsValue and not a fixed integer type, and the vector keeps
    // the order in which the constants were passed in.
    struct Constant {
        std::string name;
        SsValue value;
    };
    ElfEnumType(std::string name, const dbginfo::DwarfScopeIdentity* scope, std::uint64_t size, std::vector<Constant> constants)
        : ElfNamedDataType(std::move(name), scope, size), constants_(std::move(constants)) {}
    const dbginfo::PaType* Type() const override { return &facade_; }
    // Callers have to expect null for an enumeration. A wrapper around it forwards the null
    // unchanged.
    const dbginfo::PaIntegerType* BasicType() const override { return nullptr; }
    bool IsSigned() const override;
    void Constants(dbginfo::PaEnumTypeConstantIterator& iterator) const override;
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.EqualsEnum(*this); }
    bool EqualsEnum(const ElfEnumType& other) const override;

private:
    std::vector<Constant> constants_;
    dbginfo::PaEnumType facade_{const_cast<ElfEnumType*>(this)};
};

// Holds what structs and unions share: fields, bases, the queries on them and the printing of the
// body. The subclasses add the facade class, the dispatch and their equality rule. Fields and
// bases are not reported through InnerRefs() by this class.
class ElfStructureType : public ElfNamedDataType {
public:
    struct Base {
        dbginfo::PaTypeDwarf::TypeRef type;
        // Both numbers stay 0 unless the code that adds the base sets them.
        std::uint32_t first = 0;
        std::uint32_t second = 0;
    };
    using ElfNamedDataType::ElfNamedDataType;
    // The inherited constructor leaves fields and bases empty, and the caller fills them in
    // through these two references. Until that is done NumberOfFields() answers 0. Adding an entry
    // can move the vector's storage, so do not hold on to a reference to a field while filling.
    std::vector<dbginfo::PaTypeDwarf::Field>& Fields() { return fields_; }
    std::vector<Base>& BaseList() { return bases_; }

    std::uint32_t NumberOfFields() const override { return static_cast<std::uint32_t>(fields_.size()); }
    const dbginfo::PaDataType* Field(std::uint32_t index) const override;
    std::string FieldName(std::uint32_t index) const override;
    bool IsBitfield(std::uint32_t index) const override;
    std::uint64_t ByteOffset(std::uint32_t index) const override;
    std::uint32_t BitOffset(std::uint32_t index) const override;
    std::uint32_t BitWidth(std::uint32_t index) const override;
    dbginfo::PaStructureType::FieldIteratorImpl* FieldsBegin(const dbginfo::PaStructureType& handle) const override;
    dbginfo::PaStructureType::FieldIteratorImpl* UnloweredFieldsBegin(const dbginfo::PaStructureType& handle) const override;
    void VisitElements(dbginfo::PaTypeVisitor& visitor) const override;
    dbginfo::PaTypeExpanded::BaseImpl* Bases(const dbginfo::PaStructureType& handle) const override;

protected:
    // Shared by the subclasses; for unions it is the whole of the equality test.
    bool SameMembers(const ElfStructureType& other) const;
    // Head and body after the kind word.
    void PrintBody(std::ostream& stream, const char* keyword, const dbginfo::PaTypeDwarf::PrintOptions& options,
                   dbginfo::PaTypeDwarf::Declarator& declarator) const;

private:
    const dbginfo::PaTypeDwarf::Field& At(std::uint32_t index) const;

    std::vector<dbginfo::PaTypeDwarf::Field> fields_;
    std::vector<Base> bases_;
};

class ElfStructType : public ElfStructureType {
public:
    // classKeyword records whether the type was declared with "class" instead of "struct". Both
    // use the same facade class, so DeclaredWithClassKeyword() is how a client tells them apart.
    ElfStructType(std::string name, const dbginfo::DwarfScopeIdentity* scope, std::uint64_t size, bool classKeyword)
        : ElfStructureType(std::move(name), scope, size), classKeyword_(classKeyword) {}
    const dbginfo::PaType* Type() const override { return &facade_; }
    bool DeclaredWithClassKeyword() const override { return classKeyword_; }
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.EqualsStruct(*this); }
    bool EqualsStruct(const ElfStructType& other) const override;

private:
    bool classKeyword_;
    dbginfo::PaStructType facade_{const_cast<ElfStructType*>(this)};
};

// Takes the constructor of ElfNamedDataType through two levels of inheritance, so it is built from
// a name, a scope and a size.
class ElfUnionType : public ElfStructureType {
public:
    using ElfStructureType::ElfStructureType;
    const dbginfo::PaType* Type() const override { return &facade_; }
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.EqualsUnion(*this); }
    bool EqualsUnion(const ElfUnionType& other) const override { return SameMembers(other); }

private:
    dbginfo::PaUnionType facade_{const_cast<ElfUnionType*>(this)};
};

// Derives directly from PaTypeImplDwarf because a function is not a data type, so there is no
// stored size. The wrappers for interrupt, trap, task and monitor go around this type and are not
// recorded in it.
class ElfFunctionType : public dbginfo::PaTypeImplDwarf {
public:
    ElfFunctionType(dbginfo::PaTypeDwarf::TypeRef returnType, std::vector<dbginfo::PaTypeDwarf::TypeRef> parameters, bool varArgs,
                    bool prototyped, dbginfo::PaTypeDwarf::TypeRef objectPointer)
        : returnType_(returnType),
          parameters_(std::move(parameters)),
          varArgs_(varArgs),
          prototyped_(prototyped),
          objectPointer_(objectPointer) {}
    const dbginfo::PaType* Type() const override { return &facade_; }
    const dbginfo::PaType* ReturnType() const override { return returnType_.Type(); }
    // The return type comes first, then the parameters in order: a function with two parameters
    // gives three entries. The object pointer is not among them. The addresses point into the
    // parameter vector, which nothing in this class resizes after construction.
    void InnerRefs(std::vector<dbginfo::PaTypeDwarf::TypeRef*>& refs) override {
        refs.push_back(&returnType_);
        for (dbginfo::PaTypeDwarf::TypeRef& parameter : parameters_) refs.push_back(&parameter);
    }
    std::uint32_t NumberOfParameters() const override { return static_cast<std::uint32_t>(parameters_.size()); }
    // Parameters count from 0, and the index must be below NumberOfParameters().
    const dbginfo::PaType* Parameter(std::uint32_t index) const override;
    // These types keep a single parameter list, so the unlowered queries give the same answers as
    // the plain ones.
    std::uint32_t UnloweredNumberOfParameters() const override { return NumberOfParameters(); }
    const dbginfo::PaType* UnloweredParameter(std::uint32_t index) const override { return Parameter(index); }
    bool IsVarArgs() const override { return varArgs_; }
    bool IsPrototyped() const override { return prototyped_; }
    bool IsConstMemberFunction() const override;
    bool IsVolatileMemberFunction() const override;
    void PrintDeclarator(std::ostream& stream, const dbginfo::PaTypeDwarf::PrintOptions& options,
                         dbginfo::PaTypeDwarf::Declarator& declarator) const override;
    bool DispatchEquals(const dbginfo::PaTypeImplDwarf& other) const override { return other.EqualsFunction(*this); }
    bool EqualsFunction(const ElfFunctionType& other) const override;

private:
    const dbginfo::PaDataType* ObjectType() const;

    dbginfo::PaTypeDwarf::TypeRef returnType_;
    std::vector<dbginfo::PaTypeDwarf::TypeRef> parameters_;
    bool varArgs_;
    bool prototyped_;
    // Kept apart from parameters_, so NumberOfParameters() does not count it.
    dbginfo::PaTypeDwarf::TypeRef objectPointer_;
    dbginfo::PaFunctionType facade_{const_cast<ElfFunctionType*>(this)};
};
