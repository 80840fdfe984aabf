#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "ToolUtil/tavroformat/TvPut.h"

namespace quillc {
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

    std::uint32_t TypeIndex(const quillc::PaType* type);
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
    void Num(std::uint32_t value, TvBuffer& out) const { TvPutNumber(value, leb_, out); }
    void Add(std::uint32_t index, std::uint8_t kind, Record body);

    OgNameHandler& names_;
    std::uint8_t leb_;
    std::map<const quillc::PaType*, std::uint32_t> byIdentity_;
    std::map<std::tuple<std::uint32_t, unsigned, unsigned>, std::uint32_t> bitfields_;
    std::vector<Record> records_;
    std::map<std::uint32_t, std::uint8_t> basicSizes_;
    std::uint32_t count_ = 100;
};

// The predefined index of a scalar type by its C type code; 0 for a scalar without one.
std::uint32_t OgPrimitiveTypeIndex(const quillc::PaScalarType& type);
