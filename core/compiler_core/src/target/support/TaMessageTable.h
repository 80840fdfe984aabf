#pragma once
#include <cstdint>

// The SAM8 target's message texts, tag "Ta", indexed by message number; entry 0 is the empty
// text. The console is told 19 messages; number 19 has no text.
inline constexpr std::uint16_t TaMessageCount = 19;
extern const char* const TaMessageTable[TaMessageCount + 1];
