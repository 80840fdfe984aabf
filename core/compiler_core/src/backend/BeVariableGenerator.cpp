/*
 * Runs the fixed sequence of placing a variable, check, pad, write, and leaves the last two steps
 * to the derived generators.
 */
#include "core/compiler_core/src/backend/BeVariableGenerator.h"

#include "ToolUtil/console/MsConsole.h"

OgSegmentPart* BeVariableGenerator::Generate(const quillc::PaVariableSymbol& variable, const void* pragmaState,
                                             std::uint64_t size, OgAsmLabel* label) {
    // Checking first means a mismatched variable leaves the part without stray padding.
    if (!IsCompatible(variable, pragmaState, std::nullopt)) {
        MsConsole::Instance().InternalError("BeVariableGenerator::Generate",
                                            "Variable is incompatible with variable generator.");
        return nullptr;
    }
    GeneratePadding(variable, size);
    return GenerateVariable(variable, size, label);
}

std::uint64_t BeVariableGenerator::PaddingAmount(std::uint32_t alignment, std::uint64_t size) {
    // Alignment 0 asks for no padding and must not reach the division.
    if (alignment == 0)
        return 0;
    const std::uint64_t remainder = size % alignment;
    // Size 10 with alignment 4 leaves remainder 2, so 2 bytes are added.
    return remainder == 0 ? 0 : alignment - remainder;
}
