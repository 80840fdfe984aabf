#include "core/compiler_core/src/output/object/OgSegmentPartConcrete.h"

#include <algorithm>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/general/DiSourceRange.h"
#include "core/compiler_core/src/backend/debuginfo/DiStatement.h"
#include "core/compiler_core/src/output/OgAssemblerInterface.h"
#include "core/compiler_core/src/parser/edg_specific/PaInlineAsmStatementInfo.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"

OgSegmentPartConcrete::OgSegmentPartConcrete(OgSegmentPartServices& services, std::string name,
                                             std::int32_t segmentType, std::int32_t weakKind, std::int32_t root)
    : services_(services), segmentType_(segmentType), weakKind_(weakKind), root_(root), name_(std::move(name)) {}

void OgSegmentPartConcrete::Add(Line line, std::uint32_t size) {
    lines_.push_back(std::move(line));
    lineSizes_.push_back(size);
    location_ += size;
    if (location_ > size_) size_ = location_;
}

void OgSegmentPartConcrete::Org(std::uint32_t offset) {
    origins_.push_back({offset, lines_.size()});
    lines_.push_back(Line{false, "\tORG " + std::to_string(offset), 0});
    lineSizes_.push_back(0);
    location_ = offset;
    if (location_ > size_) size_ = location_;
}

void OgSegmentPartConcrete::DefineLabel(OgAsmLabel* label, std::int32_t delta) {
    labelDefinitions_.push_back({label, delta, lines_.size()});
    rangeComputed_ = false;
}

void OgSegmentPartConcrete::AddValueLine(std::int32_t value, std::uint32_t size) { Add(Line{false, {}, value}, size); }

void OgSegmentPartConcrete::AddLine(const std::string& text, std::uint32_t size) { Add(Line{false, text, 0}, size); }

// The source range of the latest statement that has a position: where the assembler reports
// what it finds wrong with a line.
DiSourceRange OgSegmentPartConcrete::LastStatementRange() const {
    for (auto it = statements_.rbegin(); it != statements_.rend(); ++it) {
        DiSourceStep* source = it->step ? it->step->AsSourceStep() : nullptr;
        if (!source) continue;
        const DiSourceRange range = source->SourceRange();
        if (!range.IsNone()) return range;
    }
    return DiSourceRange();
}

std::uint32_t OgSegmentPartConcrete::Measure(const Line& line) {
    const OgAsmLineRecord record(line.user, line.text);
    return services_.Assembler().VerifyAsmLine(record, services_.LabelFinder(), LastStatementRange());
}

std::uint32_t OgSegmentPartConcrete::AddInlineAsmLine(const std::string& text) {
    Line line{true, text, 0};
    const std::uint32_t size = Measure(line);
    Add(std::move(line), size);
    if (currentFunction_) inlineAsmFunctions_.insert(currentFunction_);
    return size;
}

std::uint32_t OgSegmentPartConcrete::AddInlineAsmStatement(const quillc::PaInlineAsmStatementInfo& statement) {
    // The statement's operand references name symbols the front end does not hand over yet;
    // a statement without references is its text.
    GeAssert(statement.OperandCount() == 0, "OgSegmentPart::AddInlineAsmStatement - operand references are not supported yet");
    return AddInlineAsmLine(statement.StatementText());
}

std::uint32_t OgSegmentPartConcrete::MeasureLine(const std::string& text) { return Measure(Line{false, text, 0}); }

void OgSegmentPartConcrete::AddStatement(DiStep* step, std::int32_t outline) {
    statements_.push_back({step, lines_.size(), outline});
    rangeComputed_ = false;
}

void OgSegmentPartConcrete::AddFlowEdge(DiStep* from, DiStep* to) { flowEdges_.emplace_back(from, to); }

void OgSegmentPartConcrete::AddExit(DiStep* step) {
    if (std::find(exits_.begin(), exits_.end(), step) == exits_.end()) exits_.push_back(step);
}

void OgSegmentPartConcrete::Require(OgAsmLabel* label) {
    if (!requiredLabels_.insert(label).second) return;
    Add(Line{false, "\tREQUIRE " + label->AsmName(), 0}, 0);
}

void OgSegmentPartConcrete::AddVariableLocation(const quillc::PaSymbol*, std::int32_t, const OgVariableLocation&,
                                                std::int32_t) {
    // Variable locations need the location model of the debug information, which the object
    // module does not carry yet: refuse rather than drop them.
    GeAssert(currentFunction_ == nullptr, "OgSegmentPart::AddVariableLocation - variable locations are not supported yet");
}

