#pragma once
#include <cstdint>
#include <memory>

#include "debugger/kernel/model/DuDebugInfo.h"

// The kernel's table of application-file readers, chosen by the file's first byte: 0x7F an ELF
// executable, 0x4D or 0xA5 a Tavro executable, ':' an Intel hex image and 'S' a Motorola
// S-record image. The kernel installs it at Init, together with the ELF file converter, so
// that LoadDebugInfo and ConvertFile reach every format through one entry.

// A new model for a file that starts with `firstByte`, or null when no reader claims the byte.
std::unique_ptr<DuDebugInfo> DuCreateReader(std::uint8_t firstByte);

// Installs DuCreateReader as the model's reader factory and the ELF converter as its file
// converter.
void DuInstallReaderTable();
