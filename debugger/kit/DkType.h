#pragma once
#include <cstdint>
#include <string>

#include "debugger/kit/DkKernelFunctions.h"

class DkContext;
class DkTypeDescription;

class DkCType;
class DkDataType;
class DkScalarType;
class DkIntegerType;
class DkEnumType;
class DkFloatType;
class DkTargetType;
class DkPointerType;
class DkAggregateType;
class DkArrayType;
class DkStructureType;
class DkStructType;
class DkUnionType;
class DkFunctionType;
class DkVoidType;
class DkHostType;
class DkHostStringType;
class DkHostFunctionType;
class DkHostPointerType;
class DkHostFileType;

// A type of the debugged program (a C type of its debug information) or of the macro language
// (a host type: strings, functions, pointers, files), as the kernel holds it. A type object is a
// value carrying the two kernel handles, of which at most one is set; the kernel owns the types,
// so copies share the handles and nothing is freed. The typed views ask the kernel whether the
// type is of their kind: a view of another kind holds no handle, which callers test with
// GetHandle.
class DkType {
public:
    DkType() = default;
    DkType(const DkTypeHandle* type, const DkHostTypeHandle* hostType) : type_(type), hostType_(hostType) {}

    DkCType AsCType() const;
    DkDataType AsDataType() const;
    DkScalarType AsScalarType() const;
    DkIntegerType AsIntegerType() const;
    DkEnumType AsEnumType() const;
    DkFloatType AsFloatType() const;
    DkTargetType AsTargetType() const;
    DkPointerType AsPointerType() const;
    DkAggregateType AsAggregateType() const;
    DkArrayType AsArrayType() const;
    DkStructureType AsStructureType() const;
    DkStructType AsStructType() const;
    DkUnionType AsUnionType() const;
    DkFunctionType AsFunctionType() const;
    DkVoidType AsVoidType() const;
    DkHostType AsHostType() const;
    DkHostStringType AsHostStringType() const;
    DkHostFunctionType AsHostFunctionType() const;
    DkHostPointerType AsHostPointerType() const;
    DkHostFileType AsHostFileType() const;

    // The kernel's text of the type; empty when there is no type.
    void GetName(std::string& name) const;
    // Not null when there is a type of either kind.
    const void* GetHandle() const { return type_ ? static_cast<const void*>(type_) : static_cast<const void*>(hostType_); }
    // The type's display macros; an empty description for a type without a C handle.
    DkTypeDescription GetDescription() const;

protected:
    const DkTypeHandle* CHandle() const { return type_; }
    const DkHostTypeHandle* HostHandle() const { return hostType_; }
    // The C handle as the kind of `code`, null when the type is not of it.
    const DkTypeHandle* Cast(std::uint32_t code) const;
    const DkHostTypeHandle* CastHost(std::uint32_t code) const;

private:
    const DkTypeHandle* type_ = nullptr;
    const DkHostTypeHandle* hostType_ = nullptr;
};

// A C type of the program's debug information.
class DkCType : public DkType {
public:
    DkCType() = default;
    explicit DkCType(const DkTypeHandle* type) : DkType(type, nullptr) {}
    // A type name parsed in the context, or in the kernel's current context; no type when the
    // text does not parse.
    DkCType(const std::string& text, const DkContext& context);
    explicit DkCType(const std::string& text);

    const DkTypeHandle* GetHandle() const { return CHandle(); }
    DkPointerType GetPointerType() const;
};

class DkDataType : public DkCType {
public:
    using DkCType::DkCType;
    // Bytes.
    std::uint64_t GetSize() const;
};

class DkScalarType : public DkDataType {
public:
    using DkDataType::DkDataType;
    // The width in bits of the scalar's target value.
    std::uint32_t GetAttribute25() const;
    // The basic target-value type identifier 0 to 22; 23 for anything else the kernel answers.
    std::uint32_t GetAttribute26() const;
};

class DkIntegerType : public DkScalarType {
public:
    using DkScalarType::DkScalarType;
};

class DkEnumType : public DkIntegerType {
public:
    using DkIntegerType::DkIntegerType;
};

class DkFloatType : public DkScalarType {
public:
    using DkScalarType::DkScalarType;
};

class DkTargetType : public DkScalarType {
public:
    using DkScalarType::DkScalarType;
};

class DkPointerType : public DkScalarType {
public:
    using DkScalarType::DkScalarType;
    DkCType GetTargetType() const;
    // The integer type as wide as the pointer.
    DkIntegerType GetIntegerType() const;
};

class DkAggregateType : public DkDataType {
public:
    using DkDataType::DkDataType;
};

class DkArrayType : public DkAggregateType {
public:
    using DkAggregateType::DkAggregateType;
    DkCType GetElementType() const;
    std::uint64_t GetElementCount() const;
};

// A struct or a union: its tag and members in declaration order.
class DkStructureType : public DkAggregateType {
public:
    using DkAggregateType::DkAggregateType;
    void GetTagName(std::string& tag) const;
    std::uint32_t GetMemberCount() const;
    DkCType GetMemberType(std::uint32_t index) const;
    void GetMemberName(std::string& name, std::uint32_t index) const;
    // Bytes from the start of the structure.
    std::uint64_t GetMemberOffset(std::uint32_t index) const;
};

class DkStructType : public DkStructureType {
public:
    using DkStructureType::DkStructureType;
};

class DkUnionType : public DkStructureType {
public:
    using DkStructureType::DkStructureType;
};

class DkVoidType : public DkDataType {
public:
    using DkDataType::DkDataType;
};

// Not a data type: it has a return type where data types have a size.
class DkFunctionType : public DkCType {
public:
    using DkCType::DkCType;
    DkCType GetReturnType() const;
    std::uint32_t GetParameterCount() const;
    DkCType GetParameterType(std::uint32_t index) const;
};

// A type of the macro language's own values.
class DkHostType : public DkType {
public:
    DkHostType() = default;
    explicit DkHostType(const DkHostTypeHandle* type) : DkType(nullptr, type) {}
    const DkHostTypeHandle* GetHandle() const { return HostHandle(); }
};

class DkHostStringType : public DkHostType {
public:
    using DkHostType::DkHostType;
};

class DkHostFunctionType : public DkHostType {
public:
    using DkHostType::DkHostType;
};

class DkHostPointerType : public DkHostType {
public:
    using DkHostType::DkHostType;
};

class DkHostFileType : public DkHostType {
public:
    using DkHostType::DkHostType;
};
