// Kept in a file of its own so that a debug reader that reports unsupported symbol operations its
// own way can provide this function instead: the linker takes this definition only when nothing
// else defines it.
#include <string>

#include "ToolUtil/check/GeAssert.h"
#include "debugger/kernel/typemodel/PaSymbol.h"

namespace dbginfo {

void PaSymbolNotSupported(const char* operation) {
    const std::string text = std::string("Not supported - ") + operation;
    GeInternalError(text.c_str());
    throw PaNotSupported(text);
}

}  // namespace dbginfo
