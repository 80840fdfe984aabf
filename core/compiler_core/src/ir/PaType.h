#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace fe {
struct TypeRecord;
struct Constant;
}  // namespace fe

class SsAbstractType;

// The compiler's type and symbol model has a namespace of its own: the debugger has a family of
// classes with the same names, and no program may merge the two when it links both.
namespace quillc {

class PaTypeVisitor;
class PaDataType;
class PaScalarType;
class PaIntegerType;
class PaEnumType;
class PaFloatType;
class PaFixedPointType;
class PaPointerType;
class PaAggregateType;
class PaArrayType;
class PaStructureType;
class PaStructType;
class PaUnionType;
class PaVoidType;
class PaFunctionType;

// The compiler's view of a C type: a thin handle over one type record of the front end.
// The optimizer, the back end and the output generator see types only through this interface.
// Handles are made by PaAllTypesEDG::Create, one per record, and live for the whole compilation,
// so two handles of one record are the same object and handles compare by address.
//
// What the model adds to the front end's types: a memory attribute per type, a word of target
// type attributes, the relations between integer types, the index type of pointer arithmetic
// per memory, fixed-point classes and a strict order of types for map keys.
class PaType {
public:
    PaType(const PaType&) = delete;
    PaType& operator=(const PaType&) = delete;
    virtual ~PaType();

    // The type with its qualifiers removed; typedef names without qualifiers are kept.
    virtual PaType* Underlying() const;

    virtual PaIntegerType* AsIntegerType() const { return nullptr; }
    virtual PaFloatType* AsFloatType() const { return nullptr; }
    virtual PaFixedPointType* AsFixedPointType() const { return nullptr; }
    virtual PaPointerType* AsPointerType() const { return nullptr; }
    virtual PaDataType* AsDataType() const { return nullptr; }
    virtual PaScalarType* AsScalarType() const { return nullptr; }
    virtual PaArrayType* AsArrayType() const { return nullptr; }
    virtual PaStructType* AsStructType() const { return nullptr; }
    virtual PaUnionType* AsUnionType() const { return nullptr; }
    virtual PaStructureType* AsStructureType() const { return nullptr; }
    virtual PaAggregateType* AsAggregateType() const { return nullptr; }
    virtual PaFunctionType* AsFunctionType() const { return nullptr; }
    virtual PaVoidType* AsVoidType() const { return nullptr; }

    // The same record, or types the front end calls identical.
    virtual bool Equals(const PaType& other) const;

    virtual bool HasMemoryAttribute() const;
    // The memory number; an internal error without a memory attribute.
    virtual std::uint8_t MemoryAttribute() const;
    virtual PaType* WithMemoryAttribute(std::uint8_t memory) const;
    virtual PaType* WithoutMemoryAttribute() const;

    // The back end's parse-tree type number and the target value type of this type.
    virtual std::uint16_t ParstType() const;
    virtual const SsAbstractType* SsType() const;

    // A pointer to this type, once with the default memory applied to an unattributed type
    // and once as the type stands; null when the front end makes no pointer of it.
    virtual PaPointerType* PointerToDefault() const;
    virtual PaPointerType* PointerTo() const;

    virtual void Accept(PaTypeVisitor& visitor) = 0;

    // The type's text as the front end writes it.
    virtual void ToString(std::ostream& sink, bool flag = false) const;
    // A declaration of `name` with this type: the text before the name, the name, the text
    // after it ("int (*p)[3]").
    virtual void Declare(std::ostream& text, std::string_view name, bool flag = false) const;

    // The front-end record this handle stands for (typedef references kept).
    const fe::TypeRecord* Record() const { return record_; }

protected:
    explicit PaType(const fe::TypeRecord* record) : record_(record) {}

private:
    const fe::TypeRecord* record_;
};

// A type that is not a function type: objects of it have a size.
class PaDataType : public PaType {
public:
    PaDataType* AsDataType() const override { return const_cast<PaDataType*>(this); }

    std::uint64_t Size() const;
    std::uint8_t Alignment() const;

    // Target data-type attributes by registry index.
    bool HasTargetDataTypeAttribute(int index) const;
    static constexpr int MaxTargetDataTypeAttribute() { return 31; }
    PaDataType* WithTargetDataTypeAttribute(int index) const;
    PaDataType* WithoutTargetDataTypeAttribute(int index) const;

    bool IsVolatile() const;
    bool IsConst() const;
    bool IsRestrict() const;
    PaDataType* WithConst() const;
    PaDataType* WithVolatile() const;
    PaDataType* WithRestrict() const;
    PaDataType* WithoutConst() const;
    PaDataType* WithoutVolatile() const;
    // The unqualified form with this type's own qualifiers applied again.
    PaDataType* Requalified() const;

protected:
    using PaType::PaType;
};

class PaScalarType : public PaDataType {
public:
    PaScalarType* AsScalarType() const override { return const_cast<PaScalarType*>(this); }

