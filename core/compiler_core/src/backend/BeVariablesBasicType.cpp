/*
 * Turns the basic values of an initializer into assembler data lines of one segment part. The
 * typed methods, such as Integer, Float and Address, find the size and number base and pass
 * through WriteValue to OutputLines, which splits the value into pieces that the target has
 * directives for. AddOperand collects pieces with the same directive into a pending line, which
 * Flush hands to the part with its byte count. Strings and byte lists skip the pending line and so
 * flush it first to keep the order. A caller must finish with Flush or End, or the last line is
 * lost.
 */
#include "core/compiler_core/src/backend/BeVariablesBasicType.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/backend/BeVariablesTargetDependent.h"
#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"

using quillc::PaSymbol;
using quillc::PaType;

namespace {

// Limit for packing operands into one line: a line with several operands stays below it, while a
// single long operand may exceed it.
constexpr std::size_t kLineLimit = 80;
// Strings longer than this, or holding a zero before their end, are written as byte lists.
constexpr std::uint64_t kLongestQuotedString = 50;
// Used both for the runs of zeros and for the lines of a byte list.
constexpr std::uint64_t kBytesPerLine = 8;

// A type that is not a data type gives 0, which OutputLines rejects.
std::uint32_t ByteSize(const PaType& type) {
    const quillc::PaDataType* data = type.AsDataType();
    return data != nullptr ? static_cast<std::uint32_t>(data->Size()) : 0;
}

// The bytes an integer of the type's bit width takes.
std::uint32_t IntegerSize(const PaType& type) {
    // Rounds the bit width up to whole bytes: 1 to 8 bits take 1 byte, 9 take 2, 24 take 3. A
    // width of 0 is kept apart because bits - 1 would wrap around.
    const quillc::PaScalarType* scalar = type.AsScalarType();
    const unsigned bits = scalar != nullptr ? scalar->BitCount() : 8 * ByteSize(type);
    return bits == 0 ? 0 : (bits - 1) / 8 + 1;
}

// Keeps the lowest bytes of a word: for 2 bytes the mask is FFFF hexadecimal. From 4 bytes on the
// value passes unchanged, since shifting a 32-bit number by 32 is undefined.
std::uint32_t Mask(std::uint32_t value, std::uint32_t bytes) {
    return bytes >= 4 ? value : value & ((std::uint32_t{1} << (8 * bytes)) - 1);
}

std::string QuotedText(const char* characters, std::uint64_t count) {
    std::string text = "\"";
    for (std::uint64_t i = 0; i < count; ++i) {
        // Taken as unsigned so that characters from 80 hexadecimal up neither reach isprint as
        // negative numbers nor print as long octal values.
        const auto c = static_cast<unsigned char>(characters[i]);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c < 0x80 && std::isprint(c)) {
            text += static_cast<char>(c);
        } else {
            // Room for the backslash, three digits and the closing zero. The digits are always
            // three, as in \012 for the value 10, so the end of the escape does not depend on the
            // character that follows.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            text += octal;
        }
    }
    return text + "\"";
}

}  // namespace

// The output, the target and the part are held by reference and must outlive the emitter.
BeVariablesBasicType::BeVariablesBasicType(OgOutput& output, std::string linePrefix, bool lowFirst,
                                           const BeVariablesTargetDependent& target, OgSegmentPart& part,
                                           bool combine)
    : output_(output), linePrefix_(std::move(linePrefix)), lowFirst_(lowFirst), target_(target), part_(part),
      combine_(combine) {}

bool BeVariablesBasicType::End() {
    Flush();
    return true;
}

std::string BeVariablesBasicType::NumberText(std::uint64_t value, bool hexadecimal) {
    // Large enough for the longest results: 20 decimal digits, or a leading 0, 16 hexadecimal
    // digits and the H, each with its closing zero.
    char text[24];
    if (!hexadecimal) {
        std::snprintf(text, sizeof text, "%" PRIu64, value);
        return text;
    }
    // The assembler reads a number that begins with a letter as a name: a leading 0 keeps
    // hexadecimal A to F numbers numbers.
    std::snprintf(text, sizeof text, "0%" PRIX64 "H", value);
    // The 0 is always written and then skipped if a digit follows it: 18 gives 012H and returns
    // 12H, while 255 keeps 0FFH.
    return std::isdigit(static_cast<unsigned char>(text[1])) ? text + 1 : text;
}

