#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "core/compiler_core/src/output/OgAsmLineRecord.h"
#include "core/compiler_core/src/output/OgOutputFilter.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"
#include "core/compiler_core/src/output/object/OgPartStatements.h"

class OgAssemblerInterface;
class OgLabelFinder;

// What a segment part asks of the output generator that makes it: the built-in assembler that
// sizes its lines, the label finder the assembler resolves names through, and the label of a
// program symbol.
class OgSegmentPartServices {
public:
    virtual OgAssemblerInterface& Assembler() = 0;
    virtual OgLabelFinder& LabelFinder() = 0;
    virtual OgAsmLabel* SymbolLabel(const quillc::PaSymbol* symbol) = 0;

protected:
    ~OgSegmentPartServices() = default;
};

// The segment part that holds its contents: the lines with their sizes, and everything attached
// to a position in the line sequence. The normal, absolute and common parts differ only in their
// placement and in how a filter begins them.
class OgSegmentPartConcrete : public OgSegmentPart {
public:
    // One line of the contents: the user's inline assembler or the compiler's, with its text
    // (none for a value line), kept in the part's store of texts, and the value a value line
    // carries.
    struct Line {
        const char* text = nullptr;
        std::uint32_t length = 0;
        std::int32_t value = 0;
        bool user = false;
        std::string_view Text() const { return {text, length}; }
    };
    struct LabelDefinition {
        OgAsmLabel* label;
        std::int32_t delta;
        std::size_t line;
    };
    struct Origin {
        std::uint32_t offset;
        std::size_t line;
    };
    struct StatementEntry {
        DiStep* step;
        std::size_t line;
        std::int32_t outline;
    };
    struct Mark {
        std::int32_t value;
        std::size_t line;
    };
    struct FunctionDefinition {
        OgAsmLabel* label;
        std::int32_t value;
        OgFrameTable argumentFrame, enter, localMaximum;
        std::uint8_t attributes;  // bit 0 to 2: the three flags of BeginFunction
        std::uint8_t callFlags = 0;
        std::int32_t fdef = 0;
        std::size_t line;
    };
    struct Call {
        OgAsmLabel* caller;
        OgFrameTable callerFrame;
        OgAsmLabel* callee;  // null: an indirect call
        OgFrameTable calleeFrame;
        DiSourcePosition position;
        std::size_t line;
    };
    // Call-frame information at an offset, with the labels of its condition.
    struct CallFrameEntry {
        std::vector<OgAsmLabel*> labels;
        OgCallFrameInfo info;
    };

    OgSegmentPartConcrete(OgSegmentPartServices& services, std::string name, std::int32_t segmentType,
                          std::int32_t weakKind, std::int32_t root);

    void SetExcluded() override { excluded_ = true; }
    void Org(std::uint32_t offset) override;
    void DefineLabel(OgAsmLabel* label, std::int32_t delta) override;
    void AddValueLine(std::int32_t value, std::uint32_t size) override;
    void AddLine(const std::string& text, std::uint32_t size) override;
    std::uint32_t AddInlineAsmLine(const std::string& text) override;
    std::uint32_t AddInlineAsmStatement(const quillc::PaInlineAsmStatementInfo& statement) override;
    std::uint32_t MeasureLine(const std::string& text) override;
    void AddStatement(DiStep* step, std::int32_t outline) override;
    void AddFlowEdge(DiStep* from, DiStep* to) override;
    void AddExit(DiStep* step) override;
    void AddMark(std::int32_t value) override { marks_.push_back({value, lines_.size()}); }
    void SetPrimaryOutline(std::int32_t outline) override { primaryOutline_ = outline; }
    void Require(OgAsmLabel* label) override;
    void AddVariableLocation(const quillc::PaSymbol* variable, std::int32_t value, const OgVariableLocation& location,
                             std::int32_t value2) override;
    void SetKeyValue(const void* key, std::int32_t value) override;
    void BeginFunction(OgAsmLabel* label, std::int32_t value, const OgFrameTable& argumentFrame,
                       const OgFrameTable& enter, const OgFrameTable& localMaximum, bool bit0, bool bit1, bool bit2,
                       std::int32_t delta) override;
    void BeginFunctionOf(const quillc::PaSymbol* symbol, std::int32_t value, const OgFrameTable& argumentFrame,
                         const OgFrameTable& enter, const OgFrameTable& localMaximum, bool bit0, bool bit1, bool bit2,
                         std::int32_t delta) override;
    void AddCall(const OgFrameTable& callerFrame, OgAsmLabel* callee, const OgFrameTable& calleeFrame) override;
    void AddCallTo(const OgFrameTable& callerFrame, const quillc::PaSymbol* callee,
                   const OgFrameTable& calleeFrame) override;
    void AddIndirectCall(const OgFrameTable& callerFrame, const OgFrameTable& calleeFrame) override;
    void AddCallFrameInfo(std::uint32_t offset, const OgCallFrameInfo& info) override;
    void AddFrameVariable(const void* variable, std::int32_t cfaOffset) override {
        frameVariables_[variable] = cfaOffset;
    }
    void AddCallFramePicker(std::uint32_t offset, const OgCallFrameInfo& info) override;
    void AddCallFrameCondition(std::uint32_t offset, const std::vector<OgAsmLabel*>& labels,
                               const OgCallFrameInfo& info) override;
    std::uint32_t Size() const override { return size_; }
    const std::string& Name() const override { return name_; }
    std::int32_t SegmentType() const override { return segmentType_; }
    std::int32_t Index() const override { return index_; }
    void SetIndex(std::int32_t index) override { index_ = index; }
    std::uint8_t WeakKind() const override { return static_cast<std::uint8_t>(weakKind_); }
    // Whether the part may be placed apart from the part that follows it in its segment.
    bool IsFreestanding() const override { return true; }
    bool HasStatements() const override { return !statements_.empty(); }
    DiSourceRange SourceRange(OgModuleLabels& labels) override;
    std::string FirstLabelName(OgModuleLabels& labels) override;
    DiSourceRange DefinedSymbolRange(OgModuleLabels& labels) override;
    void Publish(OgModuleLabels& labels, OgVariableLocations& locations, OgModuleFunctions& functions) override;
    void VerifyAndAssemble() override;
    std::size_t AssembledBytes() const override;
    void Emit(OgOutputFilter& filter, OgModuleLabels& labels) override;

