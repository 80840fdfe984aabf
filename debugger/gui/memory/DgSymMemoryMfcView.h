#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <QWidget>

#include "debugger/gui/memory/DgSymMemoryAbstractView.h"

class IfContentStorage;
class QComboBox;
class QMimeData;
class QScrollBar;
class QTableView;
class QToolButton;
class YuCmdComboBox;
class DgSymMemoryListModel;

// The Symbolic Memory window: the rows of its model in a five-column list under a bar (go-to
// box, zone list, previous and next variable). The view scrolls over the whole zone as if every
// row covered the same number of bytes, while the model holds rows only around one anchor
// location; the view rebuilds the model around a new anchor whenever the rows it must show are
// not built. The list always holds exactly one page of items; item i shows zone row top + i.
class DgSymMemoryMfcView : public QWidget, private DgSymMemoryViewSubject::Handler {
public:
    enum : std::uint32_t {
        kCmdNextVariable = 34493,
        kCmdPreviousVariable = 34494,
        kCmdFirstZone = 34334,
        kCmdBytesPerRow1 = 34495,
        kCmdBytesPerRow2 = 34496,
        kCmdBytesPerRow4 = 34497,
    };

    explicit DgSymMemoryMfcView(QWidget* parent = nullptr);
    ~DgSymMemoryMfcView() override;

    DgSymMemoryAbstractView& Model() { return model_; }
    QTableView* List() const { return list_; }
    bool OnCommand(std::uint32_t id);
    bool SaveContent(IfContentStorage& storage);
    bool RestoreContent(IfContentStorage& storage);

    void SetAnchorAndTop(std::int64_t anchor, std::int64_t selected, std::int64_t top);
    void GoTo(const dkit::DcLocation& location);
    void ScrollBy(std::int64_t rows);
    void MoveSelection(std::int64_t rows);
    std::int64_t TopRow() const { return top_; }
    std::int64_t SelectedRow() const { return selected_; }
    std::int64_t Page() const { return page_; }
    dkit::DcLocation SelectedLocation();
    // The model's row shown at a list item.
    DgSymMemoryRow& RowOfItem(int item);
    void GoToTyped(const std::string& text);
    // Text dropped on the window goes to the variable or address it names; false when no text
    // is offered.
    bool DropText(const QMimeData& data);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class DgSymMemoryListModel;
    void HandleEvent(const DgSymMemoryViewEvent& event, DgSymMemoryAbstractView* subject) override;
    void Reposition(std::int64_t top);
    void SetScrollRange();
    void SelectRow(std::int64_t row);
    bool HoldsShownRows();
    void Redraw();
    void NextVariable(bool backward);
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void SetPage(std::int64_t page);
    // The list's height changed: as many items as rows fit.
    void Resized();

    DgSymMemoryAbstractView model_;
    QWidget* bar_;
    YuCmdComboBox* goTo_;
    QComboBox* zones_;
    QTableView* list_;
    QScrollBar* scroll_;
    std::unique_ptr<DgSymMemoryListModel> items_;
    std::int64_t scrollMax_ = 0;
    std::int64_t top_ = 0;
    std::int64_t page_ = 1;
    std::int64_t selected_ = -1;
    bool tracking_ = false;
    bool redrawPending_ = false;
    dkit::DcLocation anchorLocation_;
    std::int64_t anchorRow_ = 0;
    std::map<std::uint32_t, std::tuple<std::int64_t, std::int64_t, std::int64_t>> savedPositions_;
    bool selecting_ = false;
};