// An empty label means a plain number. With a label the value is an offset, left out when it is 0.
std::string BeVariablesBasicType::OperandText(const std::string& labelText, std::uint64_t value, bool hexadecimal) {
    if (labelText.empty())
        return NumberText(value, hexadecimal);
    return value == 0 ? labelText : labelText + " + " + NumberText(value, hexadecimal);
}

// Below 10 the decimal and hexadecimal forms agree, so the bare digit will do; 10 becomes 0AH and
// 16 becomes 10H.
std::string BeVariablesBasicType::ByteText(std::uint8_t byte) {
    return byte < 10 ? std::string(1, static_cast<char>('0' + byte)) : NumberText(byte, true);
}

// A null symbol gives the empty text that OperandText takes as "no label".
std::string BeVariablesBasicType::LabelText(const PaSymbol* symbol) {
    return symbol != nullptr ? output_.SymbolLabel(*symbol)->AsmName() : std::string();
}

void BeVariablesBasicType::Flush() {
    // An empty directive marks that no line is pending, so repeated calls write nothing more.
    if (pendingDirective_.empty())
        return;
    part_.AddLine(linePrefix_ + pendingDirective_ + " " + pendingOperands_, static_cast<std::uint32_t>(pendingBytes_));
    pendingDirective_.clear();
    pendingOperands_.clear();
    pendingBytes_ = 0;
}

// Joins the two 32-bit halves into one number; OutputLines passes 0 for the high half because it
// splits longer values itself.
void BeVariablesBasicType::AddItem(std::uint32_t bytes, const char* directive, const std::string& labelText,
                                   std::uint32_t low, std::uint32_t high, bool hexadecimal) {
    AddOperand(bytes, directive, OperandText(labelText, (std::uint64_t{high} << 32) | low, hexadecimal));
}

void BeVariablesBasicType::AddOperand(std::uint64_t bytes, const char* directive, const std::string& operand) {
    const std::string name = directive != nullptr ? directive : "";
    // The 3 counts the space after the directive and the comma and space before the new operand.
    // With a prefix of 8 and a directive of 2 characters, 65 pending characters and an operand of
    // 1 make 79 and still fit; 66 make 80 and start a new line.
    if (name != pendingDirective_ ||
        pendingOperands_.size() + operand.size() + name.size() + linePrefix_.size() + 3 >= kLineLimit) {
        Flush();
        pendingDirective_ = name;
    } else {
        pendingOperands_ += ", ";
    }
    pendingOperands_ += operand;
    pendingBytes_ += bytes;
    // Without combining, each operand is written at once on a line of its own.
    if (!combine_)
        Flush();
}

