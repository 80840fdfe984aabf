#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "core/compiler_core/src/output/OgCallFrameInfoDirectives.h"
#include "core/compiler_core/src/output/OgListingSourceWalker.h"
#include "core/compiler_core/src/output/OgOutputFilter.h"

class OgAssemblerInterface;
class OgModuleFunctionsQuery;
class OgModuleLabels;
class OgSettingsConcrete;

// The module as assembler source for quilla: directives, labels and instructions, with the C
// source lines as comments on request. The replay order of the outputs is not the order of the
// text, so the text is gathered in sections (declarations, call-frame information, body) and
// written to the stream when the filter is destroyed; the header box is written at once.
class OgAssemblerListingFilter final : public OgOutputFilter {
public:
    struct Options {
        bool withSource = false;    // letters A and B
        bool includedLines = false; // letter H
        bool fullFile = true;       // letters a and A: runtime model and call graph too
    };

    OgAssemblerListingFilter(const Options& options, OgModuleLabels& labels, const OgModuleFunctionsQuery& functions,
                             OgAssemblerInterface* assembler, const OgSettingsConcrete& settings,
                             const std::map<std::string, std::string>& runtimeModel, const std::string& header,
                             std::ostream& out, DiSourcePosition sourceStart, OgListingSourceWalker::LineText lineText);
    ~OgAssemblerListingFilter() override;

    void BeginModule(const std::string& moduleName, bool programModule) override;
    void EndModule(bool lastModule, bool hasEntry, OgAsmLabel* entryLabel, std::int32_t entryOffset) override;
    void SetHeader(const OgListingHeader&, bool) override {}
    void DeclareSegment(OgSegmentPart* part, bool last) override;
    void DeclareExtern(OgAsmLabel& label, std::int32_t number, const OgSymbolInfo& info) override;
    void EndExterns() override;
    void DefineSymbol(OgAsmLabel& label, OgSegmentPart* part, std::int32_t value, const OgSymbolInfo& info,
                      bool isPublic) override;
    void EndSymbols() override;
    bool BeginRelocatableSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t zero,
                                 std::uint8_t placement, bool root, bool excluded) override;
    bool BeginAbsoluteSegment(OgSegmentPart& part, std::uint32_t address, bool root, bool excluded) override;
    bool BeginCommonSegment(OgSegmentPart& part, std::uint32_t alignment, std::uint32_t offset, bool root,
                            bool excluded) override;
    void ListSourceTo(const DiSourcePosition& position) override;
    void BeginBlock(const DiBlock& block, std::uint32_t outline, std::uint32_t instance) override;
    void EndBlock(const DiBlock& block, std::uint32_t outline, std::uint32_t instance) override;
    void AddStatement(const DiStatement& statement) override;
    void AddSourceLine(const OgStatementInfo&) override {}
    void SetOffset(std::uint32_t offset) override;
    void DefineLabelHere(OgAsmLabel& label) override;
    void AddInstruction(const OgAsmLineRecord& line, std::uint32_t size) override;
    void AddCall(OgAsmLabel& caller, const OgFrameTable& callerFrames, OgAsmLabel* callee,
                 const OgFrameTable& calleeFrames) override;
    void WriteCallFrameInfo(const OgCallFrameInfo& info) override;

    // Writes a line: one that begins with white space or the comment prefix as it is, any
    // other after the directive column's spaces.
    void WriteLine(const std::string& text, std::ostream& stream) const;

private:
    class SourceLines;

    std::string Word(std::uint8_t directive) const;
    std::string AsmName(const std::string& name) const;
    // A segment's name as a segment line writes it.
    std::string SegmentName(const std::string& name) const;
    // Whether the label must stand in the label field as its plain name with the colon right
    // after it.
    bool NeedsColonForm(OgAsmLabel& label) const;
    void WriteSegmentLine(OgSegmentPart& part, const std::string& word, const std::string& attributes);
    void WriteFunctionLines(OgAsmLabel& label, bool withLocalFrame, std::ostream& stream);
    void WriteFrameLines(std::uint8_t directive, const OgFrameTable& frames, std::ostream& stream);
    std::ostringstream& Pending();

    Options options_;
    OgModuleLabels& labels_;
    const OgModuleFunctionsQuery& functions_;
    OgAssemblerInterface* assembler_;
    const OgSettingsConcrete& settings_;
    const std::map<std::string, std::string>& runtimeModel_;
    std::string prefix_;
    std::ostream& out_;
    std::unique_ptr<SourceLines> sourceLines_;
    std::unique_ptr<OgListingSourceWalker> walker_;
    std::unique_ptr<std::ostringstream> pending_;
    std::ostringstream declarations_;
    std::ostringstream callFrames_;
    std::ostringstream body_;
    std::unique_ptr<OgCallFrameInfoDirectives> directives_;
    bool directiveMode_ = false;
};
