/*
 * Keeps a gapless list of disassembled blocks around an anchor line and serves lines by their
 * distance from that anchor. Reading and scrolling first make sure that enough lines exist, which
 * extends the list at one end and trims it at the other; a jump outside the list starts a new one.
 * Decoding runs forward and realigns itself at the program counter and at statement starts, and a
 * block's synchronised flag records that such a start, or a trusted address, has confirmed the
 * alignment. Line counts are cached, so changes to the list or anchor are paired with Changed, and
 * dropped ranges are reported to the listener.
 */
#include "debugger/gui/codeview/DgDisasmBlockCache.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kChunk = 256;
// An extension that cannot grow the cache any more ends; a corrupt answer must not loop.
constexpr int kMaxExtensions = 4096;

// A final newline adds no line: "a\nb\n" gives two. Empty text gives one empty line, so a block
// has at least one line, which MoveAnchor relies on when it computes size - 1.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (true) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            if (from < text.size() || lines.empty()) lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

}  // namespace

DgDisasmBlockCache::DgDisasmBlockCache(DgDisasmSource& source, Listener* listener)
    : source_(source), listener_(listener) {}

// Offsets counted in the former mode no longer fit, so the anchor returns to its block's first
// line: a source line if mixed mode is on and the block has any, else the first instruction line.
void DgDisasmBlockCache::SetMixed(bool on) {
    Changed();
    mixed_ = on;
    anchor_.inSource = false;
    anchor_.offset = 0;
    if (anchor_.valid && mixed_ && SourceLines(*anchor_.block) > 0) anchor_.inSource = true;
}

// The source is asked once per block and the answer stays with the block. An unavailable block has
// no source lines, and the source is not asked.
std::uint32_t DgDisasmBlockCache::SourceLines(DgDisasmBlock& block) {
    if (!block.sourceCounted) {
        block.sourceLineCount = block.unavailable ? 0 : source_.SourceLineCount(block.start);
        block.sourceCounted = true;
    }
    return block.sourceLineCount;
}

std::uint32_t DgDisasmBlockCache::LineCount(DgDisasmBlock& block) {
    return static_cast<std::uint32_t>(block.lines.size()) + (mixed_ ? SourceLines(block) : 0);
}

std::uint32_t DgDisasmBlockCache::Total() {
    if (total_) return *total_;
    std::uint32_t total = 0;
    for (DgDisasmBlock& block : blocks_) total += LineCount(block);
    total_ = total;
    return total;
}

// Counts the lines above the anchor line. With 3 lines in earlier blocks, 2 source lines in the
// anchor's block and the anchor at offset 1 of the instruction part, the result is 3 + 2 + 1 = 6.
std::uint32_t DgDisasmBlockCache::LinesBefore() {
    if (!anchor_.valid) return 0;
    if (before_) return *before_;
    std::uint32_t before = 0;
    for (auto it = blocks_.begin(); it != anchor_.block; ++it) before += LineCount(*it);
    before += anchor_.inSource ? anchor_.offset : (mixed_ ? SourceLines(*anchor_.block) : 0) + anchor_.offset;
    before_ = before;
    return before;
}

