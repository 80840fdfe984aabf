#include "core/compiler_core/src/target/support/TBeVariablesBasicType.h"

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/backend/BeVariablesTargetDependent.h"

void TBeVariablesBasicType::OutputLines(std::uint32_t size, const quillc::PaSymbol* symbol, std::uint32_t low,
                                        std::uint32_t high, bool hexadecimal) {
    const std::string label = LabelText(symbol);
    switch (size) {
    // A one-byte address (of a register-file memory, `__tinyp` too: the linker places the paged
    // memories in page 0) is the address's byte.
    case 1: AddItem(1, Target().Directive8(), label, low & 0xFF, 0, hexadecimal); return;
    case 2: AddItem(2, Target().Directive16(), label, low & 0xFFFF, 0, hexadecimal); return;
    case 3: AddItem(3, Target().Directive24(), label, low & 0xFFFFFF, 0, hexadecimal); return;
    case 4: AddItem(4, Target().Directive32(), label, low, 0, hexadecimal); return;
    // A symbol's address adds to the low half only.
    case 5: case 6: case 7: case 8:
        OutputLines(size - 4, nullptr, high, 0, false);
        OutputLines(4, symbol, low, 0, false);
        return;
    default:
        MsConsole::Instance().InternalError("TBeVariablesBasicType - OutputLines", "Funny size");
        return;
    }
}
