#pragma once
#include "core/compiler_core/src/backend/BeVariablesBasicType.h"

// The SAM8's writer of one initial value: most significant part first, and an address of a
// symbol sized by the symbol's memory.
class TBeVariablesBasicType final : public BeVariablesBasicType {
public:
    using BeVariablesBasicType::BeVariablesBasicType;
    void OutputLines(std::uint32_t size, const quillc::PaSymbol* symbol, std::uint32_t low, std::uint32_t high,
                     bool hexadecimal) override;
};