// Searches [from, to), or up to the zone's last address without `to`, for an address known to
// begin an instruction. The program counter has precedence over statement starts. It is kept in
// pc_ for the length of one operation; the outer optional says whether it was asked for, the inner
// one whether there is one.
bool DgDisasmBlockCache::FindStatementStart(std::uint64_t from, std::optional<std::uint64_t> to,
                                            std::uint64_t& result) {
    if (!pc_) pc_ = source_.ProgramCounter();
    if (*pc_ && **pc_ >= from && (!to || **pc_ < *to)) {
        result = **pc_;
        return true;
    }
    const std::uint64_t last = to ? *to - 1 : source_.ZoneLast();
    // An instruction's range in one question: a statement starts inside it exactly when the
    // statement covering its last byte starts after `from`.
    std::optional<std::uint64_t> covering;
    if (to && last >= from && source_.CoveringStatementStart(last, covering)) {
        if (!covering || *covering < from) return false;
        result = *covering;
        // The covering statement is the last one to start in the range, but the earliest start
        // after `from` is wanted. For 0x100 to 0x104 with a covering start at 0x103, the addresses
        // 0x101 and 0x102 are tried first.
        for (std::uint64_t at = from + 1; at < *covering; ++at)
            if (source_.HasStatementAt(at)) {
                result = at;
                break;
            }
        return true;
    }
    // `at > from` ends the loop if the address wraps around at the top of the 64-bit range. `from`
    // itself is tried last, because a start further inside is what makes a caller split the
    // instruction.
    for (std::uint64_t at = from + 1; at <= last && at > from; ++at)
        if (source_.HasStatementAt(at)) {
            result = at;
            return true;
        }
    if (from <= last && source_.HasStatementAt(from)) {
        result = from;
        return true;
    }
    return false;
}

// Makes one data block of exactly [from, to); the request carries the length in 16 bits, hence the
// limit of 0xffff. If the source fails or stops elsewhere, the result covers only the address
// `from` and is marked unavailable, so a caller has to continue from the block's end.
DgDisasmBlock DgDisasmBlockCache::DataBlock(std::uint64_t from, std::uint64_t to) {
    DgDisasmBlock block;
    block.start = from;
    DgDisasmSource::Request request{showAddress_, showBytes_, 1, static_cast<std::uint16_t>(to - from)};
    std::string text;
    std::uint64_t next = from;
    if (to > from && to - from <= 0xffff && source_.Disassemble(from, request, text, next) == 0 && next == to) {
        block.end = to;
        block.lines = SplitLines(text.size() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text);
    } else {
        block.end = from + 1;
        block.unavailable = true;
        block.lines = {" "};
    }
    block.endsZone = block.end > source_.ZoneLast();
    return block;
}

// Decodes until a block ends at or behind `limit` or the zone ends, so the last block may reach
// past `limit`. At least one block results, and a limit equal to `from` gives exactly one.
// `skipFirstCheck` keeps the first instruction whole even if a statement starts inside it.
DgDisasmBlockList DgDisasmBlockCache::DecodeRun(std::uint64_t from, std::optional<std::uint64_t> limit,
                                                bool synchronised, bool skipFirstCheck) {
    DgDisasmBlockList run;
    const std::uint64_t last = source_.ZoneLast();
    std::uint64_t p = from;
    for (bool first = true;; first = false) {
        DgDisasmBlock block;
        std::string text;
        std::uint64_t next = p;
        const DgDisasmSource::Request request{showAddress_, showBytes_, 1, 0};
        // An answer that does not advance counts as a failure, since the loop would otherwise stay
        // at `p`. Such an address becomes a one-address unavailable block.
        if (source_.Disassemble(p, request, text, next) != 0 || next <= p) {
            block.start = p;
            block.end = p + 1;
            block.unavailable = true;
            block.lines = {" "};
        } else {
            block.start = p;
            block.end = next;
            std::uint64_t s = 0;
            // A start inside the instruction shows that the decoding is out of step. If 0x100 to
            // 0x104 decodes as one instruction but a statement starts at 0x102, then 0x100 to
            // 0x102 becomes data and decoding resumes at 0x102. The blocks count as synchronised
            // only from there on.
            if (!(first && skipFirstCheck) && FindStatementStart(p, next, s)) {
                if (s == p)
                    synchronised = true;
                else if (s > p && s < next)
                    block = DataBlock(p, s);
            }
            if (!block.unavailable && block.lines.empty()) block.lines = SplitLines(text);
        }
        block.endsZone = block.end > last;
        block.synchronised = synchronised;
        hasUnavailable_ = hasUnavailable_ || block.unavailable;
        p = block.end;
        const bool ends = block.endsZone;
        run.push_back(std::move(block));
        if (ends || (limit && p >= *limit)) break;
    }
    return run;
}

