#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quilla {

struct Name;

// Finds the name record of a spelling. Words are looked up several times per statement, so the
// table is open-addressed with each slot holding the hash and the length: most probes that miss
// end on a differing hash without touching the characters. Names are never removed.
class AsmNameIndex {
public:
    // The spelling must stay valid and unchanged while the index lives (it is the Name's own text).
    void Insert(std::string_view spelling, Name* name);
    Name* Find(std::string_view spelling) const;

private:
    struct Slot {
        uint64_t hash = 0;
        const char* text = nullptr;
        size_t length = 0;
        Name* name = nullptr;  // null: the slot is free
    };
    static uint64_t Hash(std::string_view s);
    void Grow();

    std::vector<Slot> slots_;
    size_t used_ = 0;
};

}  // namespace quilla
