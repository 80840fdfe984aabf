/*
 * Holds the step points of a piece of code and answers questions by code offset and by source
 * position. AddStep gives each step its index, which the range index, successor edges and exit set
 * all use as their key. Offset queries search the step list by bisection, so steps must be added
 * in ascending offset order; nothing here sorts them. Source queries scan the range index instead.
 */
#include "debugger/kernel/model/OgStatementInfo.h"

#include <algorithm>
#include <utility>

#include "debugger/kernel/internalerror/DuInternalError.h"

using namespace dbginfo;

namespace {

// Orders by start, then by end, so a range 1 to 3 comes before 1 to 9. Equal ranges are
// equivalent, and the multimap keeps them all, since several steps may share one range.
struct RangeLess {
    bool operator()(const DiSourceRange& a, const DiSourceRange& b) const {
        if (a.Start() < b.Start()) return true;
        if (b.Start() < a.Start()) return false;
        return a.End() < b.End();
    }
};

}  // namespace

struct OgStatementInfo::Data {
    struct Entry {
        OgStatementStep step;
        std::uint32_t offset;
    };

    std::vector<Entry> steps;
    std::multimap<DiSourceRange, std::uint32_t, RangeLess> ranges;
    std::multimap<std::uint32_t, std::uint32_t> successors;
    std::set<std::uint32_t> exits;
    std::uint32_t codeSize = 0;
    std::uint32_t codeFactor = 0;
    const PaSymbol* function = nullptr;
    bool inlined = false;
    bool primary = false;
    bool changed = false;
    std::int32_t overlay = 0;
    // The extent starts inverted, from End to None, so that indexed ranges can lower the start and
    // raise the end. Without any indexed range, SourceExtent returns this inverted pair.
    DiSourcePosition sourceStart = DiSourcePosition::End();
    DiSourcePosition sourceEnd = DiSourcePosition::None();

    void IndexRange(const DiSourceRange& range, std::uint32_t index) {
        ranges.emplace(range, index);
        // A start of None is not a real position and must not become the start of the extent.
        if (!range.Start().IsNone() && range.Start() < sourceStart) sourceStart = range.Start();
        if (sourceEnd < range.End()) sourceEnd = range.End();
    }
};

OgStatementInfo::OgStatementInfo(std::uint32_t codeSize, std::uint32_t codeFactor, const PaSymbol* function,
                                 bool inlined, bool primary, std::int32_t overlay)
    : data_(std::make_unique<Data>()) {
    data_->codeSize = codeSize;
    data_->codeFactor = codeFactor;
    data_->function = function;
    data_->inlined = inlined;
    data_->primary = primary;
    data_->overlay = overlay;
}

// Copies the whole Data, so later changes to one object do not reach the other. The function
// symbol is shared, as only its pointer is copied.
OgStatementInfo::OgStatementInfo(const OgStatementInfo& other) : data_(std::make_unique<Data>(*other.data_)) {}

OgStatementInfo& OgStatementInfo::operator=(const OgStatementInfo& other) {
    // The new Data is complete before the old one is released, so a copy that throws leaves this
    // object unchanged.
    if (this != &other) data_ = std::make_unique<Data>(*other.data_);
    return *this;
}

// Defined here because unique_ptr needs the complete Data type to delete it.
OgStatementInfo::~OgStatementInfo() = default;

// A step is indexed once for its primary range and once for each extra range, so one with two
// extras can appear three times under the same index. A step without ranges is found by offset
// only.
std::uint32_t OgStatementInfo::AddStep(std::uint32_t offset, const OgStatementStep& step) {
    const auto index = static_cast<std::uint32_t>(data_->steps.size());
    data_->steps.push_back({step, offset});
    if (!step.PrimaryRange().IsNone()) data_->IndexRange(step.PrimaryRange(), index);
    if (const auto* extra = step.ExtraRanges())
        for (const DiSourceRange& range : *extra) data_->IndexRange(range, index);
    return index;
}

// The indices are not checked, so an edge may name a step that is added later.
void OgStatementInfo::AddSuccessor(std::uint32_t index, std::uint32_t successor) {
    data_->successors.emplace(index, successor);
    data_->changed = true;
}

void OgStatementInfo::AddExit(std::uint32_t index) {
    data_->exits.insert(index);
    data_->changed = true;
}

std::uint32_t OgStatementInfo::StepCount() const { return static_cast<std::uint32_t>(data_->steps.size()); }
std::uint32_t OgStatementInfo::OffsetAt(std::uint32_t index) const { return data_->steps.at(index).offset; }
OgStatementStep OgStatementInfo::StepAt(std::uint32_t index) const { return data_->steps.at(index).step; }
// The reference points into the step vector, so a later AddStep may invalidate it; StepAt returns
// a copy instead.
const OgStatementStep& OgStatementInfo::StepRef(std::uint32_t index) const { return data_->steps.at(index).step; }
std::uint32_t OgStatementInfo::CodeSize() const { return data_->codeSize; }
std::uint32_t OgStatementInfo::CodeFactor() const { return data_->codeFactor; }
const PaSymbol* OgStatementInfo::Function() const { return data_->function; }
bool OgStatementInfo::IsInlined() const { return data_->inlined; }
bool OgStatementInfo::IsPrimary() const { return data_->primary; }
bool OgStatementInfo::IsChanged() const { return data_->changed; }
std::int32_t OgStatementInfo::Overlay() const { return data_->overlay; }
DiSourceRange OgStatementInfo::SourceExtent() const { return {data_->sourceStart, data_->sourceEnd}; }

