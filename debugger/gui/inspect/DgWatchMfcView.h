#pragma once
#include <memory>
#include <string>

#include "debugger/gui/inspect/DgExprInspectorMfcView.h"

// The Watch window: the expressions the user typed, dropped or added from elsewhere.
class DgWatchMfcView : public DgDragExprInspectorMfcView {
public:
    explicit DgWatchMfcView(QWidget* parent = nullptr);
    DgExprView* GetView() const override { return model_.get(); }
    DgExprWatchView& Model() const { return *model_; }
    bool SaveState(IfContentStorage& storage) override;
    int GetContextMenuId() const override { return 1795; }
    bool FiltersClickSelection() const override { return true; }
    void OnInitialUpdate() override;

private:
    std::unique_ptr<DgExprWatchView> model_;
};

// The Auto window: the names the kernel finds relevant at the current statement.
class DgAutoMfcView : public DgExprInspectorMfcView {
public:
    explicit DgAutoMfcView(QWidget* parent = nullptr);
    DgExprView* GetView() const override { return model_.get(); }
    int GetContextMenuId() const override { return 1814; }
    bool FiltersClickSelection() const override { return true; }
    void OnInitialUpdate() override;

private:
    std::unique_ptr<DgExprAutoView> model_;
};

// The Locals window: the locals and parameters of the current context.
class DgLocalsMfcView : public DgExprInspectorMfcView {
public:
    explicit DgLocalsMfcView(QWidget* parent = nullptr);
    DgExprView* GetView() const override { return model_.get(); }
    int GetContextMenuId() const override { return 1814; }
    bool FiltersClickSelection() const override { return true; }
    void OnInitialUpdate() override;

private:
    std::unique_ptr<DgExprLocalsView> model_;
};

// The Statics window: all static variables, or those the user chose; the choice is saved with
// the window's content.
class DgGlobalsMfcView : public DgExprInspectorMfcView {
public:
    static constexpr std::uint32_t kCmdChooseStatics = 34501;
    explicit DgGlobalsMfcView(QWidget* parent = nullptr);
    DgExprView* GetView() const override { return model_.get(); }
    DgExprGlobalsView& Model() const { return *model_; }
    bool SaveState(IfContentStorage& storage) override;
    bool RestoreState(IfContentStorage& storage) override;
    int GetContextMenuId() const override { return 1866; }
    bool FiltersClickSelection() const override { return true; }
    void OnInitialUpdate() override;
    bool OnCmdMsg(std::uint32_t id) override;
    // What the selection dialog ended with: the bits and whether all are shown.
    void ApplySelection(bool showAll, std::vector<bool> bits);

private:
    std::unique_ptr<DgExprGlobalsView> model_;
};

// Adds an expression to a Watch window (opening one when none is open): false when none could
// be had or the target executes. An empty text adds nothing.
bool DgAddWatchExpression(const std::string& text);
// "$STMT_INFO_SUPPORTS_SRC_RANGES$" is "TRUE", or no expander knows it.
bool DgIsSourceRangeSupported();
// The view of class T the desktop answers for a window (its frame, or the view itself).
template <class T>
T* DgViewOf(QWidget* window) {
    if (!window) return nullptr;
    if (auto* view = dynamic_cast<T*>(window)) return view;
    return window->findChild<T*>();
}
// Sets the frame's title of a window's view (the tab's text in the desktop).
void DgSetFrameTitle(QWidget* view, const char* title);