    unsigned BitCount() const;
    PaScalarType* PromotedType() const;
    // The basic-type code: 1 char ... 11 unsigned long long, 12-14 float kinds, 15 bool,
    // 16 wchar_t, 17-22 fixed point, 0 for anything else.
    int CType() const;

protected:
    using PaDataType::PaDataType;
};

class PaIntegerType : public PaScalarType {
public:
    explicit PaIntegerType(const fe::TypeRecord* record) : PaScalarType(record) {}
    PaIntegerType* AsIntegerType() const override { return const_cast<PaIntegerType*>(this); }
    void Accept(PaTypeVisitor& visitor) override;

    bool IsSigned() const;
    PaIntegerType* NextLarger() const;
    PaIntegerType* NextLesser() const;
    PaIntegerType* Signed() const;
    PaIntegerType* Unsigned() const;
    // The type a switch on a value of this type selects in: for a signed type its unsigned
    // counterpart, so that case tables are ordered and range-checked as unsigned values.
    PaIntegerType* SwitchConversion() const;
    virtual PaEnumType* AsEnumType() const { return nullptr; }
    virtual PaIntegerType* BasicType() const { return const_cast<PaIntegerType*>(this); }

    // Set-up: the signed and unsigned counterparts of `type` (either may be null).
    static void InsertRelation(PaIntegerType* type, PaIntegerType* signedType, PaIntegerType* unsignedType);
    // The first signed type, by bit count, of at least `bytes` bytes; null when none.
    static PaIntegerType* SmallestSignedOfSize(std::uint64_t bytes);
    // Forgets every relation (a new compilation in the same process, and tests).
    static void ClearRelations();
};

// Walks the constants of an enumeration.
class PaEnumConstantIterator {
public:
    explicit PaEnumConstantIterator(const fe::Constant* first) : current_(first) {}
    bool AtEnd() const { return current_ == nullptr; }
    const fe::Constant* Current() const { return current_; }
    void Next();

private:
    const fe::Constant* current_;
};

class PaEnumType : public PaIntegerType {
public:
    using PaIntegerType::PaIntegerType;
    PaEnumType* AsEnumType() const override { return const_cast<PaEnumType*>(this); }
    PaIntegerType* BasicType() const override;
    void Accept(PaTypeVisitor& visitor) override;

    std::string Tag() const;
    std::unique_ptr<PaEnumConstantIterator> Constants() const;
};

class PaFloatType : public PaScalarType {
public:
    explicit PaFloatType(const fe::TypeRecord* record) : PaScalarType(record) {}
    PaFloatType* AsFloatType() const override { return const_cast<PaFloatType*>(this); }
    void Accept(PaTypeVisitor& visitor) override;
};

class PaFixedPointType : public PaScalarType {
public:
    explicit PaFixedPointType(const fe::TypeRecord* record) : PaScalarType(record) {}
    PaFixedPointType* AsFixedPointType() const override { return const_cast<PaFixedPointType*>(this); }
    void Accept(PaTypeVisitor& visitor) override;
};

class PaPointerType : public PaScalarType {
public:
    explicit PaPointerType(const fe::TypeRecord* record) : PaScalarType(record) {}
    PaPointerType* AsPointerType() const override { return const_cast<PaPointerType*>(this); }
    void Accept(PaTypeVisitor& visitor) override;

    PaType* Ref() const;
    // The index type registered for the memory of the pointed-to type, null when none.
    PaIntegerType* Index() const;
    // Whether the target converts this pointer type to `other`.
    bool ConvertsTo(const PaType& other) const;

    // Set-up: the index type of pointer arithmetic in `memory`.
    static void InsertIndexType(std::uint8_t memory, PaIntegerType* indexType);
    static void ClearIndexTypes();
};

class PaAggregateType : public PaDataType {
public:
    PaAggregateType* AsAggregateType() const override { return const_cast<PaAggregateType*>(this); }

protected:
    using PaDataType::PaDataType;
};

class PaArrayType : public PaAggregateType {
public:
    explicit PaArrayType(const fe::TypeRecord* record) : PaAggregateType(record) {}
    PaArrayType* AsArrayType() const override { return const_cast<PaArrayType*>(this); }
    void Accept(PaTypeVisitor& visitor) override;

