#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/compiler_core/src/output/OgAssemblerInterface.h"

namespace quilla {
class AsmEngine;
}

// The SAM8 target's built-in assembler bridge: the output generator's assembler interface over
// quilla's engine, run one line at a time. The compiler encodes no instruction itself: every
// line it makes, and every line of the user's inline assembler, is assembled here.
//
// A line that generates gets two kinds of items: its object records (byte count = the bytes
// it places) and, unless the output generator said no list file reads it, its list text. The list text starts with the index at which the source text
// begins (one byte), then the location in four hexadecimal digits, the code bytes in an
// 8-column field, and the source line with its tabs expanded; further code bytes follow on
// their own lines.
//
// While verifying, a line is only sized: its names get provisional numbers (as externals, in
// the order they first appear), its segments none, and nothing is kept.
class OgAfe1 final : public OgAssemblerInterface {
public:
    // processor: the engine's processor option (0 to 4). A nonzero encoding writes the index
    // values of the object records in variable length (7-bit groups, low group first), zero in
    // two bytes, high byte first. tidAddition is added to the engine's symbol TID.
    OgAfe1(std::uint8_t processor, std::uint8_t encoding, std::uint8_t tidAddition = 0);
    ~OgAfe1() override;

    std::uint32_t BeginSegment(std::uint16_t segment, std::uint32_t offset) override;
    std::uint32_t SetLineLocation(std::uint16_t segment, std::uint32_t offset) override;
    std::optional<std::string> QuoteSymbol(const std::string& name) override;
    bool IsAssemblerName(const std::string& text) override;
    std::uint32_t AsmLine(OgAsmLineRecord& line, OgLabelFinder& finder, const DiSourceRange& range) override;
    std::uint32_t VerifyAsmLine(const OgAsmLineRecord& line, OgLabelFinder& finder, const DiSourceRange& range) override;
    void SetListText(bool wanted) override { listText_ = wanted; }

    // The list text of a line placed at location with the given object records, whose index
    // values are in variable length when `variableLengthIndex`.
    static std::string ListText(std::uint32_t location, const std::vector<std::uint8_t>& records, const std::string& source,
                                bool variableLengthIndex = false);

private:
    bool LookupName(const std::string& name, int& kind, std::int32_t& value, int& part, int& external);
    bool LookupSegment(const std::string& name, int& part);
    void EngineInternalError(const char* function, const char* diagnostic, long p0, long p1);

    std::unique_ptr<quilla::AsmEngine> engine_;
    bool generating_ = true;
    bool compilerLine_ = false;
    OgLabelFinder* finder_ = nullptr;
    DiSourceRange range_;
    std::uint16_t segment_ = 0;
    std::uint32_t location_ = 0;
    bool variableLengthIndex_ = false;
    bool listText_ = true;
    std::vector<std::string> names_;  // the names of the line being verified, numbered by position
};

// The factory the target set-up registers with the output generator.
class Afe1Factory final : public OgAssemblerFactory {
public:
    explicit Afe1Factory(std::uint8_t processor = 0, std::uint8_t tidAddition = 0)
        : processor_(processor), tidAddition_(tidAddition) {}
    std::unique_ptr<OgAssemblerInterface> Create(OgOutput& output, std::uint8_t, std::uint8_t,
                                                 std::uint8_t encoding) override;

private:
    std::uint8_t processor_;
    std::uint8_t tidAddition_;
};
