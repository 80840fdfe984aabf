/*
 * Turns target bytes into listing lines: symbol labels, an address column, a bytes column, then
 * the mnemonic with its operands, or DC lines when the layout asks for data units.
 * DisassembleRange reads the target, lets InstructionText run the decoder over the bytes that
 * could be read, and has Prefix build the columns in front of the text. Classify takes the same
 * decoding route but only reports whether the instruction is a call. The engine is shared state,
 * pointed at a local fetch record for the length of one decode, so one object can't serve two
 * decodes at once.
 */
#include "debugger/procdesc/TdDisassembler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t kMaxInstruction = 4;
constexpr std::uint32_t kDataChunk = 256;
constexpr const char* kUnreadable = "---";
constexpr const char* kIllegal = "Illegal instruction";

const char* const kConditionNames[16] = {"F", "LT", "LE", "ULE", "OV", "MI", "Z", "C",
                                         "T", "GE", "GT", "UGT", "NOV", "PL", "NZ", "NC"};

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Upper-case hex digits of the value, at least `digits` of them with leading zeros (the address
// and bytes columns of every line: printf's parsing of the format cost more than the line's text).
void AppendHex(std::string& out, std::uint64_t value, int digits) {
    // Sixteen digits hold a full 64-bit value. The do loop yields one digit even for 0, so 0 with
    // four digits becomes 0000.
    char buffer[16];
    int n = 0;
    do {
        buffer[n++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0 && n < 16);
    for (int i = n; i < digits; ++i) out += '0';
    while (n > 0) out += buffer[--n];
}

// 0xC0 to 0xCF name the working registers, with the number in the low four bits: 0xC5 prints as
// R5, 0xD8 stays a plain register address.
bool IsWorkingRegister(std::int32_t value) { return (value & 0xF0) == 0xC0; }

// The fetch callback of the disassembler's engine: the bytes that could be read, no further.
struct FetchState {
    std::uint32_t readable = 0;
    bool missed = false;
};

int FetchReadable(CPU_engine& engine, std::uint32_t address, std::uint8_t* out) {
    auto& state = *static_cast<FetchState*>(engine.User());
    // Refusing here keeps the decoder from taking the zero fill behind the readable bytes as code.
    // The missed flag lets the callers tell an instruction that was cut short from one that is
    // illegal.
    if (engine.FetchPosition() >= state.readable) {
        state.missed = true;
        return 1;
    }
    return CPU_fetch_byte(engine, address, out);
}

}  // namespace

// Kinds 5 to 8 are fixed-width and come first, so neither small values nor `forced` change them:
// kind 5 prints 0 as 0x00. The other kinds shorten 0, -1 and 1 to 15 to plain decimal: kind 2
// prints 10 as 10, or as 0x0A when forced.
std::string TdNumberText(std::int32_t formatKind, std::int64_t value, bool forced) {
    const auto v = static_cast<std::uint64_t>(value);
    switch (formatKind) {
    case 5: return Format("0x%.2X", static_cast<unsigned>(v & 0xFF));
    case 6: return Format("0x%.4X", static_cast<unsigned>(v & 0xFFFF));
    case 7: return Format("0x%.6X", static_cast<unsigned>(v & 0xFFFFFF));
    case 8: return Format("0x%.8X", static_cast<unsigned>(v & 0xFFFFFFFF));
    default: break;
    }
    if (value == 0) return "0";
    if (!forced && value == -1) return "-1";
    if (!forced && value >= 1 && value <= 15) return std::to_string(value);
    switch (formatKind) {
    case 1: return std::to_string(static_cast<std::int32_t>(value));
    case 2: return Format("0x%.2X", static_cast<unsigned>(v & 0xFF));
    case 3: return Format("0x%-X", static_cast<unsigned>(v & 0xFFFF));
    case 4: return Format("0x%-X", static_cast<unsigned>(v & 0xFFFFFFFF));
    default: return Format("0x%llX", static_cast<unsigned long long>(v));
    }
}

TdDisassembler::TdDisassembler(TdDisassemblyTarget& target) : target_(target), engine_(CPU_CORE_SAM8XRC) {}

// The first symbol in the target's order wins and loses a leading _A_; the loop body returns at
// once, so hex is reached only when the address has no symbol.
std::string TdDisassembler::CodeAddressText(std::uint64_t address) {
    for (const std::string& name : target_.SymbolsAt(kCodeZone, address))
        return name.compare(0, 3, "_A_") == 0 ? name.substr(3) : name;
    return Format("0x%llX", static_cast<unsigned long long>(address));
}

bool TdDisassembler::OperandText(const CPU_operand& o, std::string& text) {
    const std::int32_t v = o.value;
    switch (o.kind) {
    case CPU_KIND_IM:
        if (o.sizeClass == CPU_SIZE_BYTE) text = "#" + Format("0x%.2X", v & 0xFF);
        else if (o.sizeClass == CPU_SIZE_WORD) text = "#" + Format("0x%.4X", v & 0xFFFF);
        else text = "#" + TdNumberText(0, v, false);
        return true;
    case CPU_KIND_CC: text = kConditionNames[v & 0x0F]; return true;
    case CPU_KIND_BIT:
        if (o.value2 == 8) {
            CPU_operand reg = o;
            reg.kind = CPU_KIND_R;
            return OperandText(reg, text);
        }
        // A hex number that would start with a letter gets a leading 0: bit 3 of 0xD8 prints as
        // 0D8H.3, of 0x45 as 45H.3.
        if (IsWorkingRegister(v)) text = Format("R%ld.%1X", static_cast<long>(v & 0x0F), o.value2);
        else if (v >= 0xA0) text = Format("0%02lXH.%1X", static_cast<long>(v), o.value2);
        else text = Format("%02lXH.%1X", static_cast<long>(v), o.value2);
        return true;
    case CPU_KIND_R: text = IsWorkingRegister(v) ? Format("R%ld", static_cast<long>(v & 0x0F)) : Format("0x%.2X", v); return true;
    case CPU_KIND_IR: text = IsWorkingRegister(v) ? Format("@R%ld", static_cast<long>(v & 0x0F)) : "@" + Format("0x%.2X", v); return true;
    case CPU_KIND_WR: text = Format("R%ld", static_cast<long>(v & 0x0F)); return true;
    case CPU_KIND_IWR: text = Format("@R%ld", static_cast<long>(v & 0x0F)); return true;
    case CPU_KIND_RR: text = IsWorkingRegister(v) ? Format("RR%ld", static_cast<long>(v & 0x0E)) : Format("0x%.2X", v); return true;
    case CPU_KIND_IRR: text = IsWorkingRegister(v) ? Format("@RR%ld", static_cast<long>(v & 0x0E)) : "@" + Format("0x%.2X", v); return true;
    case CPU_KIND_IWRR: text = Format("@RR%ld", static_cast<long>(v & 0x0E)); return true;
    case CPU_KIND_DA: text = o.address == -1 ? Format("0x%.4X", v) : CodeAddressText(static_cast<std::uint32_t>(o.address)); return true;
    case CPU_KIND_IA: {
        std::uint8_t word[2], status[2] = {1, 1};
        if (target_.Read(kCodeZone, static_cast<std::uint32_t>(v), 2, word, status) != 0 || status[0] || status[1]) return false;
        // The operand gives the place where the address is stored: bytes 12 34 there mean 0x1234,
        // or 0x3412 when little-endian.
        const std::uint32_t target = littleEndian_ ? (word[1] << 8 | word[0]) : (word[0] << 8 | word[1]);
        text = CodeAddressText(target);
        return true;
    }
    case CPU_KIND_RA:
        text = o.address == -1 ? "$" + Format("0x%.4X", v) : CodeAddressText(static_cast<std::uint32_t>(o.address) & 0xFFFF);
        return true;
    case CPU_KIND_X: text = Format("#%XH[R%ld]", o.value2 & 0xFF, static_cast<long>(v & 0x0F)); return true;
    case CPU_KIND_XL:
        if (v != 0) text = Format("#%XH[RR%ld]", o.value2 & 0xFFFF, static_cast<long>(v));
        else text = CodeAddressText(static_cast<std::uint32_t>(o.value2) & 0xFFFF);
        return true;
    case CPU_KIND_XS:
        // The offset as the byte it is: a negative offset is not printed as a 32-bit number.
        text = Format("#%XH[RR%ld]", o.value2 & 0xFF, static_cast<long>(v));
        return true;
    default: return false;
    }
}

bool TdDisassembler::InstructionText(std::uint64_t address, const std::uint8_t* bytes, std::uint32_t readable,
                                     std::string& text, std::uint32_t& length) {
    std::uint8_t image[CPU_CODE_IMAGE_SIZE] = {};
    std::memcpy(image, bytes, std::min(readable, kMaxInstruction));
    FetchState fetch{std::min(readable, kMaxInstruction), false};
    // FetchReadable dereferences the user pointer, so it must be set before CPU_execute; it is
    // cleared afterwards because `fetch` dies with this call.
    engine_.SetUser(&fetch);
    CPU_callbacks callbacks;
    callbacks.fetchByte = FetchReadable;
    CPU_instruction instruction;
    instruction.address = static_cast<std::uint32_t>(address);
    CPU_execute(engine_, callbacks, instruction, image);
    engine_.SetUser(nullptr);
    // Tested before the mnemonic: a cut-off instruction must come back as unreadable, not as
    // illegal.
    if (fetch.missed || readable == 0) return false;
    if (!instruction.mnemonic) {
        text = kIllegal;
        length = 1;
        return true;
    }
    text = instruction.mnemonic;
    text.resize(std::max<std::size_t>(text.size(), mnemonicWidth_), ' ');
    int last = 2;
    while (last >= 0 && instruction.operands[last].kind == CPU_KIND_NONE) --last;
    bool first = true;
    for (int i = 0; i <= last; ++i) {
        const CPU_operand& operand = instruction.operands[i];
        if (operand.kind == CPU_KIND_NONE) continue;  // a source-only form leaves slot 0 empty
        std::string operandText;
        if (!OperandText(operand, operandText)) operandText = "???";
        text += first ? " " : ", ";
        text += operandText;
        first = false;
    }
    length = engine_.FetchPosition();
    return true;
}

std::string TdDisassembler::BytesColumn(const std::uint8_t* bytes, std::uint32_t count, std::size_t indent,
                                        std::size_t width) {
    const std::uint32_t unit = bytesMode_ == kWords16 ? 2 : bytesMode_ == kWords32 ? 4 : 1;
    // The limit is the longest line that still takes another group. Width 12 gives 10 for plain
    // bytes, so six fit on a line, and 5 for 16-bit words, so two fit. Prefix passes at least
    // bytesWidth_, 12, which keeps the unsigned subtraction from wrapping.
    const std::size_t limit = width - (bytesMode_ == kBytes ? 2 : bytesMode_ == kBytesSpaced ? 5 : bytesMode_ == kWords16 ? 7 : 11);
    std::string column, line;
    for (std::uint32_t i = 0; i < count; i += unit) {
        // The last group may be short: bytes 12 34 56 in 16-bit words give 1234 56, or 3412 56
        // when little-endian.
        const std::uint32_t n = std::min(unit, count - i);
        std::uint64_t value = 0;
        for (std::uint32_t b = 0; b < n; ++b) {
            const std::uint32_t index = littleEndian_ ? i + n - 1 - b : i + b;
            value = value << 8 | bytes[index];
        }
        if (!line.empty() && line.size() > limit) {
            column += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        AppendHex(line, value, static_cast<int>(2 * n));
        if (bytesMode_ != kBytes) line += ' ';
    }
    column += line;
    if (line.size() < width) column += std::string(width - line.size(), ' ');
    return column;
}

std::string TdDisassembler::Prefix(std::uint32_t zone, std::uint64_t address, const TdLayout& layout,
                                   const std::uint8_t* bytes, std::uint32_t count) {
    std::string prefix;
    std::size_t indent = 0;
    if (layout.addressColumn) {
        for (const std::string& name : target_.SymbolsAt(zone, address))
            prefix += (name.compare(0, 3, "_A_") == 0 ? name.substr(3) : name) + ":\n";
        std::string column(addressIndent_, ' ');
        AppendHex(column, address, addressDigits_);
        // With the defaults and a small addressColumn, address 0x100 gives four spaces, 0100 and
        // padding to 12 characters. The same figure indents wrapped byte lines; it stays 0 without
        // an address column.
        indent = addressIndent_ + std::max<std::size_t>(addressMinWidth_, layout.addressColumn);
        if (column.size() < indent) column.resize(indent, ' ');
        prefix += column;
    }
    if (layout.bytesColumn)
        prefix += BytesColumn(bytes, count, indent, std::max<std::size_t>(bytesWidth_, layout.bytesColumn));
    return prefix;
}

std::uint16_t TdDisassembler::DisassembleRange(std::uint32_t zone, std::uint64_t address, const TdLayout& layout,
                                               std::string& text, std::uint64_t& nextAddress) {
    text.clear();
    const std::uint32_t unitBytes = (target_.UnitWidth(zone) + 7) / 8;
    if (unitBytes == 0) {
        // A zone without addressable units holds no code or data to show.
        text = kUnreadable;
        nextAddress = address + 1;
        return 0;
    }
    if (layout.dataUnits > 0) {
        std::uint64_t at = address;
        for (std::uint32_t done = 0; done < layout.dataUnits;) {
            // Reads go in chunks of up to 256 bytes; the lower bound of one unit keeps the loop
            // advancing when a unit is larger than that.
            const std::uint32_t units = std::min<std::uint32_t>(layout.dataUnits - done, std::max(1u, kDataChunk / unitBytes));
            std::vector<std::uint8_t> bytes(units * unitBytes), status(units * unitBytes, 1);
            const std::uint16_t result = target_.Read(zone, at, units * unitBytes, bytes.data(), status.data());
            const bool someRead = std::find(status.begin(), status.end(), 0) != status.end();
            // A chunk that failed part way ends the listing: the lines before it stay in `text`
            // and nextAddress points at the chunk. If no byte was read, the units are listed as
            // --- instead, except for status 10, a running target, which returns at once.
            if (result != 0 && someRead) {
                nextAddress = at;
                return result;
            }
            if (result == 10) return result;
            for (std::uint32_t u = 0; u < units; ++u, at += 1) {
                const std::uint8_t* unit = &bytes[u * unitBytes];
                std::string line = Prefix(zone, at, layout, unit, unitBytes);
                if (result != 0 || status[u * unitBytes]) {
                    line += kUnreadable;
                } else {
                    std::uint64_t value = 0;
                    for (std::uint32_t b = 0; b < unitBytes; ++b)
                        value = value << 8 | unit[littleEndian_ ? unitBytes - 1 - b : b];
                    std::string mnemonic = "DC" + std::to_string(unitBytes * 8);
                    mnemonic.resize(std::max<std::size_t>(mnemonic.size(), mnemonicWidth_), ' ');
                    line += mnemonic + Format("0x%0*llX", static_cast<int>(2 * unitBytes), static_cast<unsigned long long>(value));
                }
                text += line + "\n";
            }
            done += units;
        }
        nextAddress = at;
        return 0;
    }
    std::uint8_t bytes[kMaxInstruction] = {}, status[kMaxInstruction] = {1, 1, 1, 1};
    const std::uint16_t result = target_.Read(zone, address, kMaxInstruction, bytes, status);
    if (result == 10) return result;
    // Only the unbroken run of readable bytes from the start goes to the decoder: statuses 0 0 1 0
    // give two.
    std::uint32_t readable = 0;
    while (result == 0 && readable < kMaxInstruction && status[readable] == 0) ++readable;
    std::string instruction;
    std::uint32_t length = 0;
    // Nothing decodable: one --- line with at most the first byte shown, and nextAddress moves on
    // by one so that a listing doesn't stick here.
    if (!InstructionText(address, bytes, readable, instruction, length)) {
        text = Prefix(zone, address, layout, bytes, readable > 0 ? 1 : 0) + kUnreadable;
        nextAddress = address + 1;
        return 0;
    }
    text = Prefix(zone, address, layout, bytes, length) + instruction;
    nextAddress = address + length / unitBytes;
    return 0;
}

std::uint16_t TdDisassembler::DisassembleRange(std::uint32_t zone, std::uint64_t address, const TdLayout& layout,
                                               char* buffer, std::uint32_t bufferSize, std::uint64_t& nextAddress) {
    // The text is built whole and then cut, with the terminator inside bufferSize; the result
    // doesn't tell that text was lost. A null or empty buffer is allowed and still yields the
    // status and nextAddress.
    std::string text;
    const std::uint16_t result = DisassembleRange(zone, address, layout, text, nextAddress);
    if (buffer && bufferSize > 0) {
        const std::size_t n = std::min<std::size_t>(text.size(), bufferSize - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return result;
}

std::uint16_t TdDisassembler::Classify(std::uint32_t zone, std::uint64_t address, TdStepRecord& record) {
    std::uint8_t bytes[kMaxInstruction] = {}, status[kMaxInstruction] = {1, 1, 1, 1};
    const std::uint16_t result = target_.Read(zone, address, kMaxInstruction, bytes, status);
    // Unlike in the listing, any failed read is handed back, with `record` untouched.
    if (result != 0) return result;
    std::uint32_t readable = 0;
    while (readable < kMaxInstruction && status[readable] == 0) ++readable;
    std::uint8_t image[CPU_CODE_IMAGE_SIZE] = {};
    std::memcpy(image, bytes, readable);
    FetchState fetch{readable, false};
    engine_.SetUser(&fetch);
    CPU_callbacks callbacks;
    callbacks.fetchByte = FetchReadable;
    CPU_instruction instruction;
    instruction.address = static_cast<std::uint32_t>(address);
    CPU_execute(engine_, callbacks, instruction, image);
    engine_.SetUser(nullptr);
    // Starting from a fresh record makes kind 6 the answer for illegal, cut-off and non-call
    // instructions alike.
    record = TdStepRecord{};
    if (!fetch.missed && instruction.operation == CPU_OP_CALL) {
        record.kind = 5;
        record.zone = zone;
        // Read back after CPU_execute, since the record holds the address the call returns to, not
        // the one it stands at.
        record.address = instruction.address;
    }
    return 0;
}
