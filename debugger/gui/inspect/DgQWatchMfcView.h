#pragma once
#include <memory>
#include <string>
#include <vector>

#include "debugger/gui/inspect/DgExprInspectorMfcView.h"

class QComboBox;
class QToolButton;

// The QuickWatch window: one expression typed into the box above the list (or handed over by
// the editor's QuickWatch command) is evaluated on demand, shown as an expandable row, and kept
// in a most-recent-first history of 20 entries that fills the box's list. It is not refreshed
// when the context changes: only evaluating, a format or option change and its own edits do.
class DgQWatchMfcView : public DgExprInspectorMfcView {
public:
    enum : std::uint32_t { kCmdEvaluate = 4254, kCmdAddToWatch = 34483 };
    static constexpr int kHistoryLimit = 20;

    explicit DgQWatchMfcView(QWidget* parent = nullptr);
    DgExprView* GetView() const override { return model_.get(); }
    DgExprQuickWatchView& Model() const { return *model_; }
    bool SaveState(IfContentStorage& storage) override;
    bool RestoreState(IfContentStorage& storage) override;
    int GetContextMenuId() const override { return 1843; }
    bool OnCmdMsg(std::uint32_t id) override;
    bool OnUpdateCmd(std::uint32_t id, bool& enabled, bool& checked) const override;
    void HandleEvent(const DgDebugEvent& event) override;
    using DgExprInspectorMfcView::HandleEvent;

    void Evaluate(const std::string& text);
    QComboBox* ExpressionBox() const { return box_; }
    QToolButton* EvaluateButton() const { return evaluate_; }
    // The module's history, most recent first.
    static const std::vector<std::string>& History();
    static void ClearHistory();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    // The evaluate button is enabled by its command's rule.
    void UpdateBar();
    std::unique_ptr<DgExprQuickWatchView> model_;
    QWidget* bar_;
    QToolButton* evaluate_;
    QComboBox* box_;
};

// Evaluates an expression in the QuickWatch window (opening it): false when there is none or
// the target executes.
bool DgAddQuickWatchExpression(const std::string& text);
