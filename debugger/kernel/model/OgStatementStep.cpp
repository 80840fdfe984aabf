/*
 * Builds, copies and prints step points. The constructors put a function symbol or a call type
 * into one untyped target word, and the step's kind decides which accessor may cast it back. Extra
 * ranges and the gate record are allocated just for steps that have them, so a null pointer means
 * there are none. Copying clones both but shares the target, which the step does not own.
 */
#include "debugger/kernel/model/OgStatementStep.h"

#include <ostream>
#include <utility>

using namespace dbginfo;

namespace {

constexpr const char* kKindNames[13] = {
    "Undefined", "Statement", "Sub statement", "Func begin", "Continuation stmt", "Direct call", "Indirect call",
    "Inlined call", "Virtual call", "Pmf call", "Return", "Assembly", "Source overlay gate"};

}  // namespace

const char* OgStepKindName(std::int32_t kind) { return kind >= 0 && kind <= 12 ? kKindNames[kind] : nullptr; }

OgStatementStep::OgStatementStep(std::int32_t kind, const DiSourceRange& range) : kind_(kind), range_(range) {}

OgStatementStep::OgStatementStep(std::int32_t kind, const DiSourceRange& range, const PaSymbol* function)
    : kind_(kind), range_(range), target_(function) {}

OgStatementStep::OgStatementStep(std::int32_t kind, const DiSourceRange& range, const PaType* callType)
    : kind_(kind), range_(range), target_(callType) {}

OgStatementStep::OgStatementStep(std::int32_t kind, const DiSourceRange& range, std::vector<DiSourceRange> extraRanges,
                                 const void* target)
    : kind_(kind), range_(range), target_(target) {
    // An empty list leaves extra_ null, so a non-null ExtraRanges() holds at least one range.
    if (!extraRanges.empty()) extra_ = std::make_unique<std::vector<DiSourceRange>>(std::move(extraRanges));
}

OgStatementStep::OgStatementStep(std::int32_t kind, const std::vector<DiSourceRange>& ranges, const void* target)
    : kind_(kind), target_(target) {
    if (ranges.empty()) return;
    range_ = ranges.front();
    // Of three ranges, the first is the primary one and the other two are copied here; a single
    // range allocates nothing.
    if (ranges.size() > 1) extra_ = std::make_unique<std::vector<DiSourceRange>>(ranges.begin() + 1, ranges.end());
}

OgStatementStep::OgStatementStep(const TvLabel& gate, std::int32_t overlayIndex)
    : kind_(kOverlayGate), gate_(std::make_unique<Gate>(Gate{gate, overlayIndex})) {}

OgStatementStep::OgStatementStep(const OgStatementStep& other)
    : kind_(other.kind_), range_(other.range_), target_(other.target_) {
    if (other.extra_) extra_ = std::make_unique<std::vector<DiSourceRange>>(*other.extra_);
    if (other.gate_) gate_ = std::make_unique<Gate>(*other.gate_);
}

// The by-value parameter is already the copy, so an allocation that throws leaves this step
// unchanged, and self-assignment is harmless.
OgStatementStep& OgStatementStep::operator=(OgStatementStep other) {
    swap(other);
    return *this;
}

void OgStatementStep::swap(OgStatementStep& other) noexcept {
    std::swap(kind_, other.kind_);
    std::swap(range_, other.range_);
    std::swap(extra_, other.extra_);
    std::swap(target_, other.target_);
    std::swap(gate_, other.gate_);
}

const PaSymbol* OgStatementStep::CallTarget() const {
    // Without this test, the call type stored for kinds 6 and 9 would be handed out as a function
    // symbol.
    const bool isCall = kind_ == kDirectCall || kind_ == kInlinedCall || kind_ == kVirtualCall;
    return isCall ? static_cast<const PaSymbol*>(target_) : nullptr;
}

const PaType* OgStatementStep::CallType() const {
    const bool isCall = kind_ == kIndirectCall || kind_ == kPmfCall;
    return isCall ? static_cast<const PaType*>(target_) : nullptr;
}

const TvLabel* OgStatementStep::GateLabel() const { return gate_ ? &gate_->label : nullptr; }

std::int32_t OgStatementStep::OverlayIndex() const { return gate_ ? gate_->overlayIndex : -1; }

std::uint32_t OgStatementStep::RangeCount() const {
    return (range_.IsNone() ? 0u : 1u) + (extra_ ? static_cast<std::uint32_t>(extra_->size()) : 0u);
}

// Any i above 0 requires extra_ to be set. With two extra ranges, Range(2) is the last one and
// Range(3) throws std::out_of_range.
const DiSourceRange& OgStatementStep::Range(std::uint32_t i) const { return i == 0 ? range_ : extra_->at(i - 1); }

std::ostream& operator<<(std::ostream& stream, const OgStatementStep& step) {
    if (const char* name = OgStepKindName(step.StepKind())) stream << name;
    else stream << "??? " << step.StepKind();
    // A gate has no source range to print, so its line ends here.
    if (const TvLabel* gate = step.GateLabel()) return stream << " to " << *gate << " o" << step.OverlayIndex();
    stream << '(' << step.PrimaryRange();
    if (const auto* extra = step.ExtraRanges())
        for (const DiSourceRange& range : *extra) stream << ',' << range;
    return stream << ')';
}
