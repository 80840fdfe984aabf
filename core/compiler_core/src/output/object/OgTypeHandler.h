#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "ToolUtil/tavroformat/TvPut.h"

namespace quillc {
class PaPointerType;
class PaScalarType;
class PaStructureType;
class PaType;
}  // namespace quillc
class OgNameHandler;

// Gives every type the debug information of one module mentions a type index and writes one
// type record for each type that is not predefined. Basic types map to fixed indices below 100
// (the debugger knows them); every other type gets an index from 100 in the order it is first
// met, and its record. A type's index is taken before its components are registered and its
// record is appended after them, so a structure that holds a pointer to itself is written with
// the pointer first, naming the structure's index.
//
// The records are those of format versions 9 and 10 (names by name index, class extras), the
// versions the debugger's reader takes.
class OgTypeHandler {
public:
    static constexpr std::uint32_t kNoType = 0xFFFFFFFF;
    static constexpr std::uint32_t kVoid = 12;
    static constexpr std::uint32_t kVariadic = 13;

    OgTypeHandler(OgNameHandler& names, std::uint8_t lebFlag) : names_(names), leb_(lebFlag) {}

    // What the module's pointers say of a memory they point into: the debugger sizes a pointer,
    // and finds the integer type of its arithmetic, by the memory of what it points to.
    struct Memory {
        std::uint8_t pointerSize = 0;
        std::uint32_t indexType = 0;  // a predefined type index, 0 when none
    };
    static constexpr std::uint8_t kNoMemory = 255;

    std::uint32_t TypeIndex(const quillc::PaType* type);
    // The memories data pointers of the module point into, by memory attribute.
    const std::map<std::uint8_t, Memory>& Memories() const { return memories_; }
    // The memory of a data pointer to a type without one; kNoMemory until a pointer showed it.
    std::uint8_t DefaultDataMemory() const { return defaultDataMemory_; }
    // The sizes of the basic types the module's types use (the debugger knows the types, not
    // their sizes on this target), then the type records in the order the types were registered.
    void Write(TvBuffer& out) const;

private:
    using Record = std::function<void(TvBuffer&)>;
    std::uint32_t NewIndex() { return count_++; }
    std::uint32_t Visit(const quillc::PaType& type);
    std::uint32_t Structure(const quillc::PaStructureType& type, bool isUnion);
    std::uint32_t Basic(const quillc::PaScalarType& type);
    std::uint32_t BitfieldIndex(std::uint32_t declared, unsigned width, unsigned offset);
    std::uint8_t PointeeMemory(const quillc::PaType& ref);
    void NoteMemory(const quillc::PaPointerType& pointer, std::uint8_t memory);
    void Num(std::uint32_t value, TvBuffer& out) const { TvPutNumber(value, leb_, out); }
    void Add(std::uint32_t index, std::uint8_t kind, Record body);

    OgNameHandler& names_;
    std::uint8_t leb_;
    std::map<const quillc::PaType*, std::uint32_t> byIdentity_;
    std::map<std::tuple<std::uint32_t, unsigned, unsigned>, std::uint32_t> bitfields_;
    std::vector<Record> records_;
    std::map<std::uint32_t, std::uint8_t> basicSizes_;
    std::map<std::uint8_t, Memory> memories_;
    std::uint8_t defaultDataMemory_ = kNoMemory;
    std::uint32_t count_ = 100;
};

// The predefined index of a scalar type by its C type code; 0 for a scalar without one.
std::uint32_t OgPrimitiveTypeIndex(const quillc::PaScalarType& type);
