#pragma once
#include <cstdint>

namespace dbginfo {
class PaSymbol;
class PaType;
}  // namespace dbginfo

// How a statement program names functions and types: by the indexes of the module or unit
// that the reader translates.
class TvFromSymbolIndex {
public:
    virtual ~TvFromSymbolIndex() = default;
    virtual const dbginfo::PaSymbol* Symbol(std::uint32_t index) const = 0;
    // Readers that name functions by text override this; the default is an internal error.
    virtual const char* FunctionName(std::uint32_t index) const;
};

class TvFromTypeIndex {
public:
    virtual ~TvFromTypeIndex() = default;
    virtual const dbginfo::PaType* Type(std::uint32_t index) const = 0;
};

class TvFromIndex : public TvFromSymbolIndex, public TvFromTypeIndex {};

// The translator handed to a statement program's run.
class OgTavroStatementInfoReaderFromIndices : public TvFromIndex {};
