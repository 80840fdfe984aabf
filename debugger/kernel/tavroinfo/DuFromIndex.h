#pragma once
#include <cstdint>
#include <string>

#include "ToolUtil/debuginfo/OgCfiRawBlock.h"
#include "debugger/kernel/tavro/TvFromIndex.h"

class DuTavroInfo;
namespace dbginfo { class PaFunctionSymbol; }

// Translates the object-format indices of one module for the statement programs and call-frame
// blocks of that module: a name index to its text or to the function of that name, a type index
// to its function type. Built on the stack for one block.
class DuFromIndex : public OgTavroStatementInfoReaderFromIndices {
public:
    DuFromIndex(DuTavroInfo& model, std::uint32_t module) : model_(model), module_(module) {}

    // The function symbol named by the name index, or null.
    const dbginfo::PaFunctionSymbol* FunctionSymbol(std::uint32_t index) const;
    // The same symbol as its PaSymbol base (null stays null).
    const dbginfo::PaSymbol* Symbol(std::uint32_t index) const override;
    // The qualified name of the name index (empty when there is none), kept for the process.
    const char* FunctionName(std::uint32_t index) const override;
    const dbginfo::PaType* Type(std::uint32_t index) const override;

    // The view that call-frame blocks resolve their segment index through: they name their code
    // by function name, never by segment number.
    class SegmentResolver : public OgCfiSegmentResolver {
    public:
        explicit SegmentResolver(const DuFromIndex& names) : names_(names) {}
        std::uint32_t SegmentNumber(std::uint32_t) const override { return 0; }
        std::string FunctionName(std::uint32_t index) const override { return names_.FunctionName(index); }

    private:
        const DuFromIndex& names_;
    };

private:
    DuTavroInfo& model_;
    std::uint32_t module_;
};
