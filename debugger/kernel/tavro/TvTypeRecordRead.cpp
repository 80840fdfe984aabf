/*
 * Decodes the binary type, scoped-name and memory records of one module into the structures of its
 * context. Each public reader takes bytes from the record_reader in the exact order of the record,
 * so a field read out of turn shifts everything after it. Older record forms are folded into the
 * newer kinds while reading, so later code meets one form of arrays, functions, enums and
 * structures. Type indexes and name references stay as unresolved numbers here, except for inline
 * names, which are interned in the universe at once. New records are listed in the context before
 * their contents are read, and sizes, memory spaces and attribute names are gathered in
 * ctx->memory.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "debugger/kernel/tavro/GeInternText.h"
#include "debugger/kernel/tavro/TvPayload.h"
#include "debugger/kernel/tavro/TvInternalError.h"
#include "debugger/kernel/tavro/TvTypeRecord.h"
#include "debugger/kernel/tavro/TvTypeUniverse.h"

namespace {

// Takes the high byte first: 0x12 then 0x34 gives 0x1234. The first byte is read in its own
// statement because C++ does not fix which operand of | is evaluated first.
std::uint16_t ReadU16(record_reader& reader) {
    const std::uint16_t high = reader.ReadByte();
    return static_cast<std::uint16_t>((high << 8) | reader.ReadByte());
}

std::uint32_t ReadU32(record_reader& reader) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | reader.ReadByte();
    return value;
}

// A type index as a reference. Index 99 would claim a record without naming one: no writer
// produces it, and the reader refuses it rather than carry a reference without its record.
type_TAN ReadTypeIndex(const type_module_ctx* ctx, record_reader& reader) {
    // Up to version 9 an index is two bytes; later versions use LEB128, which can hold more than
    // 32 bits and so needs the range check before the cast below.
    std::uint64_t index = ctx->version <= 9 ? ReadU16(reader) : TvReadUleb(reader);
    if (index > 0xFFFFFFFFu || index == kTanRecord) throw TvFormatError("Type index out of range");
    return type_TAN{nullptr, static_cast<std::uint32_t>(index)};
}

// Doubling keeps bit 0 clear, which marks the reference as unresolved: name number 5 becomes 10.
// The all-ones value stands for the global scope and becomes the odd value 1, which counts as
// resolved already.
scoped_ref ReadNameRef(record_reader& reader) {
    const std::uint32_t value = ReadU32(reader);
    return value == 0xFFFFFFFFu ? kGlobalScope : static_cast<scoped_ref>(value) * 2;
}

const char* ReadInlineName(record_reader& reader) { return reader.ReadText(reader.ReadByte()); }

// An inline name of the old record forms becomes a global NAME of the universe, listed among
// the module's names like a scoped-name record.
scoped_ref InlineNameRef(type_module_ctx* ctx, record_reader& reader) {
    // The result is a resolved, odd reference to a record, unlike the even numbers from
    // ReadNameRef, so code that walks names must accept both forms in records of the same kind.
    scoped_name_rec* name = intern_name(ctx->universe, ReadInlineName(reader), nullptr);
    ctx->names.push_back(name);
    return scoped_ref_of(name);
}

// Takes a record from the universe's free list before allocating one. A reused record is reset to
// its defaults, since ReadBody sets only the fields of its own kind and appends to the vectors;
// old members or parameters would otherwise stay in front of the new ones. The caller has to list
// the result so that it has an owner.
type_record* NewRecord(type_module_ctx* ctx) {
    type_universe* universe = ctx->universe;
    type_record* record;
    if (!universe->free_records.empty()) {
        record = universe->free_records.back();
        universe->free_records.pop_back();
        *record = type_record{};
    } else {
        record = new type_record{};
    }
    return record;
}

// The count is a single byte, so a function record carries at most 255 parameters.
void ReadParams(type_module_ctx* ctx, record_reader& reader, type_record* record) {
    const std::uint8_t count = reader.ReadByte();
    for (std::uint32_t i = 0; i < count; ++i) record->params.push_back(ReadTypeIndex(ctx, reader));
}

// Fills the record according to its kind, which the caller must have set from the input. Several
// cases then replace the kind with the newer equivalent.
void ReadBody(type_module_ctx* ctx, record_reader& reader, type_record* r) {
    // The tag as read is kept apart, because r->kind may be rewritten below while the layout of
    // the remaining bytes still depends on the old form.
    const std::uint32_t tag = r->kind;
    switch (tag) {
    case TV_POINTER:
    TV_MEMORY_POINTER_CASES:
        r->base = ReadTypeIndex(ctx, reader);
        return;
    case TV_REFERENCE:
        // A reference is stored as a pointer with is_reference set, so code that looks only at the
        // kind treats the two alike and must test the flag to tell them apart.
        r->kind = TV_POINTER;
        r->is_reference = 1;
        r->base = ReadTypeIndex(ctx, reader);
        return;
    case TV_ARRAY:
    case TV_ARRAY1:
        r->kind = TV_ARRAY;
        r->base = ReadTypeIndex(ctx, reader);
        r->byte_size = ReadU32(reader);
        // The old form has a two-byte element count and the new one four bytes; the byte size
        // before it is four bytes in both.
        r->element_count = tag == TV_ARRAY ? ReadU16(reader) : ReadU32(reader);
        return;
    case TV_STRUCT:
    case TV_UNION: {
        r->kind = TV_STRUCT_UNION;
        // The old forms have no flag word, so the choice between structure (1) and union (2) is
        // put into struct_flags, the field that the combined form reads from the input.
        r->struct_flags = tag == TV_STRUCT ? 1 : 2;
        r->name = InlineNameRef(ctx, reader);
        r->byte_size = ReadU32(reader);
        const std::uint16_t count = ReadU16(reader);
        for (std::uint32_t i = 0; i < count; ++i) {
            tv_member member;
            // Old union members have no offset in the input. Reading one would consume the start
            // of the member's name, so the offset is set to 0 without touching the reader.
            member.offset = tag == TV_STRUCT ? ReadU32(reader) : 0;
            member.name = InlineNameRef(ctx, reader);
            member.type = ReadTypeIndex(ctx, reader);
            r->members.push_back(member);
        }
        return;
    }
    case TV_STRUCT_UNION: {
        r->name = ReadNameRef(reader);
        r->struct_flags = ReadU32(reader);
        r->byte_size = ReadU32(reader);
        const std::uint32_t count = ReadU32(reader);
        // Members are read one by one: a count larger than the input ends with the input.
        for (std::uint32_t i = 0; i < count; ++i) {
            tv_member member;
            member.offset = ReadU32(reader);
            member.name = ReadNameRef(reader);
            member.type = ReadTypeIndex(ctx, reader);
            member.member_props = ReadU32(reader);
            r->members.push_back(member);
        }
        return;
    }
    case TV_BITS:
        r->bit_width = reader.ReadByte();
        r->bit_offset = reader.ReadByte();
        r->base = ReadTypeIndex(ctx, reader);
        return;
    case TV_FUNCTION:
    case TV_FUNCTION1:
        r->kind = TV_FUNCTION1;
        r->base = ReadTypeIndex(ctx, reader);
        r->func_flags = reader.ReadByte();
        // The old function form has no attribute word; its parameter count follows the flags byte
        // directly.
        r->attr_word = tag == TV_FUNCTION1 ? ReadU32(reader) : 0;
        ReadParams(ctx, reader, r);
        return;
    case TV_ATTRIBUTE: {
        std::uint32_t word = reader.ReadByte();
        // Widens the one-byte attribute to the layout of the four-byte word. With a high half of 4
        // or 5, bits 4 to 9 are cleared and bit 14 or 15 is set instead: 0x4A becomes 0x400A and
        // 0x53 becomes 0x8003. Other bytes are kept as they are.
        if ((word >> 4) == 4) word = (word & ~0x3F0u) | 0x4000;
        else if ((word >> 4) == 5) word = (word & ~0x3F0u) | 0x8000;
        r->attr_word = word;
        r->base = ReadTypeIndex(ctx, reader);
        // plain_type is a copy of the still unresolved reference, not a link to base; resolving or
        // changing one of them leaves the other as it was.
        r->plain_type = r->base;
        return;
    }
    case TV_ATTRIBUTE1:
        r->attr_word = ReadU32(reader);
        r->base = ReadTypeIndex(ctx, reader);
        r->plain_type = r->base;
        return;
    case TV_DATA_ATTRIBUTE:
    case TV_FUNC_ATTRIBUTE: {
        r->memory = reader.ReadByte();
        r->base = ReadTypeIndex(ctx, reader);
        r->plain_type = r->base;
        r->flag_word = ReadU32(reader);
        const std::uint8_t length = reader.ReadByte();
        r->target_bits.resize(length);
        // A length of zero leaves the vector empty, which means absent, and nothing is read.
        if (length) reader.ReadBytes(length, r->target_bits.data());
        return;
    }
    case TV_ENUM:
    case TV_ENUM1: {
        r->kind = TV_ENUM1;
        r->base = ReadTypeIndex(ctx, reader);
        r->name = tag == TV_ENUM ? InlineNameRef(ctx, reader) : ReadNameRef(reader);
        const std::uint32_t count = ReadU32(reader);
        for (std::uint32_t i = 0; i < count; ++i) {
            tv_enum_constant constant;
            constant.name = tag == TV_ENUM ? InlineNameRef(ctx, reader) : ReadNameRef(reader);
            // Values travel as unsigned words and are reinterpreted as signed: 0xFFFFFFFF becomes
            // -1.
            constant.value = static_cast<std::int32_t>(ReadU32(reader));
            r->constants.push_back(constant);
        }
        return;
    }
    case TV_TYPEDEF:
        r->base = ReadTypeIndex(ctx, reader);
        r->name = ReadNameRef(reader);
        return;
    case TV_PTR_TO_MEMBER:
        // The compiler writes the class before the member type; the record is read in the
        // order it is written.
        r->class_type = ReadTypeIndex(ctx, reader);
        r->base = ReadTypeIndex(ctx, reader);
        r->repr_type = ReadTypeIndex(ctx, reader);
        return;
    default:
        TvFatal("Unknown Sub_tag (1)");
    }
}

}  // namespace

// Each byte adds seven bits, lowest group first, and a set top bit announces another byte: 0xAC
// 0x02 gives 44 + (2 << 7) = 300.
std::uint64_t TvReadUleb(record_reader& reader) {
    std::uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
        const std::uint8_t byte = reader.ReadByte();
        // Shifting a 64-bit value by 64 or more is undefined, so later groups are still consumed
        // but add nothing. At shift 63 only the lowest bit of the group survives.
        if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return value;
    }
}

// Reads a length-prefixed block in pieces of at most 4096 bytes; 10000 bytes arrive as 4096, 4096
// and 1808. The buffer grows only with bytes actually read, so a huge length in a short input ends
// in the reader's exception and not in one huge allocation.
std::vector<std::uint8_t> TvReadPayload(record_reader& reader) {
    const std::uint64_t length = TvReadUleb(reader);
    std::vector<std::uint8_t> bytes;
    std::uint8_t piece[4096];
    while (bytes.size() < length) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof piece, length - bytes.size()));
        reader.ReadBytes(n, piece);
        bytes.insert(bytes.end(), piece, piece + n);
    }
    return bytes;
}

void read_type_record(type_module_ctx* ctx, record_reader& reader) {
    const type_TAN index = ReadTypeIndex(ctx, reader);
    type_record* record = NewRecord(ctx);
    // Listed at once: the module owns the record even when the rest of it cannot be read.
    ctx->records.push_back(record);
    record->module_serial = ctx->serial;
    record->index = index.code;
    record->transient = 1;
    record->kind = reader.ReadByte();
    // The table entry points to the same record that the list owns. A second record with the same
    // index takes over the entry, while the earlier one remains in ctx->records.
    tv_index_entry& entry = ctx->index_table[index.code];
    entry.record = record;
    entry.defined = true;
    ReadBody(ctx, reader, record);
}

void read_scoped_name_record(type_module_ctx* ctx, record_reader& reader) {
    reader.Skip(4);
    auto* r = new scoped_name_rec{};
    // Owned by the names list from here on, so that a failed read leaves nothing behind.
    ctx->names.push_back(r);
    r->kind = reader.ReadByte();
    switch (r->kind) {
    case Scoped_NAME: {
        // The length here is four bytes, unlike the one-byte length of inline names.
        r->identifier = reader.ReadText(ReadU32(reader));
        r->parent = ReadNameRef(reader);
        type_universe* universe = ctx->universe;
        // Compares addresses, not characters, which relies on ReadText returning interned text.
        // The two placeholder names are replaced by names made for this module, so that equal
        // placeholders of different modules can be told apart.
        if (r->identifier == universe->unnamed_text) {
            r->identifier = module_namespace_name(ctx, 0);
            r->ns_flags |= 1;
        } else if (r->identifier == universe->internal_text) {
            r->identifier = module_namespace_name(ctx, 1);
            r->ns_flags |= 2;
        } else {
            // Names that already carry the longer spelling keep their text and only receive the
            // flag: 1 for unnamed, 2 for internal. The lengths 18 and 19 cover the prefix without
            // its terminator, so whatever follows it is ignored.
            if (std::strncmp(r->identifier, "<unnamed namespace", 18) == 0) r->ns_flags |= 1;
            if (std::strncmp(r->identifier, "<internal namespace", 19) == 0) r->ns_flags |= 2;
        }
        break;
    }
    case Scoped_OVERLOAD:
        r->target = ReadNameRef(reader);
        r->type = ReadTypeIndex(ctx, reader);
        break;
    case Scoped_BLOCK:
        r->target = ReadNameRef(reader);
        r->block_number = ReadU32(reader);
        break;
    case Scoped_TEMPLATE: {
        r->target = ReadNameRef(reader);
        r->template_flags = ReadU32(reader);
        r->param_list = ReadNameRef(reader);
        r->signature = ReadNameRef(reader);
        r->origin = ReadNameRef(reader);
        const std::uint32_t count = ReadU32(reader);
        for (std::uint32_t i = 0; i < count; ++i) {
            tv_template_arg arg;
            arg.kind = reader.ReadByte();
            arg.arg_flags = ReadU16(reader);
            if (arg.kind == 1) {
                // Type codes in template arguments are four bytes in every version, so
                // ReadTypeIndex cannot be used and its refusal of index 99 is repeated here.
                const std::uint32_t code = ReadU32(reader);
                if (code == kTanRecord) throw TvFormatError("Type index out of range");
                arg.type = type_TAN{nullptr, code};
            } else {
                arg.ref = ReadNameRef(reader);
            }
            r->args.push_back(arg);
        }
        break;
    }
    case Scoped_EXPLICIT_SPECIALIZATION:
        r->target = ReadNameRef(reader);
        break;
    case Scoped_TEMPLATE_SIGNATURE: {
        r->target = ReadNameRef(reader);
        r->sig_word = ReadU32(reader);
        const std::uint32_t types = ReadU32(reader);
        for (std::uint32_t i = 0; i < types; ++i) r->sig_types.push_back(ReadTypeIndex(ctx, reader));
        const std::uint32_t pairs = ReadU32(reader);
        for (std::uint32_t i = 0; i < pairs; ++i) {
            // Read in a separate statement because the order in which function arguments are
            // evaluated is not fixed; the pair could otherwise come out swapped.
            const std::uint32_t first = ReadU32(reader);
            r->sig_pairs.emplace_back(first, ReadU32(reader));
        }
        break;
    }
    case Scoped_TEMPLATE_PARAMETER_LIST: {
        const std::uint32_t count = ReadU32(reader);
        for (std::uint32_t i = 0; i < count; ++i) {
            tv_template_param param;
            param.kind = reader.ReadByte();
            param.name = ReadNameRef(reader);
            if (param.kind == 2) {
                param.second = ReadNameRef(reader);
            } else {
                // Read for every kind but 2, so that the next parameter starts at the right byte.
                const std::uint32_t code = ReadU32(reader);
                if (code == kTanRecord) throw TvFormatError("Type index out of range");
                param.type = type_TAN{nullptr, code};
            }
            r->params.push_back(param);
        }
        break;
    }
    default:
        TvFatal("Unknown Scoped (1)");
    }
}

// Records the size of a basic type or of a pointer into a memory space. The caller receives both
// bytes unchanged in out, including the sign bit of plain char.
void read_size_type_record(type_module_ctx* ctx, record_reader& reader, std::uint8_t out[2]) {
    const std::uint8_t code = reader.ReadByte();
    const std::uint8_t byte = reader.ReadByte();
    out[0] = code;
    out[1] = byte;
    std::uint8_t size = byte;
    if (code == kBasicChar) {
        // For plain char the top bit of the size byte tells signedness and the lower seven hold
        // the size. Bit 0 of char_flags says that the record was seen and bit 1 copies the sign:
        // 0x81 gives flags 3 and size 1, 0x01 gives flags 1 and size 1.
        ctx->memory.char_flags = static_cast<std::uint8_t>(1 | ((byte >> 7) << 1));
        size = byte & 0x7F;
    }
    const std::uint8_t m = memory_index_of_subtag(code);
    // A pointer size may introduce a memory space that has no entry yet; it gets a made-up name
    // such as DATA3 or, for index 9, CODE1. A space that already has a name is left alone, so
    // details from a memory information record are not overwritten.
    if (m != 255 && !ctx->memory.spaces[m].name) {
        char name[16];
        if (m < 8) std::snprintf(name, sizeof name, "DATA%d", m);
        else if (m < 16) std::snprintf(name, sizeof name, "CODE%d", m - 8);
        else std::snprintf(name, sizeof name, "MEM%d", m);
        ctx->memory.spaces[m] = tv_memory_space{m, size, 0, 0, GeInternText(name)};
    }
    // The size table covers the basic codes and sub tags below 100; a larger code is kept
    // nowhere rather than written past the table.
    if (code < sizeof ctx->memory.sizes) ctx->memory.sizes[code] = size;
}

// The five bytes go both to the caller and to the module's memory information; a later record
// replaces an earlier one.
void read_def_ptr_types_record(type_module_ctx* ctx, record_reader& reader, std::uint8_t out[5]) {
    reader.ReadBytes(5, out);
    std::memcpy(ctx->memory.default_pointer, out, 5);
}

tv_memory_space read_mem_info_record(type_module_ctx* ctx, record_reader& reader) {
    reader.Skip(2);
    tv_memory_space space;
    space.index = reader.ReadByte();
    space.pointer_size = reader.ReadByte();
    space.index_type_code = reader.ReadByte();
    space.space_flags = ReadU32(reader);
    space.name = ReadInlineName(reader);
    // Every memory index but "none" has room: a compiler names its memories by its own numbers,
    // which the processor description shares (the SAM8's reach 40).
    if (space.index < kMemorySpaceCount) ctx->memory.spaces[space.index] = space;
    // A space with index 255 is not stored, but the caller still receives it as read.
    return space;
}

tv_attr_name_entry read_attr_name_record(type_module_ctx* ctx, record_reader& reader) {
    reader.Skip(2);
    tv_attr_name_entry entry;
    entry.row = reader.ReadByte();
    entry.column = reader.ReadByte();
    entry.name = ReadInlineName(reader);
    auto& rows = ctx->memory.attr_names;
    // The table grows on demand and its rows differ in length: row 3, column 2 in an empty table
    // makes four rows, of which only the last has cells, three of them. Gaps within a row are
    // null, so a lookup must check the row, the column and the pointer. A repeated position takes
    // the newer name.
    if (rows.size() <= entry.row) rows.resize(entry.row + 1u);
    if (rows[entry.row].size() <= entry.column) rows[entry.row].resize(entry.column + 1u, nullptr);
    rows[entry.row][entry.column] = entry.name;
    return entry;
}
