/*
 * Sorts a switch's cases by masked value, measures their extent in signed and unsigned order,
 * walks them in three ways and picks the form of code to compile them in. Choose asks the
 * registered prototypes for the size and speed of their forms, switching one analyzer between the
 * two orders, and hands that analyzer to the winner. The order flag steers the minimum, the entry
 * count and the starting case alike, so it must be set before these are asked for or an iterator
 * is begun.
 */
#include "core/compiler_core/src/target/ops/TtSwitch.h"

#include <algorithm>
#include <numeric>

#include "ToolUtil/console/MsConsole.h"
#include "core/compiler_core/src/backend/forest/CgCvmNodes.h"
#include "core/compiler_core/src/backend/forest/CgSwitchTable.h"
#include "core/compiler_core/src/target/instr/TaParst.h"

// ---- Iterators

class TtSwitchAnalyzer::Iterator::Impl {
public:
    Impl(const TtSwitchAnalyzer& analyzer, int kind, std::uint64_t index, std::uint64_t remaining)
        : analyzer_(analyzer), kind_(kind), index_(index), remaining_(remaining) {
        // An end position, or a switch with no cases, must not read the value vector, which may be
        // empty.
        if (remaining_ == 0) return;
        if (kind_ == kPadded) current_ = analyzer_.Values()[index_];
        if (kind_ == kRange) MeasureRun();
    }

    void Advance() {
        if (remaining_ == 0) return;
        const std::uint64_t count = analyzer_.CaseCount();
        switch (kind_) {
        case kPlain:
            // The index wraps round because signed order starts in the middle: the 8-bit values 1,
            // 2, 0xFE, 0xFF are visited as 0xFE, 0xFF, 1, 2.
            index_ = (index_ + 1) % count;
            --remaining_;
            break;
        case kPadded:
            // Only a value that is a case uses up one of the remaining cases; in a gap just the
            // value moves. Cases 3 and 5 give 3, 4, 5, and the walk ends once 5 has been passed.
            if (current_ == analyzer_.Values()[index_]) {
                index_ = (index_ + 1) % count;
                --remaining_;
            }
            current_ = (current_ + 1) & analyzer_.Mask();
            break;
        default:
            index_ = (index_ + run_) % count;
            remaining_ -= run_;
            if (remaining_ != 0) MeasureRun();
            break;
        }
    }

    std::uint64_t Value() const { return kind_ == kPadded ? current_ : analyzer_.Values()[index_]; }

    BeLabel* Label() const {
        // A padding value between two cases belongs to the default label, as does the end
        // position.
        if (kind_ == kPadded && (remaining_ == 0 || current_ != analyzer_.Values()[index_]))
            return analyzer_.DefaultLabel();
        return remaining_ == 0 ? analyzer_.DefaultLabel() : analyzer_.Labels()[index_];
    }

    std::uint64_t RunLength() const { return kind_ == kRange ? run_ : 1; }

    // Any two end positions of one kind are equal; iterators of different kinds never are.
    bool Equals(const Impl& other) const {
        if (&analyzer_ != &other.analyzer_ || kind_ != other.kind_) return false;
        // End starts from index 0 while a walk may finish at another index, so the index is left
        // out of the comparison here.
        if (remaining_ == 0 || other.remaining_ == 0) return remaining_ == other.remaining_;
        return index_ == other.index_ && (kind_ != kPadded || current_ == other.current_) &&
               (kind_ != kRange || run_ == other.run_);
    }

private:
    // A run: consecutive values with one label, within the cases not yet visited.
    void MeasureRun() {
        const std::uint64_t count = analyzer_.CaseCount();
        const std::vector<std::uint64_t>& values = analyzer_.Values();
        const std::vector<BeLabel*>& labels = analyzer_.Labels();
        run_ = 1;
        while (run_ < remaining_) {
            const std::uint64_t next = (index_ + run_) % count;
            const std::uint64_t previous = (index_ + run_ - 1) % count;
            // The sum is not masked, so an 8-bit run in signed order stops at 0xFF even when 0
            // follows with the same label.
            if (values[next] != values[previous] + 1 || labels[next] != labels[index_]) break;
            ++run_;
        }
    }

    const TtSwitchAnalyzer& analyzer_;
    int kind_;
    std::uint64_t index_;
    std::uint64_t remaining_;
    std::uint64_t current_ = 0;
    std::uint64_t run_ = 0;
};

// Copies share their position until one of them moves.
void TtSwitchAnalyzer::Iterator::Advance() {
    if (impl_ == nullptr) return;
    if (impl_.use_count() > 1) impl_ = std::make_shared<Impl>(*impl_);
    impl_->Advance();
}

