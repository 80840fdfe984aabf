#pragma once
#include <memory>
#include <vector>

#include "debugger/gui/hexview/HvMfcView.h"
#include "debugger/gui/memory/DgAbstractMemoryView.h"
#include "debugger/gui/memory/DgMemoryBuffer.h"

class IfContentStorage;
class QComboBox;
struct DkBreakCategoryHandle;
class QToolButton;
class YuCmdComboBox;

// The document of a Memory window: its own memory buffer, so every window has its own cache.
class DgMemoryMfcDoc {
public:
    DgMemoryBuffer& Buffer() { return buffer_; }
    HvAbstractDoc* GetHvDoc() { return &buffer_; }

private:
    DgMemoryBuffer buffer_;
};

// The Memory window's view: a hex view of target memory under a bar with the address entry
// (Enter goes to the typed expression), the zone list, the byte-order and grouping buttons.
// It starts from the view state of the last Memory window closed and leaves its own there.
class QMimeData;

class DgMemoryMfcView : public HvMfcView {
public:
    static constexpr int kContextMenuId = 1797;
    // The bar's byte-order commands.
    enum : std::uint32_t { kCmdLittleEndianGroups = 4151, kCmdAddressOrder = 4152 };

    DgMemoryMfcView(DgMemoryMfcDoc* document, QWidget* parent = nullptr);
    ~DgMemoryMfcView() override;

    int GetContextMenuId() const override { return kContextMenuId; }
    void OnInitialUpdate();
    DgAbstractMemoryView& MemoryLogic() { return logic_; }
    // The address entry's command.
    bool GoToTyped(const std::string& text);
    // Text dropped on the view goes to the address or object it names (a beep when it names
    // none); false when no text is offered.
    bool DropText(const QMimeData& data);
    void SelectZone(int index);
    void SetByteOrder(bool addressOrder);
    // The window's content the desktop keeps: the view state, find options and scroll position.
    bool SaveContent(IfContentStorage& storage);
    bool RestoreContent(IfContentStorage& storage);
    bool OnCmdMsg(std::uint32_t id) override;
    // The context menu with the breakpoint categories that can watch the selected range; the
    // categories behind its breakpoint items.
    std::unique_ptr<QMenu> MakeMemoryContextMenu();
    const std::vector<DkBreakCategoryHandle*>& BreakpointMenuMap() const { return breakpointMenu_; }

    // The commands of the breakpoint items: at most ten categories.
    enum : std::uint32_t { kCmdFirstBreakpoint = 34451, kCmdLastBreakpoint = 34460 };

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DgMemoryMfcDoc* document_;
    DgAbstractMemoryView logic_;
    QWidget* bar_;
    YuCmdComboBox* address_;
    QComboBox* zones_;
    std::vector<DkBreakCategoryHandle*> breakpointMenu_;
};
