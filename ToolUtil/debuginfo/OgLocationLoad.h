/*
 * An inner tree node with one operand, the address, and two plain attributes that say how much is
 * read and from which memory; all three are set at construction and have no setters.
 */
#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgLocationExpr.h"

// A read of `size` bytes of memory of a segment memory type at the address its operand gives.
class OgLocationLoad : public OgLocationExpr {
public:
    static OgLocationExprPtr Create(const OgLocationExprPtr& address, std::uint8_t size, std::int32_t memoryType);
    // Shorthand for the 4-byte case.
    static OgLocationExprPtr CreateWord(const OgLocationExprPtr& address, std::int32_t memoryType) {
        return Create(address, 4, memoryType);
    }
    OgLocationExprPtr Address() const { return address_; }
    std::uint8_t Size() const { return size_; }
    std::int32_t MemoryType() const { return memoryType_; }

    void Accept(OgLocationExprVisitor& visitor) const override { visitor.Visit(*this); }
    const OgLocationLoad* AsLoad() const override { return this; }
    bool Equals(const OgLocationExpr& other) const override;
    std::int32_t Kind() const override { return kLoad; }
    bool Less(const OgLocationExpr& other) const override;

private:
    OgLocationLoad(const OgLocationExprPtr& address, std::uint8_t size, std::int32_t memoryType)
        : address_(address), size_(size), memoryType_(memoryType) {}
    OgLocationExprPtr address_;
    // One byte limits a load to 255 bytes; cast it before streaming, or it prints as a character.
    std::uint8_t size_;
    std::int32_t memoryType_;
};