// Splicing moves the list nodes without copying them, so the anchor's iterator stays valid.
void DgDisasmBlockCache::Append(DgDisasmBlockList&& run) {
    Changed();
    blocks_.splice(blocks_.end(), run);
}

// Adds about two pages of lines, a chunk at a time, then drops surplus lines far above the anchor.
void DgDisasmBlockCache::ExtendForward() {
    const std::uint32_t target = Total() + 2 * Page();
    for (int guard = 0; guard < kMaxExtensions && !blocks_.empty() && Total() < target; ++guard) {
        const DgDisasmBlock& back = blocks_.back();
        if (back.endsZone) break;
        const std::uint64_t e = back.end;
        const bool synchronised = back.synchronised;
        const std::uint64_t last = source_.ZoneLast();
        if (last - e + 1 > kChunk) {
            Append(DecodeRun(e, e + kChunk, synchronised, false));
        } else {
            // The limit is the zone's last address, not the one behind it, so a run whose block
            // ends exactly at `last` stops with that address undecoded. The second call then
            // decodes the one remaining block.
            Append(DecodeRun(e, last, synchronised, false));
            if (!blocks_.back().endsZone)
                Append(DecodeRun(blocks_.back().end, blocks_.back().end, synchronised, false));
        }
    }
    TrimFront();
}

// Code cannot be decoded backwards, so this looks for a known instruction start before the first
// block and lets Prepend decode forward from it. The search widens by one chunk up to four times:
// with the first block at 0x1080 and the zone starting at 0, it begins at 0xf80, 0xe80, 0xd80 and
// 0xc80. Without a find, decoding starts one chunk back, unsynchronised.
void DgDisasmBlockCache::ExtendBackward() {
    const std::uint32_t target = Total() + 2 * Page();
    const std::uint64_t zoneStart = source_.ZoneStart();
    // At the zone's start there is nothing to add, and nothing to trim.
    if (blocks_.empty() || blocks_.front().start <= zoneStart) return;
    for (int guard = 0; guard < kMaxExtensions && !blocks_.empty() && Total() < target; ++guard) {
        const std::uint64_t f = blocks_.front().start;
        if (f <= zoneStart) break;
        std::uint64_t r = f, start = 0;
        bool found = false, reachedStart = false;
        for (int tries = 0; tries < 4 && !found; ++tries) {
            r = r - zoneStart >= kChunk ? r - kChunk : zoneStart;
            std::uint64_t s = 0;
            if (FindStatementStart(r, f, s)) {
                start = s;
                found = true;
            }
            if (r == zoneStart) {
                reachedStart = true;
                break;
            }
        }
        if (!found) start = f - zoneStart >= kChunk ? f - kChunk : zoneStart;
        Prepend(start, found);
        if (reachedStart) break;
    }
    TrimBack();
}

