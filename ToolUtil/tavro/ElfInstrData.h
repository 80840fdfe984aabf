#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/tavro/OgBuffer.h"

// The contents of one initialised data or instruction item as the ELF reader and writer see it:
// a compact sequence of sized values (1 to 8 bytes) and byte strings, or a run of uninitialised
// space, with the relocations that patch some of its bytes. Written in either byte order and
// listed in hexadecimal with relocated bytes shown as "..".
class ElfInstrData {
public:
    struct Relocation {
        std::uint32_t offset = 0;  // the item's size when the relocation was added
        std::uint8_t kind = 0;
        std::uint8_t size = 0;     // bytes covered: 1, 2, 3, 4, 6 or 8
        std::uint32_t target[2] = {0, 0};
    };

    // Walks the elements: the size in bytes and the value (least significant byte first) of
    // each; inside a byte string every byte is an element of size 1.
    class Iter {
    public:
        explicit Iter(const ElfInstrData& data);
        bool AtEnd() const { return position_ >= end_ && stringLeft_ == 0; }
        // Moves to the next element; false at the end or on an illegal tag (an internal error).
        bool Next();
        std::uint32_t Size() const { return size_; }
        std::uint64_t Value() const { return value_; }

    private:
        const std::uint8_t* position_;
        const std::uint8_t* end_;
        std::uint32_t stringLeft_ = 0;
        std::uint32_t size_ = 0;
        std::uint64_t value_ = 0;
    };

    // The space size before the call.
    std::uint32_t AddSpace(std::uint32_t n);
    void Add8(std::uint8_t value);
    void Add16(std::uint16_t value);
    void Add24(std::uint32_t value);
    void Add32(std::uint32_t value);
    void Add48(std::uint32_t low, std::uint16_t high);
    void Add64(std::uint32_t low, std::uint32_t high);
    void AddBytes(std::uint32_t length, const std::uint8_t* data);
    void AddRelocation(std::uint8_t kind, std::uint32_t target0, std::uint32_t target1, std::uint8_t size);
    // A relocation of the value's size at the current offset, then the value.
    void AddRelocated16(std::uint8_t kind, std::uint32_t target0, std::uint32_t target1, std::uint16_t value);
    void AddRelocated32(std::uint8_t kind, std::uint32_t target0, std::uint32_t target1, std::uint32_t value);

    std::uint32_t Size() const { return dataCount_ != 0 ? dataCount_ : spaceSize_; }
    bool HasData() const { return dataCount_ != 0; }
    std::size_t RelocationCount() const { return relocations_.size(); }
    const Relocation& RelocationAt(std::size_t i) const { return relocations_.at(i); }
    // The encoded elements (tag byte, value bytes).
    const std::uint8_t* Storage() const;
    std::size_t StorageSize() const;

    void Write(std::vector<std::uint8_t>& buffer, bool littleEndian) const;
    std::string ListString(bool littleEndian) const;

private:
    static constexpr std::uint8_t kOnHeap = 255;
    std::uint8_t* Reserve(std::size_t bytes);
    void AddValue(std::uint8_t tag, std::uint64_t value, unsigned bytes);

    std::uint32_t dataCount_ = 0;
    std::uint32_t spaceSize_ = 0;
    std::array<std::uint8_t, 7> inline_{};
    std::uint8_t inlineLength_ = 0;
    std::vector<std::uint8_t> heap_;
    std::vector<Relocation> relocations_;
};
