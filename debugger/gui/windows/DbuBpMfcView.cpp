#include "debugger/gui/windows/DbuBpMfcView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/BfUserBreakpointDescr.h"
#include "debugger/gui/windows/DbuBpDialog.h"
#include "debugger/gui/windows/DbuBpTexts.h"
#include "debugger/kit/DkUserBreakCategoryProvider.h"
#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfPositionHistory.h"

namespace {

QString IdName(std::uint32_t id) { return QString::number(id); }

}  // namespace

DbuBpMfcView::DbuBpMfcView(QWidget* parent, std::shared_ptr<DbuBpSource> source)
    : QListWidget(parent), model_(std::make_unique<DbuBpAbstractView>(std::move(source))) {
    setObjectName("Breakpoints");
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::Box);
    // One column as wide as the window: long rows are cut, never scrolled sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    if (IfUnknown* component = IfComponentRegistry::Lookup("scribepad"))
        editor_ = static_cast<IScribepad*>(component->QueryInterface(IfScribepadCLSID()));
    connect(this, &QListWidget::itemChanged, this, &DbuBpMfcView::OnItemChanged);
}

DbuBpMfcView::~DbuBpMfcView() {
    if (editor_) editor_->Release();
}

void DbuBpMfcView::showEvent(QShowEvent* event) {
    QListWidget::showEvent(event);
    if (!initialUpdateDone_) OnInitialUpdate();
}

void DbuBpMfcView::OnInitialUpdate() {
    initialUpdateDone_ = true;
    if (QFont* font = IfFontDb::GetFont("DefaultProportional")) setFont(*font);
    Subscribe(model_.get());
    Refresh();
}

std::vector<int> DbuBpMfcView::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void DbuBpMfcView::Refresh() {
    std::vector<int> selected = SelectedRows();
    int focused = currentRow();
    model_->Rebuild();
    FillList();
    for (int row : selected)
        if (row < count()) item(row)->setSelected(true);
    if (focused >= 0 && count() > 0) setCurrentRow(std::min(focused, count() - 1), QItemSelectionModel::NoUpdate);
    viewport()->repaint();
}

void DbuBpMfcView::FillList() {
    filling_ = true;
    int scroll = verticalScrollBar()->value();
    clear();
    for (int index = 0; index < model_->GetRowCount(); ++index) {
        DbuBpRow row;
        model_->GetRow(index, row);
        auto* entry = new QListWidgetItem(QString::fromStdString(row.text), this);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        entry->setCheckState(row.enabled ? Qt::Checked : Qt::Unchecked);
    }
    if (count() > 0) verticalScrollBar()->setValue(scroll);
    viewport()->update();
    filling_ = false;
}

void DbuBpMfcView::OnItemChanged(QListWidgetItem* entry) {
    if (filling_) return;
    int index = row(entry);
    bool enabled = entry->checkState() != Qt::Unchecked;
    if (enabled == model_->IsRowEnabled(index)) return;
    // The change's broadcast refills the list, which deletes this item: not while its signal runs.
    ++inItemChanged_;
    model_->SetRowEnabled(index, enabled);
    --inItemChanged_;
}

void DbuBpMfcView::HandleEvent(const DbuBpAbstractViewEvent&, DbuBpAbstractView*) {
    if (inItemChanged_)
        QTimer::singleShot(0, this, &DbuBpMfcView::Refresh);
    else
        Refresh();
}

bool DbuBpMfcView::IsCommandEnabled(std::uint32_t id) const {
    std::vector<int> selected = SelectedRows();
    switch (id) {
    case DbuBpCmd::kGoToSource: {
        std::string file;
        std::uint32_t line = 0, column = 0;
        return selected.size() == 1 && model_->GetRowSourcePosition(selected[0], file, line, column);
    }
    case DbuBpCmd::kEdit: return selected.size() == 1;
    case DbuBpCmd::kDelete:
    case DbuBpCmd::kEnableDisable: return !selected.empty();
    case DbuBpCmd::kEnableAll:
    case DbuBpCmd::kDisableAll: return count() > 0;
    default: return id >= DbuBpCmd::kNewFirst && id < DbuBpCmd::kNewFirst + DbuBpCmd::kNewCount;
    }
}

bool DbuBpMfcView::OnCmdMsg(std::uint32_t id) {
    std::vector<int> selected = SelectedRows();
    switch (id) {
    case DbuBpCmd::kGoToSource: GoToSource(); return true;
    case DbuBpCmd::kEdit: {
        if (selected.size() != 1) return true;
        model_->CheckForChanges();
        DbuBpRow row;
        if (model_->GetRow(selected[0], row)) OpenDialog(row.category, row.descriptor);
        return true;
    }
    case DbuBpCmd::kDelete: model_->DeleteRows(selected); return true;
    case DbuBpCmd::kEnableDisable: {
        bool anyEnabled =
            std::any_of(selected.begin(), selected.end(), [this](int r) { return model_->IsRowEnabled(r); });
        model_->SetRowsEnabled(selected, !anyEnabled);
        return true;
    }
    case DbuBpCmd::kEnableAll: model_->SetAllEnabled(true); return true;
    case DbuBpCmd::kDisableAll: model_->SetAllEnabled(false); return true;
    default:
        if (id >= DbuBpCmd::kNewFirst && id < DbuBpCmd::kNewFirst + DbuBpCmd::kNewCount) {
            NewBreakpoint(static_cast<int>(id - DbuBpCmd::kNewFirst));
            return true;
        }
        return false;
    }
}