    virtual bool IsAbsolute() const { return false; }

    bool IsExcluded() const { return excluded_; }
    std::int32_t Root() const { return root_; }
    bool IsMultWeak() const { return weakKind_ == 2; }
    bool HasFunction() const { return currentFunction_ != nullptr; }
    std::uint32_t Location() const { return location_; }

    // The offset of each line in the part, and of the position after the last line: an origin
    // moves the running offset to its offset at its line; other lines advance it by their size.
    std::vector<std::uint32_t> LineOffsets() const;

    const std::deque<Line>& Lines() const { return lines_; }
    const std::vector<std::uint32_t>& LineSizes() const { return lineSizes_; }
    const std::vector<LabelDefinition>& LabelDefinitions() const { return labelDefinitions_; }
    const std::vector<StatementEntry>& Statements() const { return statements_; }
    const std::vector<FunctionDefinition>& Functions() const { return functions_; }
    const std::vector<Call>& Calls() const { return calls_; }
    // Flow edges (duplicates kept) and exits in the order they were added: the order of steps in
    // memory must not reach the output.
    const std::vector<std::pair<DiStep*, DiStep*>>& FlowEdges() const { return flowEdges_; }
    const std::vector<DiStep*>& Exits() const { return exits_; }
    const std::map<const void*, std::int32_t>& BlockValues() const { return blockValues_; }
    const std::set<OgAsmLabel*>& InlineAsmFunctions() const { return inlineAsmFunctions_; }

private:
    void Add(bool user, std::string_view text, std::int32_t value, std::uint32_t size);
    // A copy of the text in the store, where it stays as long as the part.
    const char* StoreText(std::string_view text);
    // Keeps what the assembler made of a line; a record kept whole is moved out of `record`.
    void KeepAssembled(std::size_t line, OgAsmLineRecord& record);
    void ComputeSourceRange();
    void EmitLabels(OgOutputFilter& filter, OgModuleLabels& labels, std::size_t line);
    void EmitAtOffset(OgOutputFilter& filter, std::uint32_t offset);
    OgPartStatements& Statements();
    std::uint32_t Measure(bool user, std::string_view text);
    DiSourceRange LastStatementRange() const;

