#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ToolUtil/general/DiSourcePosition.h"
#include "core/compiler_core/src/output/OgLabelFinder.h"
#include "core/compiler_core/src/output/OgObjectWriter.h"
#include "core/compiler_core/src/output/OgSetupAccessor.h"

namespace quillc {
class PaSymbol;
}
class OgAsmLabel;
class OgAssemblerInterface;
class OgFileStream;
class OgFrameKind;
class OgMessageHandler;
class OgModuleFunctionsConcrete;
class OgModuleFunctionsQuery;
class OgModuleLabels;
class OgOutputFilter;
class OgSegmentPart;
class OgSymbolFacts;
class OgVariableLocations;
struct OgFrameSegment;

// A segment the module declares: its memory attribute and alignment.
struct OgDeclaredSegment {
    std::uint16_t memoryAttribute = 0;
    std::int32_t alignment = 0;
};

// What the back end tells the output generator about a module when it begins: the object every
// segment part receives for the module's debug blocks, and what the module's own source sets.
struct OgModuleDescription {
    const void* support = nullptr;
    std::vector<std::pair<std::string, std::string>> runtimeModel;
    bool debug = false;
    std::vector<std::pair<std::string, std::int32_t>> publicSymbols;
    std::string moduleName;
    // 2: use moduleName; 1: "?" and the source's base name; other values keep the name.
    std::int32_t moduleNameKind = 0;
    std::map<std::string, OgDeclaredSegment> declaredSegments;
};

// The output generator as the back end and code generation see it: a module is bracketed by
// BeginModule and EndModule; in between, segment parts, labels, runtime-model attributes, the
// entry, frame kinds and inline assembler are handed to it. At EndModule the finished module is
// written into every output the compilation asked for.
class OgOutput {
public:
    virtual ~OgOutput() = default;
    virtual const OgSettingsConcrete& Settings() const = 0;

    virtual void BeginModule(const OgModuleDescription& module) = 0;
    virtual void EndModule(bool first, bool last) = 0;
    virtual void SetModuleName(const std::string& name) = 0;
    virtual void SetProgramModule(bool program) = 0;
    virtual void SetEntry(OgAsmLabel* label, std::int32_t offset) = 0;
    virtual void SetRuntimeModelAttribute(const std::string& key, const std::string& value) = 0;
    virtual std::string GetRuntimeModelAttribute(const std::string& key) = 0;
    virtual bool HasRuntimeModelAttribute(const std::string& key) = 0;
    OgSegmentPart* CreateSegmentPart(const std::string& name, std::uint32_t alignment, std::uint8_t segmentType,
                                     std::uint8_t placement, std::int32_t root) {
        return CreateSegmentPart(name, alignment, segmentType, 0, placement, root);
    }
    virtual OgSegmentPart* CreateSegmentPart(const std::string& name, std::uint32_t alignment,
                                             std::uint8_t segmentType, std::uint8_t weakKind,
                                             std::uint8_t placement, std::int32_t root) = 0;
    virtual OgSegmentPart* CreateAbsoluteSegmentPart(const std::string& name, std::uint32_t address,
                                                     std::uint8_t segmentType, std::uint8_t weakKind,
                                                     std::int32_t root) = 0;
    OgSegmentPart* CreateCommonSegmentPart(const std::string& name, std::uint32_t alignment, std::uint32_t offset,
                                           std::uint8_t segmentType, std::int32_t root) {
        return CreateCommonSegmentPart(name, alignment, offset, segmentType, 0, root);
    }
    virtual OgSegmentPart* CreateCommonSegmentPart(const std::string& name, std::uint32_t alignment,
                                                   std::uint32_t offset, std::uint8_t segmentType,
                                                   std::uint8_t weakKind, std::int32_t root) = 0;
    // Moves the given parts of the module, in the given order, behind every other part.
    virtual void PlacePartsLast(const std::vector<OgSegmentPart*>& parts) = 0;
    virtual OgAsmLabel* SymbolLabel(const quillc::PaSymbol& symbol) = 0;
    virtual OgAsmLabel* NamedSymbolLabel(const std::string& name, const quillc::PaSymbol& symbol) = 0;
    virtual OgAsmLabel* NamedLabel(const std::string& name, const quillc::PaSymbol& symbol) = 0;
    virtual OgAsmLabel* PublicLabel(const std::string& name) = 0;
    virtual OgAsmLabel* ExternalLabel(const std::string& name) = 0;
    virtual OgAsmLabel* ExternalFunctionLabel(const std::string& name) = 0;
    virtual OgAsmLabel* InlineAsmLabel(const std::string& name, bool forceSuffix) = 0;
    virtual OgAsmLabel* LocalLabel(const std::string& name) = 0;
    virtual void SetFdef(OgAsmLabel* function, std::int32_t value) = 0;
    virtual void DefineLabel(OgAsmLabel* label, std::int32_t value) = 0;
    virtual OgFrameKind* AddStackFrameKind(const OgFrameSegment& segment, std::uint32_t info) = 0;
    virtual OgFrameKind* AddStaticFrameKind(const OgFrameSegment& segment, std::uint32_t info) = 0;
    // The bytes the built-in assembler gives a line of the user's inline assembler.
    virtual std::uint32_t AssembleInlineLine(const std::string& text) = 0;
    std::string AbsoluteLabelName(const std::string& name) const { return "_A_" + name; }

