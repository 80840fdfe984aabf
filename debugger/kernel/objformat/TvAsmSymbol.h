#pragma once
#include <cstdint>
#include <string>

#include "debugger/kernel/objformat/TvLabel.h"

// A label that an object module defines without a type: a code or data label of assembler
// source, offered by the debug-information model for lookups by name and by address.
//
// The module's list owns the symbols and deletes them as TvAsmSymbolConcrete, so the interface
// needs no virtual destructor; it has a protected one so that nobody deletes through it.
class TvAsmSymbol {
public:
    virtual std::string Name() const = 0;
    virtual TvLabel Address() const = 0;
    virtual std::int32_t ModuleIndex() const = 0;
    virtual bool IsPublic() const = 0;

protected:
    ~TvAsmSymbol() = default;
};

class TvAsmSymbolConcrete final : public TvAsmSymbol {
public:
    TvAsmSymbolConcrete(std::string name, std::int32_t moduleIndex, std::uint8_t isPublic, std::uint32_t addressWord,
                        std::uint32_t addressOffset)
        : name_(std::move(name)),
          moduleIndex_(moduleIndex),
          public_(isPublic),
          address_(static_cast<std::int32_t>(addressWord & 0xF), addressWord >> 4, addressOffset) {}

    std::string Name() const override { return name_; }
    TvLabel Address() const override { return address_; }
    std::int32_t ModuleIndex() const override { return moduleIndex_; }
    bool IsPublic() const override { return public_ != 0; }

private:
    std::string name_;
    std::int32_t moduleIndex_;
    std::uint8_t public_;
    TvLabel address_;
};