    OgSegmentPartServices& services_;
    std::int32_t index_ = -1;
    bool excluded_ = false;
    std::uint32_t location_ = 0;
    std::uint32_t size_ = 0;
    std::int32_t segmentType_;
    std::int32_t weakKind_;
    std::int32_t root_;
    std::string name_;
    OgAsmLabel* currentFunction_ = nullptr;
    // A deque: a module holds hundreds of thousands of lines, and the blocks of a deque come
    // from the small sizes the allocator serves fastest, where a growing vector asks for ever
    // larger ones.
    std::deque<Line> lines_;
    // The lines' texts, one after another in blocks that never move: a line's text is a few
    // bytes, and a string of its own for each line cost more than the text. The blocks grow
    // from a small first one, so a part of few lines takes little.
    std::vector<std::unique_ptr<char[]>> textBlocks_;
    std::size_t textBlockSize_ = 0;
    std::size_t textBlockUsed_ = 0;
    std::vector<std::uint32_t> lineSizes_;
    std::vector<Origin> origins_;
    std::vector<LabelDefinition> labelDefinitions_;
    std::vector<StatementEntry> statements_;
    std::vector<Mark> marks_;
    std::int32_t primaryOutline_ = -1;
    std::vector<std::pair<DiStep*, DiStep*>> flowEdges_;
    std::vector<DiStep*> exits_;
    std::map<const void*, std::int32_t> blockValues_;
    std::vector<FunctionDefinition> functions_;
    std::vector<Call> calls_;
    std::set<OgAsmLabel*> inlineAsmFunctions_;
    std::set<OgAsmLabel*> requiredLabels_;
    std::multimap<std::uint32_t, CallFrameEntry> callFrameInfo_;
    std::map<const void*, std::int32_t> frameVariables_;
    // Where each variable lives from a line of the part on, in the order the lines were added.
    struct LineLocation {
        std::size_t line;
        OgVariableLocation location;
    };
    std::vector<OgVariableLive> VariableLives(const std::vector<LineLocation>& lives,
                                              const std::vector<std::uint32_t>& offsets) const;
    std::map<const quillc::PaSymbol*, std::vector<LineLocation>> variableLives_;
    std::vector<const quillc::PaSymbol*> livesOrder_;  // the variables in the order first located
    bool rangeComputed_ = false;
    DiSourceRange sourceRange_;
    std::string firstLabelName_;
    // The statement information and blocks of the debug steps, made by the first replay.
    std::unique_ptr<OgPartStatements> prepared_;
    // What the built-in assembler generated for the lines. A line whose items are only object
    // records keeps them in `code_`, all lines' one after another, the end of line i's at
    // codeEnds_[i]; a line with a text item (its list text, an error) is kept whole in
    // `wholeLines_`, by line number in ascending order. Most of a module is code, so the records
    // are kept this compactly until the outputs have taken them.
    std::vector<std::uint8_t> code_;
    std::vector<std::uint32_t> codeEnds_;
    std::vector<std::pair<std::size_t, OgAsmLineRecord>> wholeLines_;
};

// A relocatable part: aligned, and kept with the next part of its segment unless its placement
// is 2 (plain).
class OgNormalSegmentPart final : public OgSegmentPartConcrete {
public:
    OgNormalSegmentPart(OgSegmentPartServices& services, std::string name, std::uint32_t alignment,
                        std::int32_t segmentType, std::int32_t weakKind, std::int32_t placement, std::int32_t root)
        : OgSegmentPartConcrete(services, std::move(name), segmentType, weakKind, root),
          alignment_(alignment), placement_(placement) {}
    bool IsFreestanding() const override { return placement_ == kPlain; }
    bool BeginInFilter(OgOutputFilter& filter) override;
    std::uint32_t Alignment() const { return alignment_; }
    std::int32_t Placement() const { return placement_; }

private:
    std::uint32_t alignment_;
    std::int32_t placement_;
};

// A part placed at a fixed address.
class OgAbsoluteSegmentPart final : public OgSegmentPartConcrete {
public:
    OgAbsoluteSegmentPart(OgSegmentPartServices& services, std::string name, std::uint32_t address,
                          std::int32_t segmentType, std::int32_t weakKind, std::int32_t root)
        : OgSegmentPartConcrete(services, std::move(name), segmentType, weakKind, root), address_(address) {}
    bool IsAbsolute() const override { return true; }
    bool BeginInFilter(OgOutputFilter& filter) override;
    std::uint32_t Address() const { return address_; }

private:
    std::uint32_t address_;
};

// A part placed at an offset in a common segment.
class OgCommonSegmentPart final : public OgSegmentPartConcrete {
public:
    OgCommonSegmentPart(OgSegmentPartServices& services, std::string name, std::uint32_t alignment,
                        std::uint32_t offset, std::int32_t segmentType, std::int32_t weakKind, std::int32_t root)
        : OgSegmentPartConcrete(services, std::move(name), segmentType, weakKind, root),
          alignment_(alignment), offset_(offset) {}
    bool BeginInFilter(OgOutputFilter& filter) override;
    std::uint32_t Alignment() const { return alignment_; }
    std::uint32_t Offset() const { return offset_; }

private:
    std::uint32_t alignment_;
    std::uint32_t offset_;
};
