#pragma once
#include <cstdint>
#include <vector>

#include "debugger/gui/hexview/HvAbstractView.h"

class HvStopPoller;

// A search of the find dialog that runs on a worker thread: the GUI thread takes a copy of the
// document's units and the search's start (Take), the worker searches the copy (Search) and
// touches neither the view nor the document, and the GUI thread selects the match and reports
// (HvAbstractView::SelectFound). So the worker never races the painting of the same view.
class HvFindSnapshot {
public:
    // Parses the request and copies the document (GUI thread); the view's answer for a bad
    // pattern or width, else kFound (ready to search).
    std::uint32_t Take(HvAbstractView& view, const HvFindRequest& request);
    // Any thread: kFound with the match, kNotFound, or kStopped (through the poller, or the
    // search reached units that could not be read).
    std::uint32_t Search(HvStopPoller* poller);
    // The match in display order (after kFound).
    std::uint64_t Found() const { return found_; }
    std::uint64_t FoundCount() const { return foundCount_; }

private:
    std::vector<std::uint8_t> units_;  // memory order, from start_
    std::uint64_t start_ = 0;
    std::uint64_t readable_ = 0;  // units read before the first failed read
    bool failed_ = false;         // a read failed: the units beyond were not searched
    std::vector<std::uint8_t> pattern_;
    std::uint64_t count_ = 0;
    std::uint64_t from_ = 0;  // memory order
    unsigned width_ = 1;
    bool forward_ = true;
    bool byteOrder_ = true;
    std::uint32_t unitsPerGroup_ = 1;
    std::uint64_t found_ = 0;
    std::uint64_t foundCount_ = 0;
};
