#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class SsAbstractType;

// The debugger's types and symbols (this header, PaSymbol.h and the readers' implementations)
// live in namespace dbginfo: the compiler has classes of the same names, and the namespace keeps
// any program from linking one family where it meant the other.
namespace dbginfo {

class PaTypeImpl;
class PaTypeVisitor;
class PaSymbol;
class PaEnumTypeConstantIterator;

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
class PaPtrToMemberType;
class PaFunctionType;

// The kernel's type handles: thin value objects over one type implementation (PaTypeImpl) each.
// The expression evaluator, the variable display and the symbol model ask every type question
// through them, so they never know which debug reader a type came from. The class of a handle
// says what kind of type it is; the casts answer the handle itself when it is of the class they
// name (or below it), else null. The classes form one family and are kept together here.
//
// A handle owns nothing but its link to the implementation: its destructor calls the
// implementation's Release, and the implementation decides whether it goes away. Handles are
// neither copied nor assigned; the readers hand out pointers to the handles they keep.
class PaType {
public:
    explicit PaType(PaTypeImpl* impl) : impl_(impl) {}
    PaType(const PaType&) = delete;
    PaType& operator=(const PaType&) = delete;
    virtual ~PaType();

    virtual const PaIntegerType* AsIntegerType() const { return nullptr; }
    virtual const PaFloatType* AsFloatType() const { return nullptr; }
    virtual const PaFixedPointType* AsFixedPointType() const { return nullptr; }
    virtual const PaPointerType* AsPointerType() const { return nullptr; }
    virtual const PaDataType* AsDataType() const { return nullptr; }
    virtual const PaScalarType* AsScalarType() const { return nullptr; }
    virtual const PaArrayType* AsArrayType() const { return nullptr; }
    virtual const PaStructType* AsStructType() const { return nullptr; }
    virtual const PaUnionType* AsUnionType() const { return nullptr; }
    virtual const PaStructureType* AsStructureType() const { return nullptr; }
    virtual const PaAggregateType* AsAggregateType() const { return nullptr; }
    virtual const PaFunctionType* AsFunctionType() const { return nullptr; }
    virtual const PaVoidType* AsVoidType() const { return nullptr; }
    // The target value type of a scalar type, through the debug module's type translation; for
    // any other type the translation reports an internal error.
    virtual const SsAbstractType* SsType() const;
    // Calls the visitor's operation for the handle's class (nothing for an unsupported type).
    virtual void Accept(PaTypeVisitor& visitor) const = 0;

    PaTypeImpl* Impl() const { return impl_; }

    const PaType* Underlying() const;
    // True for the very same handle, else when the implementations describe the same type.
    bool Equals(const PaType& other) const;
    bool HasMemoryAttribute() const;
    std::uint16_t MemoryAttribute() const;
    const PaType* WithMemoryAttribute(std::uint16_t attribute) const;
    const PaType* Unqualified() const;
    const PaPointerType* PointerTo() const;
    // The pointer to this type, the type first given the program's default memory attribute
    // (for data or for code) when it has none of its own.
    const PaPointerType* PointerToDefaultMemory() const;
    void Print(std::ostream& stream, std::uint32_t flags) const;
    void PrintAlternative(std::ostream& stream, std::uint32_t flags) const;
    void Declare(const std::string& name, std::ostream& stream, std::uint32_t flags) const;
    bool IsVolatile() const;
    bool IsConst() const;
    bool IsRestrict() const;
    const PaDataType* ConstVariant() const;
    const PaDataType* VolatileVariant() const;
    const PaDataType* RestrictVariant() const;
    const PaDataType* NonConstVariant() const;
    const PaDataType* NonVolatileVariant() const;
    const PaDataType* NonRestrictVariant() const;
    const PaStructureType* NamedType() const;
    const PaSymbol* Typedef() const;
    bool HasTypedef() const;
    const PaType* UnderlyingOnce() const;

private:
    PaTypeImpl* impl_;
};

class PaDataType : public PaType {
public:
    using PaType::PaType;
    const PaDataType* AsDataType() const override { return this; }

    std::uint64_t Size() const;
    bool HasTargetDataTypeAttribute(std::uint32_t attribute) const;
    std::uint32_t MaxTargetDataTypeAttribute() const;
    // The bit count of the type's value type.
    std::uint16_t BitCount() const;
};

class PaScalarType : public PaDataType {
public:
    using PaDataType::PaDataType;
    const PaScalarType* AsScalarType() const override { return this; }

    int CType() const;
};

class PaIntegerType : public PaScalarType {
public:
    using PaScalarType::PaScalarType;
    const PaIntegerType* AsIntegerType() const override { return this; }
    void Accept(PaTypeVisitor& visitor) const override;

    virtual const PaEnumType* AsEnumType() const { return nullptr; }
    // The handle itself; for an enumeration, its underlying integer type.
    virtual const PaIntegerType* IntegerType() const { return this; }

