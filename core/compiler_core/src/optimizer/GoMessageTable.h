#pragma once
#include <cstdint>

// The optimizer's message texts, tag "Go", indexed by message number (entry 0 carries none).
inline constexpr std::uint16_t GoMessageCount = 5;
extern const char* const GoMessageTable[GoMessageCount + 1];
