#pragma once
#include <cstdint>
#include <memory>

#include "core/compiler_core/src/backend/backtrace/BtCallingConvention.h"
#include "core/compiler_core/src/backend/backtrace/BtTableBuilder.h"
#include "core/compiler_core/src/backend/backtrace/BtTransferList.h"

class BtValueFactory;

// The code a thread analysis walks, seen through the instruction graph that lays it out. A
// node is an opaque handle; a null node is the end of the layout.
class BtThreadLayout {
public:
    using Node = const void*;

    virtual ~BtThreadLayout() = default;
    virtual std::uint32_t ArcCount(Node node) const = 0;
    virtual Node ArcTarget(Node node, std::uint32_t arc) const = 0;
    // What passing the arc does; an empty list when nothing is attached.
    virtual BtTransferList ArcTransfers(Node node, std::uint32_t arc) const = 0;
    // A node where paths may meet: rows are recorded there and must agree.
    virtual bool IsMergePoint(Node node) const = 0;
    // The next node with code after the node in layout order; null at the end.
    virtual Node NextWithCode(Node node) const = 0;
    virtual std::int32_t CodeSize(Node node) const = 0;
};

// Turns the transfer lists of a thread (the nodes from a start onwards in layout order) into
// backtrace rows. Construction propagates rows along every arc and records the row on entry
// to each merge point; a walk then describes the row changes through the thread, each
// preceded by the code bytes since the previous change, to a table builder.
class BtThreadAnalyzer {
public:
    class Impl;
    using Node = BtThreadLayout::Node;

    BtThreadAnalyzer(const BtThreadLayout& layout, Node start, const BtCallingConvention& convention,
                     BtValueFactory& factory);
    ~BtThreadAnalyzer();

    // The table from `start` up to, not including, `end`, from the analyzer's own convention.
    void Walk(Node start, Node end, BtTableBuilder& builder) const;
    // The same walk, the table starting from another convention's entry row.
    void WalkFrom(Node start, Node end, const BtCallingConvention& convention, BtTableBuilder& builder) const;
    // The arc of `node` that leads to `successor`, or no arc (with an internal error).
    bool FindArc(Node node, Node successor, std::uint32_t& arc) const;

    const Impl& GetImpl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// The analysis kept for a thread: for a thread entered as a subroutine (a picker), the analyzer
// runs with a convention adjusted to the stack at the thread's end, and the table starts from
// the convention the thread is entered with.
class BtThreadHolder {
public:
    BtThreadHolder(const BtThreadLayout& layout, BtThreadAnalyzer::Node start, const BtCallingConvention& convention,
                   BtValueFactory& factory);
    static std::unique_ptr<BtThreadHolder> Picker(const BtThreadLayout& layout, BtThreadAnalyzer::Node start,
                                                  const BtCallingConvention& convention, BtValueFactory& factory);

    const BtThreadAnalyzer& Analyzer() const { return *analyzer_; }
    const BtCallingConvention& EntryConvention() const { return entry_; }
    // A picker's table starts from the entry convention; a function's from its own.
    void Walk(BtThreadAnalyzer::Node start, BtThreadAnalyzer::Node end, BtTableBuilder& builder) const;

private:
    BtThreadHolder(std::unique_ptr<BtCallingConvention> adjusted, const BtThreadLayout& layout, BtThreadAnalyzer::Node start,
                   const BtCallingConvention& entry, BtValueFactory& factory);

    std::unique_ptr<BtCallingConvention> adjusted_;
    const BtCallingConvention& entry_;
    std::unique_ptr<BtThreadAnalyzer> analyzer_;
};