std::uint32_t OgStatementInfo::StepIndexAt(std::uint32_t offset) const {
    const auto& steps = data_->steps;
    if (steps.empty())
        GeInternalErrorFormat("..\\..\\..\\ToolUtil\\TavroStatementInfo\\OgStatementInfo, line %d: No step points available",
                              522);
    // Finds the first step beyond the offset; the one before it is the answer. With steps at 0, 4,
    // 4 and 10, offset 4 gives index 2, the later of the equal ones, and offset 12 gives 3. An
    // offset before the first step gives 0.
    const auto after = std::upper_bound(steps.begin(), steps.end(), offset,
                                        [](std::uint32_t value, const Data::Entry& entry) { return value < entry.offset; });
    return after == steps.begin() ? 0 : static_cast<std::uint32_t>(after - steps.begin() - 1);
}

std::uint32_t OgStatementInfo::StatementIndexAt(std::uint32_t offset) const {
    // Walks back from a call, return or gate to the statement that precedes it: for a statement, a
    // direct call and a return, index 2 leads to 0.
    std::uint32_t index = StepIndexAt(offset);
    while (index > 0 && !IsStatement(data_->steps[index].step)) --index;
    // The walk also stops at index 0 whatever its kind, so the result has to be tested once more.
    if (!IsStatement(data_->steps[index].step))
        GeInternalErrorFormat(
            "..\\..\\..\\ToolUtil\\TavroStatementInfo\\OgStatementInfo, line %d: First step point is not a statement", 542);
    return index;
}

bool OgStatementInfo::IsExit(std::uint32_t index) const { return data_->exits.count(index) != 0; }

// Successors come in the order they were added, duplicates included; an index without edges gives
// an empty list.
std::vector<std::uint32_t> OgStatementInfo::Successors(std::uint32_t index) const {
    std::vector<std::uint32_t> result;
    const auto [first, last] = data_->successors.equal_range(index);
    for (auto it = first; it != last; ++it) result.push_back(it->second);
    return result;
}

bool OgStatementInfo::FallsThrough(std::uint32_t index) const {
    // An assembly step runs into the next one without a recorded edge, unless it is the last.
    // Other kinds need an explicit edge to index + 1.
    if (data_->steps.at(index).step.StepKind() == OgStatementStep::kAssembly && index + 1 < StepCount()) return true;
    const std::vector<std::uint32_t> next = Successors(index);
    return std::find(next.begin(), next.end(), index + 1) != next.end();
}

std::set<std::uint32_t> OgStatementInfo::StepsCovering(const DiSourcePosition& position) const {
    std::set<std::uint32_t> result;
    // The index is ordered by start, then end. Nested ranges (a statement around its
    // sub-statements) make "ends before the position" no prefix of that order, so a binary
    // search on the ends would skip enclosing ranges; the ranges that can contain the position
    // are exactly those that start at or before it, a prefix that is scanned whole.
    for (const auto& [range, index] : data_->ranges) {
        if (position < range.Start()) break;
        // The end is inclusive. With ranges 1 to 9, 2 to 3 and 5 to 6, position 4 takes the first,
        // rejects the second and stops at the third. The set keeps a step once even if several of
        // its ranges match.
        if (!(range.End() < position)) result.insert(index);
    }
    return result;
}

void OgStatementInfo::ResolveOverlayGates(const std::function<TvLabel(const TvLabel&)>& resolver) {
    for (Data::Entry& entry : data_->steps) {
        if (entry.step.StepKind() != OgStatementStep::kOverlayGate || !entry.step.GateLabel()) continue;
        // The step is replaced in place with the resolved label and its old overlay index. Its
        // code offset and position in the list stay, so the edges, exits and range index still
        // refer to it.
        entry.step = OgStatementStep(resolver(*entry.step.GateLabel()), entry.step.OverlayIndex());
    }
}

// Separates steps that can stand as a statement from the calls, returns and gates that
// StatementIndexAt skips. A new step kind must join one of the groups, or it ends in the internal
// error.
bool OgStatementInfo::IsStatement(const OgStatementStep& step) {
    switch (step.StepKind()) {
    case OgStatementStep::kStatement:
    case OgStatementStep::kFuncBegin:
    case OgStatementStep::kContinuation:
    case OgStatementStep::kAssembly: return true;
    case OgStatementStep::kDirectCall:
    case OgStatementStep::kIndirectCall:
    case OgStatementStep::kInlinedCall:
    case OgStatementStep::kVirtualCall:
    case OgStatementStep::kPmfCall:
    case OgStatementStep::kReturn:
    case OgStatementStep::kOverlayGate: return false;
    default: DuInternalError("Unknown OgStatementInfo step kind");
    }
}
