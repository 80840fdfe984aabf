#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class BeLabel;
class BeSwitchTable;
class CgVSwitchCvm;
class TtSwitchGenerator;

// The analysis of one switch node's cases, the forms a switch can be compiled in, and the
// choice among them. Case values are held in 64-bit unsigned arithmetic, masked to the width w
// of the switch's type.
class TtSwitchAnalyzer {
public:
    enum Kind : int { kPlain = 0, kPadded = 1, kRange = 2 };

    // Takes the node's cases in ascending order of their masked values (the order the
    // iterators and the jump table need), whatever order the table holds them in.
    explicit TtSwitchAnalyzer(const CgVSwitchCvm& node);
    virtual ~TtSwitchAnalyzer() = default;
    virtual void Analyze();

    class Iterator {
    public:
        class Impl;
        Iterator() = default;
        explicit Iterator(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
        bool IsEmpty() const { return impl_ == nullptr; }
        void Advance();
        std::uint64_t Value() const;
        BeLabel* Label() const;
        std::uint64_t RunLength() const;
        bool operator==(const Iterator& other) const;
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        std::shared_ptr<Impl> impl_;
    };

    const CgVSwitchCvm& SwitchNode() const { return node_; }
    const BeSwitchTable* Cases() const { return cases_; }
    std::int32_t SwitchType() const { return switchType_; }
    std::uint64_t CaseCount() const { return values_.size(); }
    BeLabel* DefaultLabel() const { return defaultLabel_; }
    std::uint64_t Mask() const { return mask_; }
    std::uint16_t Width() const { return width_; }
    bool SignedOrder() const { return signedOrder_; }
    const std::vector<std::uint64_t>& Values() const { return values_; }
    const std::vector<BeLabel*>& Labels() const { return labels_; }
    // The index in the node's table of the case the analysis holds at `k`.
    std::uint64_t CaseIndex(std::uint64_t k) const { return order_[k]; }
    std::uint64_t SignedMinimum() const { return signedMinimum_; }
    std::uint64_t SignedMaximum() const { return signedMaximum_; }
    std::uint64_t UnsignedMinimum() const { return unsignedMinimum_; }
    std::uint64_t UnsignedMaximum() const { return unsignedMaximum_; }

    // Adding it to the switch value brings the lowest case (in the selected order) to 0.
    std::uint64_t NegatedMinimum() const;
    // The entries from the lowest to the highest case in the selected order.
    std::uint64_t EntryCount() const;
    void SetSignedOrder(bool on) { signedOrder_ = on; }
    void SetGraphInfo(void* graph, void* switchNode, std::uintptr_t spare);
    // Case k takes labels[k]; the default takes labels[position - 1].
    void SetLabels(BeLabel* const* labels, std::uint32_t position);
    Iterator Begin(int kind) const;
    Iterator End(int kind) const;
    // Where iteration starts: 0 in unsigned order, the first negative case in signed order.
    std::uint64_t StartIndex() const;

private:
    const CgVSwitchCvm& node_;
    const BeSwitchTable* cases_;
    std::vector<BeLabel*> labels_;
    std::vector<std::uint64_t> values_;
    std::vector<std::uint64_t> order_;
    BeLabel* defaultLabel_ = nullptr;
    std::int32_t switchType_;
    std::uint16_t width_;
    bool signedOrder_ = false;
    std::uint64_t topBit_ = std::uint64_t{1} << 63;
    std::uint64_t mask_;
    std::uint64_t signedMinimum_ = 0;
    std::uint64_t signedMaximum_ = 0;
    std::uint64_t unsignedMinimum_ = 0;
    std::uint64_t unsignedMaximum_ = 0;
    void* graph_ = nullptr;
    void* graphSwitchNode_ = nullptr;
    std::uintptr_t spare_ = 0;
};

// Handed through the choice to the generators' cost and creation operations.
class TtSwitchCookie {};

class TtSwitchJudge {
public:
    virtual ~TtSwitchJudge() = default;
    virtual std::int64_t Cost(std::int32_t best, std::int32_t average, std::int32_t worst, std::int32_t codeSize,
                              std::int32_t dataSize) const = 0;
    // The percentage by which a candidate ranked first may exceed the size of the next one.
    virtual std::int32_t Tolerance() const = 0;
    virtual std::unique_ptr<TtSwitchAnalyzer> CreateAnalyzer(const CgVSwitchCvm& node) const = 0;
};

// One form of switch code. A prototype is bound to no analysis; New makes the instance that
// generates one switch.
class TtSwitchGenerator {
public:
    virtual ~TtSwitchGenerator() = default;
    virtual std::unique_ptr<TtSwitchGenerator> New(std::unique_ptr<TtSwitchAnalyzer> analyzer,
                                                   const TtSwitchCookie& cookie) const = 0;
    // 0 if-chain, 1 subtraction, 2 jump table, 3 value table.
    virtual int Kind() const = 0;
    virtual bool SpeedCost(const TtSwitchCookie& cookie, TtSwitchAnalyzer& analyzer, std::int32_t& best,
                           std::int32_t& average, std::int32_t& worst) = 0;
    virtual bool SizeCost(const TtSwitchCookie& cookie, TtSwitchAnalyzer& analyzer, std::int32_t& codeSize,
                          std::int32_t& dataSize) = 0;
    virtual void Applicable(bool& signedAllowed, bool& unsignedAllowed, const CgVSwitchCvm& node) const = 0;

    TtSwitchAnalyzer* Analyzer() const { return analyzer_.get(); }
    // Case k takes labels[k]; the default takes labels[count - 1].
    void SetLabels(std::uint32_t count, BeLabel* const* labels) {
        if (analyzer_ != nullptr) analyzer_->SetLabels(labels, count);
    }

protected:
    std::unique_ptr<TtSwitchAnalyzer> analyzer_;
};

struct TtSwitchCandidate {
    TtSwitchGenerator* prototype;
    bool signedOrder;
    std::int32_t codeSize = 0;
    std::int32_t dataSize = 0;
    std::int32_t best = 0;
    std::int32_t average = 0;
    std::int32_t worst = 0;
};

// The forms the target registered, for the whole compilation.
class TtSwitchRegistry {
public:
    static TtSwitchRegistry& Instance();
    // A prototype registered again is not added twice.
    void Register(TtSwitchGenerator* prototype);
    const std::vector<TtSwitchGenerator*>& Prototypes() const { return prototypes_; }
    // The generator of the cheapest form for the node, bound to the node's analysis; the
    // registry keeps it until the compilation ends, as its table may be written after the next
    // function has been selected.
    TtSwitchGenerator* Choose(const CgVSwitchCvm& node, const TtSwitchCookie& cookie, const TtSwitchJudge& judge);

private:
    std::vector<TtSwitchGenerator*> prototypes_;
    std::vector<std::unique_ptr<TtSwitchGenerator>> chosen_;
};