std::uint64_t TtSwitchAnalyzer::Iterator::Value() const { return impl_ != nullptr ? impl_->Value() : 0; }
BeLabel* TtSwitchAnalyzer::Iterator::Label() const { return impl_ != nullptr ? impl_->Label() : nullptr; }
std::uint64_t TtSwitchAnalyzer::Iterator::RunLength() const { return impl_ != nullptr ? impl_->RunLength() : 0; }

bool TtSwitchAnalyzer::Iterator::operator==(const Iterator& other) const {
    // Two empty iterators are equal; an empty one differs from one that has a position.
    if (impl_ == nullptr || other.impl_ == nullptr) return impl_ == other.impl_;
    return impl_->Equals(*other.impl_);
}

// ---- The analysis

TtSwitchAnalyzer::TtSwitchAnalyzer(const CgVSwitchCvm& node)
    : node_(node), cases_(node.SwitchTable()), switchType_(node.TypeId()) {
    width_ = static_cast<std::uint16_t>(8 * TaParst::Size(switchType_));
    // Shifting a 64-bit value by 64 is undefined, so the full mask is a case of its own; width 8
    // gives 0xFF.
    mask_ = width_ >= 64 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} << width_);
    if (cases_ != nullptr) {
        defaultLabel_ = cases_->DefaultBeLabel();
        const std::uint64_t count = cases_->CaseCount();
        std::vector<std::uint64_t> order(count);
        std::vector<std::uint64_t> masked(count);
        for (std::uint64_t k = 0; k < count; ++k) {
            const std::uint64_t value =
                std::uint64_t{cases_->CaseValueWord(k, 0)} | (std::uint64_t{cases_->CaseValueWord(k, 1)} << 32);
            masked[k] = value & mask_;
        }
        std::iota(order.begin(), order.end(), std::uint64_t{0});
        // Sorts table indices, not values: table values 5, 2, 9 give the order 1, 0, 2, which the
        // values, the labels and CaseIndex then share.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint64_t a, std::uint64_t b) { return masked[a] < masked[b]; });
        order_ = order;
        for (std::uint64_t k : order) {
            values_.push_back(masked[k]);
            labels_.push_back(cases_->CaseBeLabel(k));
        }
    }
    // A virtual call from a constructor runs this class's Analyze, not an override in a derived
    // class.
    Analyze();
}

void TtSwitchAnalyzer::Analyze() {
    if (values_.empty()) {
        // With no cases the four extremes are equal, so EntryCount answers 1.
        signedMinimum_ = signedMaximum_ = unsignedMinimum_ = unsignedMaximum_ = topBit_;
        return;
    }
    // Values biased by the top bit compare in unsigned order as the signed numbers they stand for.
    const std::uint64_t extension = ~std::uint64_t{0} << (width_ - 1);
    // Sign-extends to 64 bits before biasing: for 8 bits, 0xFF becomes 0x7FFFFFFFFFFFFFFF and 1
    // becomes 0x8000000000000001, which ranks -1 below 1.
    const auto biased = [&](std::uint64_t v) { return ((v & extension) != 0 ? v | extension : v) + topBit_; };
    unsignedMinimum_ = unsignedMaximum_ = values_[0] & mask_;
    signedMinimum_ = signedMaximum_ = biased(values_[0] & mask_);
    for (std::size_t k = 1; k < values_.size(); ++k) {
        const std::uint64_t v = values_[k] & mask_;
        unsignedMinimum_ = std::min(unsignedMinimum_, v);
        unsignedMaximum_ = std::max(unsignedMaximum_, v);
        signedMinimum_ = std::min(signedMinimum_, biased(v));
        signedMaximum_ = std::max(signedMaximum_, biased(v));
    }
    // Removing the bias and masking gives back the case value in the switch's own width, such as
    // 0xFF for -1.
    signedMinimum_ = (signedMinimum_ - topBit_) & mask_;
    signedMaximum_ = (signedMaximum_ - topBit_) & mask_;
}

std::uint64_t TtSwitchAnalyzer::NegatedMinimum() const {
    return std::uint64_t{0} - (signedOrder_ ? signedMinimum_ : unsignedMinimum_);
}

std::uint64_t TtSwitchAnalyzer::EntryCount() const {
    const std::uint64_t low = signedOrder_ ? signedMinimum_ : unsignedMinimum_;
    const std::uint64_t high = signedOrder_ ? signedMaximum_ : unsignedMaximum_;
    // The masked difference holds across the sign change: 8-bit cases from -2 to 3 give (0x03 -
    // 0xFE) & 0xFF = 5, so 6 entries.
    return ((high - low) & mask_) + 1;
}

void TtSwitchAnalyzer::SetGraphInfo(void* graph, void* switchNode, std::uintptr_t spare) {
    graph_ = graph;
    graphSwitchNode_ = switchNode;
    spare_ = spare;
}