// Decodes from `start` up to the first cached block and joins both. If the new run ends exactly
// there, they are linked as they are. If its last block reaches over the border, one side must
// yield: the cached blocks stay unless only the new run is synchronised.
void DgDisasmBlockCache::Prepend(std::uint64_t start, bool synchronised) {
    if (blocks_.empty() || start >= blocks_.front().start) return;
    Changed();
    const std::uint64_t f = blocks_.front().start;
    DgDisasmBlockList run = DecodeRun(start, f, synchronised, false);
    DgDisasmBlock& lastOfRun = run.back();
    if (lastOfRun.end == f) {
        // Meeting at the same border confirms the alignment of the cached blocks too, up to the
        // first that is already synchronised.
        if (lastOfRun.synchronised && !blocks_.front().synchronised)
            for (DgDisasmBlock& block : blocks_) {
                if (block.synchronised) break;
                block.synchronised = true;
            }
        blocks_.splice(blocks_.begin(), run);
        Changed();
        return;
    }
    if (!lastOfRun.synchronised || blocks_.front().synchronised) {
        // The cache wins: the straddling block becomes data up to the cached blocks.
        const std::uint64_t from = lastOfRun.start;
        const bool wasSynchronised = lastOfRun.synchronised;
        run.pop_back();
        if (from < f) {
            // With cached blocks from 0x104 on and a new block from 0x102 to 0x106, the addresses
            // 0x102 to 0x104 become data.
            DgDisasmBlock data = DataBlock(from, f);
            data.synchronised = wasSynchronised;
            hasUnavailable_ = hasUnavailable_ || data.unavailable;
            run.push_back(std::move(data));
            // A data block that could not be made leaves one unavailable byte; the rest of the
            // gap is decoded as data once more.
            while (run.back().end < f) {
                DgDisasmBlock more = DataBlock(run.back().end, f);
                hasUnavailable_ = hasUnavailable_ || more.unavailable;
                run.push_back(std::move(more));
            }
        }
        blocks_.splice(blocks_.begin(), run);
        Changed();
        return;
    }
    // The new decoding wins: unsynchronised cached blocks give way.
    const std::uint64_t formerEnd = blocks_.back().end;
    const bool formerEndsZone = blocks_.back().endsZone;
    const std::uint64_t runEnd = lastOfRun.end;
    while (!blocks_.empty() && !blocks_.front().synchronised) {
        Report(blocks_.front().start, blocks_.front());
        blocks_.pop_front();
        Changed();
    }
    // All cached blocks gave way, so decoding continues from the new run to the former end and the
    // cache still covers its old range.
    if (blocks_.empty()) {
        if (!lastOfRun.endsZone && (formerEndsZone || runEnd < formerEnd))
            Append(DecodeRun(runEnd, formerEnd, true, false));
    } else if (runEnd < blocks_.front().start) {
        // Fills the gap up to the surviving blocks. Their first block is synchronised, so the
        // nested call keeps them and does not come back to this branch.
        Prepend(runEnd, true);
    } else {
        // The run reaches into a synchronised block: the cache's boundary holds there.
        while (!run.empty() && run.back().end > blocks_.front().start) run.pop_back();
        const std::uint64_t from = run.empty() ? start : run.back().end;
        if (from < blocks_.front().start) run.push_back(DataBlock(from, blocks_.front().start));
    }
    blocks_.splice(blocks_.begin(), run);
    Changed();
    // The anchor's block may be among those dropped; it is found again by its start address.
    RevalidateAnchor();
}

// Makes the line `n` away from the anchor exist, where 0 is the anchor line itself and -3 needs
// three lines above it. Returns false if the zone ends first; the callers here ignore that and
// limit themselves by the actual line counts.
bool DgDisasmBlockCache::Ensure(std::int64_t n) {
    if (blocks_.empty()) return false;
    if (n < 0) {
        for (int guard = 0; guard < kMaxExtensions && LinesBefore() < static_cast<std::uint64_t>(-n); ++guard) {
            if (blocks_.front().start <= source_.ZoneStart()) return false;
            ExtendBackward();
        }
        return LinesBefore() >= static_cast<std::uint64_t>(-n);
    }
    for (int guard = 0; guard < kMaxExtensions && LinesAfter() <= n; ++guard) {
        if (blocks_.back().endsZone) return false;
        ExtendForward();
    }
    return LinesAfter() > n;
}

void DgDisasmBlockCache::Report(std::uint64_t from, const DgDisasmBlock& last) {
    if (listener_) listener_->OnRangeRemoved(from, last.endsZone ? std::nullopt : std::optional(last.end));
}

// Trimming starts above four pages before the anchor and keeps more than two, so small scrolls do
// not drop and decode the same blocks again and again. With 20-line pages it begins beyond 80
// lines and stops before 40 would be reached. The anchor's own block stays, and the listener gets
// one range for all removed blocks.
void DgDisasmBlockCache::TrimFront() {
    if (!anchor_.valid || 4 * Page() >= LinesBefore()) return;
    std::uint32_t before = LinesBefore();
    std::optional<std::uint64_t> from;
    DgDisasmBlock removed;
    while (blocks_.begin() != anchor_.block) {
        const std::uint32_t lines = LineCount(blocks_.front());
        if (before - lines <= 2 * Page()) break;
        before -= lines;
        if (!from) from = blocks_.front().start;
        removed = std::move(blocks_.front());
        blocks_.pop_front();
        Changed();
    }
    if (from) Report(*from, removed);
}

