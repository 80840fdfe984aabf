#include "assembler/AsmNameIndex.h"

#include <cstring>

namespace quilla {

// FNV-1a over the bytes; the high half folded in, since the slot is chosen by the low bits.
uint64_t AsmNameIndex::Hash(std::string_view s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
    return h ^ (h >> 32);
}

Name* AsmNameIndex::Find(std::string_view spelling) const {
    if (slots_.empty()) return nullptr;
    const uint64_t h = Hash(spelling);
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.name) return nullptr;
        if (s.hash == h && s.length == spelling.size() && std::memcmp(s.text, spelling.data(), s.length) == 0)
            return s.name;
    }
}

void AsmNameIndex::Insert(std::string_view spelling, Name* name) {
    // At most half the slots are used, so a probe always reaches a free slot soon.
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const uint64_t h = Hash(spelling);
    const size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    while (slots_[i].name) i = (i + 1) & mask;
    slots_[i] = Slot{h, spelling.data(), spelling.size(), name};
    ++used_;
}

void AsmNameIndex::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (!s.name) continue;
        size_t i = s.hash & mask;
        while (slots_[i].name) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

}  // namespace quilla
