#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ToolUtil/debuginfo/OgRegisterListPtr.h"
#include "core/compiler_core/src/ir/DiStatement.h"

namespace quillc {
class PaSymbol;
}
class OgAsmLabel;
class OgSegmentPart;

// Where a variable lives from a sync node on, as the back end states it.
struct EbkVariableRecord {
    // Location kinds.
    static constexpr std::int32_t kStatic = 0;
    static constexpr std::int32_t kFrame = 1;
    static constexpr std::int32_t kRegister = 2;
    static constexpr std::int32_t kNoLocation = 3;

    const quillc::PaSymbol* symbol = nullptr;
    std::int32_t tag = 0;  // the back end's, passed to the output unchanged
    std::int32_t kind = kNoLocation;  // a kind above; any other value gives no location at all
    std::int32_t frameOffset = 0;
    std::int32_t frameBase = 0;
    OgRegisterListPtr registers;
};

// The table through which a graph's frame offsets would be shifted where code of the frame was
// moved. No pass of the instruction-graph optimizer records such a move, so every offset stays as
// it is; whether the table is absolute only decides how a frame variable's base enters.
class EbkFrameOffsetRemap {
public:
    explicit EbkFrameOffsetRemap(bool absolute) : absolute_(absolute) {}
    bool IsAbsolute() const { return absolute_; }
    std::int32_t Translate(std::int32_t offset) const { return offset; }

private:
    bool absolute_;
};

// An overlay gate: a step that leads, through the label, into the code of another outline.
class DiSourceOverlayGate final : public DiStep {
public:
    DiSourceOverlayGate(OgAsmLabel* label, std::int32_t outline) : label_(label), outline_(outline) {}
    DiSourceOverlayGate* AsOverlayGate() override { return this; }
    void Print(std::ostream& stream) const override;
    OgAsmLabel* Label() const { return label_; }
    std::int32_t Outline() const { return outline_; }

private:
    OgAsmLabel* label_;
    std::int32_t outline_;
};

// Makes the object writer's location of a variable and adds it to a segment part. The static
// location needs the output generator's symbol; the others only the record's values.
class EbkLocationMaker {
public:
    virtual ~EbkLocationMaker() = default;
    // `frameOffset` is the record's, translated; `baseLocation` and `frameObject` say whose frame
    // it lies in. A frame location also tells the part the frame base of `frameObject`.
    virtual void AddLocation(OgSegmentPart& part, const EbkVariableRecord& record, std::int32_t frameOffset,
                             const void* baseLocation, const void* frameObject, std::int32_t outline) = 0;
};

// The debug information of a sync node: the source steps (statements and call points) the node
// stands for, the locations of the variables that become valid there, and, for an outline point,
// the overlay gates into other outlines. The steps and gates belong to the debug model; the
// record owns its variable records. The back end fills it while it generates code; the
// optimizer clones it with its node and makes continuations of it.
class EbkSyncDebugInfo {
public:
    EbkSyncDebugInfo() = default;
    explicit EbkSyncDebugInfo(std::vector<DiSourceStep*> steps) : steps_(std::move(steps)) {}
    virtual ~EbkSyncDebugInfo() = default;

    // For a cloned sync node: clones of the statements and call points, the variables copied,
    // the gates shared.
    virtual std::unique_ptr<EbkSyncDebugInfo> Clone() const;
    // For code moved away from its statement: a continuation of the last statement, or one empty
    // step when there is none.
    virtual std::unique_ptr<EbkSyncDebugInfo> MakeContinuation() const;

    void AddStep(DiSourceStep* step) { steps_.push_back(step); }
    // All gates of a record lead out of one source outline ("Combinding debug info from
    // different source outlines." otherwise).
    void AddGate(OgAsmLabel* label, std::int32_t sourceOutline, std::int32_t outline);
    // States the variable's location here; a second statement of one symbol replaces the first.
    void SetVariable(const quillc::PaSymbol* symbol, std::int32_t tag, std::int32_t kind, std::int32_t frameOffset,
                     std::int32_t frameBase);
    void SetRegisterVariable(const quillc::PaSymbol* symbol, std::int32_t tag, std::int32_t kind,
                             const OgRegisterListPtr& registers);

    // Writes the steps and gates into the part, then, when `locations` is given, every variable's
    // location.
    void ExportVariables(EbkLocationMaker* locations, const void* baseLocation, OgSegmentPart& part,
                         const void* frameObject, std::int32_t outline, const EbkFrameOffsetRemap& remap) const;

    const std::vector<DiSourceStep*>& Steps() const { return steps_; }
    // The last step, or null.
    DiSourceStep* LastStep() const { return steps_.empty() ? nullptr : steps_.back(); }
    const std::vector<EbkVariableRecord>& Variables() const { return variables_; }
    const std::vector<DiSourceOverlayGate*>& Gates() const { return gates_; }
    std::int32_t SourceOutline() const { return sourceOutline_; }

private:
    void Set(const EbkVariableRecord& record);

    std::vector<DiSourceStep*> steps_;
    std::vector<EbkVariableRecord> variables_;
    std::int32_t sourceOutline_ = 0;
    std::vector<DiSourceOverlayGate*> gates_;
};
