/*
 * Stores text and gives each distinct name one number. TextArena cuts pieces out of large chunks
 * that never move, so the pointers and views it returns stay valid as it grows.
 * IdentifierTable::Intern probes a slot table by hash and, for a new name, stores the text and
 * adds an entry whose index is the id.
 */
#include "core/compiler_core/src/parser/frontend/FePpToken.h"

namespace fe {

namespace {

constexpr std::size_t kChunkSize = 256 * 1024;

std::uint32_t HashOf(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    // The cast keeps bytes above 127 from being sign-extended, so the hash does not depend on
    // whether char is signed.
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

}  // namespace

char* TextArena::Allocate(std::size_t size) {
    if (size > left_) {
        // A request above the chunk size gets a chunk of its own; the rest of the previous chunk
        // is given up.
        std::size_t chunk = size > kChunkSize ? size : kChunkSize;
        chunks_.push_back(std::make_unique<char[]>(chunk));
        next_ = chunks_.back().get();
        left_ = chunk;
    }
    char* result = next_;
    next_ += size;
    left_ -= size;
    return result;
}

std::string_view TextArena::Store(std::string_view text) {
    char* place = Allocate(text.size() + 1);
    std::memcpy(place, text.data(), text.size());
    place[text.size()] = '\0';
    return {place, text.size()};
}

const char* TextArena::StoreLine(std::string_view text) {
    char* place = Allocate(text.size() + 2);
    std::memcpy(place, text.data(), text.size());
    place[text.size()] = '\n';
    place[text.size() + 1] = '\0';
    return place;
}

// Entry 0 is a placeholder, because 0 marks an empty slot. The slot count must stay a power of two
// for the mask to work.
IdentifierTable::IdentifierTable() : entries_(1), slots_(4096, 0) {}

std::uint32_t IdentifierTable::Intern(std::string_view name) {
    const std::uint32_t hash = HashOf(name);
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        std::uint32_t id = slots_[i];
        if (id == 0) break;
        const Entry& entry = entries_[id];
        if (entry.hash == hash && entry.name == name) return id;
    }
    // Keeps the table at most half full, so probing always meets an empty slot. Growing moves the
    // slots, so the position is computed afresh below.
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    mask = slots_.size() - 1;
    const auto id = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{names_.Store(name), nullptr, hash});
    std::size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = id;
    return id;
}

void IdentifierTable::Grow() {
    std::vector<std::uint32_t> slots(slots_.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t id = 1; id < entries_.size(); ++id) {
        std::size_t i = entries_[id].hash & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = id;
    }
    slots_.swap(slots);
}

}  // namespace fe
