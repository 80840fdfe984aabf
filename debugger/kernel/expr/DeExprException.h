#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

// An error of expression evaluation: its code and the text that tells the user what went wrong
// (empty when the code's own text says it all).
class DeExprException : public std::runtime_error {
public:
    DeExprException(std::int32_t code, const std::string& text) : std::runtime_error(text), code_(code) {}
    std::int32_t Code() const { return code_; }

private:
    std::int32_t code_;
};
