#pragma once
#include <cstdint>

// The schema of the object format's records as the kernel knows them: for every record tag its
// name and the layout of its fields, and for the two records whose layout depends on a sub-tag
// byte (the type record 74 and the scoped-name record 205) the layouts by sub-tag. The generic
// record reader steps over records it does not need by these layouts; the readers of particular
// records read their own fields. Also the update step of the checksum kept over every byte read
// from an object file.
//
// A layout is a list of field kinds (TvFieldKind) ended by TvFieldKind::End. The counted kinds
// (OneByteCount to NumberCount) are followed by two nested lists, each ended by its own End: the
// first is read once after the count, the second count times.
namespace TvFieldKind {
inline constexpr std::uint8_t End = 1;
inline constexpr std::uint8_t NoLayout = 2;       // only in the default layout of unknown tags
inline constexpr std::uint8_t Character = 3;      // one byte
inline constexpr std::uint8_t Byte = 4;           // 8 and 12 are one byte as well
inline constexpr std::uint8_t Word16 = 5;         // 9 and 13 as well; big-endian
inline constexpr std::uint8_t Word32 = 6;         // 10 and 14 as well; big-endian
inline constexpr std::uint8_t SignedLeb = 7;
inline constexpr std::uint8_t UnsignedLeb = 11;
inline constexpr std::uint8_t ExternalIndex = 15; // two bytes (one when narrow indices are asked for)
inline constexpr std::uint8_t Index = 16;         // LEB128 or two bytes, by the module's number form
inline constexpr std::uint8_t SelectorPlace = 17; // a selector byte and a place byte
inline constexpr std::uint8_t SubTag = 18;        // a sub-tag byte, then that sub-tag's layout
inline constexpr std::uint8_t OneByteCount = 19;
inline constexpr std::uint8_t TwoByteCount = 20;
inline constexpr std::uint8_t FourByteCount = 21;
inline constexpr std::uint8_t LebCount = 22;
inline constexpr std::uint8_t NumberCount = 23;   // LEB128 or two bytes, by the module's number form
}  // namespace TvFieldKind

namespace TvRecordSchema {

// Number of record tags and of the sub-tags of records 74 and 205 in the schema.
inline constexpr int kRecordCount = 199;
inline constexpr int kTypeSubTagCount = 34;
inline constexpr int kScopedNameSubTagCount = 7;

// Checks that no tag, and no sub-tag within its record, occurs twice. The lookups below rely on
// it; the model's reader runs it once before its first load and refuses to load when it fails.
bool BuildSchemaIndex();

// The layout of the tag; the default layout (NoLayout, End) for a negative tag or one without an
// entry.
const std::uint8_t* LayoutOf(int tag);
// The record's name ("t_call_frame_info"), or null for a tag without an entry.
const char* NameOf(int tag);
// The layout of a sub-tag of the record; the default layout when the record has no sub-tags or
// the sub-tag has no entry.
const std::uint8_t* SubLayoutOf(int tag, int subTag);
const char* SubNameOf(int tag, int subTag);
// The name of a sub-tag of the type record (74).
const char* TypeSubTagName(int subTag);

// The position just after the End that closes the list starting at `position`, nested lists
// included; null for a malformed list (an unknown kind, NoLayout, or nesting deeper than any
// layout of the schema).
const std::uint8_t* SkipLayout(const std::uint8_t* position);

// One step of the object file checksum: a 16-bit CRC with the polynomial 0x8005, the register
// shifted most significant bit first and not reflected, each byte entering bit 0 first, no final
// XOR. From 0, "123456789" gives 0xBCDD.
std::uint16_t ChecksumUpdate(std::uint16_t reg, std::uint8_t byte);

}  // namespace TvRecordSchema
