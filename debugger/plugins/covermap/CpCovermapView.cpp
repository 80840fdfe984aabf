/*
 * Shows the coverage model as a lazily filled tree, with a bar and a context menu that switch
 * collection, clear, reload and save. Rows hold positions into the model rather than its data:
 * children are made when a row is expanded, and texts are written only for rows in view. Kernel
 * notifications either update the tree or mark it stale until the user reloads. An incremental
 * update takes out statements that have run; a full refresh drops the counts and refills the
 * functions. The model is loaded once an application is present.
 */
#include "debugger/plugins/covermap/CpCovermapView.h"

#include <optional>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

#include "common/resources/ResFormat.h"
#include "common/shellkit/IfContentStorage.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/plugins/covermap/CpCovermapData.h"
#include "debugger/plugins/covermap/CpCovermapReport.h"
#include "debugger/plugins/covermap/CpPluginCmdHandler.h"
#include "debugger/plugins/covermap/CpSourceDriver.h"
#include "debugger/plugins/covermap/CpTexts.h"
#include "ide/framework/gui/IfFileDialog.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfReporter.h"

namespace {

constexpr const char* kCoverageName = "norvik_code_coverage";
// Covermap.cpp passes the same string to its window factory; SetTitle addresses the window by it,
// so the two must stay equal.
constexpr const char* kWindowName = "CovermapPlugin";
constexpr int kStorageLevel = 3;
constexpr int kImageStatement = 6;

CpCovermapView* current = nullptr;

// An item of the tree and the node it stands for (none for a placeholder).
class CpTreeItem : public QTreeWidgetItem {
public:
    explicit CpTreeItem(std::unique_ptr<CpTreeNode> node) : node_(std::move(node)) {}
    const CpTreeNode* Node() const { return node_.get(); }
    // Turns the row into a placeholder without removing it from the tree, so a walk over the rows
    // can do it without losing its place.
    void Forget() { node_.reset(); }

private:
    std::unique_ptr<CpTreeNode> node_;
};

// The icons by image index: a coloured mark per coverage level, a circle for a function, a
// square for a module, a diamond for the application; a cross for a statement not run.
const QIcon& Image(int index) {
    // Built on the first call, since a QPixmap needs the application object to exist; later calls
    // only index the vector.
    static std::vector<QIcon> images = [] {
        const QColor levels[] = {QColor(0, 160, 0), QColor(120, 190, 0), QColor(230, 200, 0), QColor(240, 130, 0),
                                 QColor(210, 0, 0)};
        std::vector<QIcon> made(17);
        for (int i = 1; i < 17; ++i) {
            QPixmap pixmap(13, 13);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            if (i == kImageStatement) {
                painter.setPen(QPen(levels[4], 2));
                painter.drawLine(3, 3, 10, 10);
                painter.drawLine(10, 3, 3, 10);
            } else {
                // Undoes the bases ImageIndex adds: index 9 is a module at level 2, yellow, and 16
                // the application at level 4, red.
                const int level = i < 6 ? i - 1 : i < 12 ? i - 7 : i - 12;
                painter.setPen(Qt::black);
                painter.setBrush(levels[level]);
                if (i < 6) {
                    painter.drawEllipse(1, 1, 10, 10);
                } else if (i < 12) {
                    painter.drawRect(1, 1, 10, 10);
                } else {
                    const QPointF diamond[] = {{6.5, 0.5}, {12.5, 6.5}, {6.5, 12.5}, {0.5, 6.5}};
                    painter.drawPolygon(diamond, 4);
                }
            }
            made[i] = QIcon(pixmap);
        }
        return made;
    }();
    return images[index];
}

// The image of a node of that kind at the coverage level of the fraction.
int ImageIndex(int kind, std::uint32_t executed, std::uint32_t total, float fraction) {
    int level;
    // The ends are decided by the counts, not the fraction, so only a full or untouched record
    // gets the green of level 0 or the red of level 4; 0 of 0 counts as full. With 3 of 4 run the
    // fraction is 0.75, level 1, and a module gets image 7 + 1 = 8.
    if (executed == total)
        level = 0;
    else if (executed == 0)
        level = 4;
    else if (fraction >= 0.75f)
        level = 1;
    else if (fraction >= 0.5f)
        level = 2;
    else
        level = 3;
    const int base = kind == CpCoverageRecord::kFunction ? 1 : kind == CpCoverageRecord::kModule ? 7 : 12;
    return base + level;
}

bool IsPlaceholder(const QTreeWidgetItem* item) { return item && !CpCovermapView::NodeOf(item); }

QIcon BarIcon(std::uint32_t id) {
    // The bar's buttons: small glyphs in place of the resource icons.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    switch (id) {
    case CpCovermapView::kCollect:
        painter.setBrush(QColor(0, 160, 0));
        painter.drawEllipse(3, 3, 10, 10);
        break;
    case CpCovermapView::kClear:
        painter.drawLine(3, 3, 13, 13);
        painter.drawLine(13, 3, 3, 13);
        break;
    case CpCovermapView::kReload: painter.drawArc(3, 3, 10, 10, 30 * 16, 300 * 16); break;
    case CpCovermapView::kAutoreload:
        painter.drawArc(3, 3, 10, 10, 30 * 16, 300 * 16);
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "A");
        break;
    case CpCovermapView::kSaveSession:
        painter.drawRect(3, 3, 10, 10);
        painter.drawLine(5, 3, 5, 7);
        break;
    default:
        painter.drawRect(3, 5, 10, 8);
        painter.drawLine(3, 5, 6, 2);
        break;
    }
    return QIcon(pixmap);
}

}  // namespace