void OgSegmentPartConcrete::SetKeyValue(const void* key, std::int32_t value) {
    if (key) blockValues_[key] = value;
}

void OgSegmentPartConcrete::BeginFunction(OgAsmLabel* label, std::int32_t value, const OgFrameTable& argumentFrame,
                                          const OgFrameTable& enter, const OgFrameTable& localMaximum, bool bit0,
                                          bool bit1, bool bit2, std::int32_t delta) {
    currentFunction_ = label;
    const std::uint8_t attributes = static_cast<std::uint8_t>((bit0 ? 1 : 0) | (bit1 ? 2 : 0) | (bit2 ? 4 : 0));
    functions_.push_back({label, value, argumentFrame, enter, localMaximum, attributes, 0, 0, lines_.size()});
    DefineLabel(label, delta);
}

void OgSegmentPartConcrete::BeginFunctionOf(const quillc::PaSymbol* symbol, std::int32_t value,
                                            const OgFrameTable& argumentFrame, const OgFrameTable& enter,
                                            const OgFrameTable& localMaximum, bool bit0, bool bit1, bool bit2,
                                            std::int32_t delta) {
    BeginFunction(services_.SymbolLabel(symbol), value, argumentFrame, enter, localMaximum, bit0, bit1, bit2, delta);
}

void OgSegmentPartConcrete::AddCall(const OgFrameTable& callerFrame, OgAsmLabel* callee,
                                    const OgFrameTable& calleeFrame) {
    calls_.push_back({currentFunction_, callerFrame, callee, calleeFrame, lines_.size()});
}

void OgSegmentPartConcrete::AddCallTo(const OgFrameTable& callerFrame, const quillc::PaSymbol* callee,
                                      const OgFrameTable& calleeFrame) {
    AddCall(callerFrame, services_.SymbolLabel(callee), calleeFrame);
}

void OgSegmentPartConcrete::AddIndirectCall(const OgFrameTable& callerFrame, const OgFrameTable& calleeFrame) {
    AddCall(callerFrame, nullptr, calleeFrame);
}

// Call-frame information needs the call-frame model of the object module, which is not there
// yet: refuse rather than drop it.
void OgSegmentPartConcrete::AddCallFrameInfo(std::uint32_t, const OgCallFrameInfo&) {
    GeAssert(false, "OgSegmentPart::AddCallFrameInfo - call-frame information is not supported yet");
}

void OgSegmentPartConcrete::AddCallFramePicker(std::uint32_t offset, const OgCallFrameInfo& info) {
    AddCallFrameInfo(offset, info);
}

void OgSegmentPartConcrete::AddCallFrameCondition(std::uint32_t offset, const std::vector<OgAsmLabel*>&,
                                                  const OgCallFrameInfo& info) {
    AddCallFrameInfo(offset, info);
}

DiSourceRange OgSegmentPartConcrete::SourceRange(OgModuleLabels&) {
    GeAssert(false, "OgSegmentPart::SourceRange - not supported yet");
    return {};
}

std::string OgSegmentPartConcrete::FirstLabelName(OgModuleLabels&) {
    GeAssert(false, "OgSegmentPart::FirstLabelName - not supported yet");
    return {};
}

void OgSegmentPartConcrete::Publish(OgModuleLabels&, OgVariableLocations&, OgModuleFunctions&) {
    GeAssert(false, "OgSegmentPart::Publish - not supported yet");
}

void OgSegmentPartConcrete::VerifyAndAssemble() {
    GeAssert(false, "OgSegmentPart::VerifyAndAssemble - not supported yet");
}

bool OgSegmentPartConcrete::BeginInFilter(OgOutputFilter&) {
    GeAssert(false, "OgSegmentPart::BeginInFilter - not supported yet");
    return false;
}

void OgSegmentPartConcrete::Emit(OgOutputFilter&, OgModuleLabels&) {
    GeAssert(false, "OgSegmentPart::Emit - not supported yet");
}

std::vector<std::uint32_t> OgSegmentPartConcrete::LineOffsets() const {
    std::vector<std::uint32_t> offsets;
    offsets.reserve(lines_.size() + 1);
    std::uint32_t running = 0;
    auto origin = origins_.begin();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (origin != origins_.end() && origin->line == i) {
            running = origin->offset;
            ++origin;
            offsets.push_back(running);
            continue;
        }
        offsets.push_back(running);
        running += lineSizes_[i];
    }
    offsets.push_back(running);
    return offsets;
}
