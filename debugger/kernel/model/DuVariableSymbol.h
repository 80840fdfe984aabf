#pragma once
#include <cstdint>
#include <string>

#include "debugger/kernel/model/DuSymbol.h"

// A symbol with a value in the target: a C variable, an assembler label or a register.
class DuVariableSymbol : public DuSymbol {
public:
    // Where a variable is at a context's code location, as the kernel shows it.
    struct Info {
        std::uint8_t valid = 0;     // the variable's state at the location is known
        std::uint8_t writable = 0;  // a plain location
        std::uint8_t located = 0;   // a single location was found
        DcLocation location;
        std::string text;           // the processor's text for the location, or a register name
    };

    using DuSymbol::DuSymbol;
    const DuVariableSymbol* AsVariableSymbol() const override { return this; }
    // `context` may be null (no code location: nothing is known).
    virtual void GetInfo(const DuContext* context, Info& info) const = 0;
};

// The processor's text for a location (at most 64 characters).
std::string DuFormatLocation(const DcLocation& location);
