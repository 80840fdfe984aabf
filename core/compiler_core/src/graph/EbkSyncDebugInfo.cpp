/*
 * Gathers what the debugger should learn at one sync node: source steps, overlay gates and
 * variable locations. Records are collected or cloned while graphs are built and changed, and
 * ExportVariables finally hands them to a segment part.
 */
#include "core/compiler_core/src/graph/EbkSyncDebugInfo.h"

#include <ostream>

#include "ToolUtil/check/GeAssert.h"
#include "core/compiler_core/src/ir/DiCallPoint.h"
#include "core/compiler_core/src/output/OgAsmLabel.h"
#include "core/compiler_core/src/output/OgSegmentPart.h"

void DiSourceOverlayGate::Print(std::ostream& stream) const {
    stream << "Source overlay gate " << (label_ != nullptr ? label_->Name() : std::string()) << " o" << outline_;
}

// Statements and call points are cloned for inlining, while null steps and other kinds are
// dropped, so the clone may hold fewer steps. Gates are copied as pointers and shared by both
// objects.
std::unique_ptr<EbkSyncDebugInfo> EbkSyncDebugInfo::Clone() const {
    auto clone = std::make_unique<EbkSyncDebugInfo>();
    for (DiSourceStep* step : steps_) {
        if (step == nullptr) continue;
        if (DiStatement* statement = step->AsStatement())
            clone->steps_.push_back(DiCloneStatementForInline(statement));
        else if (DiCallPoint* call = step->AsCallPoint())
            clone->steps_.push_back(DiCloneCallPointForInline(call));
    }
    clone->variables_ = variables_;
    clone->gates_ = gates_;
    clone->sourceOutline_ = sourceOutline_;
    return clone;
}

std::unique_ptr<EbkSyncDebugInfo> EbkSyncDebugInfo::MakeContinuation() const {
    auto continuation = std::make_unique<EbkSyncDebugInfo>();
    DiStatement* last = nullptr;
    // Searches from the end for the last statement, passing over call points: the steps S1, S2,
    // call continue S2. If there is none, a null step is stored, which Clone and ExportVariables
    // skip.
    for (auto step = steps_.rbegin(); step != steps_.rend() && last == nullptr; ++step)
        if (*step != nullptr) last = (*step)->AsStatement();
    continuation->steps_.push_back(last != nullptr ? DiStatement::Continue(last) : nullptr);
    return continuation;
}

void EbkSyncDebugInfo::AddGate(OgAsmLabel* label, std::int32_t sourceOutline, std::int32_t outline) {
    // The first gate fixes the source outline; later ones must name the same, as only one is kept
    // for the whole object.
    if (!gates_.empty())
        GeAssert(sourceOutline == sourceOutline_, "Combinding debug info from different source outlines.");
    else
        sourceOutline_ = sourceOutline;
    auto* gate = new DiSourceOverlayGate(label, outline);
    DiKeepStep(gate);
    gates_.push_back(gate);
}

void EbkSyncDebugInfo::Set(const EbkVariableRecord& record) {
    // Each symbol has one record. A new one replaces the old entirely and in place, so a variable
    // moved from the frame to registers loses its former offset.
    for (EbkVariableRecord& existing : variables_)
        if (existing.symbol == record.symbol) {
            existing = record;
            return;
        }
    variables_.push_back(record);
}

void EbkSyncDebugInfo::SetVariable(const quillc::PaSymbol* symbol, std::int32_t tag, std::int32_t kind,
                                   std::int32_t frameOffset, std::int32_t frameBase) {
    Set({symbol, tag, kind, frameOffset, frameBase, OgRegisterListPtr()});
}

void EbkSyncDebugInfo::SetRegisterVariable(const quillc::PaSymbol* symbol, std::int32_t tag, std::int32_t kind,
                                           const OgRegisterListPtr& registers) {
    Set({symbol, tag, kind, 0, 0, registers});
}

void EbkSyncDebugInfo::ExportVariables(EbkLocationMaker* locations, const void* baseLocation, OgSegmentPart& part,
                                       const void* frameObject, std::int32_t outline,
                                       const EbkFrameOffsetRemap& remap) const {
    // A continuation of nothing stands for no step.
    for (DiSourceStep* step : steps_)
        if (step != nullptr) part.AddStatement(step, outline);
    for (DiSourceOverlayGate* gate : gates_) part.AddStatement(gate, outline);
    // Without a location maker, steps and gates are still written and only the variables are left
    // out.
    if (locations == nullptr) return;
    for (const EbkVariableRecord& record : variables_) {
        // The range test depends on the numeric order of the kind constants.
        if (record.kind < EbkVariableRecord::kStatic || record.kind > EbkVariableRecord::kNoLocation) continue;
        std::int32_t offset = record.frameOffset;
        // Unless the remap is absolute, it works on offsets relative to the frame base, which is
        // taken off and added back: offset 24 with base 16 translates 8, and a result of 12 gives
        // 28. Other kinds keep their offset.
        if (record.kind == EbkVariableRecord::kFrame)
            offset = remap.IsAbsolute() ? remap.Translate(record.frameOffset)
                                        : remap.Translate(record.frameOffset - record.frameBase) + record.frameBase;
        locations->AddLocation(part, record, offset, baseLocation, frameObject, outline);
    }
}
