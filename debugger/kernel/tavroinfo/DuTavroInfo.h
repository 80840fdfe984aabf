#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/model/DuFrameInfo.h"
#include "debugger/kernel/model/DuSrcInfo.h"
#include "debugger/kernel/model/DuTypeTranslation.h"
#include "debugger/kernel/tavro/TvModuleTable.h"
#include "debugger/kernel/tavro/TvNamesAndTypes.h"
#include "debugger/kernel/tavroinfo/DuTavroStatInfo.h"
#include "debugger/kernel/tavroinfo/DuTavroVarInfo.h"
#include "debugger/kernel/typemodel/MacroTable.h"

namespace dbginfo {
class PaFunctionSymbol;
class PaFunctionType;
class PaType;
}  // namespace dbginfo
class TvSymbolSet;

// The model of a linked Tavro executable: reads the file record by record (TavroLoader), writes
// its code to the target, checks each module with the processor and the driver, and keeps the
// file's names and types, symbols, macros and raw module records for the kernel's questions.
class DuTavroInfo : public DuDebugInfo {
public:
    DuTavroInfo();
    ~DuTavroInfo() override;

    void CreateParts() override;
    std::int16_t Read(std::uint8_t firstByte, DuReader& input, std::uint8_t option) override;
    int ModuleQuery(const std::string& module, const std::string& query, char* buffer, int size) override;
    const Segment* FirstSegment() override;
    const Segment* NextSegment(const Segment* segment, std::string& name, DcLocation& start, DcLocation& end,
                               std::uint32_t& word) override;
    std::int16_t LookupNameInScope(const std::string& name, const DuContext& context, std::string& text) override;
    std::string ModuleName(const dbginfo::PaSymbol* symbol) override;
    int ModuleIndex(const dbginfo::PaSymbol* symbol) override;
    bool IsAbsoluteEntryModule(const dbginfo::PaSymbol* symbol) override;
    std::int16_t SymbolAddressInScope(const dbginfo::PaSymbol* symbol, const std::string& scope, DcLocation& location) override;
    std::int32_t AsmModeAt(const DcLocation& location) override;
    bool SymbolLocation(const dbginfo::PaSymbol* symbol, DcLocation& location) override;
    DuFrameInfo& FrameInfo() override { return *frames_; }
    DuStatInfo& StatInfo() override { return *statements_; }
    DuSrcInfo& SrcInfo() override { return *sources_; }
    DuVarInfo* VarInfo() override { return variables_.get(); }

    // Look-ups by object-format index, for the readers of statement programs and call-frame
    // blocks: the function that the name index names in the module, the qualified text of a
    // name index (empty when there is none), the function type of a type index.
    virtual const dbginfo::PaFunctionSymbol* FunctionSymbolByIndex(std::uint32_t module, std::uint32_t nameIndex);
    virtual void NameByIndex(std::string& text, std::uint32_t nameIndex);
    virtual const dbginfo::PaFunctionType* FunctionTypeByIndex(std::uint32_t typeIndex);

    // The predefined type of a kernel basic-type code, and void, from the file's names and types.
    const dbginfo::PaType* BasicType(std::int32_t code) override;
    const dbginfo::PaType* VoidType() override;

    // The loader's access to the parts and tables it fills.
    DuTavroStatInfo& TavroStatInfo() { return *statements_; }
    DuTavroVarInfo& TavroVarInfo() { return *variables_; }
    TvNamesAndTypes& NamesAndTypes() { return *block_->names; }
    TvSymbolSet& SymbolSet() { return *block_->symbols; }
    MacroTable& Macros() { return block_->macros; }
    const TvModuleTable& ModuleTable() const { return block_->moduleTable; }
    void SetModuleTable(const TvModuleTable& table) { block_->moduleTable = table; }

private:
    // What the model owns besides its parts: the names and types of the file with the type
    // translation they use, the symbol set they own, the module table and the macros.
    struct Private {
        DuTypeTranslation translation;
        std::unique_ptr<TvNamesAndTypes> names;
        TvSymbolSet* symbols = nullptr;
        TvModuleTable moduleTable;
        MacroTable macros;
    };

    std::unique_ptr<DuFrameInfo> frames_;
    std::unique_ptr<DuTavroStatInfo> statements_;
    std::unique_ptr<DuSrcInfo> sources_;
    std::unique_ptr<DuTavroVarInfo> variables_;
    std::unique_ptr<Private> block_;
};

// The model that reads a file starting with `firstByte` (0x4D or 0xA5: a Tavro executable), or
// nothing for another byte; the kernel's reader table uses it.
std::unique_ptr<DuDebugInfo> DuTavroReader(std::uint8_t firstByte);
