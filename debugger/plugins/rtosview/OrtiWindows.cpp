/*
 * Builds the plug-in's windows: lists with one row per task or object, a tree of the whole model,
 * and the factories that create them. Each Refresh deletes all rows and fills them again from the
 * current model and the plug-in, and between refreshes the windows keep type names and cell
 * numbers, not pointers into the model. The list windows share radix, grid, pending autosize and
 * framed cell in their base class. Menu entries go through OnCommand, which in a list changes that
 * state and requests a refresh, so a new radix shows only when Refresh runs.
 */
#include "debugger/plugins/rtosview/OrtiWindows.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "common/shellkit/IfContentStorage.h"
#include "debugger/gui/windows/DpWindowFactory.h"
#include "debugger/plugins/rtosview/OrtiDialogs.h"
#include "debugger/plugins/rtosview/OrtiEvaluate.h"
#include "debugger/plugins/rtosview/OrtiModel.h"
#include "debugger/plugins/rtosview/OrtiSettings.h"
#include "debugger/plugins/rtosview/OrtiTexts.h"
#include "ide/framework/gui/IfHelpLauncher.h"

// ---- the list windows -------------------------------------------------------------------------

OrtiListWindow::OrtiListWindow(std::string key, QWidget* parent)
    : DpListWindow(parent), DpProbixWindowMixin(static_cast<DpGUIWindow&>(*this)), key_(std::move(key)) {
    // The key is also the start of the names under which radix and grid are stored, so a changed
    // key no longer finds the settings saved before.
    setObjectName(QString::fromStdString(key_));
}

// The names are the ones OrtiRadixFromName takes; 4 and anything out of range count as
// hexadecimal.
const char* OrtiListWindow::RadixName() const {
    switch (radix_) {
    case 1: return "kBin";
    case 2: return "kOct";
    case 3: return "kDec";
    default: return "kHex";
    }
}

// The four radix ids are consecutive, so a subtraction gives the radix: kDecimal is 55820 - 55818
// + 1 = 3. Autosizing is only marked here, because the widths have to be measured on the rows the
// next refresh fills in. An id not handled here, kProperties among them, changes nothing and
// requests no refresh.
void OrtiListWindow::OnCommand(std::uint32_t id) {
    if (id == kAutosize)
        autosizePending_ = true;
    else if (id == kGrid)
        grid_ = !grid_;
    else if (id >= kBinary && id <= kHexadecimal)
        radix_ = static_cast<int>(id - kBinary) + 1;
    else
        return;
    SetRefreshPending();
}

void OrtiListWindow::AutosizeColumns() {
    const QFontMetrics metrics(font());
    for (int c = 0; c < GetColumnCount(); ++c) {
        const QString header = model()->headerData(c, Qt::Horizontal).toString();
        // A header 40 pixels wide asks for 50 and a cell text of 60 for 73, so that column gets
        // 73. A column with only a blank header ends at the minimum of 22.
        int width = metrics.horizontalAdvance(header) + 10;
        for (int r = 0; r < GetRowCount(); ++r) {
            std::string text;
            if (GetCellText(r, c, text))
                width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(text)) + 5 + 8);
        }
        SetColumnWidth(c, std::max(width, 22));
    }
}

// The request survives a refresh without values: both Refresh methods return before this call when
// they show only "Not Available", so the first real rows decide the widths.
void OrtiListWindow::AutosizeWhenPending(bool values) {
    if (!autosizePending_ || !values) return;
    AutosizeColumns();
    autosizePending_ = false;
}

void OrtiListWindow::paintEvent(QPaintEvent* event) {
    // The base paints first, since cells painted later would cover the grid and the frame.
    DpListWindow::paintEvent(event);
    if (!grid_ && !framed_) return;
    QPainter painter(viewport());
    if (grid_) {
        painter.setPen(palette().color(QPalette::Mid));
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, so each cell is shrunk by one to keep its lines inside.
        for (int r = 0; r < GetRowCount(); ++r)
            for (int c = 0; c < GetColumnCount(); ++c)
                painter.drawRect(visualRect(model()->index(r, c)).adjusted(0, 0, -1, -1));
    }
    if (framed_) {
        // A pen of two pixels straddles the outline, hence the inset of one on each side.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(visualRect(model()->index(cell_.first, cell_.second)).adjusted(1, 1, -1, -1));
    }
}