CpCovermapView* CpCovermapView::Current() { return current; }

CpCovermapView* CpCovermapView::Create(QWidget* bar, QWidget* parent) {
    // Without a metadata id there is nothing to show, so no view is made and the caller must drop
    // the pane it prepared.
    if (!CpCovermapData::Instance().Attach()) {
        DkLogWarning(kCpNoCoverageSupport);
        return nullptr;
    }
    return new CpCovermapView(bar, parent);
}

CpCovermapView::CpCovermapView(QWidget* bar, QWidget* parent) : QTreeWidget(parent), data_(CpCovermapData::Instance()) {
    setObjectName("CovermapTree");
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setIndentation(16);
    setIconSize(QSize(13, 13));
    if (QFont* font = IfFontDb::GetFont("DefaultProportional")) setFont(*font);
    // driver_ and sessionButtons_ must be set before the bar is used: MakeBar hides buttons by the
    // one, and the editor marks' checked state is read through the other.
    driver_ = std::make_unique<CpSourceDriver>();
    const std::uint32_t id = DkKernel::FindMetaData(kCoverageName);
    sessionButtons_ = id != 0 && DkKernel::HasMetaData(id);
    MakeBar(bar);
    current = this;
    SetTitle(false);
    // PopulateItem acts only on expanded rows, so it runs from this signal, after the row has
    // opened; the new rows have no text until the second call writes it.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        PopulateItem(item);
        UpdateVisibleItems();
    });
    // The commands' states follow the target, as the framework's idle update would have them.
    connect(&commandStates_, &QTimer::timeout, this, [this] { UpdateBarButtons(); });
    commandStates_.start(250);
    // The model cannot be loaded before there is an application, so the view starts empty and
    // looks every 100 ms; the timer is stopped before loading so that the load runs once.
    if (CpIsApplicationLoaded()) {
        InitialLoad();
    } else {
        connect(&poll_, &QTimer::timeout, this, [this] {
            if (!CpIsApplicationLoaded()) return;
            poll_.stop();
            InitialLoad();
        });
        poll_.start(100);
    }
}

CpCovermapView::~CpCovermapView() {
    if (current == this) current = nullptr;
    clear();
}

// Null for a null item, for an item of another class and for a placeholder alike, so callers need
// only one test.
const CpTreeNode* CpCovermapView::NodeOf(const QTreeWidgetItem* item) {
    const auto* tree = dynamic_cast<const CpTreeItem*>(item);
    return tree ? tree->Node() : nullptr;
}