void DgDisasmBlockCache::TrimBack() {
    if (!anchor_.valid || 3 * Page() >= LinesAfter()) return;
    std::uint32_t after = LinesAfter();
    std::optional<DgDisasmBlock> last;
    std::uint64_t from = 0;
    while (std::prev(blocks_.end()) != anchor_.block) {
        const std::uint32_t lines = LineCount(blocks_.back());
        if (after - lines <= 2 * Page()) break;
        after -= lines;
        // Blocks leave from the end, so the first one removed holds the range's upper end, while
        // `from` moves down to the lowest start.
        if (!last) last = blocks_.back();
        from = blocks_.back().start;
        blocks_.pop_back();
        Changed();
    }
    if (last) Report(from, *last);
}

// Blocks adjoin each other, so the first one ending behind the address holds it. A block that ends
// the zone also takes addresses behind its end.
DgDisasmBlockList::iterator DgDisasmBlockCache::Find(std::uint64_t address) {
    if (blocks_.empty() || address < blocks_.front().start) return blocks_.end();
    if (!blocks_.back().endsZone && address >= blocks_.back().end) return blocks_.end();
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
        if (it->endsZone || it->end > address) return it;
    return blocks_.end();
}

// Resets the anchor as well, because its iterator points into the emptied list. A caller that
// wants to return to the same place must save the address first, as Rebuild and RetryUnavailable
// do.
void DgDisasmBlockCache::Clear() {
    if (!blocks_.empty()) Report(blocks_.front().start, blocks_.back());
    blocks_.clear();
    Changed();
    hasUnavailable_ = false;
    anchor_ = DgDisasmPosition{};
}

// Returns the block that holds the address. For a trusted address the cached blocks must agree
// with it; if they do not, they are decoded again from there.
DgDisasmBlockList::iterator DgDisasmBlockCache::Locate(std::uint64_t address, bool trusted) {
    auto found = Find(address);
    if (found == blocks_.end()) {
        Clear();
        // A limit equal to the address decodes a single block; the anchor is set on it before
        // extending, because trimming measures from the anchor.
        Append(DecodeRun(address, address, trusted, trusted));
        SetAnchor(blocks_.begin());
        ExtendForward();
        ExtendBackward();
        // Extending backwards can replace unsynchronised blocks, the new one included, so the
        // address is looked up again.
        found = Find(address);
        if (found == blocks_.end()) RevalidateAnchor();
        return found == blocks_.end() ? anchor_.block : found;
    }
    if (!trusted) return found;
    std::string text;
    std::uint64_t next = address;
    const DgDisasmSource::Request check{showAddress_, showBytes_, 0, 0};
    const bool decoded = source_.Disassemble(address, check, text, next) == 0 && next > address;
    // The cached block stands if it starts at the address and has the length the source reports
    // now, or if the source cannot decode there at all.
    if (address == found->start && (!decoded || found->end == next)) return found;
    // Reposition: the block and everything behind it go; the bytes before the location become data.
    const std::uint64_t anchorAt = anchor_.valid ? anchor_.start : address;
    Report(found->start, blocks_.back());
    const std::uint64_t from = found->start;
    const bool synchronised = found->synchronised;
    blocks_.erase(found, blocks_.end());
    Changed();
    if (from < address) {
        DgDisasmBlock data = DataBlock(from, address);
        data.synchronised = synchronised;
        blocks_.push_back(std::move(data));
        Changed();
    }
    Append(DecodeRun(address, address, true, true));
    auto located = std::prev(blocks_.end());
    // The anchor's block may have been erased, so only its address is kept, and RevalidateAnchor
    // looks up the block from it. The anchor then lies at or before `located`, so trimming in
    // front of the anchor leaves `located` in the list.
    anchor_.valid = false;
    anchor_.start = anchorAt;
    Changed();
    RevalidateAnchor();
    ExtendForward();
    return located;
}

