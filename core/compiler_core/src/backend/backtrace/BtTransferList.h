#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiFrameRef.h"
#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"

class BtValue;

// What one instruction does to the backtrace state: contents moved from cell to cell (or a
// value or void put into a cell), the change of each frame's tracked CFA offset, and frames
// whose tracked CFA becomes valid or invalid. A value type over a shared, counted body that
// every change first makes unique (copy on write).
class BtTransferList {
public:
    // After the instruction `to` holds what `from` held before it; all moves of a list take
    // effect together.
    struct Move {
        const BtValue* from;
        const BtValue* to;
        bool operator==(const Move& other) const { return from == other.from && to == other.to; }
    };

    BtTransferList();

    void Append(const Move& move);
    // A delta of 0 changes nothing; an entry that sums to 0 goes.
    void AddOffset(const OgCfiFrameRef& frame, std::int32_t delta);
    void SetFrameValid(const OgCfiFrameRef& frame, bool valid);

    std::size_t MoveCount() const { return impl_->moves.size(); }
    const Move& GetMove(std::size_t index) const { return impl_->moves.at(index); }
    std::int32_t OffsetOf(const OgCfiFrameRef& frame) const;
    // False when the list says nothing of the frame's validity; else true, with the flag.
    bool FrameValid(const OgCfiFrameRef& frame, bool& valid) const;
    bool IsEmpty() const;
    // Same offsets and flags, and the same moves in any order.
    bool IsEqual(const BtTransferList& other) const;
    // The list of `first` followed by `second`: moves chained through their cells, offsets
    // added, and a validity flag in both lists cancelled.
    static BtTransferList Compose(const BtTransferList& first, const BtTransferList& second);

private:
    struct Impl : GeRcObjectShare {
        std::vector<Move> moves;
        std::map<OgCfiFrameRef, std::int32_t> offsets;
        std::map<OgCfiFrameRef, bool> valid;
    };
    void MakeUnique();

    GeRcPtr<Impl> impl_;
};
