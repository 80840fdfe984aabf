/*
 * Turns location byte code into text in one pass from front to back, listing branches without
 * following them. Dump takes an opcode and builds that operation's line from its operands, read
 * through an Operands cursor whose position and failure mark are shared by all the reads.
 * Operations without operands get their text from a table, the literal and register groups from
 * the distance to the group's first opcode, and the rest from a switch. A line goes out only when
 * its operands were complete, so a cut-off operation leaves no partial line behind.
 */
#include "ToolUtil/debuginfo/OgTavroLocationExpr.h"

#include <cstdio>
#include <optional>
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "ToolUtil/tavroformat/TvLeb.h"

namespace {

// Reads operands and stops the listing at the end of the bytes.
class Operands {
public:
    Operands(const std::uint8_t* begin, const std::uint8_t* end) : begin_(begin), at_(begin), end_(end) {}
    bool AtEnd() const { return at_ >= end_; }
    bool Failed() const { return failed_; }
    std::size_t Offset() const { return static_cast<std::size_t>(at_ - begin_); }

    // Takes the most significant byte first: 0x12 0x34 gives 0x1234. Bytes past the end count as 0
    // and set the failure mark, so the value means something only while Failed() is false.
    std::uint64_t Fixed(unsigned bytes) {
        std::uint64_t value = 0;
        for (unsigned i = 0; i < bytes; ++i)
            value = value << 8 | Byte();
        return value;
    }
    // Nothing clears the failure mark once it is set, so a caller may read several operands and
    // test Failed() once afterwards.
    std::uint8_t Byte() {
        if (at_ >= end_) {
            failed_ = true;
            return 0;
        }
        return *at_++;
    }
    // A number cut short by the end of the input reads as 0 and leaves the cursor failed.
    std::uint64_t Uleb() { return TvDecodeUleb([this] { return NextByte(); }).value_or(0); }
    std::int64_t Sleb() { return TvDecodeSleb([this] { return NextByte(); }).value_or(0); }

private:
    std::optional<std::uint8_t> NextByte() {
        // The test looks at the failure mark and not at the position, because reading the last
        // byte also moves the cursor to the end and that byte is still good.
        const std::uint8_t byte = Byte();
        if (failed_)
            return std::nullopt;
        return byte;
    }

    const std::uint8_t* begin_;
    const std::uint8_t* at_;
    const std::uint8_t* end_;
    bool failed_ = false;
};

std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Gives the decimal value with its 64-bit two's complement pattern, so -4 reads "-4
// (0xfffffffffffffffc)".
std::string Signed(std::int64_t value) {
    return std::to_string(value) + " (" + Hex(static_cast<std::uint64_t>(value)) + ")";
}

std::string TypeName(std::uint8_t code) {
    const char* name = OgSegmentConstants::AsmName(OgSegmentConstants::TypeOfKindCode(code));
    // A std::string must not be built from a null pointer, so a type without a name becomes empty
    // text.
    return name ? name : "";
}

// Indexed by opcode, so the position of an entry is its meaning. A null entry sends Dump on to the
// switch: 0x15 is null here because pick has an operand to read.
const char* const kPlain[0x30] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "deref", nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "dup", "drop", "over", nullptr, "swap", "rot",
    nullptr, "abs", "and", "div", "minus", "mod", "mul", "neg", "not", "or", "plus", nullptr,
    "shl", "shr", "shra", "xor", nullptr, "eq", "ge", "gt", "le", "lt", "ne", nullptr,
};

}  // namespace

void OgTavroLocationExpr::Dump(const std::uint8_t* begin, const std::uint8_t* end, std::ostream& out) {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    // The number of hex digits that holds every offset of this input, so that the column lines up:
    // 300 bytes give three digits, as in "0x00a: ".
    const int width = length < 256 ? 2 : length < 4096 ? 3 : length < 65536 ? 4 : 5;
    Operands in(begin, end);
    while (!in.AtEnd()) {
        char offset[24];
        std::snprintf(offset, sizeof offset, "0x%.*zx: ", width, in.Offset());
        const std::uint8_t op = in.Byte();
        std::string text;
        // The range test has to come first, since the table ends at 0x2F.
        if (op < 0x30 && kPlain[op] != nullptr) {
            text = kPlain[op];
        } else if (op >= 0x30 && op < 0x50) {
            text = "lit" + std::to_string(op - 0x30);
        } else if (op >= 0x50 && op < 0x70) {
            text = "reg" + std::to_string(op - 0x50);
        } else if (op >= 0x70 && op < 0x90) {
            // For example 0x74 0x7C lists as "breg4 -4".
            text = "breg" + std::to_string(op - 0x70) + " " + std::to_string(in.Sleb());
        } else {
            switch (op) {
            case 0x03: text = "addr " + Hex(in.Fixed(4)); break;
            case 0x08: text = "const1u " + Hex(in.Fixed(1)); break;
            case 0x0A: text = "const2u " + Hex(in.Fixed(2)); break;
            case 0x0C: text = "const4u " + Hex(in.Fixed(4)); break;
            case 0x10: text = "constu " + Hex(in.Uleb()); break;
            // The narrowing cast brings back the sign that Fixed drops: byte 0xFC is read as 252
            // and becomes -4.
            case 0x09: text = "const1s " + Signed(static_cast<std::int8_t>(in.Fixed(1))); break;
            case 0x0B: text = "const2s " + Signed(static_cast<std::int16_t>(in.Fixed(2))); break;
            case 0x0D: text = "const4s " + Signed(static_cast<std::int32_t>(in.Fixed(4))); break;
            case 0x11: text = "consts " + Signed(in.Sleb()); break;
            case 0x15: text = "pick " + Hex(in.Byte()); break;
            case 0x18: text = "xderef " + TypeName(in.Byte()); break;
            case 0x23: text = "plus_uconst " + Hex(in.Uleb()); break;
            case 0x28:
            case 0x2F: {
                // The displacement counts from the byte after the operand, so it must be read
                // before Offset() is taken. A bra at offset 0 with displacement 4 ends at offset 3
                // and shows target 0x7; a negative displacement works through unsigned
                // wrap-around.
                const auto displacement = static_cast<std::int16_t>(in.Fixed(2));
                text = std::string(op == 0x28 ? "bra " : "skip ") + Signed(displacement) + " [-> " +
                       Hex(in.Offset() + static_cast<std::size_t>(displacement)) + "]";
                break;
            }
            case 0x90: text = "regx " + Hex(in.Uleb()); break;
            case 0x91: text = "fbreg " + std::to_string(in.Sleb()); break;
            case 0x92: {
                // Read in a statement of its own because the operands of + may be evaluated in
                // either order, which could swap the two numbers.
                const std::uint64_t number = in.Uleb();
                text = "bregx " + Hex(number) + " " + std::to_string(in.Sleb());
                break;
            }
            case 0x93: text = "piece " + Hex(in.Uleb()); break;
            case 0x94: text = "deref_size " + Hex(in.Byte()); break;
            case 0x95: {
                // The size byte comes before the memory type byte, the order in which the writer
                // of this byte code puts them.
                const std::uint8_t size = in.Byte();
                text = "xderef_size " + Hex(size) + ", " + TypeName(in.Byte());
                break;
            }
            case 0x96: text = "nop"; break;
            case 0xE0: text = "NORVIK_frame " + Hex(in.Uleb()); break;
            default:
                GeInternalError(("OgTavroLocationExpr::Dump - Unknown operation: " + std::to_string(op)).c_str());
                return;
            }
        }
        if (in.Failed())
            return;
        out << offset << text << "\n";
    }
}
