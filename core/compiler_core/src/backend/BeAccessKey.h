#pragma once
#include <cstdint>

// A small comparable identity for the memory that a code-generator location accesses. Keys
// point to canonical, interned descriptions, so two locations that access the same memory get
// the same pointer and keys compare and hash by pointer. Static accesses (statics, functions,
// labels, constants) ignore the location serial when interned, so every location of one
// static memory shares a key; non-static accesses of different locations never do.
class BeAccessKey {
public:
    struct Description {
        const void* baseObject;
        const void* symbol;
        const void* label;
        std::uint32_t offset;
        std::uint8_t accessFlag;
        std::uint8_t staticFlag;
        std::uint32_t locationSerial;
        const char* constant;
    };

    // The key of an undetermined access.
    BeAccessKey();
    BeAccessKey(const void* baseObject, const void* symbol, std::uint32_t offset, std::uint8_t accessFlag,
                std::uint8_t staticFlag, std::uint32_t locationSerial);

    static BeAccessKey ForLabel(const void* label, std::uint8_t accessFlag, std::uint8_t staticFlag,
                                std::uint32_t locationSerial);
    static BeAccessKey ForConstant(const char* constant, const void* symbol, std::uint8_t accessFlag,
                                   std::uint8_t staticFlag, std::uint32_t locationSerial);

    static const Description* Intern(const void* baseObject, const void* symbol, std::uint32_t offset,
                                     std::uint8_t accessFlag, std::uint8_t staticFlag,
                                     std::uint32_t locationSerial, const void* label, const char* constant);

    const void* BaseObject() const { return description_->baseObject; }
    const void* Symbol() const { return description_->symbol; }
    const void* Label() const { return description_->label; }
    const char* Constant() const { return description_->constant; }
    std::uint32_t Offset() const { return description_->offset; }
    bool IsStatic() const { return description_->staticFlag != 0; }
    std::uint8_t AccessFlag() const { return description_->accessFlag; }
    bool IsUnknown() const;

    const Description* Get() const { return description_; }
    bool operator==(const BeAccessKey& other) const { return description_ == other.description_; }
    bool operator!=(const BeAccessKey& other) const { return description_ != other.description_; }

private:
    explicit BeAccessKey(const Description* description) : description_(description) {}
    const Description* description_;
};
