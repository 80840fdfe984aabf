#pragma once
#include <cstddef>
#include <cstdint>

// The check value that ends every object module: a 16-bit CRC over the module's bytes from its
// begin record through its end record, with the polynomial 0x8005, the register shifted most
// significant bit first and not reflected, each byte entering bit 0 first, starting from 0, no
// final XOR. From 0, "123456789" gives 0xBCDD. Every writer computes it here and every reader
// checks it here, so that the two can never disagree.

// The register after `length` bytes, from `start`.
std::uint16_t TvChecksum(std::uint16_t start, const std::uint8_t* data, std::size_t length);

namespace tvchecksum_detail {
// The register's own form for one byte at a time: high[i] is i·2^8 shifted through the
// polynomial eight times; data[b] is high[] of b with its bits reversed, as the byte enters.
struct StepTables {
    std::uint16_t high[256];
    std::uint16_t data[256];
};

constexpr StepTables MakeStepTables() {
    StepTables t{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t reg = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            reg = static_cast<std::uint16_t>((reg & 0x8000) ? (reg << 1) ^ 0x8005 : reg << 1);
        t.high[i] = reg;
    }
    for (unsigned i = 0; i < 256; ++i) {
        unsigned reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (i & (1u << bit)) reversed |= 0x80u >> bit;
        t.data[i] = t.high[reversed];
    }
    return t;
}

inline constexpr StepTables kStep = MakeStepTables();
}  // namespace tvchecksum_detail

// The register after one byte: the step of readers that see a module a byte at a time, inline
// because they take it for every byte of a file.
inline std::uint16_t TvChecksumUpdate(std::uint16_t reg, std::uint8_t byte) {
    using tvchecksum_detail::kStep;
    // The table is linear: high[(reg >> 8) ^ reverse(byte)] = high[reg >> 8] ^ data[byte].
    return static_cast<std::uint16_t>(((reg << 8) & 0xFFFF) ^ kStep.high[reg >> 8] ^ kStep.data[byte]);
}