void BeVariablesBasicType::OutputLines(std::uint32_t size, const PaSymbol* symbol, std::uint32_t low,
                                       std::uint32_t high, bool hexadecimal) {
    // Size 0 comes from types without a size; nothing is written for it.
    if (size < 1 || size > 8) {
        MsConsole::Instance().InternalError("BeVariablesBasicType - OutputLines", "Funny size");
        MsConsole::Instance().InternalError("BeVariablesBasicType - OutputLines", "Unsupported size");
        return;
    }
    // Drops sign bits beyond the size: -1 in 2 bytes arrives as FFFFFFFF and is written as FFFF.
    // The high word matters only for sizes above 4, where it holds the remaining size - 4 bytes.
    low = Mask(low, size);
    high = size > 4 ? Mask(high, size - 4) : 0;
    const std::string label = LabelText(symbol);
    switch (size) {
    case 1: AddItem(1, target_.Directive8(), label, low, 0, hexadecimal); return;
    case 2: AddItem(2, target_.Directive16(), label, low, 0, hexadecimal); return;
    case 4: AddItem(4, target_.Directive32(), label, low, 0, hexadecimal); return;
    case 3:
        // A label cannot be split into two items, so a 3-byte address needs the 24-bit directive.
        // A plain number can: 123456 hexadecimal becomes 3456H and then 12H with the low part
        // first, or 12H and then 3456H otherwise.
        if (target_.Directive24() != nullptr) {
            AddItem(3, target_.Directive24(), label, low, 0, hexadecimal);
        } else if (symbol != nullptr) {
            MsConsole::Instance().InternalError("BeVariablesBasicType::OutputLines",
                                                "3 byte label + offset not supported");
        } else if (lowFirst_) {
            AddItem(2, target_.Directive16(), label, low & 0xFFFF, 0, hexadecimal);
            AddItem(1, target_.Directive8(), label, low >> 16, 0, hexadecimal);
        } else {
            AddItem(1, target_.Directive8(), label, low >> 16, 0, hexadecimal);
            AddItem(2, target_.Directive16(), label, low & 0xFFFF, 0, hexadecimal);
        }
        return;
    default:
        if (symbol != nullptr) {
            MsConsole::Instance().InternalError("BeVariablesBasicType::OutputLines",
                                                "5/6/7/8 byte label + offset not supported");
        } else if (lowFirst_) {
            // The low word is one 32-bit item, and the remaining 1 to 4 bytes go through this
            // method again with the high word as their value. Size 7 thus gives 4 bytes and then
            // 3, which may be split once more; the byte order decides which group comes first.
            AddItem(4, target_.Directive32(), label, low, 0, hexadecimal);
            OutputLines(size - 4, nullptr, high, 0, hexadecimal);
        } else {
            OutputLines(size - 4, nullptr, high, 0, hexadecimal);
            AddItem(4, target_.Directive32(), label, low, 0, hexadecimal);
        }
        return;
    }
}

void BeVariablesBasicType::WriteValue(std::uint32_t size, const PaSymbol* symbol, const SsValue& value,
                                      bool hexadecimal) {
    SsWord low = 0;
    SsWord high = 0;
    value.ToValue(&low, 0);
    // The second word is read only when the size reaches into it; otherwise it stays 0.
    if (size > 4)
        value.ToValue(&high, 1);
    OutputLines(size, symbol, low, high, hexadecimal);
}

void BeVariablesBasicType::Zero(std::uint64_t count) {
    if (const char* fill = target_.ZeroDirective()) {
        // With a fill directive the operand is the count itself, in decimal, and not a list of
        // zeros.
        AddOperand(count, fill, NumberText(count, false));
        return;
    }
    // Runs of eight zeros, then the rest, packed into lines as any other item.
    while (count != 0) {
        // A count of 20 gives runs of 8, 8 and 4. Each run is one operand for AddOperand, so a
        // line never breaks inside it.
        const std::uint64_t run = count < kBytesPerLine ? count : kBytesPerLine;
        std::string zeros = "0";
        for (std::uint64_t i = 1; i < run; ++i)
            zeros += ", 0";
        AddOperand(run, target_.Directive8(), zeros);
        count -= run;
    }
}

void BeVariablesBasicType::Bytes(std::uint64_t length, const std::uint8_t* data, const char* directive) {
    // The lines below go straight to the part, so pending items must be written before them to
    // keep their place.
    Flush();
    for (std::uint64_t start = 0; start < length; start += kBytesPerLine) {
        const std::uint64_t count = length - start < kBytesPerLine ? length - start : kBytesPerLine;
        std::string list;
        for (std::uint64_t i = 0; i < count; ++i)
            list += (i == 0 ? "" : ", ") + ByteText(data[start + i]);
        part_.AddLine(linePrefix_ + directive + " " + list, static_cast<std::uint32_t>(count));
    }
}

