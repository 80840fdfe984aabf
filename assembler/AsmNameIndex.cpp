#include "assembler/AsmNameIndex.h"

#include <cstring>

#include "assembler/AsmTypes.h"

namespace quilla {

// FNV-1a over the bytes; the high half folded in, since the slot is chosen by the low bits.
uint64_t AsmNameIndex::Hash(std::string_view s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
    return h ^ (h >> 32);
}

Name* AsmNameIndex::Find(std::string_view spelling) const {
    if (slots_.empty()) return nullptr;
    const auto h = static_cast<uint32_t>(Hash(spelling));
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.name) return nullptr;
        if (s.hash == h && s.length == spelling.size() && std::memcmp(s.name->text.data(), spelling.data(), s.length) == 0)
            return s.name;
    }
}

void AsmNameIndex::Insert(Name* name) {
    // At most three quarters of the slots are used, so a probe always reaches a free slot soon.
    if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
    const auto h = static_cast<uint32_t>(Hash(name->text));
    const size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    while (slots_[i].name) i = (i + 1) & mask;
    slots_[i] = Slot{h, static_cast<uint32_t>(name->text.size()), name};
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