    // What code generation asks besides: the bytes the built-in assembler gives a line the
    // compiler generated (the line is not kept), a new local label whose name no C name can
    // take, and a reference to a label by name (an external one is then declared).
    virtual std::uint32_t MeasureGeneratedLine(const std::string& text) = 0;
    virtual OgAsmLabel* UniqueLocalLabel(const std::string& name) = 0;
    virtual bool ReferenceLabel(const std::string& name) = 0;
};

// The process's output generator, made once from the settings of the set-up. It owns every
// object of a module from BeginModule to the end of EndModule, and the object file's stream
// from the first module of the file until the process ends. It also answers the built-in
// assembler's questions about the module's names.
class OgOutputConcrete final : public OgOutput, public OgLabelFinder {
public:
    OgOutputConcrete(const OgSettingsConcrete& settings, const OgSymbolFacts& facts);
    ~OgOutputConcrete() override;
    OgOutputConcrete(const OgOutputConcrete&) = delete;
    OgOutputConcrete& operator=(const OgOutputConcrete&) = delete;

    // The process's output generator, made from the settings on the first call; later calls
    // keep the first one.
    static OgOutputConcrete& Create(const OgSettingsConcrete& settings, const OgSymbolFacts& facts);

    const OgSettingsConcrete& Settings() const override { return settings_; }

    void BeginModule(const OgModuleDescription& module) override;
    void EndModule(bool first, bool last) override;
    void SetModuleName(const std::string& name) override { moduleName_ = name; }
    void SetProgramModule(bool program) override { programModule_ = program; }
    void SetEntry(OgAsmLabel* label, std::int32_t offset) override;
    void SetRuntimeModelAttribute(const std::string& key, const std::string& value) override {
        runtimeModel_[key] = value;
    }
    std::string GetRuntimeModelAttribute(const std::string& key) override;
    bool HasRuntimeModelAttribute(const std::string& key) override { return runtimeModel_.count(key) != 0; }
    using OgOutput::CreateCommonSegmentPart;
    using OgOutput::CreateSegmentPart;
    OgSegmentPart* CreateSegmentPart(const std::string& name, std::uint32_t alignment, std::uint8_t segmentType,
                                     std::uint8_t weakKind, std::uint8_t placement, std::int32_t root) override;
    OgSegmentPart* CreateAbsoluteSegmentPart(const std::string& name, std::uint32_t address, std::uint8_t segmentType,
                                             std::uint8_t weakKind, std::int32_t root) override;
    OgSegmentPart* CreateCommonSegmentPart(const std::string& name, std::uint32_t alignment, std::uint32_t offset,
                                           std::uint8_t segmentType, std::uint8_t weakKind,
                                           std::int32_t root) override;
    void PlacePartsLast(const std::vector<OgSegmentPart*>& parts) override;
    OgAsmLabel* SymbolLabel(const quillc::PaSymbol& symbol) override;
    OgAsmLabel* NamedSymbolLabel(const std::string& name, const quillc::PaSymbol& symbol) override;
    OgAsmLabel* NamedLabel(const std::string& name, const quillc::PaSymbol& symbol) override;
    OgAsmLabel* PublicLabel(const std::string& name) override;
    OgAsmLabel* ExternalLabel(const std::string& name) override;
    OgAsmLabel* ExternalFunctionLabel(const std::string& name) override;
    OgAsmLabel* InlineAsmLabel(const std::string& name, bool forceSuffix) override;
    OgAsmLabel* LocalLabel(const std::string& name) override;
    void SetFdef(OgAsmLabel* function, std::int32_t value) override;
    void DefineLabel(OgAsmLabel* label, std::int32_t value) override;
    OgFrameKind* AddStackFrameKind(const OgFrameSegment& segment, std::uint32_t info) override;
    OgFrameKind* AddStaticFrameKind(const OgFrameSegment& segment, std::uint32_t info) override;
    std::uint32_t AssembleInlineLine(const std::string& text) override;
    std::uint32_t MeasureGeneratedLine(const std::string& text) override;
    OgAsmLabel* UniqueLocalLabel(const std::string& name) override;

