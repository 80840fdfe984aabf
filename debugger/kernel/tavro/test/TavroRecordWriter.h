/*
 * Builds a byte stream of debug records for tests, one call per record. Each public method either
 * assembles a body and passes it to one of two private framing helpers, or writes a short target
 * description straight to the buffer. The caller chooses all type indexes and name references, and
 * nothing checks them, so a test can write records in whatever order or state it needs. The
 * version given at construction settles how type numbers are encoded throughout the stream.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvPut.h"

// A small writer of the object format's debug records for the reader's tests, written from the
// format's description of what the compiler writes (record framing, names block entries, type
// records, memory descriptions, basic-type sizes), not from the reader. Each call appends one
// complete record, tag first.
class TavroRecordWriter {
public:
    // From version 10 on, type numbers use the encoding that TvPutNumber selects for 1, before
    // that the one for 0. Name references are written as 32-bit values in both cases.
    explicit TavroRecordWriter(int version = 10) : leb_(version >= 10 ? 1 : 0) {}

    // A reference to the growing buffer, so later calls change what it shows.
    const TvBuffer& Bytes() const { return bytes_; }

    // Names block entries (tag 205).
    void PlainName(const std::string& text, std::uint32_t parent = 0xFFFFFFFF) {
        // For the text "ab" the body is 4 bytes of length, 2 of text and 4 of parent, 10 in all,
        // and the frame then records 11 because it counts the kind byte.
        TvBuffer body;
        TvPut32(static_cast<std::uint32_t>(text.size()), body);
        body.insert(body.end(), text.begin(), text.end());
        TvPut32(parent, body);
        Name(1, body);
    }
    void TypedName(std::uint32_t name, std::uint32_t type) {
        TvBuffer body;
        TvPut32(name, body);
        TvPutNumber(type, leb_, body);
        Name(2, body);
    }
    void BlockName(std::uint32_t parent, std::uint32_t number) {
        TvBuffer body;
        TvPut32(parent, body);
        TvPut32(number, body);
        Name(3, body);
    }
    // Frames a body supplied by the test, with a correct length, so unknown kinds or malformed
    // contents can be written.
    void RawName(std::uint8_t kind, const TvBuffer& body) { Name(kind, body); }

    // Type records (tag 74).
    void Pointer(std::uint32_t index, std::uint32_t target, bool reference = false) {
        TvBuffer body;
        TvPutNumber(target, leb_, body);
        Type(index, reference ? 53 : 15, body);
    }
    // Size and count are written as given; neither is computed from the other.
    void Array(std::uint32_t index, std::uint32_t element, std::uint32_t size, std::uint32_t count) {
        TvBuffer body;
        TvPutNumber(element, leb_, body);
        TvPut32(size, body);
        TvPut32(count, body);
        Type(index, 41, body);
    }
    // The function switch changes only the record kind; the layout of the body is the same for
    // both.
    void Qualified(std::uint32_t index, bool function, std::uint8_t memory, std::uint32_t base,
                   std::uint32_t flags, const std::vector<std::uint8_t>& bits = {}) {
        TvBuffer body;
        TvPutByte(memory, body);
        TvPutNumber(base, leb_, body);
        TvPut32(flags, body);
        TvPutBitVector(bits, body);
        Type(index, function ? 43 : 42, body);
    }
    void PointerToMember(std::uint32_t index, std::uint32_t classType, std::uint32_t member, std::uint32_t lowered) {
        TvBuffer body;
        TvPutNumber(classType, leb_, body);
        TvPutNumber(member, leb_, body);
        TvPutNumber(lowered, leb_, body);
        Type(index, 50, body);
    }
    void Typedef(std::uint32_t index, std::uint32_t named, std::uint32_t name) {
        TvBuffer body;
        TvPutNumber(named, leb_, body);
        TvPut32(name, body);
        Type(index, 49, body);
    }
    void Bitfield(std::uint32_t index, std::uint8_t width, std::uint8_t offset, std::uint32_t declared) {
        TvBuffer body;
        TvPutByte(width, body);
        TvPutByte(offset, body);
        TvPutNumber(declared, leb_, body);
        Type(index, 19, body);
    }
    // The parameter count takes a single byte, so a list may hold at most 255 entries.
    void Function(std::uint32_t index, std::uint32_t result, std::uint8_t flags, const std::vector<std::uint32_t>& params) {
        TvBuffer body;
        TvPutNumber(result, leb_, body);
        TvPutByte(flags, body);
        TvPutByte(static_cast<std::uint32_t>(params.size()), body);
        for (std::uint32_t p : params) TvPutNumber(p, leb_, body);
        Type(index, 20, body);
    }
    // Serves both enumeration forms: EnumInline writes the name text and ignores nameIndex, Enum
    // does the opposite.
    struct Enumerator {
        std::string name;  // inline form
        std::uint32_t nameIndex;
        std::uint32_t value;
    };
    void EnumInline(std::uint32_t index, std::uint32_t underlying, const std::string& tag,
                    const std::vector<Enumerator>& values) {
        TvBuffer body;
        TvPutNumber(underlying, leb_, body);
        TvPutString8(tag, body);
        TvPut32(static_cast<std::uint32_t>(values.size()), body);
        for (const Enumerator& e : values) {
            TvPutString8(e.name, body);
            TvPut32(e.value, body);
        }
        Type(index, 44, body);
    }
    // Differs from EnumInline in that the tag and the enumerators are references to names block
    // entries, not text within the record.
    void Enum(std::uint32_t index, std::uint32_t underlying, std::uint32_t name, const std::vector<Enumerator>& values) {
        TvBuffer body;
        TvPutNumber(underlying, leb_, body);
        TvPut32(name, body);
        TvPut32(static_cast<std::uint32_t>(values.size()), body);
        for (const Enumerator& e : values) {
            TvPut32(e.nameIndex, body);
            TvPut32(e.value, body);
        }
        Type(index, 51, body);
    }
    // Shared by both structure forms, each of which reads only some of the fields: StructInline
    // uses name and ignores nameIndex and kind, while Struct ignores name.
    struct Member {
        std::uint32_t offset;
        std::string name;      // inline form
        std::uint32_t nameIndex;
        std::uint32_t type;
        std::uint32_t kind;    // access and role
    };
    void StructInline(std::uint32_t index, bool isUnion, const std::string& tag, std::uint32_t size,
                      const std::vector<Member>& members) {
        TvBuffer body;
        TvPutString8(tag, body);
        TvPut32(size, body);
        // The member count is 16 bits wide here but 32 bits in Struct.
        TvPut16(static_cast<std::uint32_t>(members.size()), body);
        for (const Member& m : members) {
            // Members of an inline union carry no offset, so the value in Member is ignored for
            // them.
            if (!isUnion) TvPut32(m.offset, body);
            TvPutString8(m.name, body);
            TvPutNumber(m.type, leb_, body);
        }
        Type(index, isUnion ? 18 : 17, body);
    }
    // Offsets are written for every member, and there is a single record kind, so what sort of
    // aggregate it is must be expressed through the kind argument.
    void Struct(std::uint32_t index, std::uint32_t name, std::uint32_t kind, std::uint32_t size,
                const std::vector<Member>& members) {
        TvBuffer body;
        TvPut32(name, body);
        TvPut32(kind, body);
        TvPut32(size, body);
        TvPut32(static_cast<std::uint32_t>(members.size()), body);
        for (const Member& m : members) {
            TvPut32(m.offset, body);
            TvPut32(m.nameIndex, body);
            TvPutNumber(m.type, leb_, body);
            TvPut32(m.kind, body);
        }
        Type(index, 52, body);
    }
    // The record has no length field, so a body that is too short or too long for its kind shifts
    // the reading of whatever follows.
    void RawType(std::uint32_t index, std::uint8_t kind, const TvBuffer& body) { Type(index, kind, body); }

    // Target descriptions.
    void BasicTypeSize(std::uint8_t code, std::uint8_t size) {
        TvPutByte(79, bytes_);
        TvPutByte(code, bytes_);
        TvPutByte(size, bytes_);
    }
    // Taking the array by reference fixes its length at five when the test is compiled.
    void TargetCounts(const std::uint8_t (&bytes)[5]) {
        TvPutByte(193, bytes_);
        for (std::uint8_t b : bytes) TvPutByte(b, bytes_);
    }
    void MemoryAttribute(std::uint8_t number, std::uint8_t pointerSize, std::uint8_t indexType, std::uint32_t flags,
                         const std::string& keyword) {
        TvPutByte(198, bytes_);
        // The 8 bytes beside the keyword are three single bytes, 4 bytes of flags and the
        // keyword's length byte. The keyword "abc" gives 11.
        TvPut16(static_cast<std::uint32_t>(keyword.size()) + 8, bytes_);
        TvPutByte(number, bytes_);
        TvPutByte(pointerSize, bytes_);
        TvPutByte(indexType, bytes_);
        TvPut32(flags, bytes_);
        TvPutString8(keyword, bytes_);
    }
    void MemoryKeyword(std::uint8_t group, std::uint8_t number, const std::string& keyword) {
        TvPutByte(211, bytes_);
        // Here 3 bytes are added, for the group, the number and the keyword's length byte, so
        // "abc" gives 6.
        TvPut16(static_cast<std::uint32_t>(keyword.size()) + 3, bytes_);
        TvPutByte(group, bytes_);
        TvPutByte(number, bytes_);
        TvPutString8(keyword, bytes_);
    }

private:
    // The length covers the kind byte and the body, but not the tag or the length field itself.
    void Name(std::uint8_t kind, const TvBuffer& body) {
        TvPutByte(205, bytes_);
        TvPut32(static_cast<std::uint32_t>(body.size()) + 1, bytes_);
        TvPutByte(kind, bytes_);
        bytes_.insert(bytes_.end(), body.begin(), body.end());
    }
    // Unlike names block entries, type records are framed without a length: tag, index, kind, then
    // the body. The index uses the same version-dependent encoding as the type numbers within the
    // body.
    void Type(std::uint32_t index, std::uint8_t kind, const TvBuffer& body) {
        TvPutByte(74, bytes_);
        TvPutNumber(index, leb_, bytes_);
        TvPutByte(kind, bytes_);
        bytes_.insert(bytes_.end(), body.begin(), body.end());
    }

    std::uint8_t leb_;
    TvBuffer bytes_;
};