bool OrtiListWindow::SaveState(IfContentStorage& storage) {
    storage.Save(3, (key_ + "_DISP").c_str(), radix_);
    storage.Save(3, (key_ + "_GRID").c_str(), grid_);
    return DpListWindow::SaveState(storage);
}

bool OrtiListWindow::LoadState(IfContentStorage& storage) {
    int radix = 4;
    storage.Restore((key_ + "_DISP").c_str(), radix, 4);
    // A stored number outside 1 to 4, such as 0 or 7, becomes hexadecimal, so that one radix entry
    // of the menu is always the checked one.
    radix_ = radix >= 1 && radix <= 4 ? radix : 4;
    storage.Restore((key_ + "_GRID").c_str(), grid_, false);
    SetRefreshPending();
    return DpListWindow::LoadState(storage);
}

void OrtiListWindow::ShowProperties(int row, int column) {
    // The check also protects the casts below: column 0 of the task list would give -1 and wrap to
    // a huge index.
    if (!HasProperties(row, column)) return;
    // The task list's first column is the marker: its attributes start one further on.
    const size_t attribute = TypeKey() == "TASK" ? static_cast<size_t>(column - 1) : static_cast<size_t>(column);
    // Column 2 of the task list and column 1 of another list both give 1, the first attribute. The
    // name column gives 0, for which only the type and object texts are filled in.
    OrtiDlgProperties dialog(OrtiCollectCellProperties(TypeKey(), static_cast<size_t>(row), attribute), this);
    cell_ = {row, column};
    framed_ = true;
    viewport()->update();
    // The call blocks until the dialog closes but handles events meanwhile, so the frame requested
    // above is painted while the dialog is open.
    dialog.exec();
    framed_ = false;
    viewport()->update();
    SetRefreshPending();
}

// With three tasks there are four rows: rows 0 to 2 offer properties, row 3 does not. A lone "Not
// Available" row is also the last one and is ruled out the same way.
bool OrtiTaskListWindow::HasProperties(int row, int column) const {
    return row >= 0 && row + 1 < GetRowCount() && column > 0;
}

bool OrtiListWindow::OnContextMenu(int row, const QPoint& point) {
    QMenu menu(this);
    const char* names[] = {"&Binary", "&Octal", "&Decimal", "&Hexadecimal"};
    for (int i = 0; i < 4; ++i) {
        QAction* action = menu.addAction(names[i]);
        action->setCheckable(true);
        action->setChecked(radix_ == i + 1);
        const std::uint32_t id = kBinary + static_cast<std::uint32_t>(i);
        // The id is captured by value, because the action fires after this pass of the loop has
        // ended.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    menu.addSeparator();
    connect(menu.addAction("&Size Columns"), &QAction::triggered, this, [this] { OnCommand(kAutosize); });
    QAction* grid = menu.addAction("&Grid");
    grid->setCheckable(true);
    grid->setChecked(grid_);
    connect(grid, &QAction::triggered, this, [this] { OnCommand(kGrid); });
    // The point is the viewport's; (-1, -1) from the keyboard, which offers no cell.
    const QModelIndex cell = point == QPoint(-1, -1) ? QModelIndex() : indexAt(point);
    if (cell.isValid() && HasProperties(cell.row(), cell.column())) {
        menu.addSeparator();
        const int r = cell.row(), c = cell.column();
        connect(menu.addAction("&Properties..."), &QAction::triggered, this, [this, r, c] { ShowProperties(r, c); });
    }
    // A request from the keyboard has no position, so its menu opens at the viewport's top left
    // corner.
    menu.exec(viewport()->mapToGlobal(point == QPoint(-1, -1) ? QPoint(0, 0) : point));
    return true;
}

void OrtiListWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup(HelpTopic());
        return;
    }
    DpListWindow::keyPressEvent(event);
}

OrtiTaskListWindow::OrtiTaskListWindow(QWidget* parent) : OrtiListWindow("ORTI-TASK", parent) {}

