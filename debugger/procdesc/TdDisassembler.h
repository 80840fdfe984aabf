#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/decoder/Sam8Decoder.h"

// What the disassembler needs of the target and of the debug information: bytes with a status
// per byte, and the names of symbols at an address. The processor descriptor answers it
// through the kernel; tests answer it from a byte array.
class TdDisassemblyTarget {
public:
    virtual ~TdDisassemblyTarget() = default;
    // Reads `count` bytes; status[i] is 0 for a byte that could be read. The result is 0, 10
    // when the target is running, or another failure status (when no byte could be read).
    virtual std::uint16_t Read(std::uint32_t zone, std::uint64_t address, std::uint32_t count, std::uint8_t* bytes,
                               std::uint8_t* status) = 0;
    // Symbols at the address in the zone, in the kernel's order, without hidden ones.
    virtual std::vector<std::string> SymbolsAt(std::uint32_t zone, std::uint64_t address) = 0;
    // Bits per addressable unit of the zone (0: the zone has no addressable units).
    virtual std::uint16_t UnitWidth(std::uint32_t zone) = 0;
};

// The four words of the layout record the kernel hands over.
struct TdLayout {
    std::uint16_t addressColumn = 0;  // 0 none, else on with this minimum width
    std::uint16_t bytesColumn = 0;    // 0 none, else on with this minimum width
    std::uint16_t flags = 0;
    std::uint16_t dataUnits = 0;      // 0: one instruction; n: n data units
};

// Result of the step classification: 5 a call (location: the return address), 6 anything else.
struct TdStepRecord {
    std::uint32_t kind = 6;
    std::uint32_t reserved = 0;
    std::uint32_t zone = 0;
    std::uint64_t address = 0;
};

// The SAM8 disassembler: instruction and data lines in the debugger's column layout, over a
// decoder of its own.
class TdDisassembler {
public:
    enum BytesMode { kBytes = 1, kBytesSpaced = 2, kWords16 = 3, kWords32 = 4 };
    static constexpr std::uint32_t kCodeZone = 2;

    explicit TdDisassembler(TdDisassemblyTarget& target);

    void SetCore(std::int32_t core) { engine_.SetCore(core); }
    void SetLittleEndian(bool little) { littleEndian_ = little; }
    void SetBytesMode(BytesMode mode) { bytesMode_ = mode; }

    // The text of the instruction in `bytes` (up to four, `readable` of them could be read)
    // at `address`, and its length; false when the bytes form no complete instruction that
    // could be read (the text is then "Illegal instruction" when they were read but form none).
    bool InstructionText(std::uint64_t address, const std::uint8_t* bytes, std::uint32_t readable, std::string& text,
                         std::uint32_t& length);

    // One range: the lines of one instruction, or of `layout.dataUnits` data units, at the
    // location; the text is cut to `bufferSize - 1` characters. Returns 0, or 10 when the
    // target was running.
    std::uint16_t DisassembleRange(std::uint32_t zone, std::uint64_t address, const TdLayout& layout, char* buffer,
                                   std::uint32_t bufferSize, std::uint64_t& nextAddress);
    // The same, returning the text whole.
    std::uint16_t DisassembleRange(std::uint32_t zone, std::uint64_t address, const TdLayout& layout, std::string& text,
                                   std::uint64_t& nextAddress);

    // Whether the instruction at the location is a call, and where it returns to.
    std::uint16_t Classify(std::uint32_t zone, std::uint64_t address, TdStepRecord& record);

    // An operand as the debugger prints it; false when its text cannot be produced.
    bool OperandText(const CPU_operand& operand, std::string& text);

private:
    std::string CodeAddressText(std::uint64_t address);
    std::string Prefix(std::uint32_t zone, std::uint64_t address, const TdLayout& layout, const std::uint8_t* bytes,
                       std::uint32_t count);
    std::string BytesColumn(const std::uint8_t* bytes, std::uint32_t count, std::size_t indent, std::size_t width);

    TdDisassemblyTarget& target_;
    CPU_engine engine_;
    bool littleEndian_ = false;
    BytesMode bytesMode_ = kBytes;
    int addressDigits_ = 4;
    int addressIndent_ = 4;
    int addressMinWidth_ = 8;
    int bytesWidth_ = 12;
    int mnemonicWidth_ = 8;
};

// The general number text of the descriptor's value printing: by format kind, with small
// values in decimal unless `forced`.
std::string TdNumberText(std::int32_t formatKind, std::int64_t value, bool forced);
