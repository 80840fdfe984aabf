#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

// Where in its source an operator of an expression stands: the source record (0 for none), first
// line, first column, last line and last column. An all-zero position means "no operator".
using DePosition = std::array<std::uint32_t, 5>;

// An error of expression evaluation: its code, the position of the operator it is reported at
// and an extra text (the name that was not found, or a further explanation; usually empty).
class DeExprException : public std::runtime_error {
public:
    DeExprException(std::int32_t code, const std::string& text, const DePosition& position = {})
        : std::runtime_error(text), code_(code), text_(text), position_(position) {}
    std::int32_t Code() const { return code_; }
    const std::string& Text() const { return text_; }
    const DePosition& Position() const { return position_; }

private:
    std::int32_t code_;
    std::string text_;
    DePosition position_;
};
