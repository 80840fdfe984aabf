#pragma once
#include <cstdint>

// The output generator's message texts, tag "Og", indexed by message number (entry 0 and the
// unused numbers carry none).
inline constexpr std::uint16_t OgMessageCount = 11;
extern const char* const OgMessageTable[OgMessageCount + 1];

// Registers the "Og" table with the console.
void OgRegisterMessages();
