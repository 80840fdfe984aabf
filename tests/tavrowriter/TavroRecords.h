#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvRecordTags.h"

// Plain descriptions of the records that the test writer of Tavro executables puts into a file,
// and the object format's check value.
namespace tavrotest {

using Bytes = std::vector<std::uint8_t>;

// "No name" / "no parent" in name references.
inline constexpr std::uint32_t kNoName = 0xFFFFFFFF;

// Basic type codes: type indices below 100.
namespace BasicType {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kUnsignedChar = 1;
inline constexpr std::uint32_t kSignedChar = 2;
inline constexpr std::uint32_t kUnsignedShort = 3;
inline constexpr std::uint32_t kShort = 4;
inline constexpr std::uint32_t kUnsignedInt = 5;
inline constexpr std::uint32_t kInt = 6;
inline constexpr std::uint32_t kUnsignedLong = 7;
inline constexpr std::uint32_t kLong = 8;
inline constexpr std::uint32_t kFloat = 9;
inline constexpr std::uint32_t kDouble = 10;
inline constexpr std::uint32_t kLongDouble = 11;
inline constexpr std::uint32_t kVoid = 12;
inline constexpr std::uint32_t kEllipsis = 13;
inline constexpr std::uint32_t kAddress = 14;
inline constexpr std::uint32_t kUnsignedLongLong = 45;
inline constexpr std::uint32_t kLongLong = 46;
inline constexpr std::uint32_t kBool = 47;
inline constexpr std::uint32_t kWchar = 48;
inline constexpr std::uint32_t kChar = 54;
}  // namespace BasicType

// Memory types in the kernel's numbering (0-16); the files carry their segment-code bytes.
namespace MemoryType {
inline constexpr std::int32_t kUntyped = 0;
inline constexpr std::int32_t kCode = 1;
inline constexpr std::int32_t kConst = 2;
inline constexpr std::int32_t kData = 3;
inline constexpr std::int32_t kXdata = 13;
inline constexpr std::int32_t kIdata = 14;
inline constexpr std::int32_t kBit = 15;
inline constexpr std::int32_t kRegister = 16;
}  // namespace MemoryType

// Storage classes of symbol records and of their live ranges.
namespace StorageClass {
inline constexpr std::uint8_t kPublicAbsolute = tavro::TvSymbolKind::kPublicAbsolute;
inline constexpr std::uint8_t kPublicSegment = tavro::TvSymbolKind::kPublicSegment;
inline constexpr std::uint8_t kLocalAbsolute = tavro::TvSymbolKind::kLocalAbsolute;
inline constexpr std::uint8_t kLocalSegment = tavro::TvSymbolKind::kLocalSegment;
inline constexpr std::uint8_t kTypeName = tavro::TvSymbolKind::kTypeName;
inline constexpr std::uint8_t kFrame = tavro::TvSymbolKind::kFrame;
inline constexpr std::uint8_t kRegister = tavro::TvSymbolKind::kRegister;
inline constexpr std::uint8_t kConstant = tavro::TvSymbolKind::kConstant;
inline constexpr std::uint8_t kNoLocation = tavro::TvSymbolKind::kNoLocation;
inline constexpr std::uint8_t kSelectedFrame = tavro::TvSymbolKind::kSelectedFrame;
inline constexpr std::uint8_t kFrameZone = tavro::TvSymbolKind::kFrameZone;
}  // namespace StorageClass

// The body of a resource-tuple record (0xD9): the registers, as resource numbers of call-frame
// names block `namesIndex`, that hold a value together, and an optional old value.
Bytes ResourceTupleBody(const std::vector<std::uint32_t>& resources, std::uint32_t namesIndex = 0,
                        std::optional<std::uint32_t> old = std::nullopt);

// The module begin record: tag 1 (program) or 0 (library), bytes b1..b5 (the writer of the
// modules puts version, flags, processor, day and month there), the year byte (years since
// 1900) and the name. b1 left unset takes the file's version.
struct ModuleHeader {
    std::uint8_t beginTag = 1;
    std::optional<std::uint8_t> b1;
    std::uint8_t b2 = 0;
    std::uint8_t b3 = 0;
    std::uint8_t b4 = 1;
    std::uint8_t b5 = 1;
    std::uint8_t year = 126;
};

// A member of a struct record (sub-tag 52).
struct StructMember {
    std::uint32_t offset = 0;
    std::uint32_t name = kNoName;
    std::uint32_t type = 0;
    std::uint32_t properties = 0;  // bits 0-1 access, bits 2-6 member kind
};

struct EnumConstant {
    std::uint32_t name = kNoName;
    std::int32_t value = 0;
};

// A memory description (0xC6).
struct MemoryInfo {
    std::uint8_t index = 0;
    std::uint8_t pointerSize = 0;
    std::uint8_t indexType = 0;
    std::uint32_t flags = 0;
    std::string name;
};

// One segment of the segment information (0xC0).
struct SegmentRange {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
};
struct SegmentInfo {
    std::int32_t memoryType = MemoryType::kCode;
    std::uint32_t flags = 0;  // bit 1: the ranges only, no segment definition
    std::string name;
    std::vector<SegmentRange> ranges;
};

// A source range in entries of the module's source-line sequence: from (start entry, start
// column) to (start entry + entry count, end column).
struct SourceRange {
    std::uint32_t startEntry = 0;
    std::uint32_t startColumn = 0;
    std::uint32_t entryCount = 0;
    std::uint32_t endColumn = 0;
};

// A further location of a symbol, valid from a code offset on (13 bytes in the record).
struct LiveRange {
    std::int32_t memoryType = MemoryType::kCode;  // of the start position
    std::uint32_t startOffset = 0;
    std::uint8_t storageClass = StorageClass::kFrame;
    std::uint8_t selector = 0;
    std::uint8_t place = 0;
    std::uint32_t value = 0;
};

// An entry of a function's frame-size list (records 196 and 216).
struct FrameSize {
    std::uint32_t key = 0;
    std::uint32_t size = 0;
    std::uint32_t flags = 2;  // bit 1: the size is kept
};

// A symbol record (0xCE) and the sub-definition records that follow it.
struct SymbolRecord {
    std::uint8_t storageClass = StorageClass::kPublicAbsolute;
    std::uint8_t selector = 0;
    std::uint8_t place = 0;  // segment-code byte of the address, or a frame index
    std::uint32_t value = 0;
    std::uint32_t name = kNoName;
    std::uint32_t type = 0;
    std::vector<LiveRange> ranges;
    // Record 176 (functions): the second attribute word, and the frame sizes (record 196 with
    // its 216 records) when there are any.
    std::optional<std::uint32_t> functionAttributes;
    std::vector<FrameSize> frameSizes;
    // Record 195: the attribute word and the attribute bits (first bit in bit 7).
    std::optional<std::uint32_t> attributeWord;
    std::vector<bool> attributeBits;
    // Record 215: the declaration's source range.
    std::optional<SourceRange> range;
};

// A statement-information COMMON block (0xD5 sub-tag 1). The standard lengths hold one byte per
// opcode below the opcode base.
struct StatementCommon {
    std::uint32_t id = 0;
    std::uint8_t version = 1;
    std::uint16_t codeFactor = 1;
    std::int16_t lineBase = 0;
    std::uint16_t lineRange = 5;
    std::int16_t startColumnBase = -8;
    std::uint16_t startColumnRange = 17;
    std::int16_t endColumnBase = -20;
    std::uint16_t endColumnRange = 41;
    std::uint8_t opcodeBase = 14;
    Bytes standardLengths = {1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1};
};

}  // namespace tavrotest
