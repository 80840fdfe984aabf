#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/hexview/HvAbstractDoc.h"
#include "debugger/gui/hexview/HvPosition.h"
#include "debugger/gui/hexview/HvRowSegment.h"

class HvStopPoller;

// A search of the find dialog.
struct HvFindRequest {
    std::string pattern;
    int hex = 0;  // the text is hex digits (spaces ignored), else characters
    HvStopPoller* poller = nullptr;
    int forward = 1;
};

// A replacement of the replace dialog.
struct HvReplaceRequest {
    std::string find;
    std::string replacement;
    int hex = 0;
    HvStopPoller* poller = nullptr;
};

// A pattern parsed for a view's unit width: the units, packed as the document stores them.
struct HvPattern {
    std::vector<std::uint8_t> units;
    std::uint64_t count = 0;
};

// The window-independent half of a hex view: lays a document out in rows of an address
// column, a hex area and (with groups of one unit) a character area; keeps the caret and the
// selection; turns keys and commands into undoable edit actions; finds and replaces; and gives
// the window each row as coloured text. The window (HvMfcView) feeds it its size and input and
// paints what it answers; what to redraw it learns from this view's Update event.
class HvAbstractView : public GeSubjectEvent<HvAbstractDoc::Update, HvAbstractDoc*>::Handler {
public:
    // Redraw request of the view: kind 0 the cells from `from` to `to` (to the end of the
    // document when toEnd is set), kind 1 everything.
    struct Update {
        std::uint32_t kind = 0;
        HvPosition from;
        HvPosition to;
        bool toEnd = false;
    };
    enum : std::uint32_t { kRedrawRange = 0, kRedrawAll = 1 };
    using UpdateEvent = GeSubjectEvent<Update, HvAbstractView*>;

    // Answers of the commands.
    enum : std::uint32_t { kDone = 0, kRefused = 1, kNotPossible = 2 };
    // Answers of find and replace.
    enum : std::uint32_t { kFound = 0, kNotFound = 1, kBadPattern = 2, kLengthsDiffer = 3, kStopped = 4 };
    // Caret movements of MoveCaret.
    enum : int {
        kForward = 0,
        kBack = 1,
        kRowUp = 2,
        kRowDown = 3,
        kPageUp = 6,
        kPageDown = 7,
        kDocumentStart = 8,
        kDocumentEnd = 9,
        kRowStart = 10,
        kRowEnd = 11
    };

    // The layout, in characters of a fixed-pitch font.
    std::uint32_t unitsPerGroup = 1;
    bool byteOrder = true;
    std::uint32_t groupGap = 1;
    std::uint32_t digitsPerUnit = 4;
    std::uint32_t addressWidth = 11;
    std::uint32_t charGap = 2;
    std::uint32_t unitsPerRow = 16;

    // The window's scrolling and size, in rows and character columns.
    std::uint64_t topRow = 0;
    std::uint64_t leftColumn = 0;
    std::uint64_t visibleRows = 0;
    std::uint64_t visibleColumns = 0;

    // Set while an edit action runs: the document's change events then come from it.
    bool actionRunning = false;

    HvAbstractView();
    ~HvAbstractView() override;

    virtual void OnDocUpdate(const HvAbstractDoc::Update& update);
    virtual void ToggleInsertMode();
    virtual bool IsOverwriteMode() const;
    virtual std::uint16_t BitsPerUnit() const;
    virtual std::uint16_t BytesPerUnit() const;
    // Whether the document's length cannot change.
    virtual bool IsFixedSize() const;

    void SetDocument(HvAbstractDoc* document);
    bool HasDocument() const { return document_ != nullptr; }
    HvAbstractDoc* Document() const { return document_; }
    bool RecalculateLayout();
    bool RecomputeUnitsPerRow(std::uint64_t columns);
    bool SetUnitsPerGroup(std::uint32_t n);
    // Regroups the units, snapping a selection to whole groups, and redraws the document.
    bool ChangeUnitsPerGroup(std::uint32_t n);
    std::uint64_t HexAreaWidth() const;
    std::uint64_t RowWidth() const;
    std::uint64_t RowCount() const;
    std::uint64_t FirstRow() const;
    std::uint64_t StartAddress() const;
    std::uint64_t EndAddress() const;