void CpCovermapView::MakeBar(QWidget* bar) {
    if (!bar) return;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    struct Button {
        std::uint32_t id;
        const char* tip;
        bool checkable;
    };
    const Button buttons[] = {
        {kCollect, "Collect code coverage", true},      {kClear, "Clear code coverage", false},
        {kReload, "Reload code coverage", false},       {kAutoreload, "Reload when execution stops", true},
        {kSaveSession, "Save coverage session", false}, {kLoadSession, "Load coverage session", false},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton(bar);
        // The object name carries the command id; UpdateBarButtons reads it back with toUInt to
        // find the button's state.
        button->setObjectName(QString::number(b.id));
        button->setIcon(BarIcon(b.id));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(b.tip);
        button->setCheckable(b.checkable);
        button->setAutoRaise(true);
        const std::uint32_t id = b.id;
        connect(button, &QToolButton::clicked, this, [this, id] { OnCommand(id); });
        if ((id == kSaveSession || id == kLoadSession) && !sessionButtons_) button->hide();
        layout->addWidget(button);
    }
    layout->addStretch(1);
    bar_ = bar;
}

// The order matters: the counts need the loaded statements, the tree needs the counts to leave out
// statements that have run, and the flag comes last so that context changes and resizes are
// ignored until the whole is in place.
void CpCovermapView::InitialLoad() {
    data_.Load();
    data_.UpdateExecuted();
    RebuildTree();
    UpdateVisibleItems();
    driver_->RefreshFunctionLists();
    driver_->AttachToOpenViews();
    UpdateBarButtons();
    initialLoadDone_ = true;
}

// Reloading, clearing and switching collection need the driver's id and a stopped target; auto
// reload and editor marks can be set while it runs.
bool CpCovermapView::IsCommandEnabled(std::uint32_t id) const {
    const bool attached = data_.MetaDataId() != 0;
    const bool executing = DkIsTargetExecuting();
    switch (id) {
    case kReload:
    case kClear:
    case kCollect: return attached && !executing;
    case kAutoreload:
    case kEditorMarks: return attached;
    default: return true;
    }
}

bool CpCovermapView::IsCommandChecked(std::uint32_t id) const {
    switch (id) {
    case kAutoreload: return autoreload_;
    case kEditorMarks: return driver_->EditorMarks();
    case kCollect: return data_.IsEnabled();
    default: return false;
    }
}

void CpCovermapView::UpdateBarButtons() {
    if (!bar_) return;
    const bool attached = data_.MetaDataId() != 0;
    for (QToolButton* button : bar_->findChildren<QToolButton*>()) {
        const auto id = button->objectName().toUInt();
        button->setEnabled(attached && IsCommandEnabled(id));
        // setChecked does not emit clicked, so bringing the button in line with the real state
        // runs no command.
        if (button->isCheckable()) button->setChecked(attached && IsCommandChecked(id));
    }
}

void CpCovermapView::OnCommand(std::uint32_t id) {
    // The states shown can lag behind the target by a timer tick, so the command is checked again
    // here; a checkable button has already flipped itself on the click and is set back.
    if (!IsCommandEnabled(id)) {
        UpdateBarButtons();
        return;
    }
    switch (id) {
    case kReload: Reload(); break;
    case kAutoreload:
        autoreload_ = !autoreload_;
        if (autoreload_ && !DkIsTargetExecuting()) Reload();
        break;
    case kClear:
        // The refresh follows even a refused clear: it drops the model's counts and reads the
        // driver's marks again if collection is on.
        if (!data_.Clear()) DkLogWarning(kCpClearRefused);
        FullRefresh();
        break;
    case kEditorMarks:
        driver_->ToggleEditorMarks();
        setFocus();
        break;
    case kCollect:
        if (data_.SetEnabled(!data_.IsEnabled())) {
            data_.UpdateExecuted();
            DkFlushNotifications();
        }
        break;
    case kSaveSession:
    case kLoadSession: {
        const std::uint32_t meta = DkKernel::FindMetaData(kCoverageName);
        if (meta == 0 || !DkKernel::HasMetaData(meta)) break;
        // The driver asks for the file itself.
        if (id == kSaveSession)
            DkKernel::SaveMetaData(meta, nullptr);
        else if (DkKernel::LoadMetaData(meta, nullptr) == 0)
            DkFlushNotifications();
        break;
    }
    case kSave:
    case kSaveAs: SaveReport(); break;
    default: break;
    }
    UpdateBarButtons();
}

