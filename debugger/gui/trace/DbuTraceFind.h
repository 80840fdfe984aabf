#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/regex.hpp>

#include <QDialog>

#include "common/resources/ResInstance.h"
#include "debugger/driverlib/DbuTraceDataProvider.h"
#include "debugger/gui/trace/DbuTraceListWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class DbuTraceListWindow;

// What the Find in Trace dialog remembers for the life of the module.
struct DbuTraceFindSettings {
    std::string text;
    bool textSearch = true;
    bool matchCase = false;
    bool wholeWord = false;
    bool oneColumn = false;
    bool addressRange = false;
    std::uint64_t rangeStart = 0;
    std::uint64_t rangeEnd = 0;
    std::string lastColumn;
    // Most recent first, without duplicates.
    std::vector<std::string> history;
};
DbuTraceFindSettings& DbuTraceFindState();

// A range edit's hexadecimal value ("0x" optional); the low 32 bits are kept.
std::optional<std::uint64_t> DbuParseTraceHex(const std::string& text);
std::string DbuFormatTraceHex(std::uint64_t value);
// The search text matched literally, as a whole word when asked, without case unless asked.
boost::regex DbuTraceSearchPattern(const std::string& text, bool matchCase, bool wholeWord);

// The "Find in Trace" dialog: a text (case, whole word, one column) and/or an address range.
class DbuTraceGenericFindDlg : public QDialog {
    Q_OBJECT
public:
    DbuTraceGenericFindDlg(std::vector<std::string> columns, QWidget* parent = nullptr);

    // -1: every column.
    int ChosenColumn() const { return column_; }
    void accept() override;
    // The control values read back and the controls enabled by them.
    void UpdateEnabling();
    QPushButton* FindButton() const { return find_; }

private:
    bool ReadControls(DbuTraceFindSettings& into, bool focusOnError);

    std::vector<std::string> columns_;
    int column_ = -1;
    QCheckBox* textSearch_;
    QComboBox* text_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QCheckBox* oneColumn_;
    QComboBox* columnBox_;
    QCheckBox* addressRange_;
    QLineEdit* start_;
    QLineEdit* end_;
    QPushButton* find_;
};

// The records a search found, over the provider, with the trace windows' layout.
class DbuTraceFindModel {
public:
    explicit DbuTraceFindModel(DbuTraceDataProvider& provider);
    DbuTraceDataProvider& provider;
    std::vector<DbuTraceColumn> columns;
    DbuTraceLayout layout;
    std::vector<std::uint32_t> found;
    bool changed = true;
};

// The "Find In Trace" results window: one row per record found; a double click selects the
// record in the trace windows (which browse to it when in browse mode).
class DbuTraceFindResults : public DpVirtualListWindow, public DpProbixWindowMixin {
    Q_OBJECT
public:
    explicit DbuTraceFindResults(QWidget* parent = nullptr);
    ~DbuTraceFindResults() override;

    void InitColumns() override;
    void OnRowDoubleClick(int row) override;
    int GetRowCount() const override { return itemCount_; }
    bool GetRowData(int row, std::vector<std::string>& texts, std::vector<DpCellAttributes>& attributes) const override;
    void Refresh() override;
    void BuildColumns();

private:
    int itemCount_ = 0;
};

// Registration with the trace windows, and their removal.
void DbuRegisterTraceFind(ResHandle module);
void DbuUnregisterTraceFind();
// Empties the results (the record indices go stale with every change of the trace).
void DbuClearFindResults();
void DbuShowFindResults(const std::vector<std::uint32_t>& records);
// The warning beep and "No trace items found." in the status bar.
void DbuReportNothingFound();
// The Find command of a trace window: the dialog, then the window's search.
void DbuRunTraceFind(DbuTraceListWindow& window);
DbuTraceFindResults* DbuTraceFindResultsWindow();
DbuTraceFindModel* DbuTraceFindResultsModel();