    std::uint64_t AreaStartColumn(std::uint32_t area) const;
    std::uint64_t AreaEndColumn(std::uint32_t area) const;
    // hint: 0 stay in the hex area, 1 in the character area, 2 the area under the column.
    HvPosition PositionFromCell(std::int64_t row, std::int64_t column, int hint, bool wholeGroup,
                                bool groupStart) const;
    void CellFromPosition(const HvPosition& p, bool withDigit, std::uint64_t& row, std::uint64_t& column) const;
    struct Shape {
        std::uint64_t areaStart, areaEnd, firstRow, firstColumn, firstRowEnd, fullRows, lastRowEnd;
    };
    Shape SelectionShape(HvPosition p1, HvPosition p2) const;
    bool GroupBounds(const HvPosition& p, HvPosition& start, HvPosition& end) const;

    void SetSelection(const HvPosition& a, const HvPosition& c, bool keepPending);
    void GetSelection(HvPosition& a, HvPosition& c) const;
    const HvPosition& Anchor() const { return anchor_; }
    const HvPosition& Caret() const { return caret_; }
    const HvPosition& Lower() const { return caret_.Less(anchor_) ? caret_ : anchor_; }
    const HvPosition& Higher() const { return caret_.Less(anchor_) ? anchor_ : caret_; }
    // Moves both positions to be owned by this view (as after an undo of another view's edit).
    void Own(HvPosition& p) const { p.view = this; }
    void NotifySelection();
    void PublishRange(const HvPosition& from, const HvPosition& to, bool toEnd);
    void PublishAll();

    std::uint32_t TypeCharacter(std::uint32_t ch);
    std::uint32_t DeleteUnits(std::uint32_t kind);  // 0 Delete, 1 Backspace
    std::uint32_t Cut();
    std::uint32_t Paste();
    std::uint32_t SetGroupHex(const HvPosition& p, const std::string& text);
    std::uint32_t GetGroupHex(const HvPosition& p, std::string& text);
    void Copy();
    void MoveCaret(int command, bool extend, std::uint64_t amount);
    void Undo();
    void Redo();
    void BeginUpdate();
    void EndUpdate();

    // Parses a search or replacement text for this view's unit width.
    bool ParsePattern(const std::string& text, bool hex, HvPattern& pattern) const;
    std::uint32_t FindPattern(const HvFindRequest& request);
    std::uint32_t ReplacePattern(const HvReplaceRequest& request);
    std::uint32_t ReplaceAllPatterns(const HvReplaceRequest& request);
    // The two halves of FindPattern for a search that runs elsewhere: where it starts (in
    // memory order), and the selection of its match (found in memory order).
    std::uint64_t FindStart(bool forward) const;
    void SelectFound(std::uint64_t found, std::uint64_t count);

    void BuildRow(HvRow& segments, std::uint64_t row);
    std::string StatusText() const;
    static std::string FormatAddress(std::uint64_t address);

private:
    void HandleEvent(const HvAbstractDoc::Update& update, HvAbstractDoc* subject) override;
    template <class T>
    std::uint32_t MakeTyped(std::uint32_t ch);
    std::string FormatUnit(const std::uint8_t* units, std::size_t index) const;

    HvAbstractDoc* document_ = nullptr;
    HvPosition anchor_;
    HvPosition caret_;
    std::vector<std::uint8_t> rowUnits_;  // the widest row of the widest units
    std::vector<std::uint8_t> rowMarks_;
};

// The message of the status text with an empty selection; its placeholder is the address.
std::string HvCaretStatusText(const std::string& address);