void CpCovermapView::OnNotify(int code) {
    // A refresh only leaves a note; the work is done at the next context change or reload. With
    // auto reload on, kRefresh followed by two kContextChanged gives one FullRefresh and then one
    // IncrementalUpdate, because FullRefresh takes the note back.
    if (code == CpNotifyCodes::kRefresh) {
        fullRefreshPending_ = true;
        return;
    }
    if (code != CpNotifyCodes::kContextChanged || !initialLoadDone_) return;
    // The pending note is kept here, so the user's later Reload still does the full refresh.
    if (!autoreload_) {
        SetTitle(true);
        return;
    }
    if (fullRefreshPending_)
        FullRefresh();
    else
        IncrementalUpdate();
    SetTitle(false);
}

void CpCovermapView::HandleEvent(const IfFontDbEvent& event) {
    if (event.Type() != IfFontDbEvent::Changed) return;
    if (QFont* font = IfFontDb::GetFont("DefaultProportional")) setFont(*font);
}

void CpCovermapView::SetTitle(bool stale) {
    title_ = kCpWindowTitle;
    if (stale) title_ += " *";
    IfDesktop::Instance().SetWindowTitle(kWindowName, title_);
}

void CpCovermapView::IncrementalUpdate() {
    data_.UpdateExecuted();
    RebuildTree();
    UpdateVisibleItems();
}

void CpCovermapView::Reload() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (fullRefreshPending_) {
        // FullRefresh sets its own wait cursor and focus; Qt stacks override cursors, so each one
        // set needs its own restore.
        QApplication::restoreOverrideCursor();
        FullRefresh();
    } else {
        IncrementalUpdate();
        QApplication::restoreOverrideCursor();
        setFocus();
    }
    SetTitle(false);
}

// Positions that do not apply to the kind are passed as 0. The row starts without text or icon,
// which UpdateItemText fills in once the row is in view; the tree owns the item, and the item its
// node.
QTreeWidgetItem* CpCovermapView::InsertItem(QTreeWidgetItem* parent, int kind, const std::string& name, size_t module,
                                            size_t function, size_t statement) {
    auto node = std::make_unique<CpTreeNode>();
    node->kind = kind;
    node->name = name;
    node->module = module;
    node->function = function;
    node->statement = statement;
    auto* item = new CpTreeItem(std::move(node));
    item->setIcon(0, QIcon());
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    // A placeholder child offers to expand the node before its children exist.
    if (kind != CpCoverageRecord::kStatement) item->addChild(new CpTreeItem(nullptr));
    return item;
}

void CpCovermapView::PopulateItem(QTreeWidgetItem* item) {
    if (!item || !item->isExpanded()) return;
    if (!NodeOf(item)) {
        RebuildTree();
        if (!NodeOf(item)) return;
    }
    const CpTreeNode& node = *NodeOf(item);
    auto dropPlaceholder = [item] {
        // All children go, not just the first: after ClearTreeSteppoints a blank first child can
        // be followed by old statement rows.
        if (!IsPlaceholder(item->child(0))) return false;
        while (item->childCount() > 0) delete item->takeChild(0);
        return true;
    };
    switch (node.kind) {
    case CpCoverageRecord::kRoot:
        dropPlaceholder();
        if (item->childCount() == 0)
            for (size_t m = 0; m < data_.ModuleCount(); ++m)
                InsertItem(item, CpCoverageRecord::kModule, data_.GetModule(m).name, m, 0, 0);
        for (int i = 0; i < item->childCount(); ++i) PopulateItem(item->child(i));
        break;
    case CpCoverageRecord::kModule:
        if (dropPlaceholder()) {
            const CpModuleRecord& module = data_.GetModule(node.module);
            for (size_t f = 0; f < module.functions.size(); ++f)
                InsertItem(item, CpCoverageRecord::kFunction, module.functions[f].name, node.module, f, 0);
        }
        for (int i = 0; i < item->childCount(); ++i) PopulateItem(item->child(i));
        break;
    case CpCoverageRecord::kFunction: {
        const CpFunctionRecord& function = data_.GetModule(node.module).functions[node.function];
        // Only statements that have not run get a row. On later calls rows are removed but not
        // added, which is enough while counts only grow; after a clear, the placeholder brings the
        // function back through the first branch.
        if (dropPlaceholder()) {
            for (size_t s = 0; s < function.statements.size(); ++s)
                if (function.statements[s].executed == 0)
                    InsertItem(item, CpCoverageRecord::kStatement, function.statements[s].name, node.module,
                               node.function, s);
        } else {
            // Goes from the end, so a removal shifts only rows already looked at: taking row 1 of
            // 0, 1, 2 moves row 2 down after it was checked.
            for (int i = item->childCount() - 1; i >= 0; --i) {
                const CpTreeNode* child = NodeOf(item->child(i));
                if (child && function.statements[child->statement].executed != 0) delete item->takeChild(i);
            }
        }
        break;
    }
    default: break;
    }
}