void BeVariablesBasicType::String(std::uint64_t length, const char* characters, std::uint16_t characterBits) {
    Flush();
    // Must come before the test of the last character, which would otherwise be read at length - 1
    // with a length of 0.
    if (length == 0)
        return;
    // The length includes the terminating zero, so at most 49 characters are quoted. The loop
    // looks at all but the last character, because a zero among them rules out the quoted form.
    bool quoted = characterBits == 8 && length <= kLongestQuotedString && characters[length - 1] == '\0';
    for (std::uint64_t i = 0; quoted && i + 1 < length; ++i)
        quoted = characters[i] != '\0';
    // The assembler writes a quoted string's characters only: its terminating zero is an item
    // of its own.
    if (quoted) {
        // The line counts the full length, since the zero after the quoted text is one of the
        // string's bytes.
        part_.AddLine(linePrefix_ + target_.StringDirective() + " " + QuotedText(characters, length - 1) + ", 0",
                      static_cast<std::uint32_t>(length));
        return;
    }
    const char* directive = characterBits == 8    ? target_.Directive8()
                            : characterBits == 16 ? target_.Directive16()
                            : characterBits == 24 ? target_.Directive24()
                            : characterBits == 32 ? target_.Directive32()
                                                  : nullptr;
    if (directive == nullptr) {
        MsConsole::Instance().InternalError("BeVariablesBasicType - unexpected char size", "");
        directive = "";
    }
    Bytes(length, reinterpret_cast<const std::uint8_t*>(characters), directive);
}

void BeVariablesBasicType::WideString(std::uint64_t length, const char* characters, std::uint16_t bytesPerCharacter,
                                      std::uint16_t wideSize) {
    // The front end keeps each wide character in bytesPerCharacter bytes, the lowest first: each
    // becomes a value of the wide character's size in the target's byte order.
    Flush();
    std::vector<std::uint8_t> bytes;
    // The length counts characters, so this is the step from one to the next; a width of 0 is
    // taken as 1.
    const std::uint16_t stored = bytesPerCharacter == 0 ? 1 : bytesPerCharacter;
    for (std::uint64_t i = 0; i < length; ++i) {
        const char* character = characters + i * stored;
        const auto byteOf = [&](std::uint16_t b) {
            // Bytes beyond the stored width are zero: 41 hexadecimal stored in 1 byte becomes 41
            // 00 in a 2-byte wide character with the low byte first, and 00 41 otherwise. If the
            // wide size is smaller than the stored width, the highest stored bytes are left out.
            return b < stored ? static_cast<std::uint8_t>(character[b]) : std::uint8_t{0};
        };
        for (std::uint16_t b = 0; b < wideSize; ++b)
            bytes.push_back(byteOf(lowFirst_ ? b : static_cast<std::uint16_t>(wideSize - 1 - b)));
    }
    Bytes(bytes.size(), bytes.data(), target_.Directive8());
}

// The size follows the integer type and not the pointer, and an offset to the label is written in
// decimal, as for Integer.
void BeVariablesBasicType::AddressAsInteger(const PaType& integerType, int, const PaSymbol* symbol,
                                            const SsValue& value) {
    WriteValue(IntegerSize(integerType), symbol, value, false);
}

void BeVariablesBasicType::Integer(const PaType& integerType, const SsValue& value) {
    WriteValue(IntegerSize(integerType), nullptr, value, false);
}

// The value is written as its bit pattern, in hexadecimal, with the size of the type; FixedPoint
// does the same.
void BeVariablesBasicType::Float(const PaType& floatType, const SsValue& value) {
    WriteValue(ByteSize(floatType), nullptr, value, true);
}

void BeVariablesBasicType::FixedPoint(const PaType& fixedPointType, const SsValue& value) {
    WriteValue(ByteSize(fixedPointType), nullptr, value, true);
}

// The only pointer form that carries a symbol. The size of the pointer type decides whether a
// label can be written: 1, 2 and 4 bytes work, 3 only with a 24-bit directive, and more are
// refused.
void BeVariablesBasicType::Address(const PaType& pointerType, int, const PaSymbol* symbol, const SsValue& value) {
    WriteValue(ByteSize(pointerType), symbol, value, true);
}

// Passes no symbol, so unlike Address it may be split into several items at any size from 1 to 8
// bytes.
void BeVariablesBasicType::IntegerAsPointer(const PaType& pointerType, const SsValue& value) {
    WriteValue(ByteSize(pointerType), nullptr, value, true);
}
