/*
 * Holds bytes as a list of strings and turns a flat offset into a chunk by walking the list from
 * its front. An edit changes the chunks it hits, corrects total_ and then, where needed, lets
 * Rebalance drop, split and merge chunks from the first touched one on. total_ must be right
 * before Rebalance runs, which uses it to tell an empty image from a single emptied chunk. Reads
 * and searches cross chunk boundaries, so callers see one flat run of bytes.
 */
#include "debugger/gui/hexview/YbFileImage.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// One empty chunk stays in the list, because Append writes to chunks_.back() and ChunkAt needs a
// chunk to return.
void YbFileImage::Init() {
    chunks_.clear();
    chunks_.emplace_back();
    chunks_.back().reserve(kReserve);
    total_ = 0;
}

// Fills the last chunk up to kFillLimit and opens new ones for the rest: 120000 bytes into an
// empty image give 50000, 50000 and 20000. When the last chunk is already above the limit, room is
// 0 and a new chunk is opened. lastBefore stays valid, since list iterators survive insertion.
void YbFileImage::Append(const void* bytes, std::size_t count) {
    const auto* data = static_cast<const char*>(bytes);
    const auto lastBefore = std::prev(chunks_.end());
    std::size_t done = 0;
    while (chunks_.back().size() + (count - done) > kFillLimit) {
        std::string& last = chunks_.back();
        const std::size_t room = last.size() < kFillLimit ? kFillLimit - last.size() : 0;
        last.append(data + done, room);
        done += room;
        chunks_.emplace_back();
        chunks_.back().reserve(kReserve);
    }
    chunks_.back().append(data + done, count - done);
    total_ += static_cast<std::uint32_t>(count);
    Rebalance(lastBefore);
}

// An offset on a boundary belongs to the earlier chunk: with chunks of 50000 and 50000, offset
// 50000 gives the first and 50001 the second with start 50000. Callers must therefore cope with a
// position equal to the chunk's size. An offset past the end gives the last chunk.
YbFileImage::Place YbFileImage::ChunkAt(std::uint32_t offset) {
    std::uint32_t start = 0;
    for (auto chunk = chunks_.begin(); chunk != chunks_.end(); ++chunk) {
        if (start + chunk->size() >= offset || std::next(chunk) == chunks_.end()) return {chunk, start};
        start += static_cast<std::uint32_t>(chunk->size());
    }
    return {chunks_.begin(), 0};
}

YbFileImage::ConstPlace YbFileImage::ChunkAt(std::uint32_t offset) const {
    const Place place = const_cast<YbFileImage*>(this)->ChunkAt(offset);
    return {place.chunk, place.start};
}

void YbFileImage::Insert(std::uint32_t offset, const std::string& bytes) {
    offset = std::min(offset, total_);
    const Place place = ChunkAt(offset);
    place.chunk->insert(offset - place.start, bytes);
    total_ += static_cast<std::uint32_t>(bytes.size());
    if (place.chunk->size() > kSplitLimit) Rebalance(place.chunk);
}

// start advances by each chunk's length before the erase, because offset counts in the old layout.
// From chunks 50000, 50000 and 20000, erasing 60000 at 50000 takes 0, 50000 and 10000 bytes.
// Emptied chunks stay in the list until Rebalance, so the loop's iterator holds.
void YbFileImage::Erase(std::uint32_t offset, std::uint32_t count) {
    offset = std::min(offset, total_);
    count = std::min(count, total_ - offset);
    if (count == 0) return;
    const Place first = ChunkAt(offset);
    bool unbalanced = false;
    std::uint32_t start = first.start;
    std::uint32_t left = count;
    for (auto chunk = first.chunk; chunk != chunks_.end() && left > 0; ++chunk) {
        const std::uint32_t length = static_cast<std::uint32_t>(chunk->size());
        const std::uint32_t from = offset > start ? offset - start : 0;
        const std::uint32_t n = std::min(left, length - std::min(from, length));
        chunk->erase(from, n);
        left -= n;
        start += length;
        unbalanced = unbalanced || chunk->size() < kLowMark || chunk->size() > kSplitLimit;
    }
    total_ -= count;
    if (unbalanced) Rebalance(first.chunk);
}

void YbFileImage::Replace(std::uint32_t offset, std::uint32_t count, const std::string& bytes) {
    Erase(offset, count);
    Insert(offset, bytes);
}

// Looks at the same position again after each change and moves on only when nothing is left to do
// there. A chunk of 90000 becomes two of 45000; neighbours of 10000 and 20000 become one of 30000.
// Chunks before from are not merged with it.
void YbFileImage::Rebalance(Chunks::iterator from) {
    auto chunk = from;
    while (chunk != chunks_.end()) {
        if (chunk->empty()) {
            if (total_ == 0) {
                // An empty image keeps exactly one empty chunk.
                chunks_.erase(std::next(chunks_.begin()), chunks_.end());
                break;
            }
            chunk = chunks_.erase(chunk);
            continue;
        }
        if (chunk->size() >= kSplitLimit) {
            const std::size_t half = chunk->size() / 2;
            chunks_.insert(chunk, chunk->substr(0, half));
            chunk->erase(0, half);
            continue;
        }
        const auto next = std::next(chunk);
        if (next != chunks_.end() && chunk->size() + next->size() < kFillLimit) {
            chunk->append(*next);
            chunks_.erase(next);
            continue;
        }
        ++chunk;
    }
    if (chunks_.empty()) Init();
}

