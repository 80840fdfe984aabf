#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"

class DgMemoryBuffer;

// The work of the Memory window's fill and file-transfer dialogs, without the dialogs.

// How a fill combines the pattern with the memory it covers.
enum class DgFillOperation { kCopy = 0, kAnd = 1, kXor = 2, kOr = 3 };

// Why a fill value was refused: the dialog's messages 1, 2 and 3.
enum class DgFillValueError { kNone = 0, kNotANumber = 1, kNoHexPrefix = 2, kOddDigits = 3 };

// The bytes of a fill value "0x" + hex digits, two digits a byte from the left (one digit
// alone is a byte).
DgFillValueError DgParseFillValue(const std::string& text, std::vector<std::uint8_t>& pattern);

// Fills count units of a zone from start with the pattern (a byte a unit, zero-extended),
// stopping at the zone's last address, in chunks of at most 0xFFFFFF units whose pattern phase
// starts again each; AND, XOR and OR combine it with the units' contents.
void DgMemoryFill(DgMemoryBuffer& buffer, int zone, std::uint64_t start, std::uint64_t count, DgFillOperation operation,
                  const std::vector<std::uint8_t>& pattern);

// The memory image formats the kernel writes (display name and key), and its default key.
struct DgMemoryImageFormat {
    std::string name;
    std::string key;
};
std::vector<DgMemoryImageFormat> DgMemoryImageFormats();

// Saves the range from start to end (inclusive) to a file, or restores a file into a zone,
// through the kernel, with the delayed progress bar that is current (if any) told the
// progress. The kernel's status: 0 success.
std::uint32_t DgSaveMemory(const DcLocation& start, const DcLocation& end, const std::string& formatKey,
                           const std::string& path);
std::uint32_t DgRestoreMemory(const DkZone& zone, const std::string& path);
