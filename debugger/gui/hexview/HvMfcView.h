#pragma once
#include <QAbstractScrollArea>
#include <QFont>
#include <QLineEdit>
#include <cstdint>
#include <memory>
#include <string>

#include "debugger/gui/hexview/HvAbstractView.h"
#include "debugger/gui/hexview/HvClipboardBuffer.h"
#include "debugger/gui/session/DgNotifyDispatch.h"

class HvMfcView;
class HvMouseTracker;
class QMenu;

// The in-place editor of one group of hex cells: typing overwrites the digit at its caret and
// the last digit commits; Enter commits, Escape cancels, losing the focus commits.
class HvEditCtrl : public QLineEdit {
public:
    HvEditCtrl(HvMfcView* view, const HvPosition& start, const HvPosition& end);
    // Covers the cell rectangle with the group's text; with a typed character, that character
    // replaces the digit at digitOffset.
    bool CreateOver(const QRect& cells, const std::string& text);
    bool CreateWithChar(const QRect& cells, const std::string& text, char ch, int digitOffset);
    const HvPosition& Start() const { return start_; }
    const HvPosition& End() const { return end_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Replaces the character at the caret; true when it was the text's last.
    bool Overwrite(QChar ch);

    HvMfcView* view_;
    HvPosition start_, end_;
};

// The window of a hex view: paints the rows the view logic lays out on its own scroll area,
// turns keys, mouse actions and commands into view-logic operations, scrolls over rows that
// are numbered by address, and exchanges units with the system clipboard in two forms: the
// "BinaryData" block (kBinaryDataMime) that another hex view pastes exactly, and text. The
// Memory window's view and the file hex editor derive from it with their own view logic.
class HvMfcView : public QAbstractScrollArea,
                  private HvAbstractView::UpdateEvent::Handler,
                  private GeEvent<DgDebugEvent>::Handler {
public:
    static constexpr const char* kBinaryDataMime = "application/x-binarydata";
    // Commands of the view (the class library's edit commands and the view's own).
    enum : std::uint32_t {
        kCmdUndo = 57643,
        kCmdRedo = 57644,
        kCmdCut = 57635,
        kCmdCopy = 57634,
        kCmdPaste = 57637,
        kCmdFind = 57636,
        kCmdReplace = 57641,
        kCmdGroup1 = 34322,
        kCmdGroup2 = 34324,
        kCmdGroup4 = 34325,
        kCmdOverwriteIndicator = 59140,
        kCmdPositionIndicator = 33039
    };

    // With its own view logic.
    explicit HvMfcView(QWidget* parent = nullptr);
    // With a view logic the derived window owns.
    HvMfcView(HvAbstractView* viewLogic, QWidget* parent);
    ~HvMfcView() override;

    HvAbstractView& ViewLogic() const { return *viewLogic_; }
    // Attaches the document (the class library's initial update).
    void OnInitialUpdate(HvAbstractDoc* document);
    virtual bool OnCmdMsg(std::uint32_t id);
    bool OnUpdateCmd(std::uint32_t id, bool& enabled, std::string* text = nullptr) const;
    virtual int GetContextMenuId() const { return -1; }
    // The check mark of one context-menu item: the grouping command of the current grouping.
    virtual bool GetContextMenuItemState(std::uint32_t id) const;
    // The context menu of GetContextMenuId's menu, its items enabled and checked as the
    // commands' states say; null when the view has none.
    std::unique_ptr<QMenu> MakeContextMenu();

    void MeasureFont();
    void UpdateScrollBars(bool reset);
    void ScrollTo(std::int64_t column, std::int64_t row);
    void EnsureSelectionVisible();
    QPoint PositionToPoint(const HvPosition& p) const;
    void PointToCell(QPoint point, std::int64_t& row, std::int64_t& column) const;
    HvPosition PositionAtPoint(QPoint point) const;
    void RepaintSpan(const HvPosition& p, const HvPosition& q);
    void MoveCaretAndPlace(int kind, bool extend, std::uint64_t count);

    void OpenEditor(char ch, const HvPosition& p);
    bool CommitEditor(bool reopenOnError);
    void CancelEditor();
    HvEditCtrl* Editor() const { return editor_; }

    bool CopyToClipboard();
    // Takes the clipboard's units into the shared buffer; false (nothing taken) when a
    // "BinaryData" block does not hold what its header states.
    bool ReadClipboard();
    // The text form of the shared buffer's units, and the units of a text for this view.
    std::string UnitsToText() const;
    void TextToUnits(const std::string& text) const;

    // The searches of the find and replace dialogs. Find runs the search on a snapshot that
    // the caller may hand to another thread; FinishFind reports its outcome on the GUI thread.
    bool FindText(const std::string& text, int hex, HvStopPoller* poller, bool forward);
    void FinishFind(std::uint32_t outcome, std::uint64_t found, std::uint64_t count);
    void ReplaceText(const std::string& find, const std::string& replace, int hex, bool all, HvStopPoller* poller);

    int hexFlag = 0;
    int findForward = 1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    friend class HvMouseTracker;
    void HandleEvent(const HvAbstractView::Update& update, HvAbstractView* subject) override;
    void HandleEvent(const DgDebugEvent& event) override;
    void Init();
    QRect SpanRect(const HvPosition& p, const HvPosition& q) const;
    void DrawSelection(class QPainter& painter, HvPosition a, HvPosition c) const;
    void Beep() const;

    std::unique_ptr<HvAbstractView> ownLogic_;
    HvAbstractView* viewLogic_;
    HvEditCtrl* editor_ = nullptr;
    std::unique_ptr<HvMouseTracker> tracker_;
    QFont font_;
    int lineHeight_ = 1;
    int charWidth_ = 1;
    bool active_ = true;
    bool syncingScrollBars_ = false;
};