// Column 0 is for the marker and column 1 for the name. The attributes follow in the order of the
// type's map, and Refresh sets the task's texts by position, so both orders must agree. Without a
// model or a TASK type only the marker, the name and the closing blank column are made.
void OrtiTaskListWindow::InitColumns() {
    InsertColumn(" ", 20, kLeft);
    InsertColumn("Name    ", 80, kLeft);
    if (const OrtiModel* model = OrtiCurrentModel())
        if (const OrtiTypeDecl* type = model->implementation.Find("TASK"))
            for (const auto& [name, declaration] : type->attributes) {
                // The width is a first estimate of seven pixels a character, 66 for PRIORITY,
                // which lasts until AutosizeColumns measures the real texts.
                const std::string header = declaration->description.empty() ? name : declaration->description;
                InsertColumn(header, 7 * static_cast<int>(header.size()) + 10, kLeft);
            }
    InsertColumn(" ", 20, kLeft);
}

QPixmap OrtiTaskListWindow::LoadBitmap(std::uint32_t id) const {
    if (id != kRunningImage) return QPixmap();
    // The running task's arrow.
    QPixmap pixmap(12, 12);
    // A new pixmap's content is undefined, so it has to be cleared before the arrow is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 160, 0));
    painter.setPen(Qt::NoPen);
    const QPointF arrow[] = {{2, 1}, {11, 6}, {2, 11}};
    painter.drawPolygon(arrow, 3);
    return pixmap;
}

void OrtiTaskListWindow::Refresh() {
    DeleteAllItems();
    OrtiPlugin* plugin = OrtiPlugin::Instance();
    std::vector<DpRtosPlugin::Task*> tasks;
    // The order of the tests matters: GetTasks is asked only of a plug-in that exists and is
    // ready.
    if (!plugin || !plugin->IsReady() || !plugin->GetTasks(tasks)) {
        const int row = InsertItem("", kAppend);
        SetCellText(row, 1, kOrtiListNotAvailable);
        return;
    }
    bool marked = false;
    for (const DpRtosPlugin::Task* task : tasks) {
        // The radix name goes in as the vector's only element; the texts found there after the
        // call fill the row from column 1 on, as column 0 belongs to the marker.
        std::vector<std::string> texts{RadixName()};
        task->GetRowTexts(texts);
        const bool running = plugin->IsRunningTask(task->GetName());
        const int row = running ? InsertBitmapItem(kRunningImage, 0xffffff, kAppend) : InsertItem("", kAppend);
        marked |= running;
        for (size_t c = 0; c < texts.size(); ++c) SetCellText(row, static_cast<int>(c) + 1, texts[c]);
    }
    // The arrow falls to the closing row when no task in the list was the running one, so a filled
    // list never lacks it.
    const int last = marked ? InsertItem("", kAppend) : InsertBitmapItem(kRunningImage, 0xffffff, kAppend);
    SetCellText(last, 1, "NO TASK");
    AutosizeWhenPending(true);
}

// The base is initialized before the member, so the key is built while the type's name has not
// been moved away yet.
OrtiGenericListWindow::OrtiGenericListWindow(std::string type, QWidget* parent)
    : OrtiListWindow("ORTI-" + type, parent), type_(std::move(type)) {}

void OrtiGenericListWindow::Refresh() {
    const OrtiModel* model = OrtiCurrentModel();
    const OrtiTypeDecl* type = model ? model->implementation.Find(type_) : nullptr;
    // The columns need the type's declaration, so they are made at the first refresh that finds
    // it; columns_ keeps later refreshes from adding them again.
    if (!columns_ && type) {
        InsertColumn("Name    ", 80, kLeft);
        for (const auto& [name, declaration] : type->attributes) {
            const std::string header = declaration->description.empty() ? name : declaration->description;
            InsertColumn(header, 7 * static_cast<int>(header.size()) + 10, kLeft);
        }
        columns_ = true;
    }
    DeleteAllItems();
    OrtiPlugin* plugin = OrtiPlugin::Instance();
    if (!plugin || !plugin->IsReady() || !type) {
        InsertItem(kOrtiListNotAvailable, kAppend);
        return;
    }
    const int radix = OrtiRadixFromName(RadixName());
    // The loop has no count to go by: it ends when NthObject returns null for the index after the
    // last object.
    for (size_t i = 0; const OrtiObject* object = model->NthObject(type_, i); ++i) {
        const int row = InsertItem(object->name, kAppend);
        int column = 1;
        // The declared attributes set the columns, not the object's values. With A, B and C
        // declared and only A and C given, B's cell says "Not Available" and C stays in its own
        // column.
        for (const auto& [name, declaration] : type->attributes) {
            const bool given = object->values.count(name) != 0;
            SetCellText(row, column++, given ? OrtiEvaluateAttribute(*object, *declaration, radix) : kOrtiNotAvailable);
        }
    }
    AutosizeWhenPending(true);
}

