#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "ToolUtil/general/DiSourceRange.h"

namespace quillc {
class PaSymbol;
}

// One step point of a piece of code: what kind of step it is, its source ranges, and what the
// kind adds (the function a call reaches, the type an indirect call goes through, or the label
// reference of an overlay gate).
class OgStatementStep {
public:
    enum Kind : std::int32_t {
        kUndefined = 0, kStatement = 1, kSubStatement = 2, kFuncBegin = 3, kContinuation = 4, kDirectCall = 5,
        kIndirectCall = 6, kInlinedCall = 7, kVirtualCall = 8, kPmfCall = 9, kReturn = 10, kAssembly = 11,
        kOverlayGate = 12,
    };
    // The label reference of an overlay gate: a resource location as the object format writes it.
    struct Gate {
        std::uint32_t kindAndNumber = 0;
        std::uint32_t second = 0;
    };

    OgStatementStep() = default;
    // The first range is the step's range, the others its overlays. `extra` is the called or
    // inlined function (kinds 5, 7, 8) or the type of the call (kinds 6, 9), not owned.
    OgStatementStep(std::int32_t kind, const std::vector<DiSourceRange>& ranges, const void* extra = nullptr);
    // An overlay gate.
    OgStatementStep(Gate gate, std::int32_t overlayIndex);

    std::int32_t Kind() const { return kind_; }
    int RangeCount() const { return (range_.IsNone() ? 0 : 1) + static_cast<int>(overlays_.size()); }
    DiSourceRange Range(int i) const { return i == 0 ? range_ : overlays_.at(static_cast<std::size_t>(i - 1)); }
    bool HasOverlays() const { return !overlays_.empty(); }
    const DiSourceRange& MainRange() const { return range_; }
    const std::vector<DiSourceRange>& Overlays() const { return overlays_; }
    const quillc::PaSymbol* CalledFunction() const;
    const void* CallType() const;
    const Gate* OverlayGate() const { return kind_ == kOverlayGate ? &gate_ : nullptr; }
    std::int32_t OverlayIndex() const { return kind_ == kOverlayGate ? overlayIndex_ : -1; }

    // The name the debugger prints for a kind.
    static const char* KindName(std::int32_t kind);

private:
    std::int32_t kind_ = kUndefined;
    DiSourceRange range_;
    std::vector<DiSourceRange> overlays_;
    const void* extra_ = nullptr;
    Gate gate_;
    std::int32_t overlayIndex_ = -1;
};

// The statement information of one contiguous piece of a function's code: its step points with
// their code offsets, which steps control can pass between, and which can leave the function.
// The segment part fills it, the object writer encodes it for the debugger.
class OgStatementInfo {
public:
    OgStatementInfo(std::uint32_t length, std::uint32_t codeFactor, const quillc::PaSymbol* function, bool inlined,
                    bool primary, std::int32_t outline)
        : length_(length), codeFactor_(codeFactor), function_(function), inlined_(inlined), primary_(primary),
          outline_(outline) {}

    // Answers the step's index, the number of steps before it.
    std::size_t AddStep(std::uint32_t offset, const OgStatementStep& step);
    void AddSuccessor(std::size_t from, std::size_t to) { successors_.insert({from, to}); }
    void AddExit(std::size_t step) { exits_.insert(step); }

    std::uint32_t Length() const { return length_; }
    std::uint32_t CodeFactor() const { return codeFactor_; }
    const quillc::PaSymbol* Function() const { return function_; }
    bool IsInlined() const { return inlined_; }
    bool IsPrimary() const { return primary_; }
    std::int32_t Outline() const { return outline_; }
    // From the smallest start to the largest end of the steps' ranges; from the end marker to
    // the none marker while there are none.
    DiSourcePosition First() const { return first_; }
    DiSourcePosition Last() const { return last_; }
    std::size_t StepCount() const { return steps_.size(); }
    const OgStatementStep& Step(std::size_t i) const { return steps_.at(i).second; }
    std::uint32_t StepOffset(std::size_t i) const { return steps_.at(i).first; }
    // The steps control can pass to from step i, in ascending order.
    std::vector<std::size_t> Successors(std::size_t i) const;
    bool IsExit(std::size_t i) const { return exits_.count(i) != 0; }
    // An assembly step that is not the last runs on into the next; any other step does when it
    // has the next as a successor.
    bool FallsThrough(std::size_t i) const;

private:
    void Widen(const DiSourceRange& range);

    std::vector<std::pair<std::uint32_t, OgStatementStep>> steps_;
    std::set<std::pair<std::size_t, std::size_t>> successors_;
    std::set<std::size_t> exits_;
    std::uint32_t length_;
    std::uint32_t codeFactor_;
    const quillc::PaSymbol* function_;
    bool inlined_;
    bool primary_;
    std::int32_t outline_;
    DiSourcePosition first_ = DiSourcePosition::End();
    DiSourcePosition last_ = DiSourcePosition::None();
};
