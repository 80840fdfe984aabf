#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ToolUtil/ssvalue/SsValue.h"
#include "debugger/kit/DkRecords.h"

namespace dbginfo { class PaType; }
class DeStorageLocation;

using DeByteBlock = std::vector<std::uint8_t>;

// What formatting a value may ask of the place it is shown in: target memory (false when it
// cannot be read) and the name of the function or variable at a location (empty for none).
struct DeFormatScope {
    std::function<bool(const DkLocationRecord& at, std::size_t count, std::uint8_t* out)> readMemory;
    std::function<std::string(const DkLocationRecord& at)> symbolAt;
    // The default form of a datum whose type has a display macro of its own; nothing otherwise.
    std::function<std::optional<std::string>(const class DeTargetDatum& datum)> oneLiner;
};

// A value of a C type of the debugged program: a scalar as a typed target value of the
// processor's type for it, an aggregate as its raw target bytes. A placeholder (kind none) is
// typed as int. Failures are sub-expression errors: the operator that asked adds the position.
class DeTargetDatum {
public:
    enum Kind : std::uint32_t { kNone = 0, kScalar = 1, kBytes = 2 };

    // The placeholder, typed as `intType`.
    explicit DeTargetDatum(const dbginfo::PaType& intType);
    DeTargetDatum(const dbginfo::PaType& type, const SsValue& value);
    DeTargetDatum(const dbginfo::PaType& type, DeByteBlock bytes);

    Kind GetKind() const { return kind_; }
    const SsValue& Value() const { return value_; }
    const DeByteBlock& Bytes() const { return bytes_; }
    const dbginfo::PaType& Type() const { return *type_; }

    std::uint64_t ByteSize() const;
    std::uint64_t AsUnsigned64() const;
    void FromUnsigned64(std::uint64_t value);
    bool IsTrue() const { return !value_.IsZero(); }
    // The target location a pointer value points to.
    DkLocationRecord ToLocation() const;

    // Unary codes 0 negate, 1 complement, 4 absolute value; binary codes 0 add to 10 cast as
    // the typed values number them. The result is a new datum.
    DeTargetDatum Unary(int code) const;
    DeTargetDatum Binary(int code, const DeTargetDatum& other) const;
    // This minus `other`, in the type the processor answers; `resultType` is its debug type.
    DeTargetDatum Difference(const DeTargetDatum& other, const dbginfo::PaType& resultType) const;
    // Operator codes 11 ==, 12 !=, 13 <, 14 <=, 15 >, 16 >=.
    bool Compare(int code, const DeTargetDatum& other) const;

    // Modes 0 default, 1 binary, 2 octal, 3 decimal, 4 hexadecimal, 5 character, 6 string,
    // 7 default; `verbose` adds radix prefixes and character codes.
    std::string Format(int mode, bool verbose, const DeFormatScope& scope = {}) const;

private:
    std::string FormatScalar(int mode, bool verbose, const DeFormatScope& scope) const;
    std::string Radix(int mode, bool verbose) const;
    std::string Pointer(int mode, bool verbose, const DeFormatScope& scope) const;

    Kind kind_;
    SsValue value_;
    DeByteBlock bytes_;
    const dbginfo::PaType* type_;
};

// The typed value of a literal of `type`; a number that does not fit is error 5.
DeTargetDatum DeTargetDatumFromText(const dbginfo::PaType& type, const char* literal);
// A pointer of `pointerType` to `location`: error 2 when the processor cannot point there.
DeTargetDatum DeTargetDatumFromPointerBytes(const dbginfo::PaType& pointerType, const DkLocationRecord& location);
// The value at a place in a macro variable's storage: error 10 when it cannot be read.
DeTargetDatum DeTargetDatumFromStorage(const DeStorageLocation& location);

// Text of at most 60 characters in double quotes; a longer text shows its first 60 and "...".
std::string DeQuotedText(const std::string& text);