void CpCovermapView::RebuildTree() {
    // Keeps UpdateVisibleItems from walking or deleting rows when an insertion or removal makes
    // the tree scroll.
    rebuilding_ = true;
    if (topLevelItemCount() == 0) InsertItem(nullptr, CpCoverageRecord::kRoot, data_.name, 0, 0, 0);
    PopulateItem(topLevelItem(0));
    rebuilding_ = false;
}

// Resolves the positions anew on each use and answers null when one is past the end of the model,
// so rows need not hold pointers into it.
const CpCoverageRecord* CpCovermapView::RecordOf(const CpTreeNode& node) const {
    switch (node.kind) {
    case CpCoverageRecord::kRoot: return &data_;
    case CpCoverageRecord::kModule: return node.module < data_.ModuleCount() ? &data_.GetModule(node.module) : nullptr;
    case CpCoverageRecord::kFunction: {
        if (node.module >= data_.ModuleCount()) return nullptr;
        const auto& functions = data_.GetModule(node.module).functions;
        return node.function < functions.size() ? &functions[node.function] : nullptr;
    }
    default: {
        if (node.module >= data_.ModuleCount()) return nullptr;
        const auto& functions = data_.GetModule(node.module).functions;
        if (node.function >= functions.size()) return nullptr;
        const auto& statements = functions[node.function].statements;
        return node.statement < statements.size() ? &statements[node.statement] : nullptr;
    }
    }
}

// False means the row is a statement that has since run and must be deleted by the caller, which
// has to continue its walk from another row; a row without a record is kept as it is.
bool CpCovermapView::UpdateItemText(QTreeWidgetItem* item) {
    const CpTreeNode* node = NodeOf(item);
    const CpCoverageRecord* record = node ? RecordOf(*node) : nullptr;
    if (!record) return true;
    if (node->kind == CpCoverageRecord::kStatement) {
        if (record->executed != 0) return false;
        const QString text = QString::fromStdString(record->name);
        if (item->text(0) != text) {
            item->setText(0, text);
            item->setIcon(0, Image(kImageStatement));
        }
        return true;
    }
    float fraction = 0;
    if (record->executed == record->total) {
        fraction = 1;
        // Nothing is left to list under a function that has fully run, so the placeholder that
        // offers to expand it goes.
        if (node->kind == CpCoverageRecord::kFunction && IsPlaceholder(item->child(0))) delete item->takeChild(0);
    } else if (record->executed > 0) {
        fraction = static_cast<float>(record->executed) / static_cast<float>(record->total);
        // Same limits as the report: 1 of 30000 shows 0.01%, not 0.00%, and 29999 of 30000 shows
        // 99.99%, not 100.00%.
        fraction = fraction < 0.0001f ? 0.0001f : fraction > 0.9999f ? 0.9999f : fraction;
    }
    char text[1024];
    std::snprintf(text, sizeof text, "%s %.2f%%", node->name.c_str(), fraction * 100);
    if (item->text(0) != QString::fromUtf8(text)) {
        item->setText(0, QString::fromUtf8(text));
        item->setIcon(0, Image(ImageIndex(node->kind, record->executed, record->total, fraction)));
    }
    return true;
}

void CpCovermapView::UpdateVisibleItems() {
    if (rebuilding_ || topLevelItemCount() == 0) return;
    QTreeWidgetItem* item = itemAt(0, 0);
    if (!item) item = topLevelItem(0);
    // sizeHintForRow can give -1, so a floor of 1 keeps the division valid. A viewport of 200 with
    // rows of 18 gives 11 + 1 = 12, and the loop takes up to 13 rows, which covers partly shown
    // ones at both edges.
    const int rowHeight = std::max(1, sizeHintForRow(0));
    const int visible = viewport()->height() / rowHeight + 1;
    int updated = 0;
    while (item && NodeOf(item) && updated <= visible) {
        QTreeWidgetItem* previous = itemAbove(item);
        ++updated;
        if (!UpdateItemText(item)) {
            // An executed statement leaves the tree; the walk goes on after the row above it.
            QTreeWidgetItem* parent = item->parent();
            if (parent)
                delete parent->takeChild(parent->indexOfChild(item));
            else
                delete item;
            item = previous ? itemBelow(previous) : topLevelItem(0);
            continue;
        }
        item = itemBelow(item);
    }
}

