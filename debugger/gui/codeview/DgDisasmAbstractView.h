#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/codeview/DgDisasmBlockCache.h"
#include "debugger/gui/codeview/DgDisasmKernelSource.h"
#include "debugger/gui/session/DgDisasmBuffer.h"
#include "debugger/gui/session/DgNotifyDispatch.h"

class DgDisasmAbstractView;

// What the Disassembly view model tells its window.
struct DgDisasmViewEvent {
    enum Kind : std::int32_t {
        kZoneChanged = 0,
        kLinesChanged = 1,
        kMovedToPc = 2,
        kMovedToLocation = 3,
    };
    std::int32_t kind;
    DcLocation location;
};
using DgDisasmViewSubject = GeSubjectEvent<DgDisasmViewEvent, DgDisasmAbstractView*>;

// The Disassembly window's model without the window: the lines that fit the window from the
// block cache's anchor on, kept in the session core's line buffer with their marks (program
// counter, breakpoints, executed code); it follows the program counter after every stop, shows
// one memory zone at a time, remembers a position per zone and tells its window what changed.
class DgDisasmAbstractView : public GeEvent<DgDebugEvent>::Handler, public DgDisasmBlockCache::Listener {
public:
    DgDisasmAbstractView();
    ~DgDisasmAbstractView() override;

    void HandleEvent(const DgDebugEvent& event) override;
    void OnRangeRemoved(std::uint64_t from, std::optional<std::uint64_t> to) override;

    void SetLineCounts(std::uint32_t visible, std::uint32_t full);
    void Reload();
    // Direction 0 towards lower addresses, 1 towards higher ones.
    bool Scroll(int direction, std::uint32_t count);
    void SetZone(const std::string& name);
    void Rebuild();
    void SetMixedMode(bool on);
    bool IsMixedMode() const { return cache_.Mixed(); }
    bool RetryUnavailable();
    void GoTo(const DcLocation& location, bool trusted, bool atTop);
    void EnableCovermap(bool on);
    void ShowCovermap(bool on);
    bool IsCovermapShown() const { return lines_.ShowCoverage(); }
    bool HasCovermap() const { return lines_.HasCoverage(); }
    bool IsCovermapEnabled() const { return lines_.CoverageEnabled(); }
    void ClearCovermap() { lines_.ClearCoverage(); }
    // A thumb position of the scroll bar; a maximum of 0 (the whole zone fits) shows the zone's start.
    void ScrollToFraction(std::uint16_t position, std::uint16_t maximum);
    void GoToPc();
    bool GoToExpression(const std::string& text);
    DgDisasmBuffer::Geometry GetScrollInfo();
    void SetInstructionMode(bool on) { lines_.SetInstructionMode(on); }

    DgDisasmBuffer& Lines() { return lines_; }
    const DgDisasmBuffer& Lines() const { return lines_; }
    DkZone Zone() const { return source_.Zone(); }
    std::uint32_t FullLines() const { return fullLines_; }
    std::uint32_t VisibleLines() const { return visibleLines_; }
    // Line fields the cache fills beside the buffer's own: the statement's columns on a source
    // line and whether the block could not be disassembled.
    static int StartColumn(const DgDisasmBuffer::Line& line);
    static int EndColumn(const DgDisasmBuffer::Line& line);
    static bool Unavailable(const DgDisasmBuffer::Line& line);

private:
    void Notify(std::int32_t kind, const DcLocation& location = DcLocation());
    void DecodePending();
    void UseZone(DkZone zone);
    DcLocation At(std::uint64_t address) const { return source_.At(address); }

    DgDisasmKernelSource source_;
    DgDisasmBlockCache cache_;
    DgDisasmBuffer lines_;
    std::uint32_t visibleLines_ = 1, fullLines_ = 1;
    bool positioned_ = false;
    std::map<std::uint32_t, std::pair<std::uint64_t, bool>> zonePositions_;
    std::optional<DcLocation> lastPc_;
    bool followPcPending_ = false;
};
