#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "debugger/kit/DcLocation.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkValue.h"

class DkSymbol;

// A column of the Symbolic Memory window; the kinds: 0 address, 1 data, 2 size (no column),
// 3 type, 4 name, 5 value.
struct DgSymMemoryColumn {
    std::string title;
    std::int32_t kind = 0;
    std::int32_t position = 0;
    // -1: the width of "0x00000000" and 8 pixels.
    std::int32_t defaultWidth = -1;
    std::string fontName;
    bool editable = false;
};

// One row of the Symbolic Memory window: raw memory that belongs to no variable, or one scalar
// piece of a C variable (a member, an element, a padding byte of a structure). The address and
// data texts are kept once made.
class DgSymMemoryRow {
public:
    enum Kind : std::int32_t { kAddress = 0, kData = 1, kSize = 2, kType = 3, kName = 4, kValue = 5 };

    void Reset();
    const std::string& GetName() const { return name; }
    std::string AddressText();
    std::string DataText();
    std::string ValueText() const;
    std::string CellText(std::int32_t kind);
    // Assigns the C expression's value to the row's variable piece; false for a raw row, a value
    // without location, or an expression that does not compile, evaluate or assign.
    bool Assign(const std::string& text);

    bool raw = true;
    dkit::DcLocation location;
    std::uint64_t size = 0;
    bool real = false;
    bool padding = false;
    bool changed = false;
    std::string name;
    std::string typeText;
    // Only a variable piece has a value; raw rows and padding bytes hold no kernel object.
    std::optional<DkValue> value;
    DkContext context;
    std::string addressText;
    std::string dataText;
    std::int32_t addressDigits = 0;
};

// What the model tells its view.
struct DgSymMemoryViewEvent {
    enum Kind : std::int32_t {
        kZoneChanged = 0,
        kZoneChanging = 1,
        kContentChanged = 2,
        kTargetRunning = 3,
        kTargetStopped = 4,
    };
    std::int32_t kind = 0;
    DkZone zone;
    std::int32_t zoneIndex = 0;
    dkit::DcLocation location;
    bool goTo = false;
};

class DgSymMemoryAbstractView;
using DgSymMemoryViewSubject = GeSubjectEvent<DgSymMemoryViewEvent, DgSymMemoryAbstractView*>;

// The Symbolic Memory window's model: one memory zone as rows in address order, each raw memory
// or one scalar piece of a C variable the debug information places there. It never holds the
// whole zone: a rebuild lays out at most a budget of rows around one location, and the view
// rebuilds when it needs rows outside them. Row indexes are relative to the anchor row, the row
// that holds the location of the last rebuild. Value texts are remembered per location, so a
// value that changed since an earlier rebuild is marked. GUI thread only.
class DgSymMemoryAbstractView : private GeEvent<DgDebugEvent>::Handler {
public:
    DgSymMemoryAbstractView();
    ~DgSymMemoryAbstractView() override;

    void OnDebugEvent(const DgDebugEvent& event);
    void GoToExpression(const std::string& text);
    void GoToLocation(const dkit::DcLocation& location);
    void SelectZone(int index);
    void RebuildRows(const dkit::DcLocation& location);
    void RebuildRows(std::uint64_t address) { RebuildRows(dkit::DcLocation(currentZone_, address)); }
    void InvalidateRows();
    std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_.size()); }
    std::uint64_t ZoneRowCount() const;
    bool IsRowIndexValid(std::int64_t index) const;
    DgSymMemoryRow& GetRow(std::int64_t index);
    std::int64_t RowIndexOf(const dkit::DcLocation& location) const;
    const DgSymMemoryColumn& FindColumn(int position) const;
    std::string CellText(std::int64_t index, int position);
    bool IsMemoryColumn(int position) const;
    bool EditCell(std::int64_t row, int position, const std::string& text);
    int ZoneIndexOf(const std::string& zoneName) const;
    bool FindSymbolLocation(const dkit::DcLocation& from, bool backward, dkit::DcLocation& found);

    const std::vector<DgSymMemoryColumn>& Columns() const { return columns_; }
    const std::vector<std::string>& ZoneNames() const { return zoneNames_; }
    DkZone CurrentZone() const { return currentZone_; }
    int CurrentZoneIndex() const { return currentZoneIndex_; }
    const dkit::DcLocation& CurrentLocation() const { return currentLocation_; }
    bool TargetRunning() const { return running_; }
    std::int32_t BytesPerRow() const { return bytesPerRow_; }
    std::int32_t BytesPerRowLog2() const { return bytesPerRowLog2_; }
    // 1, 2 or 4 bytes; other counts are refused.
    bool SetBytesPerRow(std::int32_t bytes);
    void SetVisibleRows(std::int32_t rows);
    std::uint32_t RowBudget() const { return budget_; }
    std::int32_t AnchorIndex() const { return anchor_; }

private:
    void HandleEvent(const DgDebugEvent& event) override { OnDebugEvent(event); }
    void Send(std::int32_t kind, bool goTo = false);
    std::vector<DkSymbol> VariablesAt(const dkit::DcLocation& at) const;
    dkit::DcLocation LayoutVariable(const DkSymbol& variable, const dkit::DcLocation& at);
    dkit::DcLocation LayoutValue(const DkValue& value, const std::string& name, const dkit::DcLocation& at);
    void LayoutArray(const DkValue& value, const std::string& name, const dkit::DcLocation& at);
    void LayoutStruct(const DkValue& value, const std::string& name, const dkit::DcLocation& at);
    void AddRow(DgSymMemoryRow row);

    DkZone currentZone_;
    dkit::DcLocation currentLocation_;
    std::vector<DkZone> zones_;
    std::vector<std::string> zoneNames_;
    int currentZoneIndex_ = 0;
    std::int32_t visibleRows_ = 0;
    std::uint32_t budget_ = 2000;
    std::int32_t bytesPerRow_ = 4;
    std::int32_t bytesPerRowLog2_ = 2;
    bool running_ = false;
    std::vector<DgSymMemoryColumn> columns_;
    dkit::DcLocation requested_;
    std::vector<DgSymMemoryRow> rows_;
    std::int32_t anchor_ = 0;
    std::map<dkit::DcLocation, std::string> lastValues_;
    std::int64_t cachedIndex_ = 0;
    bool cacheValid_ = false;
    DgSymMemoryRow* cachedRow_ = nullptr;
};

// The texts of the Symbolic Memory window's columns and window title.
std::string DgSymMemoryText(std::uint32_t id);
