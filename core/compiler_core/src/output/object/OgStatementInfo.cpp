/*
 * Collects the step points of a piece of code and answers how control passes between them. Adding
 * a step also widens the source span of the whole piece by the step's ranges. Successors are kept
 * apart from the steps as pairs of the indices AddStep returns, so a pair may name a step not yet
 * added.
 */
#include "core/compiler_core/src/output/object/OgStatementInfo.h"

#include <iterator>

OgStatementStep::OgStatementStep(std::int32_t kind, const std::vector<DiSourceRange>& ranges, const void* extra)
    : kind_(kind), extra_(extra) {
    if (!ranges.empty()) {
        range_ = ranges.front();
        overlays_.assign(ranges.begin() + 1, ranges.end());
    }
}

OgStatementStep::OgStatementStep(Gate gate, std::int32_t overlayIndex)
    : kind_(kOverlayGate), gate_(gate), overlayIndex_(overlayIndex) {}

const quillc::PaSymbol* OgStatementStep::CalledFunction() const {
    // The kind alone tells what extra_ points to, so it must be tested before the cast.
    const bool call = kind_ == kDirectCall || kind_ == kInlinedCall || kind_ == kVirtualCall;
    return call ? static_cast<const quillc::PaSymbol*>(extra_) : nullptr;
}

const void* OgStatementStep::CallType() const {
    return kind_ == kIndirectCall || kind_ == kPmfCall ? extra_ : nullptr;
}

const char* OgStatementStep::KindName(std::int32_t kind) {
    static const char* const kNames[] = {"Undefined",      "Statement",     "Sub statement", "Func begin",
                                         "Continuation stmt", "Direct call", "Indirect call", "Inlined call",
                                         "Virtual call",   "Pmf call",      "Return",        "Assembly",
                                         "Source overlay gate"};
    return kind >= 0 && kind < static_cast<std::int32_t>(std::size(kNames)) ? kNames[kind] : "Undefined";
}

// first_ starts at the end marker and last_ at the none marker, so the first real range replaces
// both.
void OgStatementInfo::Widen(const DiSourceRange& range) {
    if (range.IsNone()) return;
    const DiSourcePosition start = range.Start(), end = range.End();
    if (!start.IsNone() && start < first_) first_ = start;
    if (last_ < end) last_ = end;
}

std::size_t OgStatementInfo::AddStep(std::uint32_t offset, const OgStatementStep& step) {
    const std::size_t index = steps_.size();
    steps_.emplace_back(offset, step);
    Widen(step.MainRange());
    for (const DiSourceRange& overlay : step.Overlays()) Widen(overlay);
    return index;
}

std::vector<std::size_t> OgStatementInfo::Successors(std::size_t i) const {
    std::vector<std::size_t> out;
    // Pairs sort by source step, then target: with {1,2}, {1,5} and {2,3}, step 1 starts at {1,2},
    // stops at {2,3} and gives 2 and 5.
    for (auto it = successors_.lower_bound({i, 0}); it != successors_.end() && it->first == i; ++it)
        out.push_back(it->second);
    return out;
}

bool OgStatementInfo::FallsThrough(std::size_t i) const {
    // Of three steps, an assembly step 1 needs no recorded pair, but step 2 does.
    if (i < steps_.size() && steps_[i].second.Kind() == OgStatementStep::kAssembly && i + 1 < steps_.size()) return true;
    return successors_.count({i, i + 1}) != 0;
}
