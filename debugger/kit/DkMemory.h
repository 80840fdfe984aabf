#pragma once
#include <cstdint>

#include "debugger/kit/DcLocation.h"

// Target memory as the kernel's current context sees it, in units of `width` bits stored as 8-,
// 16-, 32- or 64-bit values in the host's order; `status` (may be null) gets one byte per unit,
// 0 for a unit that could be accessed. The result is the kernel's 16-bit status.
std::uint16_t DkReadMemory8(const DcLocation& location, std::uint32_t count, std::uint8_t* buffer, std::uint32_t width,
                            std::uint8_t* status);
std::uint16_t DkReadMemory16(const DcLocation& location, std::uint32_t count, std::uint16_t* buffer,
                             std::uint32_t width, std::uint8_t* status);
std::uint16_t DkReadMemory32(const DcLocation& location, std::uint32_t count, std::uint32_t* buffer,
                             std::uint32_t width, std::uint8_t* status);
std::uint16_t DkReadMemory64(const DcLocation& location, std::uint32_t count, std::uint64_t* buffer,
                             std::uint32_t width, std::uint8_t* status);
std::uint16_t DkWriteMemory8(const DcLocation& location, std::uint32_t count, const std::uint8_t* data,
                             std::uint32_t width, std::uint8_t* status);
std::uint16_t DkWriteMemory16(const DcLocation& location, std::uint32_t count, const std::uint16_t* data,
                              std::uint32_t width, std::uint8_t* status);
std::uint16_t DkWriteMemory32(const DcLocation& location, std::uint32_t count, const std::uint32_t* data,
                              std::uint32_t width, std::uint8_t* status);
std::uint16_t DkWriteMemory64(const DcLocation& location, std::uint32_t count, const std::uint64_t* data,
                              std::uint32_t width, std::uint8_t* status);