    bool IsSigned() const;
};

class PaEnumType : public PaIntegerType {
public:
    using PaIntegerType::PaIntegerType;
    void Accept(PaTypeVisitor& visitor) const override;
    const PaEnumType* AsEnumType() const override { return this; }
    const PaIntegerType* IntegerType() const override;

    std::string Tag() const;
    void Constants(PaEnumTypeConstantIterator& iterator) const;
};

class PaFloatType : public PaScalarType {
public:
    using PaScalarType::PaScalarType;
    const PaFloatType* AsFloatType() const override { return this; }
    void Accept(PaTypeVisitor& visitor) const override;
};

class PaFixedPointType : public PaScalarType {
public:
    using PaScalarType::PaScalarType;
    const PaFixedPointType* AsFixedPointType() const override { return this; }
    void Accept(PaTypeVisitor& visitor) const override;
};

// Pointers and references.
class PaPointerType : public PaScalarType {
public:
    using PaScalarType::PaScalarType;
    const PaPointerType* AsPointerType() const override { return this; }
    void Accept(PaTypeVisitor& visitor) const override;

    const PaType* Ref() const;
    // The integer type by which pointers of this pointer's memory attribute are offset.
    const PaIntegerType* Index() const;
    bool IsReference() const;
};

class PaAggregateType : public PaDataType {
public:
    using PaDataType::PaDataType;
    const PaAggregateType* AsAggregateType() const override { return this; }
};

class PaArrayType : public PaAggregateType {
public:
    using PaAggregateType::PaAggregateType;
    const PaArrayType* AsArrayType() const override { return this; }
    void Accept(PaTypeVisitor& visitor) const override;

    const PaDataType* Element() const;
    std::uint64_t NumberOfElements() const;
};

// Iteration over the base classes of a structure.
struct PaTypeExpanded {
    class BaseImpl {
    public:
        virtual ~BaseImpl() = default;
        virtual BaseImpl* Clone() const = 0;
        virtual void Next() = 0;
        // The current base class, null when that base is no struct.
        virtual const PaStructType* Current() const = 0;
        virtual bool AtEnd() const = 0;
        virtual bool Equals(const BaseImpl& other) const = 0;
    };

    // Owns its implementation; without one it is at its end.
    class BaseIterator {
    public:
        explicit BaseIterator(BaseImpl* impl = nullptr) : impl_(impl) {}
        BaseIterator(const BaseIterator& other) : impl_(other.impl_ ? other.impl_->Clone() : nullptr) {}
        BaseIterator& operator=(BaseIterator other) {
            impl_.swap(other.impl_);
            return *this;
        }

        bool AtEnd() const { return !impl_ || impl_->AtEnd(); }
        const PaStructType* operator*() const { return impl_->Current(); }
        BaseIterator& operator++() {
            impl_->Next();
            return *this;
        }
        friend bool operator==(const BaseIterator& a, const BaseIterator& b);

    private:
        std::unique_ptr<BaseImpl> impl_;
    };
};

class PaStructureType : public PaAggregateType {
public:
    using PaAggregateType::PaAggregateType;
    const PaStructureType* AsStructureType() const override { return this; }

    // One entry of a structure: a member, or a base class.
    class AField {
    public:
        class Impl {
        public:
            virtual ~Impl() = default;
            // A copy that the caller gives back with Release; an implementation whose fields
            // live as long as their structure may answer itself and not delete itself.
            virtual Impl* Clone() const = 0;
            virtual void Release() { delete this; }
            virtual const PaDataType* Type() const = 0;
            virtual std::string Name() const = 0;
            virtual bool IsBitfield() const = 0;
            virtual std::uint64_t ByteOffset() const = 0;
            virtual std::uint32_t BitOffset() const = 0;
            virtual std::uint32_t BitWidth() const = 0;
            // 0 public, 1 protected, 2 private.
            virtual int Access() const = 0;
            virtual bool HasMemberFlag80() const = 0;
            // The base type when the entry stands for a base class (with its virtual flag and
            // access), else null.
            virtual const PaDataType* AsBase(bool& isVirtual, int& access) const = 0;
            virtual const PaDataType* Kind8Type() const = 0;
            virtual bool IsKind4() const = 0;
        };

        explicit AField(Impl* impl) : impl_(impl) {}
        AField(const AField& other) : impl_(other.impl_->Clone()) {}
        AField& operator=(const AField& other);
        ~AField();

        const PaDataType* Type() const { return impl_->Type(); }
        std::string Name() const { return impl_->Name(); }
        bool IsBitfield() const { return impl_->IsBitfield(); }
        std::uint64_t ByteOffset() const { return impl_->ByteOffset(); }
        std::uint32_t BitOffset() const { return impl_->BitOffset(); }
        std::uint32_t BitWidth() const { return impl_->BitWidth(); }
        int Access() const { return impl_->Access(); }
        const PaDataType* AsBase(bool& isVirtual, int& access) const { return impl_->AsBase(isVirtual, access); }

    private:
        Impl* impl_;
    };

