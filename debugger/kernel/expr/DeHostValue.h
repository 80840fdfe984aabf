#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DeHostStringType;
class DeHostPointerType;
class DeHostFunctionType;
class DeHostFileType;
class DeHostStringData;
class DeHostPointerData;
class DeHostFunctionData;
class DeHostFileData;
class DeValue;
class DeEvalScope;

// The kind of a value that exists only in the debugger: string, pointer to a macro variable,
// function or file. There is one object of each kind for the whole kernel, so kinds compare by
// address.
class DeHostType {
public:
    virtual const DeHostStringType* AsStringType() const { return nullptr; }
    virtual const DeHostPointerType* AsPointerType() const { return nullptr; }
    virtual const DeHostFunctionType* AsFunctionType() const { return nullptr; }
    virtual const DeHostFileType* AsFileType() const { return nullptr; }
    // The name shown for the kind.
    virtual std::string Name() const = 0;

protected:
    ~DeHostType() = default;
};

class DeHostStringType final : public DeHostType {
public:
    const DeHostStringType* AsStringType() const override { return this; }
    std::string Name() const override;
    static const DeHostStringType& Instance();
};

class DeHostPointerType final : public DeHostType {
public:
    const DeHostPointerType* AsPointerType() const override { return this; }
    std::string Name() const override;
    static const DeHostPointerType& Instance();
};

class DeHostFunctionType final : public DeHostType {
public:
    const DeHostFunctionType* AsFunctionType() const override { return this; }
    std::string Name() const override;
    static const DeHostFunctionType& Instance();
};

class DeHostFileType final : public DeHostType {
public:
    const DeHostFileType* AsFileType() const override { return this; }
    std::string Name() const override;
    static const DeHostFileType& Instance();
};

// What a host value holds. The operations a kind does not define raise evaluation errors
// without a position (the operator that asked adds its own): a cast to another kind 15, truth,
// size and comparison 4.
class DeHostData {
public:
    virtual ~DeHostData() = default;
    virtual const DeHostStringData& AsString() const;
    virtual const DeHostPointerData& AsPointer() const;
    virtual const DeHostFunctionData& AsFunction() const;
    virtual const DeHostFileData& AsFile() const;
    virtual std::unique_ptr<DeHostData> Clone() const = 0;
    virtual std::string ToText(bool quoted) const = 0;
    virtual bool IsTrue() const;
    virtual std::uint32_t Size() const;
    // Operator codes 11 ==, 12 !=, 13 <, 14 <=, 15 >, 16 >=.
    virtual bool Compare(int code, const DeHostData& other) const;
};

// A host value: its kind and its data, which the value owns and copies with it.
class DeHostValue {
public:
    DeHostValue() = default;
    DeHostValue(const DeHostType& type, std::unique_ptr<DeHostData> data) : type_(&type), data_(std::move(data)) {}
    DeHostValue(const DeHostValue& other);
    DeHostValue& operator=(const DeHostValue& other);
    DeHostValue(DeHostValue&&) noexcept = default;
    DeHostValue& operator=(DeHostValue&&) noexcept = default;

    const DeHostType* Type() const { return type_; }
    // The data; a value without data is error 15.
    const DeHostData& Data() const;
    bool HasData() const { return data_ != nullptr; }

private:
    const DeHostType* type_ = nullptr;
    std::unique_ptr<DeHostData> data_;
};

// A new host string value.
DeHostValue DeMakeHostString(std::string text);