    PaType* Element() const;
    std::uint64_t NumberOfElements() const;
};

class PaFieldListCache;

// Structures and unions: the members in declaration order, read through a cache of the
// class's field list that is rebuilt when the front end changes the class record.
class PaStructureType : public PaAggregateType {
public:
    ~PaStructureType() override;
    PaStructureType* AsStructureType() const override { return const_cast<PaStructureType*>(this); }

    std::string Tag() const;
    std::size_t NumberOfFields() const;
    // The member's type with the structure's qualifiers propagated to it.
    PaType* Field(std::size_t index) const;
    std::string FieldName(std::size_t index) const;
    bool IsBitfield(std::size_t index) const;
    std::uint64_t ByteOffset(std::size_t index) const;
    std::uint64_t BitOffset(std::size_t index) const;
    unsigned BitWidth(std::size_t index) const;
    // The packing as a power: 0 none, 1 byte, 2, 3, 4, 5 for 16.
    unsigned PackedAlignment() const;

protected:
    explicit PaStructureType(const fe::TypeRecord* record);

private:
    std::unique_ptr<PaFieldListCache> cache_;
};

class PaStructType : public PaStructureType {
public:
    explicit PaStructType(const fe::TypeRecord* record) : PaStructureType(record) {}
    PaStructType* AsStructType() const override { return const_cast<PaStructType*>(this); }
    void Accept(PaTypeVisitor& visitor) override;
};

class PaUnionType : public PaStructureType {
public:
    explicit PaUnionType(const fe::TypeRecord* record) : PaStructureType(record) {}
    PaUnionType* AsUnionType() const override { return const_cast<PaUnionType*>(this); }
    void Accept(PaTypeVisitor& visitor) override;
};

class PaVoidType : public PaDataType {
public:
    explicit PaVoidType(const fe::TypeRecord* record) : PaDataType(record) {}
    PaVoidType* AsVoidType() const override { return const_cast<PaVoidType*>(this); }
    void Accept(PaTypeVisitor& visitor) override;

    // The front end's void type.
    static PaVoidType* Instance();
};

class PaPtrToMemberType : public PaDataType {
public:
    explicit PaPtrToMemberType(const fe::TypeRecord* record) : PaDataType(record) {}
    void Accept(PaTypeVisitor& visitor) override;
};

// The error type of the front end; visiting it is an internal error.
class PaErrorType : public PaType {
public:
    explicit PaErrorType(const fe::TypeRecord* record) : PaType(record) {}
    void Accept(PaTypeVisitor& visitor) override;
};

class PaFunctionType : public PaType {
public:
    explicit PaFunctionType(const fe::TypeRecord* record) : PaType(record) {}
    PaFunctionType* AsFunctionType() const override { return const_cast<PaFunctionType*>(this); }
    void Accept(PaTypeVisitor& visitor) override;

    PaType* ReturnType() const;
    std::size_t NumberOfParameters() const;
    PaType* Parameter(std::size_t index) const;
    bool IsVarArgs() const;
    bool IsPrototyped() const;

    // General function-type attributes, numbered from 0 (registry index + 4).
    bool HasTargetFunctionTypeAttribute(int index) const;
    static constexpr int MaxTargetFunctionTypeAttribute() { return 31; }
    PaFunctionType* WithTargetFunctionTypeAttribute(int index) const;
    PaFunctionType* WithoutTargetFunctionTypeAttribute(int index) const;

    bool IsInterrupt() const;
    bool IsTrap() const;
    bool IsMonitor() const;
    bool IsTask() const;
    PaFunctionType* WithInterrupt() const;
    PaFunctionType* WithTrap() const;
    PaFunctionType* WithMonitor() const;
    PaFunctionType* WithTask() const;
    PaFunctionType* WithoutInterrupt() const;
    PaFunctionType* WithoutTrap() const;
    PaFunctionType* WithoutMonitor() const;
    PaFunctionType* WithoutTask() const;
};

// Calls the operation of the visited object's class; a visitor does not descend by itself.
class PaTypeVisitor {
public:
    virtual void VisitInteger(PaIntegerType& type) = 0;
    virtual void VisitEnum(PaEnumType& type) = 0;
    virtual void VisitFloat(PaFloatType& type) = 0;
    virtual void VisitFixedPoint(PaFixedPointType& type) = 0;
    virtual void VisitPointer(PaPointerType& type) = 0;
    virtual void VisitArray(PaArrayType& type) = 0;
    virtual void VisitStruct(PaStructType& type) = 0;
    virtual void VisitUnion(PaUnionType& type) = 0;
    virtual void VisitFunction(PaFunctionType& type) = 0;
    virtual void VisitVoid(PaVoidType& type) = 0;
    virtual void VisitPtrToMember(PaPtrToMemberType& type) = 0;
    virtual ~PaTypeVisitor() = default;
};

}  // namespace quillc
