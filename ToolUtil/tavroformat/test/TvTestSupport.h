#pragma once
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"

// Turns internal errors into exceptions for the duration of a test, so that a test can see the
// exact text of a failed check.
struct TvInternalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TvThrowingChecks {
public:
    TvThrowingChecks() : previous_(GeSetInternalErrorHandler(&Throw)) {}
    ~TvThrowingChecks() { GeSetInternalErrorHandler(previous_); }

private:
    static void Throw(const char* text) { throw TvInternalError(text); }
    GeInternalErrorHandler previous_;
};

inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

// Bytes as "d4 21 05 ...", so that a failed comparison shows where two buffers differ.
inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    static const char* digits = "0123456789abcdef";
    for (std::uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}
