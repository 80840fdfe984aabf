#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quilla {

struct Name;

// Finds the name record of a spelling. Words are looked up several times per statement, so the
// table is open-addressed with each slot holding part of the hash and the length next to the
// record: most probes that miss end on a differing hash without touching the characters. Slots
// are small, since a source may have tens of thousands of names. Names are never removed.
class AsmNameIndex {
public:
    // Indexes a name under its own text, which must not change while the index lives.
    void Insert(Name* name);
    Name* Find(std::string_view spelling) const;

private:
    struct Slot {
        uint32_t hash = 0;  // the low half of the spelling's hash
        uint32_t length = 0;
        Name* name = nullptr;  // null: the slot is free
    };
    static uint64_t Hash(std::string_view s);
    void Grow();

    std::vector<Slot> slots_;
    size_t used_ = 0;
};

}  // namespace quilla
