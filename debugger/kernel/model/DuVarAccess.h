#pragma once
#include <cstdint>
#include <string>

#include "debugger/kernel/model/DcLocation.h"
#include "debugger/kernel/model/DuContext.h"
#include "debugger/kernel/model/DuValue.h"

class DuSymbol;
namespace dbginfo { class PaType; }
struct DbTargetType;

// The read and write handle of one variable (or function or constant) in one context, or of a
// typed place at a location. The symbols read their values through it, so that the validity of
// the variable's state is checked in one place. Failures throw the sub-expression errors: 11 not
// writable, 12 no usable state or a failed typed read, 15 neither located nor bound to a symbol.
class DuVarAccess {
public:
    DuVarAccess(const DuSymbol& symbol, const DuContext& context);
    DuVarAccess(const DcLocation& location, const dbginfo::PaType* type, const DuContext& context);

    // A copy narrowed to a part of `type` at `offset` bytes into this access (bit-field data
    // kept), or to a member (bit-field data replaced).
    DuVarAccess Part(const dbginfo::PaType* type, std::uint32_t offset) const;
    DuVarAccess Member(const dbginfo::PaType* type, std::uint32_t offset, bool isBitfield, std::uint32_t bitOffset,
                       std::uint32_t bitWidth) const;

    void Read(DuValue& out) const;
    void Write(const DuValue& value) const;
    // `count` bytes from the start of the access: at its location when it is located, else of the
    // variable it stands for, from its part offset. Status 0 on success; a write also needs the
    // writable flag (error 11).
    std::int16_t ReadRaw(std::uint32_t count, std::uint8_t* buffer) const;
    std::int16_t WriteRaw(std::uint32_t count, const std::uint8_t* data) const;

    // The text the variable display shows: the characters of a located character array, "<array>"
    // for other arrays, "<void>", or the kernel's text of the value. Display kinds 1 to 6 read the
    // access's location as signed char, unsigned char, short, unsigned short, long or unsigned long
    // instead; other kinds keep the type.
    std::string ValueText(int displayKind = 0) const;

    // Longest text a character array shows.
    static constexpr std::uint32_t kMaxArrayText = 63;

    bool Readable() const { return readable_; }
    bool Writable() const { return writable_; }
    bool Located() const { return located_; }
    const DcLocation& Location() const { return location_; }
    const std::string& LocationText() const { return text_; }

private:
    void ReadWhole(DuValue& out) const;
    // The characters at the location up to the first zero, an unreadable byte or `limit` bytes.
    std::string CharactersAt(std::uint32_t limit) const;

    const dbginfo::PaType* type_ = nullptr;
    bool readable_ = false;
    bool writable_ = false;
    bool located_ = false;
    DcLocation location_;
    std::string text_;
    bool part_ = false;
    std::uint32_t partOffset_ = 0;
    DuContext context_;
    const DuSymbol* symbol_ = nullptr;
    bool isBitfield_ = false;
    std::uint32_t bitOffset_ = 0;
    std::uint32_t bitWidth_ = 0;
};

// The byte size of a type (0 without one or for a type without size).
std::uint64_t DuTypeSize(const dbginfo::PaType* type);
// The byte size of a variable's value: that of the target value type of a scalar type, else the
// type's size.
std::uint64_t DuValueSize(const dbginfo::PaType* type);
// The processor's type object for a type's value type; null for aggregates or when the kernel
// does not map types.
DbTargetType* DuTargetTypeOf(const dbginfo::PaType* type);
