#pragma once
#include <cstdint>
#include <string>

#include "debugger/kernel/model/DeExprException.h"

// An evaluation error raised below operator level (locating, reading or writing a value,
// converting target data): it carries no position, and the operator that called the failing code
// re-raises it with its own. Codes the model raises: 5 not available, 10 a piece not accessible,
// 11 not writable, 12 no location or no frame information, 15 not located.
class DeSubExprException : public DeExprException {
public:
    explicit DeSubExprException(std::int32_t code, const std::string& text = std::string())
        : DeExprException(code, text) {}
};
