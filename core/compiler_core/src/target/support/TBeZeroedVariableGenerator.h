#pragma once
#include "core/compiler_core/src/backend/BeVariableGenerators.h"

// A zero-initialized SAM8 variable: reserved in its memory's zeroed segment like any other,
// and made known to the start-up code. A `__tinyp` or `__tiny2p` variable is cleared through a
// record of its own (its length and address) in the TINYP_Z_ID or TINY2P_Z_ID segment; a
// memory the start-up code clears as a block is cleared by the routine its part requires.
class TBeZeroedVariableGenerator final : public BeZeroedVariableGenerator {
public:
    using BeZeroedVariableGenerator::BeZeroedVariableGenerator;
    OgSegmentPart* GenerateVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                    OgAsmLabel* label) override;
};
