#pragma once
#include <cstdint>
#include <string>

#include "core/compiler_core/src/ir/PaInitializerBasicType.h"

class BeVariablesTargetDependent;
class OgOutput;
class OgSegmentPart;

// Turns an initializer, a single value or a run of zeros into the data lines of a segment part:
// each line carries its assembler text and the bytes it stands for. Consecutive items of one
// directive share a line while it stays shorter than 80 characters, so the assembler and list
// files stay readable; strings that read as text are written as quoted text.
//
// An emitter serves one write of the variable emitter: it is visited, flushed and deleted. A
// target replaces OutputLines, which writes one value of a given size (its label sizes differ
// by memory).
class BeVariablesBasicType : public quillc::PaInitializerBasicType {
public:
    // `lowFirst` is the settings' byte order: set, the least significant part of a value comes
    // first; clear, the most significant. `combine` clear writes every item on a line of its own.
    BeVariablesBasicType(OgOutput& output, std::string linePrefix, bool lowFirst,
                         const BeVariablesTargetDependent& target, OgSegmentPart& part, bool combine = true);

    void Begin() override {}
    bool End() override;
    void Zero(std::uint64_t count) override;
    void Skip(std::uint64_t count) override { Zero(count); }
    void String(std::uint64_t length, const char* characters, std::uint16_t characterBits) override;
    void WideString(std::uint64_t length, const char* characters, std::uint16_t bytesPerCharacter,
                    std::uint16_t wideSize) override;
    void AddressAsInteger(const quillc::PaType& integerType, int addressKind, const quillc::PaSymbol* symbol,
                          const SsValue& value) override;
    void Integer(const quillc::PaType& integerType, const SsValue& value) override;
    void Float(const quillc::PaType& floatType, const SsValue& value) override;
    void FixedPoint(const quillc::PaType& fixedPointType, const SsValue& value) override;
    void Address(const quillc::PaType& pointerType, int addressKind, const quillc::PaSymbol* symbol,
                 const SsValue& value) override;
    void IntegerAsPointer(const quillc::PaType& pointerType, const SsValue& value) override;

    // Writes one value of `size` bytes (1 to 8): `symbol`'s address plus the value when a symbol
    // is given. The value is the 64 bits of `low` and `high`.
    virtual void OutputLines(std::uint32_t size, const quillc::PaSymbol* symbol, std::uint32_t low,
                             std::uint32_t high, bool hexadecimal);
    // Adds one operand of `bytes` bytes under `directive` to the pending line.
    void AddItem(std::uint32_t bytes, const char* directive, const std::string& labelText, std::uint32_t low,
                 std::uint32_t high, bool hexadecimal);
    // The assembler name of the symbol's label, or the empty text.
    std::string LabelText(const quillc::PaSymbol* symbol);
    // A run of bytes as byte lists, eight bytes to a line, under `directive`.
    void Bytes(std::uint64_t length, const std::uint8_t* data, const char* directive);
    // Writes the pending line, if any.
    void Flush();

    // The texts of numbers and bytes in data lines.
    static std::string NumberText(std::uint64_t value, bool hexadecimal);
    static std::string OperandText(const std::string& labelText, std::uint64_t value, bool hexadecimal);
    static std::string ByteText(std::uint8_t byte);

protected:
    const BeVariablesTargetDependent& Target() const { return target_; }
    OgOutput& Output() const { return output_; }
    bool LowFirst() const { return lowFirst_; }

private:
    void AddOperand(std::uint64_t bytes, const char* directive, const std::string& operand);
    // Writes a value that arrives as a target value: its low word, and its high word when the
    // value is wider than four bytes.
    void WriteValue(std::uint32_t size, const quillc::PaSymbol* symbol, const SsValue& value, bool hexadecimal);

    OgOutput& output_;
    const std::string linePrefix_;
    const bool lowFirst_;
    const BeVariablesTargetDependent& target_;
    OgSegmentPart& part_;
    const bool combine_;
    std::string pendingDirective_;
    std::string pendingOperands_;
    std::uint64_t pendingBytes_ = 0;
};
