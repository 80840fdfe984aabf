#pragma once
#include <cstdint>
#include <stdexcept>

// The expression evaluator's sub-expression error: a failure while locating, reading or writing
// a value, carrying a code (5 not available, 10 a piece not accessible, 11 not writable, 12 no
// location or no frame information, 15 not located) and an empty text.
class DeSubExprException : public std::runtime_error {
public:
    explicit DeSubExprException(std::int32_t code) : std::runtime_error(""), code_(code) {}
    std::int32_t Code() const { return code_; }

private:
    std::int32_t code_;
};