// The count is cut to what lies behind offset, by subtractions that cannot wrap: with 10 bytes,
// offset 8 and count 5 give 2.
std::string YbFileImage::Read(std::uint32_t offset, std::uint32_t count) const {
    std::string out(std::min(count, total_ - std::min(offset, total_)), '\0');
    out.resize(CopyOut(out.data(), static_cast<std::uint32_t>(out.size()), offset));
    return out;
}

std::uint32_t YbFileImage::CopyOut(void* buffer, std::uint32_t size, std::uint32_t offset) const {
    if (offset >= total_) return 0;
    auto* out = static_cast<char*>(buffer);
    const ConstPlace place = ChunkAt(offset);
    std::uint32_t done = 0;
    // Equals the chunk's size for a boundary offset; the loop then skips that chunk and goes on at
    // 0 in the next.
    std::uint32_t from = offset - place.start;
    for (auto chunk = place.chunk; chunk != chunks_.end() && done < size; ++chunk) {
        if (from < chunk->size()) {
            const std::uint32_t n =
                std::min<std::uint32_t>(size - done, static_cast<std::uint32_t>(chunk->size()) - from);
            std::memcpy(out + done, chunk->data() + from, n);
            done += n;
        }
        from = 0;
    }
    return done;
}

// Compares piece by piece so that a match may span chunks: for abcd with ab at a chunk's end, two
// bytes are compared there and two at the next chunk's start.
bool YbFileImage::MatchAt(Chunks::const_iterator chunk, std::size_t at, const std::string& pattern) const {
    std::size_t matched = 0;
    while (matched < pattern.size()) {
        if (chunk == chunks_.end()) return false;
        if (at >= chunk->size()) {
            at -= chunk->size();
            ++chunk;
            continue;
        }
        const std::size_t n = std::min(pattern.size() - matched, chunk->size() - at);
        if (chunk->compare(at, n, pattern, matched, n) != 0) return false;
        matched += n;
        at += n;
    }
    return true;
}

std::optional<std::uint32_t> YbFileImage::FindForward(const std::string& pattern, std::uint32_t from) const {
    if (pattern.empty() || from >= total_) return std::nullopt;
    const ConstPlace place = ChunkAt(from);
    std::uint32_t start = place.start;
    std::size_t at = from - place.start;
    for (auto chunk = place.chunk; chunk != chunks_.end(); ++chunk) {
        for (std::size_t candidate = chunk->find(pattern[0], at); candidate != std::string::npos;
             candidate = chunk->find(pattern[0], candidate + 1)) {
            if (MatchAt(chunk, candidate, pattern)) return start + static_cast<std::uint32_t>(candidate);
        }
        start += static_cast<std::uint32_t>(chunk->size());
        at = 0;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> YbFileImage::FindBackward(const std::string& pattern, std::uint32_t from) const {
    if (pattern.empty() || total_ == 0) return std::nullopt;
    from = std::min(from, total_ - 1);
    // The chunk that holds the byte at from (ChunkAt gives a boundary to the earlier chunk).
    ConstPlace place = ChunkAt(from);
    // Without this step a boundary byte would be missed: with chunks of 50000, a search from 50000
    // would begin at byte 49999.
    if (from - place.start >= place.chunk->size() && std::next(place.chunk) != chunks_.end()) {
        place.start += static_cast<std::uint32_t>(place.chunk->size());
        ++place.chunk;
    }
    std::uint32_t start = place.start;
    std::size_t at = from - place.start;
    for (auto chunk = place.chunk;;) {
        if (!chunk->empty()) {
            // A candidate at 0 ends the loop, since 0 - 1 wraps to npos and rfind would start
            // again at the chunk's end.
            for (std::size_t candidate = chunk->rfind(pattern[0], at); candidate != std::string::npos;
                 candidate = candidate == 0 ? std::string::npos : chunk->rfind(pattern[0], candidate - 1)) {
                if (MatchAt(chunk, candidate, pattern)) return start + static_cast<std::uint32_t>(candidate);
            }
        }
        if (chunk == chunks_.begin()) return std::nullopt;
        --chunk;
        start -= static_cast<std::uint32_t>(chunk->size());
        at = std::string::npos;
    }
}

std::vector<std::size_t> YbFileImage::ChunkLengths() const {
    std::vector<std::size_t> lengths;
    for (const std::string& chunk : chunks_) lengths.push_back(chunk.size());
    return lengths;
}

bool YbFileImage::MinChunkLength() const {
    std::uint64_t sum = 0;
    for (const std::string& chunk : chunks_) {
        if (chunk.empty() && total_ != 0) return false;
        sum += chunk.size();
    }
    return sum == total_ && !chunks_.empty();
}
