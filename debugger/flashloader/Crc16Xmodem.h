#pragma once
#include <cstddef>
#include <cstdint>

// The checksum a "functions" flash loader answers for a record it has programmed: CRC-16 with
// polynomial 0x1021, initial value 0, most significant bit first, no final XOR (the XMODEM
// variant; "123456789" gives 0x31C3). Loaders compute it on the target from flash, so the
// host side must match it bit for bit.
std::uint16_t Crc16Xmodem(const std::uint8_t* data, std::size_t size);