void DbuBpMfcView::NewBreakpoint(int index) {
    std::vector<DkUserBreakCategoryProvider*> categories;
    model_->Source().GetCategories(categories);
    if (index >= static_cast<int>(categories.size())) return;
    OpenDialog(dynamic_cast<BfUserBreakCategoryProvider*>(categories[static_cast<std::size_t>(index)]), nullptr);
}

void DbuBpMfcView::OpenDialog(BfUserBreakCategoryProvider* category, BfUserBreakpointDescr* descriptor) {
    DbuBpDialog dialog(category, descriptor, model_->Source(), this);
    // A cancelled page may have changed the row's descriptor: the rows are read again, so that
    // the next edit starts from the breakpoint as it is.
    if (dialog.exec() != QDialog::Accepted) Refresh();
}

std::unique_ptr<QMenu> DbuBpMfcView::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    auto add = [this](QMenu& into, std::uint32_t id, const QString& text) {
        QAction* action = into.addAction(text);
        action->setObjectName(IdName(id));
        action->setEnabled(IsCommandEnabled(id));
        connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id); });
    };
    std::vector<int> selected = SelectedRows();
    bool anyEnabled = std::any_of(selected.begin(), selected.end(), [this](int r) { return model_->IsRowEnabled(r); });
    add(*menu, DbuBpCmd::kGoToSource, "Go to Source");
    menu->addSeparator();
    add(*menu, DbuBpCmd::kEdit, "Edit...");
    menu->addSeparator();
    add(*menu, DbuBpCmd::kDelete, "Delete");
    add(*menu, DbuBpCmd::kEnableDisable, anyEnabled ? DbuBpText::kDisable : DbuBpText::kEnable);
    add(*menu, DbuBpCmd::kEnableAll, "Enable All");
    add(*menu, DbuBpCmd::kDisableAll, "Disable All");
    menu->addSeparator();
    QMenu* submenu = menu->addMenu("New Breakpoint");
    submenu->setObjectName("New Breakpoint");
    std::vector<DkUserBreakCategoryProvider*> categories;
    model_->Source().GetCategories(categories);
    for (std::size_t i = 0; i < categories.size() && i < static_cast<std::size_t>(DbuBpCmd::kNewCount); ++i)
        add(*submenu, DbuBpCmd::kNewFirst + static_cast<std::uint32_t>(i),
            QString::fromStdString(categories[i]->GetDescription() + "..."));
    if (categories.empty()) {
        QAction* empty = submenu->addAction("(empty)");
        empty->setObjectName(IdName(DbuBpCmd::kEmptyPlaceholder));
        empty->setEnabled(false);
    }
    return menu;
}

void DbuBpMfcView::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    QPoint at =
        event->reason() == QContextMenuEvent::Keyboard ? viewport()->mapToGlobal(QPoint(5, 5)) : event->globalPos();
    menu->exec(at);
}

void DbuBpMfcView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        OnCmdMsg(DbuBpCmd::kDelete);
        return;
    }
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("DBU_WND_BREAKPOINTS");
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DbuBpMfcView::mouseDoubleClickEvent(QMouseEvent* event) {
    GoToSource();
    QListWidget::mouseDoubleClickEvent(event);
}

void DbuBpMfcView::GoToSource() {
    model_->CheckForChanges();
    std::vector<int> selected = SelectedRows();
    std::string file;
    std::uint32_t line = 0, column = 0;
    if (selected.size() == 1 && model_->GetRowSourcePosition(selected[0], file, line, column))
        OpenInEditor(file, line, column);
    else
        QApplication::beep();
}

void DbuBpMfcView::OpenInEditor(const std::string& file, std::uint32_t line, std::uint32_t column) {
    if (!editor_) return;
    if (IfPositionHistory* history = IfPositionHistoryDB::Instance().GetHistory("NorvikScribepad"))
        history->AddPosition();
    IfUnknown* document = nullptr;
    if (editor_->OpenFile(file.c_str(), 1, &document) != EdStatus::kOk || !document) return;
    if (auto* view = static_cast<IEditorView*>(document->QueryInterface(IfEditorViewCLSID()))) {
        EdIfPos position{static_cast<std::int32_t>(line), static_cast<std::int32_t>(column)};
        view->SetCaret(&position);
        view->Show(true);
        view->Release();
    }
    document->Release();
}