void TtSwitchAnalyzer::SetLabels(BeLabel* const* labels, std::uint32_t position) {
    // Labels are matched to the sorted cases, not to the table's order. With position 3, two cases
    // take labels 0 and 1 and the default takes label 2; position 0 changes nothing.
    for (std::size_t k = 0; k < labels_.size() && k + 1 < position; ++k) labels_[k] = labels[k];
    if (position > 0) defaultLabel_ = labels[position - 1];
}

std::uint64_t TtSwitchAnalyzer::StartIndex() const {
    if (!signedOrder_) return 0;
    const std::uint64_t sign = std::uint64_t{1} << (width_ - 1);
    // The masked values ascend, so the negative ones sit together at the end, and the first with
    // the sign bit is the lowest signed case.
    for (std::size_t k = 0; k < values_.size(); ++k)
        if ((values_[k] & sign) != 0) return k;
    return 0;
}

TtSwitchAnalyzer::Iterator TtSwitchAnalyzer::Begin(int kind) const {
    if (kind < kPlain || kind > kRange) return Iterator();
    // The iterator keeps a reference to this analyzer, which must outlive it. With no cases it
    // equals End at once.
    return Iterator(std::make_shared<Iterator::Impl>(*this, kind, StartIndex(), CaseCount()));
}

TtSwitchAnalyzer::Iterator TtSwitchAnalyzer::End(int kind) const {
    if (kind < kPlain || kind > kRange) return Iterator();
    return Iterator(std::make_shared<Iterator::Impl>(*this, kind, 0, 0));
}

// ---- The registry and the choice

TtSwitchRegistry& TtSwitchRegistry::Instance() {
    static TtSwitchRegistry registry;
    return registry;
}

void TtSwitchRegistry::Register(TtSwitchGenerator* prototype) {
    // The registry stores the bare pointer without owning it, so the prototype must live as long
    // as choices are made.
    if (prototype != nullptr && std::find(prototypes_.begin(), prototypes_.end(), prototype) == prototypes_.end())
        prototypes_.push_back(prototype);
}

TtSwitchGenerator* TtSwitchRegistry::Choose(const CgVSwitchCvm& node, const TtSwitchCookie& cookie,
                                            const TtSwitchJudge& judge) {
    std::unique_ptr<TtSwitchAnalyzer> analyzer = judge.CreateAnalyzer(node);
    std::vector<TtSwitchCandidate> candidates;
    for (TtSwitchGenerator* prototype : prototypes_) {
        bool signedAllowed = false;
        bool unsignedAllowed = false;
        prototype->Applicable(signedAllowed, unsignedAllowed, node);
        for (const bool signedOrder : {true, false}) {
            if (signedOrder ? !signedAllowed : !unsignedAllowed) continue;
            analyzer->SetSignedOrder(signedOrder);
            TtSwitchCandidate candidate{prototype, signedOrder};
            // A form drops out for this order when either cost method answers false; the other
            // order is still tried on its own.
            if (prototype->SizeCost(cookie, *analyzer, candidate.codeSize, candidate.dataSize) &&
                prototype->SpeedCost(cookie, *analyzer, candidate.best, candidate.average, candidate.worst))
                candidates.push_back(candidate);
        }
    }
    if (candidates.empty()) {
        MsConsole::Instance().InternalError("TtSwitchRegistry::Choose", "No way to generate switch!");
        return nullptr;
    }
    // Widened before the addition, so two large 32-bit sizes cannot overflow.
    const auto size = [](const TtSwitchCandidate& c) { return std::int64_t{c.codeSize} + c.dataSize; };
    const auto cost = [&judge](const TtSwitchCandidate& c) {
        return judge.Cost(c.best, c.average, c.worst, c.codeSize, c.dataSize);
    };
    // Candidates equal in cost, size and worst case keep the order in which their forms were
    // registered (and signed order before unsigned within one form): the stable sort decides
    // such ties once and the same way in every compilation.
    std::stable_sort(candidates.begin(), candidates.end(), [&](const TtSwitchCandidate& a, const TtSwitchCandidate& b) {
        if (cost(a) != cost(b)) return cost(a) < cost(b);
        if (size(a) != size(b)) return size(a) < size(b);
        return a.worst < b.worst;
    });
    std::size_t best = 0;
    for (std::size_t next = 1; next < candidates.size(); ++next) {
        // Moves on to the next candidate while the current one is too large beside it. With a
        // tolerance of 10 and a next size of 100, a size of 110 stays and 120 gives way; the first
        // one that stays ends the walk.
        if (size(candidates[best]) <= (100 + judge.Tolerance()) * size(candidates[next]) / 100) break;
        best = next;
    }
    // The loop over the prototypes left the analyzer in the last order tried, which need not be
    // the winner's.
    analyzer->SetSignedOrder(candidates[best].signedOrder);
    // The analyzer passes to the new generator. The vector owns generators through pointers, so
    // the address returned stays valid when the vector grows.
    chosen_.push_back(candidates[best].prototype->New(std::move(analyzer), cookie));
    return chosen_.back().get();
}
