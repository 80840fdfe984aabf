#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "ide/app/IaPaneLayout.h"
#include "ide/framework/gui/IfCloseEvent.h"
#include "platform/xmlkit/PxXmlNode.h"

class IaEditorPane;

// The main window's editor area: one or more editor panes, stacked or side by side, with the
// weights that size them, the active pane, the list of document windows most recently
// activated first (for Ctrl+Tab cycling), and the saving and restoring of that arrangement
// with the desktop. There is always at least one pane.
class IaMDIClientArea : public QWidget, public IfCloseEvent::Handler {
public:
    // The factory of document windows handed over without one: the text editor's, the only
    // module that makes document windows for the panes.
    static constexpr const char* kDefaultFactory = "scribepad";

    explicit IaMDIClientArea(QWidget* parent);
    ~IaMDIClientArea() override;

    const std::vector<IaEditorPane*>& Panes() const { return panes_; }
    IaEditorPane* ActivePane() const { return active_; }
    void SetActivePane(IaEditorPane* pane);
    const IaPaneLayout& Layout() const { return layout_; }
    IaPaneLayout::SplitMode SplitMode() const { return layout_.Mode(); }

    void SplitStacked() { Split(IaPaneLayout::Stacked); }
    void SplitSideBySide() { Split(IaPaneLayout::SideBySide); }
    bool CanSplitStacked() const { return SplitMode() == IaPaneLayout::Single || SplitMode() == IaPaneLayout::Stacked; }
    bool CanSplitSideBySide() const { return SplitMode() == IaPaneLayout::Single || SplitMode() == IaPaneLayout::SideBySide; }
    void MoveToNextPane();
    void MoveToPreviousPane();
    bool CanMoveToNextPane() const;
    bool CanMoveToPreviousPane() const;
    // The window commands of the main frame (close tab, all tabs, pane, other tabs).
    bool OnCmdMsg(uint32_t id);
    bool OnUpdateCmd(uint32_t id, bool& enabled) const;

    // The document window for a path, searching panes in order; null when none shows it.
    QWidget* FindDocument(const std::string& path) const;
    // Shows a window: its tab when a pane holds it (that pane becomes active), else a new
    // tab of the active pane.
    void ShowDocument(QWidget* window, bool activate, const std::string& factory = kDefaultFactory);
    // The window of the active pane's selected tab.
    QWidget* ActiveWindow() const;
    void SaveLayout(const PxXmlNode& node) const;
    void RestoreLayout(const PxXmlNode& node, bool open);

    void BeginCycle();
    void CycleStep(bool backwards);
    void EndCycle();
    const std::list<QWidget*>& Activations() const { return activations_; }

    // From the panes.
    void NoteActivated(QWidget* window);
    void ForgetWindow(QWidget* window);
    void DragSplitter(IaEditorPane& pane, int boundary);
    void RemoveEmptyPanes();
    IaEditorPane* PaneAtGlobal(const QPoint& global) const;

    bool HandleEvent(const IfCloseEvent& event) override;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Split(IaPaneLayout::SplitMode mode);
    IaEditorPane* AddPane();
    void DestroyPane(IaEditorPane* pane);
    void LayoutPanes();

    std::vector<IaEditorPane*> panes_;
    IaEditorPane* active_ = nullptr;
    IaPaneLayout layout_;
    std::list<QWidget*> activations_;
    bool cycling_ = false;
    int cycleIndex_ = 0;
};
