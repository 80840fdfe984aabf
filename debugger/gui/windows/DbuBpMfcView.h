#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QListWidget>
#include <QMenu>

#include "debugger/gui/windows/DbuBpAbstractView.h"
#include "ide/framework/gui/IfDockableFrame.h"

class IScribepad;

// The Breakpoints window: one line per user breakpoint of the module's categories, with a check
// box for its enabled state, and the commands that go to a breakpoint's source, edit, delete,
// enable and disable breakpoints and make new ones. Its rows are the model's; every change
// of the model's breakpoints refills the list, keeping the selection by index.
class DbuBpMfcView : public QListWidget, public DbuBpAbstractViewSubject::Handler, public IfCmdTarget {
    Q_OBJECT
public:
    explicit DbuBpMfcView(QWidget* parent = nullptr, std::shared_ptr<DbuBpSource> source = nullptr);
    ~DbuBpMfcView() override;

    void OnInitialUpdate();
    void Refresh();
    DbuBpAbstractView& Model() { return *model_; }

    bool OnCmdMsg(std::uint32_t id) override;
    bool IsCommandEnabled(std::uint32_t id) const;
    // The context menu as it would open now; its actions carry their command ids as object names.
    std::unique_ptr<QMenu> BuildContextMenu();
    std::vector<int> SelectedRows() const;

    void HandleEvent(const DbuBpAbstractViewEvent& event, DbuBpAbstractView* subject) override;

    // Edit and New: the breakpoint dialog, modal (a descriptor of none for a new breakpoint).
    virtual void OpenDialog(BfUserBreakCategoryProvider* category, BfUserBreakpointDescr* descriptor);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FillList();
    void OnItemChanged(QListWidgetItem* item);
    void GoToSource();
    void OpenInEditor(const std::string& file, std::uint32_t line, std::uint32_t column);
    void NewBreakpoint(int category);

    std::unique_ptr<DbuBpAbstractView> model_;
    IScribepad* editor_ = nullptr;
    bool filling_ = false;
    bool initialUpdateDone_ = false;
    int inItemChanged_ = 0;
};
