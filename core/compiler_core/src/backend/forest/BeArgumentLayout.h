#pragma once
#include <cstdint>
#include <vector>

class CgFunctionArgument;

// The outcome of a calling convention for one call or one function: which record describes each
// argument (by argument number) and in which order the arguments are evaluated (by position).
// The records belong to the caller; the layout only points to them.
class BeArgumentLayout {
public:
    virtual ~BeArgumentLayout() = default;
    virtual CgFunctionArgument* Argument(int number) = 0;
    virtual const CgFunctionArgument* Argument(int number) const = 0;
    virtual int Count() const = 0;
    virtual bool HasHiddenResult() const = 0;
    virtual int HiddenResultIndex() const = 0;
    // Puts the argument at the position and answers its number.
    virtual int Place(int number, int position) = 0;
    virtual int ArgumentAt(int position) const = 0;
    // The stack slot an argument takes when it is passed in memory (its size rounded up to the
    // convention's unit).
    virtual std::int64_t SlotSize(int number) const = 0;
    virtual void SetSlotSize(int number, std::int64_t size) = 0;
};

class BeArgLayoutConcrete : public BeArgumentLayout {
public:
    enum Placement : int { kUnplaced = 0, kOwnPosition = 1, kOtherPosition = 2 };

    BeArgLayoutConcrete(std::vector<CgFunctionArgument*> records, bool hiddenResult, int hiddenIndex);

    CgFunctionArgument* Argument(int number) override;
    const CgFunctionArgument* Argument(int number) const override;
    int Count() const override { return static_cast<int>(records_.size()); }
    bool HasHiddenResult() const override { return hiddenResult_; }
    int HiddenResultIndex() const override { return hiddenIndex_; }
    int Place(int number, int position) override;
    int ArgumentAt(int position) const override;
    std::int64_t SlotSize(int number) const override;
    void SetSlotSize(int number, std::int64_t size) override;

    int PlacementOf(int number) const { return placement_.at(static_cast<std::size_t>(number)); }
    // The completion of the calling convention rewrites the order directly.
    std::vector<int>& Order() { return order_; }

private:
    bool InRange(int index) const;

    std::vector<CgFunctionArgument*> records_;
    bool hiddenResult_;
    int hiddenIndex_;
    std::vector<int> placement_;
    std::vector<int> order_;
    std::vector<std::int64_t> slotSizes_;
};
