#pragma once
#include <algorithm>
#include <map>
#include <vector>

#include "debugger/kernel/model/DcLocation.h"

// An index from target locations (or other ordered keys, such as source positions) to the items whose code ranges cover them. Items register
// half-open ranges [start, end); Finish cuts the ranges into disjoint intervals in increasing
// location order (the processor's order), each listing every item active over it in order of
// increasing range end, so that a query is one binary search even where ranges overlap (inlined
// code, nested blocks, overlays). The statement and the frame information both index by it.
template <class Item, class Key = DcLocation, class Less = DcLocationLess>
class DuIntervalIndex {
public:
    struct Interval {
        Key start;
        Key end;
        std::vector<Item> items;
    };

    void Add(const Key& start, const Key& end, Item item) { ranges_.push_back({start, end, item}); }

    void Finish() {
        finished_ = true;
        intervals_.clear();
        if (ranges_.empty()) return;
        std::stable_sort(ranges_.begin(), ranges_.end(),
                         [this](const Range& a, const Range& b) { return less_(a.start, b.start); });
        intervals_.reserve(ranges_.size());
        Active active;  // by end
        Key cursor = ranges_.front().start;
        active.emplace(ranges_.front().end, &ranges_.front());
        for (std::size_t i = 1; i < ranges_.size();) {
            const Range& range = ranges_[i];
            if (!less_(range.start, cursor) && !less_(cursor, range.start)) {
                active.emplace(range.end, &range);
                ++i;
            } else if (active.empty()) {
                cursor = range.start;
                active.emplace(range.end, &range);
                ++i;
            } else if (less_(range.start, active.begin()->first)) {
                Emit(cursor, range.start, active);
                cursor = range.start;
                active.emplace(range.end, &range);
                ++i;
            } else {
                const Key end = active.begin()->first;
                Emit(cursor, end, active);
                cursor = end;
                DropEndingAt(cursor, active);
            }
        }
        while (!active.empty()) {
            const Key end = active.begin()->first;
            Emit(cursor, end, active);
            cursor = end;
            DropEndingAt(cursor, active);
        }
    }

    bool IsFinished() const { return finished_; }

    // The items of the interval that contains the location; null when none does.
    const std::vector<Item>* At(const Key& location) const {
        const auto found = std::upper_bound(intervals_.begin(), intervals_.end(), location,
                                            [this](const Key& at, const Interval& interval) { return less_(at, interval.end); });
        if (found == intervals_.end() || less_(location, found->start)) return nullptr;
        return &found->items;
    }

    const std::vector<Interval>& Intervals() const { return intervals_; }
    bool HasRanges() const { return !ranges_.empty(); }

private:
    struct Range {
        Key start;
        Key end;
        Item item;
    };
    using Active = std::multimap<Key, const Range*, Less>;

    void Emit(const Key& start, const Key& end, const Active& active) {
        // An empty stretch (a range of no code) covers no location.
        if (!less_(start, end)) return;
        Interval interval{start, end, {}};
        for (const auto& entry : active) interval.items.push_back(entry.second->item);
        intervals_.push_back(std::move(interval));
    }

    void DropEndingAt(const Key& cursor, Active& active) const {
        while (!active.empty() && !less_(cursor, active.begin()->first)) active.erase(active.begin());
    }

    std::vector<Range> ranges_;
    std::vector<Interval> intervals_;
    bool finished_ = false;
    Less less_;
};
