#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"
#include "debugger/kernel/objformat/TvLabel.h"

namespace dbginfo {
class PaSymbol;
class PaType;
}  // namespace dbginfo

// One step point of a statement program: what kind of step it is, the source ranges it stands
// for, and what it calls (a function symbol for direct, inlined and virtual calls, the call's
// type for indirect and pointer-to-member calls, a gate label and overlay index for overlay
// gates). Symbols and types are shared with their tables; the extra ranges and the gate record
// belong to the step and are copied with it.
class OgStatementStep {
public:
    enum Kind : std::int32_t {
        kUndefined = 0,
        kStatement = 1,
        kSubStatement = 2,
        kFuncBegin = 3,
        kContinuation = 4,
        kDirectCall = 5,
        kIndirectCall = 6,
        kInlinedCall = 7,
        kVirtualCall = 8,
        kPmfCall = 9,
        kReturn = 10,
        kAssembly = 11,
        kOverlayGate = 12,
    };

    OgStatementStep() = default;
    OgStatementStep(std::int32_t kind, const DiSourceRange& range);
    OgStatementStep(std::int32_t kind, const DiSourceRange& range, const dbginfo::PaSymbol* function);
    OgStatementStep(std::int32_t kind, const DiSourceRange& range, const dbginfo::PaType* callType);
    OgStatementStep(std::int32_t kind, const DiSourceRange& range, std::vector<DiSourceRange> extraRanges,
                    const void* target);
    // The first range is the primary one (none for an empty list), the others extra ranges.
    OgStatementStep(std::int32_t kind, const std::vector<DiSourceRange>& ranges, const void* target);
    // An overlay gate.
    OgStatementStep(const TvLabel& gate, std::int32_t overlayIndex);

    OgStatementStep(const OgStatementStep& other);
    OgStatementStep& operator=(OgStatementStep other);
    OgStatementStep(OgStatementStep&&) noexcept = default;
    ~OgStatementStep() = default;
    void swap(OgStatementStep& other) noexcept;

    std::int32_t StepKind() const { return kind_; }
    const DiSourceRange& PrimaryRange() const { return range_; }
    const std::vector<DiSourceRange>* ExtraRanges() const { return extra_.get(); }

    // The called function of kinds 5, 7 and 8, else null.
    const dbginfo::PaSymbol* CallTarget() const;
    // The call's type of kinds 6 and 9, else null.
    const dbginfo::PaType* CallType() const;
    // The target word as the reader stored it (null for kind 12).
    const void* TargetWord() const { return target_; }
    const TvLabel* GateLabel() const;
    std::int32_t OverlayIndex() const;

    std::uint32_t RangeCount() const;
    // 0: the primary range; i: extra range i - 1.
    const DiSourceRange& Range(std::uint32_t i) const;

private:
    struct Gate {
        TvLabel label;
        std::int32_t overlayIndex = 0;
    };

    std::int32_t kind_ = kUndefined;
    DiSourceRange range_;
    std::unique_ptr<std::vector<DiSourceRange>> extra_;
    const void* target_ = nullptr;
    std::unique_ptr<Gate> gate_;
};

// The kind's name ("Direct call"); a code outside the table prints "??? " and the number. An
// overlay gate continues " to <label> o<index>", every other step "(<range>,<range>...)".
std::ostream& operator<<(std::ostream& stream, const OgStatementStep& step);
const char* OgStepKindName(std::int32_t kind);
