#pragma once
#include <cstdint>
#include <istream>
#include <ostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "debugger/kernel/model/DuDebugInfo.h"

class DuReader;

// The kernel-wide debug-information state: the current model that answers every query, the
// previous model that objects handed out earlier may still point into, the debug-information
// ranges and the target-ready flag. A load that fails leaves the kernel's view as it was.

// Creates the model that reads a file starting with `firstByte`, or nothing for a byte no
// reader claims. The kernel installs the table of its format readers; DuSetReaderFactory answers
// the factory it replaces.
using DuReaderFactory = std::unique_ptr<DuDebugInfo> (*)(std::uint8_t firstByte);
DuReaderFactory DuSetReaderFactory(DuReaderFactory factory);

// Writes the flash loader's simple code image of a debug file read through `input` (the first
// byte, which tells the format, has been read already); the kernel installs the converter of its
// reader table. DuSetFileConverter answers the converter it replaces.
using DuFileConverter = std::int16_t (*)(std::uint8_t firstByte, DuReader& input, std::ostream& output,
                                         std::uint8_t option);
DuFileConverter DuSetFileConverter(DuFileConverter converter);

// Converts a debug file (an ELF or a Tavro executable) into a simple code image: 0 success, -1 a
// format that cannot be converted or a file that cannot be opened or written (logged), -2 an
// exception while reading. The output is replaced only by a whole image.
std::int16_t ConvertFile(const std::string& input, const std::string& output, std::uint8_t option);

// Init: the placeholder model (empty parts) is current, no previous model.
void InitDebugInfo();
// EndSession: destroys the current, then the previous model.
void FreeDebugInfo();
// LoadApplication: reads the open stream; 0 makes the new model current and the old one
// previous; any other status restores the old model.
std::int16_t LoadDebugInfo(const std::string& fileName, std::istream& stream, std::uint8_t option);

// The model that answers queries; using it outside Init..EndSession is an internal error.
DuDebugInfo& DuCurrentModel();
DuDebugInfo* DuPreviousModel();

void SetDebugInfoRanges(const std::vector<std::pair<std::string, std::uint32_t>>& items);
int GetDebugInfoRanges(std::vector<std::pair<std::string, std::uint32_t>>& out);

void SetTargetReady(bool ready);
bool IsTargetReady();

// The kernel's and the model's basic-type numbering agree on 0..22; anything else is 23.
std::int32_t ToModelBasicType(std::int32_t code);
std::int32_t FromModelBasicType(std::int32_t code);