    class FieldIteratorImpl {
    public:
        virtual ~FieldIteratorImpl() = default;
        virtual FieldIteratorImpl* Clone() const = 0;
        virtual void Next() = 0;
        virtual const AField& Current() const = 0;
        virtual bool AtEnd() const = 0;
        virtual bool Equals(const FieldIteratorImpl& other) const = 0;
    };

    // Owns its implementation; an iterator without one is at its end.
    class FieldIterator {
    public:
        explicit FieldIterator(FieldIteratorImpl* impl = nullptr) : impl_(impl) {}
        FieldIterator(const FieldIterator& other) : impl_(other.impl_ ? other.impl_->Clone() : nullptr) {}
        FieldIterator& operator=(FieldIterator other) {
            impl_.swap(other.impl_);
            return *this;
        }

        bool AtEnd() const { return !impl_ || impl_->AtEnd(); }
        const AField& operator*() const { return impl_->Current(); }
        const AField* operator->() const { return &impl_->Current(); }
        FieldIterator& operator++() {
            impl_->Next();
            return *this;
        }
        // Equal when both are at their end, or when their implementations say so.
        friend bool operator==(const FieldIterator& a, const FieldIterator& b);

    private:
        std::unique_ptr<FieldIteratorImpl> impl_;
    };

    std::string Tag() const;
    std::string SimpleTag() const;
    bool DeclaredWithClassKeyword() const;
    std::uint32_t NumberOfFields() const;
    const PaDataType* Field(std::uint32_t index) const;
    std::string FieldName(std::uint32_t index) const;
    bool IsBitfield(std::uint32_t index) const;
    std::uint64_t ByteOffset(std::uint32_t index) const;
    std::uint32_t BitOffset(std::uint32_t index) const;
    std::uint32_t BitWidth(std::uint32_t index) const;
    // Members and base-class entries in declaration order.
    FieldIterator FieldsBegin() const;
    FieldIterator FieldsEnd() const { return FieldIterator(); }
    // The data members only.
    FieldIterator UnloweredFieldsBegin() const;
    void Bases(PaTypeExpanded::BaseIterator& iterator) const;
    // Each member's type accepts the visitor, in order.
    void VisitElements(PaTypeVisitor& visitor) const;
};

class PaStructType : public PaStructureType {
public:
    using PaStructureType::PaStructureType;
    const PaStructType* AsStructType() const override { return this; }
    void Accept(PaTypeVisitor& visitor) const override;
};

class PaUnionType : public PaStructureType {
public:
    using PaStructureType::PaStructureType;
    const PaUnionType* AsUnionType() const override { return this; }
    void Accept(PaTypeVisitor& visitor) const override;
};

class PaVoidType : public PaDataType {
public:
    using PaDataType::PaDataType;
    const PaVoidType* AsVoidType() const override { return this; }
    void Accept(PaTypeVisitor& visitor) const override;
};

// No cast answers for a pointer to member: PaPtrToMemberOf finds it.
class PaPtrToMemberType : public PaDataType {
public:
    using PaDataType::PaDataType;
    void Accept(PaTypeVisitor& visitor) const override;

    const PaType* PtrToMemberRef() const;
    const PaType* PtrToMemberClass() const;
    const PaDataType* PtrToMemberLoweredType() const;
};

class PaFunctionType : public PaType {
public:
    using PaType::PaType;
    const PaFunctionType* AsFunctionType() const override { return this; }
    void Accept(PaTypeVisitor& visitor) const override;

    const PaType* ReturnType() const;
    std::uint32_t NumberOfParameters() const;
    const PaType* Parameter(std::uint32_t index) const;
    bool IsVarArgs() const;
    bool IsPrototyped() const;
    bool HasTargetFunctionTypeAttribute(std::uint32_t attribute) const;
    std::uint32_t MaxTargetFunctionTypeAttribute() const;
    bool IsInterrupt() const;
    bool IsTrap() const;
    bool IsMonitor() const;
    bool IsTask() const;
    const PaFunctionType* InterruptVariant() const;
    const PaFunctionType* TrapVariant() const;
    const PaFunctionType* MonitorVariant() const;
    const PaFunctionType* TaskVariant() const;
    const PaFunctionType* NonInterruptVariant() const;
    const PaFunctionType* NonTrapVariant() const;
    const PaFunctionType* NonMonitorVariant() const;
    const PaFunctionType* NonTaskVariant() const;
    bool IsConstMemberFunction() const;
    bool IsVolatileMemberFunction() const;
    std::uint32_t UnloweredNumberOfParameters() const;
    const PaType* UnloweredParameter(std::uint32_t index) const;
};

// A type the reader cannot describe; it visits nothing.
class PaUnsupportedType : public PaType {
public:
    using PaType::PaType;
    void Accept(PaTypeVisitor&) const override {}
};

// The type itself when it is a pointer to member, else null.
const PaPtrToMemberType* PaPtrToMemberOf(const PaType& type);

}  // namespace dbginfo