int CpCovermapView::WalkChildren(QTreeWidgetItem* parent, const std::function<int(QTreeWidgetItem*)>& action) {
    for (int i = 0; i < parent->childCount();) {
        QTreeWidgetItem* item = parent->child(i);
        // The next sibling is taken first: the action may delete the item.
        QTreeWidgetItem* next = i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
        // Children come before their parent, and a level cut short by kSkipSiblings still lets the
        // parent be visited.
        const int below = item->childCount() > 0 ? WalkChildren(item, action) : kGoOn;
        if (below == kStop) return kStop;
        const int answer = action(item);
        if (answer == kStop) return kStop;
        if (answer == kSkipSiblings) return kGoOn;
        if (!next) break;
        // Looked up again because a deletion moves the siblings: next is at i if the item went, at
        // i + 1 if it stayed.
        i = parent->indexOfChild(next);
        if (i < 0) break;
    }
    return kGoOn;
}

// The root comes last, and is not visited at all when it has no children.
int CpCovermapView::ForEachNode(const std::function<int(QTreeWidgetItem*)>& action) {
    QTreeWidgetItem* root = topLevelItem(0);
    if (!root || root->childCount() == 0) return kGoOn;
    if (WalkChildren(root, action) == kStop) return kStop;
    return action(root);
}

int CpCovermapView::ClearTreeSteppoints(QTreeWidgetItem* item) {
    const CpTreeNode* node = NodeOf(item);
    if (!node) return kGoOn;
    // One statement is enough: the parent function, visited next, deals with its children as a
    // group.
    if (node->kind == CpCoverageRecord::kStatement) return kSkipSiblings;
    if (node->kind != CpCoverageRecord::kFunction) return kGoOn;
    // The function is populated anew the next time: its first child becomes the placeholder.
    if (item->childCount() == 0) {
        item->addChild(new CpTreeItem(nullptr));
    } else if (auto* first = dynamic_cast<CpTreeItem*>(item->child(0))) {
        // The rows are left for PopulateItem to delete; the function's own row stays, and with it
        // its expanded state.
        first->Forget();
        first->setText(0, QString());
        first->setIcon(0, QIcon());
    }
    return kGoOn;
}

void CpCovermapView::FullRefresh() {
    // UpdateExecuted skips what is already counted, so erased marks are noticed only after the
    // counts are dropped.
    data_.ClearExecuted();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<CpTreeNode> remembered;
    // Copied by value, since the node can be destroyed when its row is forgotten or deleted below.
    if (const CpTreeNode* node = NodeOf(currentItem())) remembered = *node;
    ForEachNode([this](QTreeWidgetItem* item) { return ClearTreeSteppoints(item); });
    data_.UpdateExecuted();
    RebuildTree();
    driver_->RefreshFunctionLists();
    // Module and function rows survive the refresh, so only a selected statement has to be found
    // again, by its positions.
    if (remembered && remembered->kind == CpCoverageRecord::kStatement) {
        ForEachNode([this, &remembered](QTreeWidgetItem* item) {
            const CpTreeNode* node = NodeOf(item);
            if (!node) return int{kGoOn};
            // Children are visited first, so the walk learns at the first function that it is in
            // the wrong module, and then leaves the rest of that module.
            if (node->kind == CpCoverageRecord::kFunction && node->module != remembered->module)
                return int{kSkipSiblings};
            if (node->kind != CpCoverageRecord::kStatement) return int{kGoOn};
            if (node->module != remembered->module || node->function != remembered->function) return int{kSkipSiblings};
            if (node->statement != remembered->statement) return int{kGoOn};
            setCurrentItem(item);
            return int{kStop};
        });
    }
    if (currentItem()) scrollToItem(currentItem());
    UpdateVisibleItems();
    QApplication::restoreOverrideCursor();
    setFocus();
    fullRefreshPending_ = false;
}

