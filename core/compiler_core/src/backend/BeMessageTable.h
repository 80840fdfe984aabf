#pragma once
#include <cstdint>

// The back end's message texts, tag "Be", indexed by message number (entry 0 carries none).
inline constexpr std::uint16_t BeMessageCount = 19;
extern const char* const BeMessageTable[BeMessageCount + 1];

// Registers the "Be" table with the console; only the first call of a process does anything.
void BeRegisterMessages();