    // The built-in assembler's questions.
    bool FindLabel(const std::string& name, OgFoundLabel& found) override;
    bool ReferenceLabel(const std::string& name) override;
    bool FindSegment(const std::string& name, std::uint32_t& segment) override;
    void NoteSegment(const std::string& name) override { segmentNames_.insert(name); }

    // Where the list files find the compilation's source lines.
    void SetSourceLines(DiSourcePosition start, std::function<std::string(const DiSourcePosition&)> text) {
        sourceStart_ = start;
        lineText_ = std::move(text);
    }

    // The compilation's source-line sequence; null before SetSourceLines.
    const DiSourceLineSequence* SourceLines() const { return sourceStart_.Sequence(); }
    // The part of that name, first among the normal parts; null when there is none.
    OgSegmentPart* FindSegmentPart(const std::string& name) const;
    OgAssemblerInterface* Assembler() const { return assembler_.get(); }
    OgModuleLabels* Labels() const { return labels_.get(); }
    // What the object writer reads of the module being written: its closed function table and
    // its runtime-model attributes.
    const OgModuleFunctionsQuery& FunctionsQuery();
    const std::map<std::string, std::string>& RuntimeModel() const { return runtimeModel_; }
    // Replays the module into one output, in the fixed order every output sees.
    void Replay(const std::vector<OgSegmentPart*>& parts, bool last, OgOutputFilter& filter);

private:
    struct ModuleState;
    struct EngineListWriter;

    ModuleState& Module();
    OgModuleLabels& ModuleLabels();
    OgObjectWriter::PartContext PartContext();
    OgObjectWriter& Writer() const;
    std::vector<OgSegmentPart*> NumberParts();
    void TransferModuleAttributes();
    void DefinePublicSymbols();
    void RunAssemblerListPass(const OgListFileRequest& request, const std::vector<OgSegmentPart*>& all, bool last);
    void RunCompilerListPass(const OgListFileRequest& request, const std::vector<OgSegmentPart*>& parts, bool last,
                             bool noErrors);
    void RunObjectPass(const std::vector<OgSegmentPart*>& all, bool first, bool last);
    void ReleaseModule();

    OgSettingsConcrete settings_;
    std::unique_ptr<OgAssemblerInterface> assembler_;
    std::unique_ptr<OgModuleLabels> labels_;
    std::unique_ptr<ModuleState> module_;
    std::map<std::string, std::string> runtimeModel_;
    std::unique_ptr<OgMessageHandler> messageHandler_;
    std::set<std::string> segmentNames_;
    std::string moduleName_;
    bool programModule_;
    bool hasEntry_ = false;
    OgAsmLabel* entryLabel_ = nullptr;
    std::int32_t entryOffset_ = 0;
    std::unique_ptr<OgFileStream> objectFile_;
    std::vector<EngineListWriter> engineListWriters_;
    const OgSymbolFacts& facts_;
    DiSourcePosition sourceStart_;
    std::function<std::string(const DiSourcePosition&)> lineText_ = [](const DiSourcePosition&) { return std::string(); };
};
