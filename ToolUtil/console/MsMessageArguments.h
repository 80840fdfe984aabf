#pragma once
#include <optional>
#include <string>

#include "ToolUtil/general/DiSourcePosition.h"

namespace quillc {
class PaType;
class PaSymbol;
}  // namespace quillc

// The arguments of one message, handed to the diagnostic formatter with the message's format.
// The console's Report forms fill two slots; the front end's diagnostics bridge fills them all.
struct MsMessageArguments {
    const quillc::PaType* type1 = nullptr;
    const quillc::PaType* type2 = nullptr;
    const quillc::PaSymbol* symbol1 = nullptr;
    const quillc::PaSymbol* symbol2 = nullptr;
    std::optional<std::string> string1;
    std::optional<std::string> string2;
    DiSourcePosition position;
    const void* object = nullptr;  // a further front-end object
    // The format is a text to be taken literally: it is printed as it stands, followed by
    // string 1.
    bool literal = false;

    // The record with nothing set, shared by the whole process.
    static const MsMessageArguments& Empty();
};
