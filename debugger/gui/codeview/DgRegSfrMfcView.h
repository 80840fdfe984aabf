#pragma once
#include <QWidget>
#include <string>
#include <vector>

#include "debugger/gui/codeview/DgRegSfrAbstractView.h"

class QComboBox;
class QLineEdit;
class QScrollBar;

// The Register window: the registers of one group as name = value pairs in as many columns as
// the window's height needs, the parts of a register shown below it when expanded, values that
// changed at the last stop in red and unreadable ones greyed; a value is edited in place and
// written through the kernel.
class DgRegSfrMfcView : public QWidget, public DgRegSfrViewSubject::Handler {
public:
    static constexpr int kGroupCombo = 4157;
    // A laid-out row: the model's row with its place.
    struct CachedRow {
        DgRegSfrRow row;
        int line = 0;
        int column = 0;
    };
    struct Cell {
        QRect rect;
        std::string name;
    };

    explicit DgRegSfrMfcView(QWidget* parent = nullptr);
    ~DgRegSfrMfcView() override;
    void OnInitialUpdate();
    DgRegSfrAbstractView& Model() { return model_; }
    void HandleEvent(const DgRegSfrViewEvent& event, DgRegSfrAbstractView* subject) override;

    void FillGroupCombo();
    void SelectGroupEntry(int index);
    // Lays the rows out now (the paint does it when needed).
    void Relayout();
    const std::vector<CachedRow>& RowCache() const { return rows_; }
    const std::vector<Cell>& ValueCells() const { return cells_; }
    int SelectedRow() const { return selected_; }
    void SetSelectedRow(int row) { selected_ = row; }
    // The in-place editor over the register's value cell; committing writes the value.
    bool EditCell(const std::string& name);
    bool EndEdit(bool reopenOnError);
    void CancelEdit();
    QLineEdit* Editor() const { return editor_; }
    bool SaveState(IfContentStorage* storage) const;
    bool RestoreState(IfContentStorage* storage);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int Top() const;
    int TextWidth(const std::string& text) const;
    QRect ExpandBox(const CachedRow& row) const;

    DgRegSfrAbstractView model_;
    QWidget* bar_ = nullptr;
    QComboBox* groups_ = nullptr;
    QLineEdit* editor_ = nullptr;
    std::string editing_;
    std::vector<CachedRow> rows_;
    std::vector<Cell> cells_;
    std::vector<int> columnStart_, nameWidth_, valueWidth_;
    int shownGroup_ = -1;
    int selected_ = -1;
    int rowHeight_ = 13;
    int rowsPerColumn_ = 1;
    bool needsLayout_ = true;
    QFont bold_;
};
