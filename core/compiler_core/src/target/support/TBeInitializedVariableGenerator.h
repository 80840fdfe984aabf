#pragma once
#include "core/compiler_core/src/backend/BeVariableGenerators.h"

// An initialized SAM8 variable, or a constant in data memory, which the start-up code copies
// like one. The variable lies in its memory's _I segment and its initial value in the _ID
// segment in program memory. The start-up code copies a memory's whole _ID segment into its _I
// segment at once, except for `__tinyp` and `__tiny2p`: each of their variables gets a record of
// its length and address before its initial bytes, packed without alignment in TINYP_ID or
// TINY2P_ID. The variable's part requires the routine that does the copying for its memory.
class TBeInitializedVariableGenerator final : public BeInitializedVariableGenerator {
public:
    TBeInitializedVariableGenerator(const quillc::PaVariableSymbol& variable, std::uint32_t alignment,
                                    BeVariables& context);
    OgSegmentPart* GenerateVariable(const quillc::PaVariableSymbol& variable, std::uint64_t size,
                                    OgAsmLabel* label) override;
};
