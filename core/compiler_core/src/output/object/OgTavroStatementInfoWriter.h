#pragma once
#include <cstdint>
#include <functional>
#include <map>

#include "ToolUtil/tavroformat/TvPut.h"

namespace quillc {
class PaSymbol;
}
class OgStatementInfo;

// Encodes the statement information of the pieces of a module's code (tag 213) as programs of a
// line-table state machine, in the manner of a DWARF line-number program: one row per step with
// its code offset, source entry, columns, kind, the function it calls and the steps it reaches.
// The parameters the programs share go once per code factor into a COMMON block before the
// first program that uses it. The debugger's reader takes format version 1, the only one.
class OgTavroStatementInfoWriter {
public:
    // The module's numbers of a function symbol (its name index) and of a call's type.
    using SymbolIndex = std::function<std::uint32_t(const quillc::PaSymbol&)>;
    using TypeIndex = std::function<std::uint32_t(const void*)>;

    OgTavroStatementInfoWriter(SymbolIndex symbolIndex, TypeIndex typeIndex)
        : symbolIndex_(std::move(symbolIndex)), typeIndex_(std::move(typeIndex)) {}

    // The COMMON index of a code factor; the first request appends its block to the buffer.
    std::uint32_t CommonIndex(std::uint32_t codeFactor, TvBuffer& buffer);
    void Write(const OgStatementInfo& info, TvBuffer& buffer);

private:
    SymbolIndex symbolIndex_;
    TypeIndex typeIndex_;
    std::map<std::uint32_t, std::uint32_t> commons_;
};
