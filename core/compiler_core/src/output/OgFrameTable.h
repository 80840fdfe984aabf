#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

// Bytes per frame kind, indexed by the frame kind's index. A table shorter than an index reads
// 0 there: functions and calls only list the frame kinds they use.
class OgFrameTable {
public:
    OgFrameTable() = default;
    OgFrameTable(std::initializer_list<std::uint32_t> values) : values_(values) {}

    std::uint32_t Find(std::uint32_t index) const { return index < values_.size() ? values_[index] : 0; }
    void Set(std::uint32_t index, std::uint32_t value);
    std::size_t Size() const { return values_.size(); }
    // Raises every element to the source's, extending this table with zeros first.
    void MaxInto(const OgFrameTable& source);

    bool operator==(const OgFrameTable&) const = default;

private:
    std::vector<std::uint32_t> values_;
};
