#pragma once
#include <QListWidget>
#include <cstdint>
#include <vector>

#include "debugger/gui/codeview/DgCallStackRows.h"
#include "debugger/gui/session/DgContextHandler.h"

class IfContentStorage;
class QMenu;

// The Call Stack window: the pending call of the stop's statement, then the chain of calls that
// led to the stop, innermost first, each frame with its arguments and the breakpoints at its code
// location. Choosing a frame makes it the debugger's current context; the window is greyed while
// the target runs and refilled when it stops. There is at most one.
class DgCallStackMfcView : public QListWidget, public GeEvent<DgContextHandlerEvent>::Handler {
public:
    // Commands of the window's context menu.
    enum Command : std::uint32_t {
        kGoToFrame = 34329,
        kShowArguments = 34333,
        kToggleBreakpoint = 34399,
        kToggleCategory = 34429,  // up to 34438, one per category
        kToggleEnabled = 34426,
    };
    static constexpr int kLastCategoryCommand = 34438;

    explicit DgCallStackMfcView(QWidget* parent = nullptr);
    ~DgCallStackMfcView() override;
    static DgCallStackMfcView* Instance();

    void OnInitialUpdate();
    void HandleEvent(const DgContextHandlerEvent& event) override;
    // Algorithm of the rows: rebuilt from the kernel and the context handler.
    void Refill();
    const std::vector<DgCallStackRow>& Rows() const { return rows_; }
    int CurrentFrame() const { return currentFrame_; }
    bool ShowArguments() const { return showArguments_; }
    void SetShowArguments(bool on);

    // The frame of the one selected row; false for none, several or the pending-call row.
    bool SelectedFrameIndex(int& frame) const;
    bool HasSingleSelectedFrame() const {
        int frame;
        return SelectedFrameIndex(frame);
    }
    // Runs the target to the selected frame's location: the kernel's status.
    std::uint16_t OnRunToCursor();
    bool OnCommand(std::uint32_t id);
    bool IsCommandEnabled(std::uint32_t id) const;
    // The context menu as the window offers it (its items enabled by the commands' states).
    QMenu* BuildContextMenu();

    bool SaveContent(IfContentStorage* storage) const;
    bool RestoreContent(IfContentStorage* storage);
    // The widest row's text in pixels, plus the icon column.
    int WidestRow() const { return widestRow_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class RowDelegate;
    void Relayout();
    void ChooseFrame(int frame);

    std::vector<DgCallStackRow> rows_;
    int currentFrame_ = 0;
    bool showArguments_ = true;
    int widestRow_ = 1;
};
