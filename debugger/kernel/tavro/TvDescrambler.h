#pragma once
#include <cstdint>

// The code scrambling of Tavro executables. A key stream is drawn from a 16-bit state that the
// file header's first six bytes set up; each byte is combined with the key of its address, and
// the state then advances with the scrambled byte, so scrambling and descrambling run the same
// steps. The linker that writes scrambled executables and the loader that reads them use this
// one class, whose seed, constants and tables fix the stream.
class TvDescrambler {
public:
    // Set up from the header bytes h0..h5.
    explicit TvDescrambler(const std::uint8_t header[6]);

    // The plain byte at `address`; advances the state with the scrambled byte.
    std::uint8_t Descramble(std::uint8_t scrambled, std::uint32_t address);
    // The scrambled byte at `address`; advances the state the same way.
    std::uint8_t Scramble(std::uint8_t plain, std::uint32_t address);

private:
    std::uint8_t Key(std::uint32_t value) const;
    void Advance(std::uint8_t scrambled);

    std::uint16_t state_;
};
