#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/ssvalue/SsValue.h"

class BeLabel;

// The cases of one switch node as the forest and the target's switch code read them: per
// case its label and value, and one default label.
class BeSwitchTable {
public:
    BeSwitchTable() = default;
    BeSwitchTable(const BeSwitchTable&) = delete;
    BeSwitchTable& operator=(const BeSwitchTable&) = delete;
    virtual ~BeSwitchTable() = default;
    virtual std::uint64_t CaseCount() const = 0;
    virtual const BeLabel* CaseLabel(std::uint64_t index) const = 0;
    virtual const BeLabel* DefaultLabel() const = 0;
    virtual std::uint32_t CaseValueWord(std::uint64_t index, unsigned word) const = 0;
    virtual const SsValue* CaseValue(std::uint64_t index) const = 0;
    // The labels as the instruction graph takes them: the graph's nodes define them.
    BeLabel* CaseBeLabel(std::uint64_t index) const { return const_cast<BeLabel*>(CaseLabel(index)); }
    BeLabel* DefaultBeLabel() const { return const_cast<BeLabel*>(DefaultLabel()); }
};

// How the lowering fills a table: cases in its own order, then the default.
class BeSwitchTableInsert : public virtual BeSwitchTable {
public:
    // Answers the number of cases after the insertion.
    virtual std::uint64_t InsertCase(const BeLabel* label, const SsValue& value) = 0;
    virtual void InsertDefault(const BeLabel* label) = 0;
};

// The table itself. Cases keep insertion order; duplicates are the lowering's business.
class CgSwitchTable : public virtual BeSwitchTable {
public:
    std::uint64_t CaseCount() const override { return cases_.size(); }
    // An index outside the cases is an internal check; the answer is then null (no label,
    // no value) or a zero word, never a read outside the table.
    const BeLabel* CaseLabel(std::uint64_t index) const override;
    const BeLabel* DefaultLabel() const override { return default_; }
    std::uint32_t CaseValueWord(std::uint64_t index, unsigned word) const override;
    const SsValue* CaseValue(std::uint64_t index) const override;

protected:
    struct Case {
        const BeLabel* label;
        SsValue value;
    };
    bool InRange(std::uint64_t index) const;

    const BeLabel* default_ = nullptr;
    std::vector<Case> cases_;
};

class CgSwitchTableInsert : public CgSwitchTable, public BeSwitchTableInsert {
public:
    std::uint64_t InsertCase(const BeLabel* label, const SsValue& value) override;
    // A second default is an internal check; the new label replaces the old.
    void InsertDefault(const BeLabel* label) override;
};
