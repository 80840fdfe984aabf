/*
 * Derives a key byte from the running state and an address, XORs it with the data, then feeds the
 * scrambled byte back into the state. Bytes must therefore be processed in the same order in both
 * directions, starting from the same header.
 */
#include "debugger/kernel/tavro/TvDescrambler.h"

namespace {

constexpr std::uint16_t kSeed = 0x5A3C;
constexpr std::uint32_t kStirConstants[5] = {0x9E3779B9u, 0x7F4A7C15u, 0x85EBCA6Bu, 0xC2B2AE35u, 0x27D4EB2Fu};
constexpr std::uint8_t kHeaderOrder[5] = {1, 4, 3, 2, 0};

constexpr std::uint8_t kTableA[32] = {
    0x63, 0x7C, 0x77, 0x7B, 0xF2, 0x6B, 0x6F, 0xC5, 0x30, 0x01, 0x67, 0x2B, 0xFE, 0xD7, 0xAB, 0x76,
    0xCA, 0x82, 0xC9, 0x7D, 0xFA, 0x59, 0x47, 0xF0, 0xAD, 0xD4, 0xA2, 0xAF, 0x9C, 0xA4, 0x72, 0xC0,
};
constexpr std::uint8_t kTableB[32] = {
    0xB7, 0xFD, 0x93, 0x26, 0x36, 0x3F, 0xF7, 0xCC, 0x34, 0xA5, 0xE5, 0xF1, 0x71, 0xD8, 0x31, 0x15,
    0x04, 0xC7, 0x23, 0xC3, 0x18, 0x96, 0x05, 0x9A, 0x07, 0x12, 0x80, 0xE2, 0xEB, 0x27, 0xB2, 0x75,
};

// The cast drops what moves past bit 15: 0x5A3C rotated by 3 gives 0xD1E2.
std::uint16_t Rotate(std::uint16_t value, unsigned by) {
    return static_cast<std::uint16_t>((value << by) | (value >> (16 - by)));
}

}  // namespace

TvDescrambler::TvDescrambler(const std::uint8_t header[6]) : state_(kSeed) {
    // Each step's key depends on the steps before it, so the order matters; header[5] does not
    // enter.
    for (int step = 0; step < 5; ++step) {
        Advance(static_cast<std::uint8_t>(header[kHeaderOrder[step]] ^ Key(kStirConstants[step])));
    }
}

std::uint8_t TvDescrambler::Key(std::uint32_t value) const {
    const std::uint16_t mix =
        static_cast<std::uint16_t>(Rotate(state_, 3) ^ static_cast<std::uint16_t>(value >> 16) ^
                                   Rotate(static_cast<std::uint16_t>(value & 0xFFFF), 7));
    // Masking with 31 keeps both indexes inside the 32-entry tables.
    const std::uint8_t a = kTableA[mix & 31];
    const std::uint8_t b = kTableB[(mix >> 7) & 31];
    return static_cast<std::uint8_t>(a ^ ((b << 3) | (b >> 5)) ^ (mix >> 12));
}

void TvDescrambler::Advance(std::uint8_t scrambled) {
    // Multiplying by 0x0101 copies the byte into both halves, 0xAB becoming 0xABAB.
    state_ = static_cast<std::uint16_t>(Rotate(state_, 5) ^ (scrambled * 0x0101u) ^ 0x3C1Du);
}

std::uint8_t TvDescrambler::Descramble(std::uint8_t scrambled, std::uint32_t address) {
    const std::uint8_t plain = scrambled ^ Key(address);
    Advance(scrambled);
    return plain;
}

std::uint8_t TvDescrambler::Scramble(std::uint8_t plain, std::uint32_t address) {
    // The key must be taken before Advance changes the state.
    const std::uint8_t scrambled = plain ^ Key(address);
    Advance(scrambled);
    return scrambled;
}