// ---- the overview -----------------------------------------------------------------------------

namespace {

// TASK with the description Tasks gives TASK "Tasks ", with a blank before the closing quote;
// without a description the name stands alone.
std::string Described(const std::string& name, const std::string& description) {
    return description.empty() ? name : name + " \"" + description + " \"";
}

// The items below are changed too, so a collapsed item opened again shows its children closed.
void SetExpandedBelow(QTreeWidgetItem* item, bool expanded) {
    item->setExpanded(expanded);
    for (int i = 0; i < item->childCount(); ++i) SetExpandedBelow(item->child(i), expanded);
}

}  // namespace

OrtiOverviewTreeWindow::OrtiOverviewTreeWindow(QWidget* parent)
    : DpTreeWindow(parent), DpProbixWindowMixin(static_cast<DpGUIWindow&>(*this)) {
    setObjectName("ORTI-OVERVIEW");
}

void OrtiOverviewTreeWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("HelpTag_Orti_Plugin_OverviewWindow");
        return;
    }
    DpTreeWindow::keyPressEvent(event);
}

void OrtiOverviewTreeWindow::Refresh() {
    DeleteAllItems();
    const OrtiModel* model = OrtiCurrentModel();
    if (!model) return;
    const int version = InsertItem("VERSION");
    // InsertItem returns the new item's number, which another call takes as its parent: the inner
    // call makes the KOIL node, the outer one hangs the version below it.
    InsertItem(model->version.koil, InsertItem("KOIL", version));
    const int semantics = InsertItem("OSSEMANTICS", version);
    InsertItem(model->version.semanticsName, semantics);
    InsertItem(model->version.semanticsVersion, semantics);
    const int implementation = InsertItem("IMPLEMENTATION " + model->implementation.name, InsertItem("DECLARATION"));
    for (const auto& [name, type] : model->implementation.types) {
        const int typeItem = InsertItem(Described(name, type->description), implementation);
        for (const auto& [attributeName, attribute] : type->attributes) {
            const int attributeItem = InsertItem(Described(attributeName, attribute->description), typeItem);
            // A traced enumeration with the C type unsigned char reads TOTRACE ENUM "unsigned
            // char"; a STRING has no C type and ends after the word.
            std::string kind = attribute->trace ? "TOTRACE " : "";
            std::string ctype;
            if (attribute->AsString())
                kind += "STRING";
            else if (const AttributeTypeCtype* c = attribute->AsCtype())
                kind += "CTYPE", ctype = c->ctype;
            else if (const AttributeTypeEnum* e = attribute->AsEnum())
                kind += "ENUM", ctype = e->ctype;
            if (!ctype.empty()) kind += " \"" + ctype + "\"";
            const int kindItem = InsertItem(kind, attributeItem);
            if (const AttributeTypeEnum* e = attribute->AsEnum())
                for (const auto& element : e->elements) {
                    // An element "none" of value 0 reads "none" = 0, and with an alias X it reads
                    // "none" : X = 0.
                    std::string text = "\"" + element->text + "\"";
                    if (!element->alias.empty()) text += " : " + element->alias;
                    InsertItem(text + " = " + element->value, kindItem);
                }
        }
    }
    const int information = InsertItem("INFORMATION");
    int typeNode = -1;
    std::string lastType;
    for (const auto& [key, object] : model->objects) {
        // Each object is compared only with the one before it, so a type gets a single node only
        // while the model keeps its objects next to each other. The test for -1 gives the first
        // object a node whatever its type is.
        if (typeNode == -1 || object->type != lastType) {
            typeNode = InsertItem(object->type, information);
            lastType = object->type;
        }
        const int objectItem = InsertItem(object->name, typeNode);
        for (const auto& [attribute, expression] : object->values)
            InsertItem(attribute + " = " + expression, objectItem);
    }
}

