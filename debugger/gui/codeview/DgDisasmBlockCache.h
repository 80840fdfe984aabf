#pragma once
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "debugger/gui/codeview/DgDisasmSource.h"

// One decoded unit of the Disassembly window: an instruction, a run of bytes shown as data, or
// one byte that cannot be disassembled (its text a single blank).
struct DgDisasmBlock {
    std::uint64_t start = 0;
    // The address behind the unit; meaningless when the unit ends the zone.
    std::uint64_t end = 0;
    bool endsZone = false;
    // Reached by decoding from a known instruction boundary.
    bool synchronised = false;
    bool unavailable = false;
    // One line per label at the address, then the instruction line.
    std::vector<std::string> lines;
    bool sourceCounted = false;
    std::uint32_t sourceLineCount = 0;
};

// The blocks of the cache, kept in a list so that positions stay while blocks come and go at
// both ends.
using DgDisasmBlockList = std::list<DgDisasmBlock>;

// A line position among the blocks: a block, and a line among its source lines (mixed mode) or
// its instruction lines.
struct DgDisasmPosition {
    bool valid = false;
    DgDisasmBlockList::iterator block;
    std::uint64_t start = 0;
    bool inSource = false;
    std::uint32_t offset = 0;
};

// Turns one zone of target memory into the Disassembly window's lines. Instructions have
// different lengths, so lines cannot be computed from addresses and decoding backwards is
// ambiguous: the cache keeps consecutive decoded blocks around the anchor (the first line
// shown), extends them by 256-byte chunks, takes the program counter and the debug
// information's code locations as known instruction boundaries when it decodes from a guessed
// address, realigns where two decodings disagree, trims what lies far from the window and tells
// its listener every address range it dropped. In mixed mode a block that begins a statement
// shows the statement's source lines before its instruction lines.
//
// The Parts name this cache and the session core's line buffer (DgDisasmBuffer, which holds the
// window's lines and their marks) alike; the line buffer stood first under that name, so the
// cache is called by what it is.
class DgDisasmBlockCache {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // [from, to); no `to` when the range reaches the zone's end.
        virtual void OnRangeRemoved(std::uint64_t from, std::optional<std::uint64_t> to) = 0;
    };
    struct Line {
        std::uint64_t start = 0, end = 0;
        bool endsZone = false;
        std::string text;
        int column1 = 1, column2 = -1;
        bool isSource = false;
        bool unavailable = false;
    };

    DgDisasmBlockCache(DgDisasmSource& source, Listener* listener);

    void SetMixed(bool on);
    bool Mixed() const { return mixed_; }
    void SetPageLines(std::uint32_t lines) { pageLines_ = lines; }
    void SetShowColumns(std::uint16_t address, std::uint16_t bytes) {
        showAddress_ = address;
        showBytes_ = bytes;
    }

    // The index-th line from the anchor; false beyond the zone's end.
    bool GetLine(std::uint32_t index, Line& line);
    std::uint32_t ScrollUp(std::uint32_t n);
    std::uint32_t ScrollDown(std::uint32_t n);
    // `trusted`: the address is an instruction boundary (the program counter).
    void GoTo(std::uint64_t address, bool trusted);
    void Rebuild();
    // Drops every block (each range reported), for another zone.
    void Clear();
    // Decodes everything again when some memory could not be read and the target is stopped.
    bool RetryUnavailable(bool targetExecuting);
    std::uint64_t AnchorLocation(bool& synchronised) const;
    void AnchorInfo(std::uint64_t& location, std::uint32_t& linesBefore, std::uint32_t& blockLines);
    bool Empty() const { return blocks_.empty(); }
    const DgDisasmBlockList& Blocks() const { return blocks_; }

private:
    std::uint32_t Page() const { return pageLines_ > 10 ? pageLines_ : 10; }
    std::uint32_t SourceLines(DgDisasmBlock& block);
    std::uint32_t LineCount(DgDisasmBlock& block);
    std::uint32_t Total();
    std::uint32_t LinesBefore();
    std::uint32_t LinesAfter() { return Total() - LinesBefore(); }
    bool FindStatementStart(std::uint64_t from, std::optional<std::uint64_t> to, std::uint64_t& result);
    DgDisasmBlock DataBlock(std::uint64_t from, std::uint64_t to);
    DgDisasmBlockList DecodeRun(std::uint64_t from, std::optional<std::uint64_t> limit, bool synchronised,
                                bool skipFirstCheck);
    void Append(DgDisasmBlockList&& run);
    void ExtendForward();
    void ExtendBackward();
    void Prepend(std::uint64_t start, bool synchronised);
    bool Ensure(std::int64_t n);
    void TrimFront();
    void TrimBack();
    DgDisasmBlockList::iterator Find(std::uint64_t address);
    DgDisasmBlockList::iterator Locate(std::uint64_t address, bool trusted);
    void Report(std::uint64_t from, const DgDisasmBlock& last);
    void SetAnchor(DgDisasmBlockList::iterator block);
    void RevalidateAnchor();
    void MoveAnchor(std::int64_t n);

    DgDisasmSource& source_;
    Listener* listener_;
    bool mixed_ = true;
    std::uint16_t showAddress_ = 1, showBytes_ = 1;
    std::uint32_t pageLines_ = 10;
    DgDisasmBlockList blocks_;
    bool hasUnavailable_ = false;
    DgDisasmPosition anchor_;
    // The line counts, kept until blocks or the anchor change.
    void Changed() {
        total_.reset();
        before_.reset();
    }
    std::optional<std::uint32_t> total_, before_;
    // The program counter, read once per operation that decodes.
    std::optional<std::optional<std::uint64_t>> pc_;
};
