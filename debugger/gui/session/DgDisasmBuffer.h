#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "debugger/kit/DcLocation.h"

// The Disassembly window's buffer of lines, filled around an anchor location by the window's
// line producer: the window's mixed-mode state kept across the window's instances in a session,
// the scroll geometry, finding the line of a location, decoding the lines not decoded yet, each
// line's marks (current position, breakpoints, executed code), the breakpoint operations of a
// line, run to a line, set the next statement at a line, code coverage, and where to take up
// disassembly again after a location that cannot be disassembled.
class DgDisasmBuffer {
public:
    // Line marks.
    enum Mark : int {
        kEnabledBreakpoint = 2,
        kDisabledBreakpoint = 4,
        kCurrent = 8,
        kStopInstruction = 9,
        kExecuted = 16,
        kStopSource = 40,
    };
    static constexpr const char* kNextStatementText = "Next statement set. Program flow diverted.";
    static constexpr const char* kCoverageName = "norvik_code_coverage";

    struct Line {
        bool decoded = false;
        bool changed = false;
        // A source line of mixed mode, between the instructions.
        bool source = false;
        DcLocation location;
        // Invalid when unknown.
        std::optional<DcLocation> end;
        std::string text;
        std::uint16_t producerWords[2] = {0, 0};
        std::uint32_t flags = 0;
        std::uint8_t producerBytes[2] = {0, 0};
        int marks = 0;
        // The categories of the breakpoints on the line; true when one of them is enabled.
        std::map<std::string, bool> categories;
    };
    // Told when the buffer changed.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void BufferChanged(DgDisasmBuffer& buffer) = 0;
    };
    // The window's line producer: decodes the line at `line.location`, filling its end, text
    // and the producer's values; false when the location cannot be disassembled.
    using Producer = std::function<bool(Line& line)>;

    DgDisasmBuffer();

    bool MixedMode() const { return mixedMode_; }
    void SetMixedMode(bool on) { mixedMode_ = on; }
    bool ShowCoverage() const { return showCoverage_; }
    void SetShowCoverage(bool show) { showCoverage_ = show; }
    bool HasCoverage() const { return coverage_ != 0; }
    bool CoverageEnabled() const;
    void ClearCoverage();

    // The mixed-mode states of the session's windows form a stack in the session storage: the
    // window opened last restores the state saved last.
    void RestoreWindowState();
    void SaveWindowState();

    struct Geometry {
        std::uint16_t position = 0, maximum = 0, page = 0;
    };
    // From the window's top location, the lines shown above it for that location and the
    // view's unit factor; 16-bit values as a scroll bar takes them.
    Geometry ScrollGeometry(const DcLocation& top, std::uint32_t linesAbove, std::uint32_t factor) const;

    std::optional<std::size_t> FindLine(const DcLocation& location, bool exact) const;
    void ClearChanged(std::size_t index);
    void RunToLine(std::size_t index);
    void SetNextStatementAtLine(std::size_t index);
    // Category -1: every code breakpoint of the line goes, or one of the first category is made.
    void ToggleBreakpointAtLine(std::size_t index, int category);
    void ToggleEnabledAtLine(std::size_t index);
    // The descriptions of the code breakpoints in the line, one per line; false for none.
    bool BreakpointTextAtLine(std::size_t index, std::string& text) const;
    static std::vector<std::string> CategoryNames();
    // The zones the windows list (flags A and B).
    static std::vector<std::string> ZoneNames();
    void SetInstructionMode(bool on);
    bool InstructionMode() const { return instructionMode_; }
    void RefreshMarks();
    void DecodePendingLines(const Producer& produce);
    void NotifyListeners();
    // After a location that cannot be disassembled: the current location when it lies there,
    // else the first location with a function, scanning forward from the start; false for none.
    bool ResynchronizationPoint(const DcLocation& start, const std::optional<DcLocation>& end, DcLocation& out);
    void ClearResyncCache() { resyncCached_ = false; }

    void SetVisibleLineCount(std::uint32_t count) { visible_ = count; }
    std::vector<Line>& Lines() { return lines_; }
    const std::vector<Line>& Lines() const { return lines_; }
    void AddListener(Listener* listener) { listeners_.push_back(listener); }
    void RemoveListener(Listener* listener);

private:
    bool ComputeMarks();
    bool Inside(std::size_t index) const { return index < lines_.size(); }

    bool mixedMode_ = true;
    std::uint32_t visible_ = 0;
    std::vector<Line> lines_;
    std::uint32_t coverage_ = 0;
    bool showCoverage_ = false;
    bool instructionMode_ = true;
    std::vector<Listener*> listeners_;
    bool resyncCached_ = false;
    std::optional<DcLocation> resyncCurrent_;
};
