#pragma once
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/compiler_core/src/output/OgListingSourceWalker.h"
#include "core/compiler_core/src/output/OgOutputFilter.h"

class OgMessageHandler;
class OgModuleFunctionsQuery;
class OgModuleLabels;
class OgSettingsConcrete;

// The compiled C source with its diagnostics and, without errors, the code made of it (letters
// C, D and E), followed by the tables of maximum stack usage and segment part sizes. Unlike the
// assembler list file it writes into its stream as it goes: code is gathered in chunks, each
// begun at a source position, and every segment part start lists the source up to each chunk's
// position before the chunk's code. The destructor lists the rest of the source and the tables.
class OgCompilerListingFilter final : public OgOutputFilter {
public:
    struct Options {
        bool withCode = false;       // no errors so far, and letter C, D or E
        bool noErrors = false;
        bool includedLines = false;  // letter H
        bool pureAssembly = false;   // letter D
        bool nonSequential = false;  // letter E: code pieces in source order
    };

    // `messages`: the diagnostics to list, none with letter N.
    OgCompilerListingFilter(std::ostream& out, std::string header, const Options& options,
                            const OgMessageHandler* messages, OgModuleLabels& labels,
                            const OgModuleFunctionsQuery& functions, const OgSettingsConcrete& settings,
                            DiSourcePosition sourceStart, OgListingSourceWalker::LineText lineText);
    ~OgCompilerListingFilter() override;

    void BeginModule(const std::string&, bool) override;
    void EndModule(bool, bool, OgAsmLabel*, std::int32_t) override {}
    void SetHeader(const OgListingHeader&, bool) override {}
    void DeclareSegment(OgSegmentPart*, bool) override {}
    void DeclareExtern(OgAsmLabel&, std::int32_t, const OgSymbolInfo&) override {}
    void DefineSymbol(OgAsmLabel& label, OgSegmentPart* part, std::int32_t value, const OgSymbolInfo& info,
                      bool isPublic) override;
    bool BeginRelocatableSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t zero,
                                 std::uint8_t placement, bool root, bool excluded) override;
    bool BeginAbsoluteSegment(OgSegmentPart& part, std::uint32_t address, bool root, bool excluded) override;
    bool BeginCommonSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t offset, bool root,
                            bool excluded) override;
    void ListSourceTo(const DiSourcePosition& position) override { NewChunk(position); }
    void BeginBlock(const DiBlock& block, std::uint32_t outline, std::uint32_t instance) override;
    void EndBlock(const DiBlock& block, std::uint32_t outline, std::uint32_t instance) override;
    void AddStatement(const DiStatement& statement) override;
    void AddSourceLine(const OgStatementInfo&) override {}
    void SetOffset(std::uint32_t) override {}
    void DefineLabelHere(OgAsmLabel& label) override;
    void AddInstruction(const OgAsmLineRecord& line, std::uint32_t size) override;
    void AddCall(OgAsmLabel&, const OgFrameTable&, OgAsmLabel*, const OgFrameTable&) override {}
    void WriteCallFrameInfo(const OgCallFrameInfo&) override {}

private:
    class SourceLines;
    class Diagnostics;
    struct Chunk {
        DiSourcePosition position;
        bool hasPosition = false;
        std::string text;
    };

    void NewChunk(const DiSourcePosition& position);
    void FlushChunks();
    bool BeginSegmentPart(OgSegmentPart& part, bool excluded, const std::string& attributes);
    // The seven characters every code line starts with, and the indent of a code text.
    std::string CodeLineStart() const;
    void WriteStackUsage();
    void WriteSegmentPartSizes();

    std::ostream& out_;
    std::string header_;
    Options options_;
    OgModuleLabels& labels_;
    const OgModuleFunctionsQuery& functions_;
    const OgSettingsConcrete& settings_;
    std::unique_ptr<SourceLines> sourceLines_;
    std::unique_ptr<Diagnostics> diagnostics_;
    std::unique_ptr<OgListingSourceWalker> walker_;
    std::vector<Chunk> chunks_;
    std::ostringstream current_;
    std::vector<std::pair<OgSegmentPart*, bool>> parts_;
    // For each part the name of the symbol defined at its lowest offset, and that offset.
    std::map<const OgSegmentPart*, std::pair<std::string, std::int32_t>> partNames_;
    std::vector<const quillc::PaSymbol*> functionSymbols_;
};
