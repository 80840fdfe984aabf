#pragma once
#include <QStaticText>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "debugger/gui/codeview/DgDisasmAbstractView.h"

class QComboBox;
class QMenu;
class QMimeData;
class QScrollBar;
class QToolButton;

// The Disassembly window: the target's code as disassembled instructions, in mixed mode with the
// source lines of each statement before its code, the program counter, breakpoints and executed
// instructions marked, a zone list, a go-to box and a cursor line for the breakpoint toggles,
// run to cursor and set next statement. There is at most one; while it has the focus the debugger
// steps by instructions.
class DgDisasmMfcView : public QWidget, public DgDisasmViewSubject::Handler, public DgDisasmBuffer::Listener {
public:
    enum Command : std::uint32_t {
        kZoneList = 4154,
        kMixedMode = 4156,
        kGoToBox = 4176,
        kToggleBreakpoint = 34399,
        kGoToPc = 34401,
        kToggleEnabled = 34426,
        kToggleCategory = 34429,  // to 34438
        kSetNextStatement = 34448,
        kEnableCovermap = 34473,
        kShowCovermap = 34474,
        kClearCovermap = 34475,
        kCopy = 57634,
    };
    static constexpr std::uint32_t kLastCategoryCommand = 34438;
    static constexpr int kMargin = 18;
    static constexpr std::size_t kHistoryLimit = 20;

    explicit DgDisasmMfcView(QWidget* parent = nullptr);
    ~DgDisasmMfcView() override;
    static DgDisasmMfcView* Instance();

    void OnInitialUpdate();
    DgDisasmAbstractView& Model() { return model_; }
    bool OnCommand(std::uint32_t id);
    // The command's state: whether it is enabled, and its check mark.
    bool IsCommandEnabled(std::uint32_t id, bool* checked = nullptr) const;
    QMenu* BuildContextMenu();
    std::uint16_t OnRunToCursor();
    void OnSetNextStatement();
    // The stepping level changed: true at instruction level.
    void Synchronize(bool instructionLevel);
    int CursorLine() const { return cursorLine_; }
    void SetCursorLine(int line);
    // The text Copy puts on the clipboard: every shown line that could be disassembled.
    std::string CopyText() const;
    // Return in the go-to box: false, with a beep, when the text has no code location.
    bool GoToText(const std::string& text);
    // Text dropped on the view goes to the code it names, as if typed in the go-to box (a beep
    // when it names none); false when no text is offered.
    bool DropText(const QMimeData& data);
    static const std::vector<std::string>& History();
    int LineHeight() const { return lineHeight_; }

    void HandleEvent(const DgDisasmViewEvent& event, DgDisasmAbstractView* subject) override;
    void BufferChanged(DgDisasmBuffer& buffer) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void RecalcLayout();
    void UpdateScrollBar();
    void OnScrollAction(int action);
    void ScrollLines(int direction, int lines, bool followCursor);
    int LinesTop() const;
    // Repaints the lines and their margin.
    void UpdateLines();
    // A line's text laid out once: every stop repaints the lines, and most of them are the
    // lines shown before it.
    const QStaticText& Shaped(const std::string& text);

    DgDisasmAbstractView model_;
    QWidget* bar_ = nullptr;
    QComboBox* zones_ = nullptr;
    QToolButton* mixed_ = nullptr;
    QComboBox* goTo_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    int zoneIndex_ = -1;
    int lineHeight_ = 14;
    int horizontalOffset_ = 0;
    int cursorLine_ = 0;
    bool scrolling_ = false;
    std::unordered_map<std::string, QStaticText> shaped_;
};