void DgDisasmBlockCache::SetAnchor(DgDisasmBlockList::iterator block) {
    Changed();
    anchor_.valid = block != blocks_.end();
    if (!anchor_.valid) return;
    anchor_.block = block;
    anchor_.start = block->start;
    anchor_.inSource = mixed_ && SourceLines(*block) > 0;
    anchor_.offset = 0;
}

// Reattaches the anchor after blocks were replaced. A block with the same start keeps the part and
// offset; a block that merely contains the address is entered at its first instruction line; with
// neither, the last block is taken.
void DgDisasmBlockCache::RevalidateAnchor() {
    Changed();
    if (blocks_.empty()) {
        anchor_.valid = false;
        return;
    }
    if (anchor_.valid) {
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
            if (it == anchor_.block) return;
    }
    const std::uint64_t at = anchor_.start;
    const bool inSource = anchor_.inSource;
    const std::uint32_t offset = anchor_.offset;
    auto holder = Find(at);
    if (holder != blocks_.end() && holder->start == at) {
        anchor_.valid = true;
        anchor_.block = holder;
        anchor_.inSource = inSource;
        anchor_.offset = offset;
        return;
    }
    if (holder != blocks_.end()) {
        SetAnchor(holder);
        anchor_.inSource = false;
        return;
    }
    SetAnchor(std::prev(blocks_.end()));
}

// Walks part by part, a block being its source lines followed by its instruction lines. Moving 3
// down from offset 1 of a 3-line part uses 2 lines to reach the next part's first line and 1 more
// inside it. Callers first limit `n` to the lines that exist.
void DgDisasmBlockCache::MoveAnchor(std::int64_t n) {
    if (!anchor_.valid) return;
    Changed();
    while (n > 0) {
        DgDisasmBlock& block = *anchor_.block;
        const std::uint32_t partLines =
            anchor_.inSource ? SourceLines(block) : static_cast<std::uint32_t>(block.lines.size());
        const std::uint32_t left = partLines - 1 - anchor_.offset;
        if (static_cast<std::uint64_t>(n) <= left) {
            anchor_.offset += static_cast<std::uint32_t>(n);
            return;
        }
        n -= left + 1;
        if (anchor_.inSource) {
            anchor_.inSource = false;
            anchor_.offset = 0;
        } else {
            auto next = std::next(anchor_.block);
            if (next == blocks_.end()) return;
            anchor_.block = next;
            anchor_.start = next->start;
            anchor_.inSource = mixed_ && SourceLines(*next) > 0;
            anchor_.offset = 0;
        }
    }
    while (n < 0) {
        if (static_cast<std::uint64_t>(-n) <= anchor_.offset) {
            anchor_.offset -= static_cast<std::uint32_t>(-n);
            return;
        }
        // Stepping from offset 0 to the last line of the part above costs one line, hence the + 1.
        n += anchor_.offset + 1;
        if (!anchor_.inSource && mixed_ && SourceLines(*anchor_.block) > 0) {
            anchor_.inSource = true;
            anchor_.offset = SourceLines(*anchor_.block) - 1;
        } else {
            if (anchor_.block == blocks_.begin()) {
                anchor_.offset = 0;
                return;
            }
            --anchor_.block;
            anchor_.start = anchor_.block->start;
            anchor_.inSource = false;
            anchor_.offset = static_cast<std::uint32_t>(anchor_.block->lines.size()) - 1;
        }
    }
}

