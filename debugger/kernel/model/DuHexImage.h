#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "debugger/kernel/model/DcLocation.h"

class DuDebugInfo;
class DuReader;

// The model that reads a hex image starting with `firstByte` (':' Intel hex, 'S' Motorola
// S-records), or nothing for another byte; the kernel's reader table uses it for these formats.
std::unique_ptr<DuDebugInfo> DuHexImageReader(std::uint8_t firstByte);

// What the two hex-image readers share: addresses of memory type 0 turned into target
// locations, and data blocks downloaded through the driver unless the reader option asks to
// read the image only.
class DuHexDownload {
public:
    explicit DuHexDownload(std::uint8_t option) : download_(option == 0) {}

    // The location of `address` in memory type 0; false when the processor refuses it.
    static bool Locate(std::uint64_t address, DcLocation& location);
    // Writes one block at `address`; false when the address is refused or the write fails.
    bool Write(std::uint64_t address, const std::vector<std::uint8_t>& bytes) const;

private:
    bool download_;
};

// Reads characters up to and including the next `mark`; the end of the file throws error 6.
void DuSkipToRecord(DuReader& input, char mark);
