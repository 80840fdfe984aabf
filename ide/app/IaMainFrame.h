#pragma once
#include <memory>
#include <string>

#include "ide/framework/gui/IfEditorPaneInterface.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"

class IaMDIClientArea;
class IfToolBar;
class QToolBar;
class YuCmdComboBox;

// The IDE's main window: the framework's frame around the editor client area, which it
// forwards the editor-pane interface and the window-cycling keys to. It keeps its placement
// in the Global settings ("MainWindow", "WindowPlacement") from one run to the next, and it
// owns the window commands (split, move tabs between panes, close tabs and panes).
class IaMainFrame : public IfMDIFrameWnd, public IfEditorPaneInterface {
public:
    IaMainFrame();
    ~IaMainFrame() override;

    IaMDIClientArea& ClientArea() const { return *area_; }
    // The main toolbar (null when its resource is missing) and its command combo box, the find
    // box whose text and list the editor reads.
    QToolBar* MainToolBar() const;
    YuCmdComboBox* CommandComboBox() const { return combo_; }

    // Reads the stored placement: the window gets its normal rectangle (moved into view when
    // it lies off the screens) and the answer is the stored show state, never minimised;
    // false when nothing is stored.
    bool RestorePlacement(bool& maximized);
    void SavePlacement();

    QWidget* FindDocument(const std::string& path) override;
    void ShowDocument(QWidget* document, bool activate) override;
    void RestoreEditorLayout(const PxXmlNode& node, int debugLayout) override;
    void SaveEditorLayout(const PxXmlNode& node) override;
    bool ActiveDocument(QWidget*& window, std::string& factory) const override;

    void EndWindowCycle() override;
    void BeginWindowCycle() override;
    void StepWindowCycle(bool backwards) override;

protected:
    bool OwnCmdMsg(uint32_t id) override;
    bool OwnUpdateCmd(uint32_t id, bool& enabled) const override;
    bool OwnUpdateCheck(uint32_t id, bool& checked) const override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMainToolBar();
    void ToggleMainToolBar();

    IaMDIClientArea* area_;
    std::unique_ptr<IfToolBar> toolbar_;
    YuCmdComboBox* combo_ = nullptr;
};
