#pragma once
#include <array>
#include <cstdint>

#include "ToolUtil/general/DiSourceRange.h"

// One entry of statement information: a stretch of source with a kind and the code address of
// the statement. Four further words are left for the readers to fill.
struct OgStatementInfoEntry {
    OgStatementInfoEntry(const DiSourceRange& range, std::uint32_t address) : range(range), address(address) {}
    OgStatementInfoEntry(const DiSourceRange& range, std::uint32_t kind, std::uint32_t address)
        : range(range), kind(kind), address(address) {}

    DiSourceRange range;
    std::uint32_t kind = 0;
    std::array<std::uint32_t, 4> extra{};
    std::uint32_t address;
};