void OrtiOverviewTreeWindow::OnCommand(std::uint32_t id) {
    QTreeWidgetItem* item = currentItem();
    // In Qt the current item need not be selected, so both are asked for.
    if (!item || !item->isSelected()) return;
    if (id == kCopy)
        QApplication::clipboard()->setText(item->text(0));
    else if (id == kExpand || id == kCollapse)
        SetExpandedBelow(item, id == kExpand);
}

bool OrtiOverviewTreeWindow::OnItemContextMenu(int id, const QPoint& point) {
    QTreeWidgetItem* item = ItemOf(id);
    if (!item) return false;
    // OnCommand works on the current item, so without this the menu would act on the item selected
    // earlier instead of the one under the pointer.
    setCurrentItem(item);
    QMenu menu(this);
    const std::pair<const char*, std::uint32_t> commands[] = {
        {"&Copy", kCopy}, {"&Expand All", kExpand}, {"C&ollapse All", kCollapse}};
    for (const auto& [text, command] : commands) {
        // A lambda cannot capture a structured binding before C++20, hence the plain copy.
        const std::uint32_t commandId = command;
        connect(menu.addAction(text), &QAction::triggered, this, [this, commandId] { OnCommand(commandId); });
    }
    menu.exec(point);
    return true;
}

// ---- the factories ----------------------------------------------------------------------------

struct OrtiWindowFactories::Impl {
    std::vector<std::unique_ptr<DpWindowFactoryBase>> factories;
};

OrtiWindowFactories::OrtiWindowFactories(const std::vector<OrtiPlugin::WindowEntry>& entries)
    : impl_(std::make_unique<Impl>()) {
    // The framework's registry of factories is made first, so that it is destroyed after them.
    IfPersistentWndFactory::Find(std::string());
    // The keys are collected before the first factory is made, so each list factory is given the
    // complete set, later entries included. The vector is local: the pointer to it is valid only
    // until this constructor returns.
    std::vector<std::string> lists;
    for (const OrtiPlugin::WindowEntry& entry : entries)
        if (entry.typeKey != "OVERVIEW") lists.push_back(entry.key);
    for (const OrtiPlugin::WindowEntry& entry : entries) {
        const std::string title = "ORTI " + entry.caption;
        if (entry.typeKey == "OVERVIEW") {
            impl_->factories.push_back(std::make_unique<DpWindowFactory<OrtiOverviewTreeWindow>>(
                1, [] { return new OrtiOverviewTreeWindow; }, DpWindowFactoryNoCommand, true, entry.key, title,
                IfPosRight, nullptr));
        } else if (entry.typeKey == "TASK") {
            impl_->factories.push_back(std::make_unique<DpWindowFactory<OrtiTaskListWindow>>(
                1,
                [] {
                    auto* window = new OrtiTaskListWindow;
                    // Called on the finished object, so that virtual calls made from it reach this
                    // class's overrides; from a base constructor they would not.
                    window->OnInitialUpdate();
                    return window;
                },
                DpWindowFactoryNoCommand, true, entry.key, title, IfPosBottom, &lists));
        } else {
            // The factory calls the lambda later, when the loop's entry may be gone, so the lambda
            // holds its own copy of the type.
            const std::string type = entry.typeKey;
            impl_->factories.push_back(std::make_unique<DpWindowFactory<OrtiGenericListWindow>>(
                1,
                [type] {
                    auto* window = new OrtiGenericListWindow(type);
                    window->OnInitialUpdate();
                    return window;
                },
                DpWindowFactoryNoCommand, true, entry.key, title, IfPosBottom, &lists));
        }
    }
}

// Defaulted here because deleting Impl through the unique_ptr needs its full definition, which the
// header does not have.
OrtiWindowFactories::~OrtiWindowFactories() = default;
