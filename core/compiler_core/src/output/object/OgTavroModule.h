#pragma once
#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/debuginfo/OgTavroCfiWriter.h"
#include "ToolUtil/debuginfo/OgTavroRegisterListTable.h"
#include "ToolUtil/tavroformat/TvPut.h"
#include "core/compiler_core/src/output/OgOutputFilter.h"
#include "core/compiler_core/src/output/object/OgNameHandler.h"
#include "core/compiler_core/src/output/object/OgTavroSourceLineSequenceWriter.h"
#include "core/compiler_core/src/output/object/OgTavroStatementInfoWriter.h"
#include "core/compiler_core/src/output/object/OgTypeHandler.h"

class DiSourceLineSequence;
class OgLabelFinder;
class OgModuleFunctionsQuery;
class OgModuleLabels;
class OgSettingsConcrete;

// What one module's object writer reads besides the replay itself.
struct OgTavroModuleContext {
    const OgSettingsConcrete* settings = nullptr;
    OgModuleLabels* labels = nullptr;
    const OgModuleFunctionsQuery* functions = nullptr;
    // The module's runtime-model attributes, in key order.
    std::map<std::string, std::string> runtimeModel;
    // Answers the segment index of the part of a segment name (frame kinds name their segment).
    OgLabelFinder* finder = nullptr;
    std::time_t now = 0;  // the time of writing, for the module begin record
    // The compilation's source lines, which the debug records describe.
    const DiSourceLineSequence* sourceLines = nullptr;
};

// The output that turns one replayed module into a Tavro relocatable module. Every record is
// built into in-memory buffers, one per group of the module's layout; nothing reaches the stream
// before EndModule, which writes the groups in their fixed order, the module end, the check value
// and, after the last module of the file, the file-end byte. A module whose records cannot be
// built (a value that does not fit its field) ends the compilation before anything is written.
class OgTavroModule final : public OgOutputFilter {
public:
    OgTavroModule(OgTavroModuleContext context, std::ostream& stream);
    ~OgTavroModule() override;

    void BeginModule(const std::string& moduleName, bool programModule) override;
    void EndModule(bool lastModule, bool hasEntry, OgAsmLabel* entryLabel, std::int32_t entryOffset) override;
    // The check value over the module up to its end record (not the one written after it).
    std::uint16_t Checksum() override { return checksum_; }
    void SetHeader(const OgListingHeader&, bool) override {}
    void DeclareSegment(OgSegmentPart*, bool) override {}
    void DeclareExtern(OgAsmLabel& label, std::int32_t number, const OgSymbolInfo& info) override;
    void DefineSymbol(OgAsmLabel& label, OgSegmentPart* part, std::int32_t value, const OgSymbolInfo& info,
                      bool isPublic) override;
    bool BeginRelocatableSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t zero,
                                 std::uint8_t placement, bool root, bool excluded) override;
    bool BeginAbsoluteSegment(OgSegmentPart& part, std::uint32_t address, bool root, bool excluded) override;
    bool BeginCommonSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t offset, bool root,
                            bool excluded) override;
    void ListSourceTo(const DiSourcePosition&) override {}
    void BeginBlock(const DiBlock& block, std::uint32_t outline, std::uint32_t instance) override;
    void EndBlock(const DiBlock& block, std::uint32_t outline, std::uint32_t instance) override;
    void AddStatement(const DiStatement& statement) override;
    void AddSourceLine(const OgStatementInfo& info) override;
    void SetOffset(std::uint32_t offset) override;
    void DefineLabelHere(OgAsmLabel&) override {}
    void ExpectInstructionBytes(std::size_t bytes) override;
    void AddInstruction(const OgAsmLineRecord& line, std::uint32_t size) override;
    void AddCall(OgAsmLabel& caller, const OgFrameTable& callerFrames, OgAsmLabel* callee,
                 const OgFrameTable& calleeFrames) override;
    void WriteCallFrameInfo(const OgCallFrameInfo& info) override;
    void DefineFrameVariable(const quillc::PaSymbol& symbol, std::int32_t cfaOffset) override;
    void DefineVariable(const quillc::PaSymbol& symbol, const std::vector<OgVariableLive>& lives) override;

    std::uint8_t Version() const { return version_; }
    // The bytes the module's lines placed so far.
    std::uint32_t CodeBytes() const { return codeBytes_; }

private:
    void WriteMemories(const OgTypeHandler& types, TvBuffer& out);
    void Num(std::uint32_t value, TvBuffer& buffer) const { TvPutNumber(value, leb_, buffer); }
    std::uint32_t NameIndex(const std::string& name);
    // The name index of a function symbol: that of its label.
    std::uint32_t FunctionNameIndex(const quillc::PaSymbol& function);
    void SymbolRecord(std::uint8_t kind, std::uint32_t segment, std::uint32_t value, const std::string& name,
                      std::uint32_t type = 0);
    // The type index of a C symbol's type with debug information, else 0 (no type).
    std::uint32_t SymbolType(const quillc::PaSymbol* symbol);
    // The name index a block of the debug information goes by.
    std::uint32_t BlockNameIndex(const DiBlock& block);
    void FrameList(const OgFrameTable& table, bool listFlag, TvBuffer& buffer);
    void DeclareSegmentOnce(const OgSegmentPart& part, const TvBuffer& declaration);
    std::uint8_t SegmentTypeByte(const OgSegmentPart& part, std::uint8_t kind) const;
    void SelectPart(std::int32_t index, std::uint32_t offset);

    OgTavroModuleContext context_;
    std::ostream& stream_;
    std::uint8_t version_ = 9;
    std::uint8_t leb_ = 0;
    bool debug_ = false;
    bool multiWeak_ = false;
    TvBuffer begin_, attributes_, sourceFiles_, debugTexts_, memoryAttributes_, basicTypes_, segments_,
        callFrameNames_, registerLists_, symbols_, contents_;
    OgTavroCfiWriter callFrames_;
    OgTavroRegisterListTable registerListTable_;
    OgTavroFileMap files_;
    OgTavroStatementInfoWriter statements_;
    OgNameHandler names_;
    std::unique_ptr<OgTypeHandler> types_;
    std::vector<const DiBlock*> openBlocks_;
    std::map<const DiBlock*, std::uint32_t> blockNames_;
    // The segment declarations by segment index: a part may be begun after one numbered above it
    // (a static function's code after the functions that follow it), and the reader takes the
    // declarations in rising order.
    std::map<std::int32_t, TvBuffer> declarations_;
    std::int32_t currentPart_ = -1;
    std::uint32_t currentOffset_ = 0;   // where the next code of the current part goes
    std::uint32_t selectedOffset_ = 0;  // the offset of the last part selection
    std::uint32_t codeBytes_ = 0;
    std::uint16_t checksum_ = 0;
};
