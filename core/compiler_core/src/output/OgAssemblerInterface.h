#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/output/OgAsmLineRecord.h"
#include "core/compiler_core/src/output/OgLabelFinder.h"

class OgOutput;

// The output generator's view of an assembler: every line that reaches the object module, the
// compiler's own and the user's inline assembler, goes through it one at a time. The compiler
// encodes no instruction itself; the SAM8 target answers with the built-in assembler bridge
// (target/asmbridge/OgAfe1.h).
//
// Use: VerifyAsmLine sizes a line without emitting it (the caller's line is left unchanged);
// to write a segment part, BeginSegment(part, 0), then for each line SetLineLocation(part,
// offset) and AsmLine, which adds the line's object records and list text to the line as items
// and answers the bytes it places. The list text is made only while the caller asks for it
// (SetListText): a list file with the lines' code reads it, the object module does not.
class OgAssemblerInterface {
public:
    virtual ~OgAssemblerInterface() = default;
    virtual std::uint32_t BeginSegment(std::uint16_t segment, std::uint32_t offset) = 0;
    virtual std::uint32_t SetLineLocation(std::uint16_t segment, std::uint32_t offset) = 0;
    // The spelling under which a name can stand in an assembler line; none: as it is.
    virtual std::optional<std::string> QuoteSymbol(const std::string& name) = 0;
    virtual bool IsAssemblerName(const std::string& text) = 0;
    virtual std::uint32_t AsmLine(OgAsmLineRecord& line, OgLabelFinder& finder, const DiSourceRange& range) = 0;
    virtual std::uint32_t VerifyAsmLine(const OgAsmLineRecord& line, OgLabelFinder& finder,
                                        const DiSourceRange& range) = 0;
    // Whether AsmLine adds the list text of a line besides its object records (at first it does).
    virtual void SetListText(bool wanted) = 0;
};

// Makes the assembler interface of an output generator; the setting byte selects the number
// encoding of index values in object records (nonzero: variable length).
class OgAssemblerFactory {
public:
    virtual ~OgAssemblerFactory() = default;
    virtual std::unique_ptr<OgAssemblerInterface> Create(OgOutput& output, std::uint8_t, std::uint8_t,
                                                         std::uint8_t encoding) = 0;
};