// False tells the caller that the row has no source to open, so a double click falls back to Qt's
// own handling. A function opens at its first counted statement, index 0.
bool CpCovermapView::GoToSource() {
    const CpTreeNode* node = NodeOf(currentItem());
    if (!node || (node->kind != CpCoverageRecord::kFunction && node->kind != CpCoverageRecord::kStatement))
        return false;
    if (node->module >= data_.ModuleCount()) return false;
    const auto& functions = data_.GetModule(node->module).functions;
    if (node->function >= functions.size()) return false;
    const auto& statements = functions[node->function].statements;
    const size_t index = node->kind == CpCoverageRecord::kFunction ? 0 : node->statement;
    if (index >= statements.size()) return false;
    driver_->GoToSource(statements[index].start.GetFile(), statements[index].start);
    return true;
}

bool CpCovermapView::SaveReportTo(const std::string& path) {
    std::string error;
    if (CpWriteCovermapReport(data_, path, error)) return true;
    IfShowPrompt({.text = error, .caption = kCpWindowTitle, .icon = platform::Reporter::Icon::Warning});
    return false;
}

void CpCovermapView::SaveReport() {
    // Hide read-only, overwrite prompt, path must exist, no read-only return.
    constexpr unsigned kFlags = 0x4 | 0x2 | 0x800 | 0x8000;
    IfFileDialog dialog(false, "txt", "covermap.txt", kFlags, kCpReportFilter, this);
    dialog.setWindowTitle(kCpSaveReportTitle);
    if (dialog.DoModal() != 1 || dialog.Selection().isEmpty()) return;
    SaveReportTo(dialog.Selection().front().toStdString());
}

bool CpCovermapView::SaveState(IfContentStorage& storage) const {
    storage.Save(kStorageLevel, "Autoreload", autoreload_);
    return true;
}

bool CpCovermapView::LoadState(IfContentStorage& storage) {
    storage.Restore("Autoreload", autoreload_, false);
    UpdateBarButtons();
    return true;
}

void CpCovermapView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F1: IfHelpLauncher::Instance().ContextHelpLookup("DG_WND_COVERMAP"); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: GoToSource(); return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The base class moves first; rows it brings into view have no text until
        // UpdateVisibleItems writes it.
        QTreeWidget::keyPressEvent(event);
        UpdateVisibleItems();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        QTreeWidget::keyPressEvent(event);
        PopulateItem(currentItem());
        UpdateVisibleItems();
        return;
    default: QTreeWidget::keyPressEvent(event);
    }
}

void CpCovermapView::mousePressEvent(QMouseEvent* event) {
    QTreeWidget::mousePressEvent(event);
    if (QTreeWidgetItem* item = itemAt(event->pos())) {
        PopulateItem(item);
        UpdateVisibleItems();
    }
}

void CpCovermapView::mouseDoubleClickEvent(QMouseEvent* event) {
    // GoToSource works on the current row, so the clicked one is made current first.
    if (QTreeWidgetItem* item = itemAt(event->pos())) setCurrentItem(item);
    if (!GoToSource()) QTreeWidget::mouseDoubleClickEvent(event);
}

void CpCovermapView::scrollContentsBy(int dx, int dy) {
    QTreeWidget::scrollContentsBy(dx, dy);
    // Wheel and scroll bar come through here too, so rows entering the view get their texts.
    UpdateVisibleItems();
}

void CpCovermapView::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    if (initialLoadDone_) UpdateVisibleItems();
}

void CpCovermapView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    struct Entry {
        std::uint32_t id;
        const char* text;
    };
    const Entry entries[] = {{kReload, "&Reload"},   {kAutoreload, "&Auto Reload"},   {kClear, "&Clear"},
                             {kCollect, "C&ollect"}, {kEditorMarks, "&Editor Marks"}, {kSave, "&Save Report..."}};
    for (const Entry& entry : entries) {
        QAction* action = menu.addAction(entry.text);
        // The states are fixed when the menu is built; OnCommand checks again, as the target may
        // start while the menu is open.
        action->setEnabled(IsCommandEnabled(entry.id));
        if (entry.id == kAutoreload || entry.id == kCollect || entry.id == kEditorMarks) {
            action->setCheckable(true);
            action->setChecked(IsCommandChecked(entry.id));
        }
        const std::uint32_t id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    // A menu opened from the keyboard has no pointer position to go by, so it appears at the
    // widget's top left corner.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0)) : event->globalPos();
    menu.exec(at);
}
