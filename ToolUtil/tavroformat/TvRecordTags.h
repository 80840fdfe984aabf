#pragma once
#include <cstdint>

// Names of the Tavro object format's record tags and field codes, shared by its writers and
// readers so that neither says `Emit(196)` nor `code == 54`. The list itself is in
// TvRecordTags.def; a reader that needs a table by tag (names, layouts) includes the .def with
// its own macros.
namespace tavro {

// Record tags, named as the record schema names them (t_push_abs, t_symbol_def2, ...).
enum TvTag : std::uint8_t {
#define TV_RECORD(tag, name) name = tag,
#include "ToolUtil/tavroformat/TvRecordTags.def"
};

// Tags only a linked executable has (its first byte, the marker before the format version, the
// name-map entries, its T_ABS_VAR records, the byte after the last module); several share a byte
// with an object module's record of another meaning, so they are kept apart from TvTag.
namespace TvFileTag {
#define TV_FILE_TAG(tag, name) inline constexpr std::uint8_t k##name = tag;
#include "ToolUtil/tavroformat/TvRecordTags.def"
}  // namespace TvFileTag

// The kind byte of symbol and location records.
namespace TvSymbolKind {
#define TV_SYMBOL_KIND(code, name) inline constexpr std::uint8_t k##name = code;
#include "ToolUtil/tavroformat/TvRecordTags.def"
}  // namespace TvSymbolKind

// Sub-tags of t_type and t_scoped_name.
enum TvTypeSubTag : std::uint8_t {
#define TV_TYPE_SUBTAG(code, name) name = code,
#include "ToolUtil/tavroformat/TvRecordTags.def"
};
enum TvScopedSubTag : std::uint8_t {
#define TV_SCOPED_SUBTAG(code, name) name = code,
#include "ToolUtil/tavroformat/TvRecordTags.def"
};

// Field codes inside records.
namespace TvField {
// The object format level in t_aux, and the format byte of a module's begin record.
inline constexpr std::uint16_t kFormatLevel = 1;
inline constexpr std::uint8_t kModuleFormat = 9;
// The flags byte of t_seg: the alignment exponent in bits 0-4, and the placement flags.
inline constexpr std::uint8_t kSegAlignMask = 0x1F;
inline constexpr std::uint8_t kSegReorder = 0x20;
inline constexpr std::uint8_t kSegSort = 0x40;
inline constexpr std::uint8_t kSegNoRoot = 0x80;
// The type byte of t_seg and t_seg_abs: the segment type in bits 0-4, the relocation kind above.
inline constexpr std::uint8_t kSegTypeMask = 0x1F;
inline constexpr int kSegRelocShift = 5;
// The byte t_get_byte takes (bits 0-7, 8-15, 16-23): its 32-bit operand.
inline constexpr std::uint32_t kGetByteLow = 0;
inline constexpr std::uint32_t kGetByteHigh = 1;
inline constexpr std::uint32_t kGetByteThird = 2;
// The t_type records an assembler writes for its SFRs: a type attribute with this flag word.
inline constexpr std::uint32_t kAttributeFlags = 0x8000;
// The type numbers an assembler's symbols carry (t_symbol_def2), defined by those t_type records
// (each with its size code), and the type of a local symbol with a fixed value.
inline constexpr std::uint16_t kTypeByteSfr = 100;
inline constexpr std::uint16_t kTypeWordSfr = 101;
inline constexpr std::uint16_t kTypeLongSfr = 102;
inline constexpr std::uint16_t kTypeFixedValue = 8;
// The last byte of a t_src_stat record.
inline constexpr std::uint8_t kSrcStatEnd = 0x0F;
// The processor byte of a module's begin record holds the target in its low four bits.
inline constexpr std::uint8_t kProcessorMask = 0x0F;
// "No name" in a scoped-name record's parent, and "no function" in t_sub_def_func.
inline constexpr std::uint32_t kNoName = 0xFFFFFFFF;
inline constexpr std::uint16_t kNoFunction = 0xFFFF;
}  // namespace TvField

// The record's name in the schema ("t_call_frame_info"), or null for a tag without one.
const char* TvRecordName(int tag);

}  // namespace tavro
