#pragma once
#include <cstdint>
#include <memory>
#include <ostream>

#include "debugger/kernel/model/DuDebugInfo.h"

class DuReader;

// The kernel's table of application-file readers, chosen by the file's first byte: 0x7F an ELF
// executable, 0x4D or 0xA5 a Tavro executable, ':' an Intel hex image and 'S' a Motorola
// S-record image. The kernel installs it at Init, together with the file converter of the ELF
// and Tavro executables, so that LoadDebugInfo and ConvertFile reach every format through one
// entry.

// A new model for a file that starts with `firstByte`, or null when no reader claims the byte.
std::unique_ptr<DuDebugInfo> DuCreateReader(std::uint8_t firstByte);

// The simple code image of an ELF (0x7F) or Tavro (0x4D, 0xA5) executable; -1 for another byte.
std::int16_t DuConvertDebugFile(std::uint8_t firstByte, DuReader& input, std::ostream& output, std::uint8_t option);

// Installs DuCreateReader as the model's reader factory and DuConvertDebugFile as its file
// converter.
void DuInstallReaderTable();
