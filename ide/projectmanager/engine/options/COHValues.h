#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace COHConf {

// A selection among buttons or items: the selected position and one availability flag per
// position (1 available).
template <typename T>
struct MultiState {
    T current{};
    std::vector<uint8_t> available;

    MultiState() = default;
    MultiState(T selected, size_t count) : current(selected), available(count, 1) {}
    friend bool operator==(const MultiState&, const MultiState&) = default;
};

// The check states of a check list, one element per item of the current item set: the user's
// state, whether the item can be changed, and the state that counts while it cannot.
template <typename T>
struct MultiCheckState {
    std::vector<uint8_t> checked;
    std::vector<uint8_t> available;
    std::vector<uint8_t> fallback;

    MultiCheckState() = default;
    explicit MultiCheckState(size_t count) : checked(count, 0), available(count, 1), fallback(count, 0) {}

    size_t Size() const { return checked.size(); }
    void Append(uint8_t isChecked) { Insert(Size(), isChecked); }
    void Insert(size_t at, uint8_t isChecked)
    {
        checked.insert(checked.begin() + at, isChecked);
        available.insert(available.begin() + at, 1);
        fallback.insert(fallback.begin() + at, 0);
    }
    void Remove(size_t at)
    {
        checked.erase(checked.begin() + at);
        available.erase(available.begin() + at);
        fallback.erase(fallback.begin() + at);
    }
    // The state that counts for item i.
    uint8_t Effective(size_t i) const { return available[i] ? checked[i] : fallback[i]; }
    friend bool operator==(const MultiCheckState&, const MultiCheckState&) = default;
};

// The value of a dynamic list: the value string of the selected entry.
struct DynListState {
    std::string value;

    DynListState() = default;
    DynListState(std::string text) : value(std::move(text)) {}
    operator const std::string&() const { return value; }
    friend bool operator==(const DynListState&, const DynListState&) = default;
};

}  // namespace COHConf