// Index 0 is the anchor line. The program counter is forgotten first, so that blocks decoded for
// this call use the current one.
bool DgDisasmBlockCache::GetLine(std::uint32_t index, Line& line) {
    pc_.reset();
    Ensure(index);
    if (!anchor_.valid || index >= LinesAfter()) return false;
    // Walk from the anchor.
    auto block = anchor_.block;
    bool inSource = anchor_.inSource;
    std::uint32_t offset = anchor_.offset + index;
    while (true) {
        const std::uint32_t partLines =
            inSource ? SourceLines(*block) : static_cast<std::uint32_t>(block->lines.size());
        if (offset < partLines) break;
        offset -= partLines;
        if (inSource) {
            inSource = false;
        } else {
            ++block;
            if (block == blocks_.end()) return false;
            inSource = mixed_ && SourceLines(*block) > 0;
        }
    }
    line.start = block->start;
    line.end = block->end;
    line.endsZone = block->endsZone;
    line.unavailable = block->unavailable;
    line.isSource = inSource;
    if (inSource) {
        source_.GetStatementLine(block->start, offset, line.text, line.column1, line.column2);
    } else {
        line.text = block->lines[offset];
        line.column1 = 1;
        // Instruction text has no end column; the view stores the -1 as its "no column" value.
        line.column2 = -1;
    }
    return true;
}

// Returns the lines really moved, which is fewer than `n` when the zone's start is near.
std::uint32_t DgDisasmBlockCache::ScrollUp(std::uint32_t n) {
    if (n == 0 || !anchor_.valid) return 0;
    pc_.reset();
    Ensure(-static_cast<std::int64_t>(n));
    const std::uint32_t moved = std::min(n, LinesBefore());
    MoveAnchor(-static_cast<std::int64_t>(moved));
    return moved;
}

std::uint32_t DgDisasmBlockCache::ScrollDown(std::uint32_t n) {
    if (!anchor_.valid) return 0;
    pc_.reset();
    Ensure(n);
    const std::uint32_t after = LinesAfter();
    // `after` includes the anchor line, so the anchor can move by at most after - 1 and still rest
    // on a line. For n = 5, `after` = 10 gives 5 and `after` = 4 gives 3.
    const std::uint32_t moved = std::min(n + 1, after) - (after > 0 ? 1 : 0);
    MoveAnchor(moved);
    return moved;
}

void DgDisasmBlockCache::GoTo(std::uint64_t address, bool trusted) {
    pc_.reset();
    address = std::clamp(address, source_.ZoneStart(), source_.ZoneLast());
    SetAnchor(Locate(address, trusted));
}

// Starts over at the anchor block's address, so an offset inside that block is lost and its first
// line comes to the top.
void DgDisasmBlockCache::Rebuild() {
    const std::uint64_t at = anchor_.valid ? anchor_.start : source_.ZoneStart();
    Clear();
    GoTo(at, false);
}

// Runs only when a decoded block was unavailable and the target is not executing. The anchor's
// synchronised state is read before Clear and passed on as trust in its address.
bool DgDisasmBlockCache::RetryUnavailable(bool targetExecuting) {
    if (!hasUnavailable_ || targetExecuting) return false;
    bool synchronised = false;
    const std::uint64_t at = AnchorLocation(synchronised);
    Clear();
    GoTo(at, synchronised);
    return true;
}

std::uint64_t DgDisasmBlockCache::AnchorLocation(bool& synchronised) const {
    synchronised = anchor_.valid && anchor_.block->synchronised;
    return anchor_.valid ? anchor_.start : source_.ZoneStart();
}

// Unlike LinesBefore, this counts only the lines above the anchor within its own block.
void DgDisasmBlockCache::AnchorInfo(std::uint64_t& location, std::uint32_t& linesBefore, std::uint32_t& blockLines) {
    location = anchor_.valid ? anchor_.start : source_.ZoneStart();
    if (!anchor_.valid) {
        linesBefore = blockLines = 0;
        return;
    }
    linesBefore = anchor_.inSource ? anchor_.offset : (mixed_ ? SourceLines(*anchor_.block) : 0) + anchor_.offset;
    blockLines = LineCount(*anchor_.block);
}
