/*
 * Evaluates one expression on demand and shows it as a row below an entry box. Button, return key
 * and the editor's command all end in Evaluate, which gives the text to the model and, once
 * accepted, moves it to the front of a history shared by all views of the module. The box's list
 * is a copy of that history, rebuilt after each accepted expression. Commands are refused while
 * the target executes, and UpdateBar keeps the button in step with that rule.
 */
#include "debugger/gui/inspect/DgQWatchMfcView.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/inspect/DgWatchMfcView.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/kit/DkExecutor.h"
#include "ide/framework/gui/IfDesktop.h"

namespace {

constexpr std::uint32_t kEventContextChanged = 4;

std::vector<std::string>& TheHistory() {
    static std::vector<std::string> history;
    return history;
}

std::string Trimmed(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    // For a text of blanks the forward search ends at the end and the backward one at the
    // beginning, so the comparison fails and an empty string is returned instead of an invalid
    // range.
    return first < last ? std::string(first, last) : std::string();
}

}  // namespace

const std::vector<std::string>& DgQWatchMfcView::History() { return TheHistory(); }
void DgQWatchMfcView::ClearHistory() { TheHistory().clear(); }

DgQWatchMfcView::DgQWatchMfcView(QWidget* parent)
    : DgExprInspectorMfcView(parent), model_(std::make_unique<DgExprQuickWatchView>()) {
    setObjectName("QuickWatch");
    DgInstallHelpKey(this, "DG_WND_QUICKWATCH");
    bar_ = new QWidget(this);
    bar_->setObjectName("1863");
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    evaluate_ = new QToolButton(bar_);
    evaluate_->setObjectName(QString::number(kCmdEvaluate));
    evaluate_->setText("=");
    evaluate_->setToolTip("Evaluate");
    box_ = new QComboBox(bar_);
    box_->setObjectName("4255");
    box_->setEditable(true);
    // Qt would otherwise add the typed text on return by itself; the list must come from the
    // history, which Evaluate maintains without duplicates.
    box_->setInsertPolicy(QComboBox::NoInsert);
    box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const std::string& entry : TheHistory()) box_->addItem(QString::fromStdString(entry));
    // Adding the first item to an empty combo box makes it current and copies it into the edit
    // field, so the field is emptied after filling the list.
    box_->setEditText(QString());
    layout->addWidget(evaluate_);
    layout->addWidget(box_, 1);
    QObject::connect(evaluate_, &QToolButton::clicked, this, [this] { OnCmdMsg(kCmdEvaluate); });
    QObject::connect(box_->lineEdit(), &QLineEdit::returnPressed, this,
                     [this] { Evaluate(box_->currentText().toStdString()); });
    QObject::connect(box_, &QComboBox::editTextChanged, this, [this] { UpdateBar(); });
    SetTopBar(bar_);
    // Needs the button, the box and the model, so it comes last in the constructor.
    UpdateBar();
}

void DgQWatchMfcView::UpdateBar() {
    bool enabled = false, checked = false;
    OnUpdateCmd(kCmdEvaluate, enabled, checked);
    evaluate_->setEnabled(enabled);
}

void DgQWatchMfcView::Evaluate(const std::string& typed) {
    if (DkIsTargetExecuting()) {
        QApplication::beep();
        return;
    }
    std::string text = Trimmed(typed);
    // An empty box evaluates the model's present expression again; without one, nothing happens.
    if (text.empty() && !model_->GetExpression(text)) return;
    // A refused text does not enter the history and stays selected in the box, ready to be
    // corrected or overtyped.
    if (!model_->SetExpression(0, text)) {
        DgWarningBeep();
        box_->lineEdit()->selectAll();
        return;
    }
    std::vector<std::string>& history = TheHistory();
    // An expression used before moves to the front instead of appearing twice: with a, b, c in the
    // history, evaluating c gives c, a, b.
    const auto same = std::find(history.begin(), history.end(), text);
    if (same != history.end()) history.erase(same);
    history.insert(history.begin(), text);
    // One entry at most was added, so removing one is enough: a 21st entry pushes out the oldest.
    if (history.size() > static_cast<std::size_t>(kHistoryLimit)) history.pop_back();
    box_->clear();
    for (const std::string& entry : history) box_->addItem(QString::fromStdString(entry));
    // Clearing the box also wiped its edit field, so the evaluated text is put back after the list
    // is filled.
    box_->setEditText(QString::fromStdString(text));
    UpdateBar();
    setFocus();
}

bool DgQWatchMfcView::OnUpdateCmd(std::uint32_t id, bool& enabled, bool& checked) const {
    std::string expression;
    if (id == kCmdEvaluate) {
        checked = false;
        enabled = !DkIsTargetExecuting() && (!box_->currentText().isEmpty() || model_->GetExpression(expression));
        return true;
    }
    if (id == kCmdAddToWatch) {
        checked = false;
        enabled = !DkIsTargetExecuting() && !box_->currentText().isEmpty();
        return true;
    }
    return DgExprInspectorMfcView::OnUpdateCmd(id, enabled, checked);
}

bool DgQWatchMfcView::OnCmdMsg(std::uint32_t id) {
    if (id == kCmdEvaluate) {
        Evaluate(box_->currentText().toStdString());
        return true;
    }
    if (id == kCmdAddToWatch) {
        if (TheHistory().empty() || !DgAddWatchExpression(TheHistory().front())) QApplication::beep();
        return true;
    }
    return DgExprInspectorMfcView::OnCmdMsg(id);
}

void DgQWatchMfcView::HandleEvent(const DgDebugEvent& event) {
    // Stepping and another frame leave the row as it was evaluated.
    if (event.code == kEventContextChanged) return;
    DgExprInspectorMfcView::HandleEvent(event);
    // Other events can change whether the target executes, on which the button's state depends.
    UpdateBar();
}

void DgQWatchMfcView::focusInEvent(QFocusEvent* event) {
    DgExprInspectorMfcView::focusInEvent(event);
    // An empty list has nothing to navigate, so the focus goes on to the box. After a successful
    // Evaluate the model has a row and the focus stays in the list.
    if (model_->GetRowCount() == 0) {
        box_->lineEdit()->selectAll();
        box_->setFocus();
    }
}

bool DgQWatchMfcView::SaveState(IfContentStorage& storage) {
    for (int column = 0; column < 4; ++column)
        storage.Save(3, ("Column" + std::to_string(column)).c_str(), ColumnWidth(column));
    storage.Save(2, "Expression", box_->currentText().toStdString());
    model_->SaveState(storage);
    return true;
}

bool DgQWatchMfcView::RestoreState(IfContentStorage& storage) {
    for (int column = 0; column < 4; ++column) {
        int width = 0;
        // A width missing from the storage leaves the column as it is.
        if (storage.Restore(("Column" + std::to_string(column)).c_str(), width, 0)) SetColumnWidth(column, width);
    }
    std::string text;
    // Setting the text does not evaluate it; the row is restored separately from the model's own
    // state.
    storage.Restore("Expression", text, "");
    box_->setEditText(QString::fromStdString(text));
    model_->RestoreState(storage);
    return true;
}

bool DgAddQuickWatchExpression(const std::string& text) {
    auto* view = DgViewOf<DgQWatchMfcView>(IfDesktop::Instance().GetWindow("QuickWatch"));
    if (!view || DkIsTargetExecuting()) return false;
    // The result true means that the text was handed over, even if the model then refuses it.
    view->Evaluate(text);
    return true;
}
