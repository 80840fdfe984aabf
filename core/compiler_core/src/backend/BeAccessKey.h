#pragma once
#include <cstdint>
#include <string>

class BeLabelTable;
class BeSegmentPartLabel;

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
        BeSegmentPartLabel* label;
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

    static BeAccessKey ForLabel(BeSegmentPartLabel* label, std::uint8_t accessFlag, std::uint8_t staticFlag,
                                std::uint32_t locationSerial);
    static BeAccessKey ForConstant(const char* constant, const void* symbol, std::uint8_t accessFlag,
                                   std::uint8_t staticFlag, std::uint32_t locationSerial);

    static const Description* Intern(const void* baseObject, const void* symbol, std::uint32_t offset,
                                     std::uint8_t accessFlag, std::uint8_t staticFlag,
                                     std::uint32_t locationSerial, BeSegmentPartLabel* label,
                                     const char* constant);

    const void* BaseObject() const { return description_->baseObject; }
    const void* Symbol() const { return description_->symbol; }
    BeSegmentPartLabel* Label() const { return description_->label; }
    const char* Constant() const { return description_->constant; }
    std::uint32_t Offset() const { return description_->offset; }
    bool IsStatic() const { return description_->staticFlag != 0; }
    std::uint8_t AccessFlag() const { return description_->accessFlag; }
    bool IsUnknown() const;

    // The label that names a static key's memory in the module's symbol table; a key that is not
    // static has none (a failed internal check).
    BeSegmentPartLabel* Label(BeLabelTable& table) const;
    // The name that value numbering prints for the key's memory.
    std::string LabelName(BeLabelTable& table) const;

    const Description* Get() const { return description_; }
    bool operator==(const BeAccessKey& other) const { return description_ == other.description_; }
    bool operator!=(const BeAccessKey& other) const { return description_ != other.description_; }

private:
    explicit BeAccessKey(const Description* description) : description_(description) {}
    const Description* description_;
};
