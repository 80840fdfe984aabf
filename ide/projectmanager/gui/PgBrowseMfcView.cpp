/*
 * Draws the source browser's row model as a tree inside a flat Qt list and turns mouse, keyboard
 * and menu input into calls on that row model. User actions change the process-wide settings or
 * the row model; the filters are then pushed into PgBrowseState, the rows are rebuilt, and the Qt
 * model is reset to the new row count. That order matters: Qt sees a changed row count only after
 * RefreshRows, so selecting or scrolling to a new row has to come later. Events from the row
 * model, the font database and the project's member list lead back into the same refresh path.
 */
#include "ide/projectmanager/gui/PgBrowseMfcView.h"

#include <algorithm>
#include <set>
#include <strings.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDrag>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfContentStorage.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/projectmanager/gui/PgBrowseDetailsView.h"
#include "ide/projectmanager/gui/PgBrowseFactory.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "platform/Paths.h"

namespace {

// Fields the columns show.
enum Field : int { kFieldKind = 0, kFieldName = 1, kFieldFullName = 2, kFieldFile = 3 };
constexpr int kColumnFields[] = {kFieldKind, kFieldName, kFieldFullName, kFieldFile};

// Filter choices and type-ahead position. typeMode indexes kModes and fileFilter indexes
// kFileCommands, so the order of those tables is part of what these numbers mean. searchStart
// begins at 1 because row 0 is left out of the search.
struct Settings {
    int typeMode = 0;
    int fileFilter = 1;
    int searchLength = 0;
    int searchStart = 1;
};

// One instance per process, built on the first call. Two browse views therefore share their
// filters and also the place where the type-ahead search continues.
Settings& Shared()
{
    static Settings settings;
    return settings;
}

// Ties a menu command to the kinds it lets through and to the window title's ending. The position
// in kModes is the mode number. As an example of the masks, 0xA60 has bits 5, 6, 9 and 11 set and
// so admits kinds 6, 7, 10 and 12; 0x80000A60 admits the same kinds with the owner bit added.
struct Mode {
    uint32_t command;
    unsigned mask;
    unsigned suffix;
};
// Bit k - 1 per entity kind k; the top bit hides definitions that have an owner.
constexpr Mode kModes[] = {
    {PgBrowseMfcView::kCmdTypeAll, 0x7FFFFFFF, 0},
    {PgBrowseMfcView::kCmdTypeFunctions, 0xA60, PgRes::kStrBrowseSuffixFunctions},
    {PgBrowseMfcView::kCmdTypeTypes, 0x101E, PgRes::kStrBrowseSuffixTypes},
    {PgBrowseMfcView::kCmdTypeConstants, 0x480, PgRes::kStrBrowseSuffixConstants},
    {PgBrowseMfcView::kCmdTypeNonMembers, 0x80000A60, PgRes::kStrBrowseSuffixNonMembers},
};
// Indexed by the file filter setting, 0 to 2; OnCmdMsg stores the index of the matching command as
// the setting.
constexpr uint32_t kFileCommands[] = {PgBrowseMfcView::kCmdFilesAll, PgBrowseMfcView::kCmdFilesNoToolChain,
                                      PgBrowseMfcView::kCmdFilesProject};

// Shows the wait cursor while it lives.
class TemporaryCursor {
public:
    // Qt keeps override cursors on a stack, so instances may nest: GoToOwner holds one while
    // ApplyFilters adds and removes its own.
    TemporaryCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TemporaryCursor() { QApplication::restoreOverrideCursor(); }
    TemporaryCursor(const TemporaryCursor&) = delete;
    TemporaryCursor& operator=(const TemporaryCursor&) = delete;
};

std::string Lower(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The kind icons: a letter on a coloured square per row kind.
struct KindIcon {
    const char* letter;
    QRgb colour;
};
// The table is indexed directly by row kind and has 16 entries; a kind outside 0 to 15 takes the
// kPgRowOther icon instead of reading past the end. A new row kind needs its entry at the matching
// position.
KindIcon IconOf(int rowKind)
{
    static const KindIcon icons[] = {
        {"?", 0x808080}, {"C", 0x1f6fb2}, {"E", 0xb26f1f}, {"U", 0x6f1fb2}, {"T", 0x2f8f5f}, {"F", 0xb21f3f},
        {"f", 0x4f7fbf}, {"e", 0xcf8f3f}, {"N", 0x5f5f5f}, {"V", 0x1f8fb2}, {"M", 0x8f6f1f}, {"P", 0x3f3f8f},
        {"F", 0xd24f6f}, {"C", 0x4f9fd2}, {"B", 0x7f7fbf}, {"?", 0x808080},
    };
    return icons[rowKind >= 0 && rowKind < 16 ? rowKind : kPgRowOther];
}

// Draws a minus when expanded and adds the upright stroke for a plus when collapsed. The outline
// of a 10 by 10 rectangle covers 11 by 11 pixels, which is the size ExpanderRect uses for clicks.
void DrawExpander(QPainter& painter, int x, int y, bool expanded, const QColor& colour)
{
    const QRect box(x, y, 10, 10);
    painter.fillRect(box, QApplication::palette().color(QPalette::Base));
    painter.setPen(colour);
    painter.drawRect(box);
    painter.drawLine(x + 2, y + 5, x + 8, y + 5);
    if (!expanded)
        painter.drawLine(x + 5, y + 2, x + 5, y + 8);
}

// The kind icon's size: the row height snapped to 8, 16 or 32.
int IconSize(int height)
{
    // Heights under 8 or from 64 up are used unchanged. Between them the size rounds down to a
    // step: 13 gives 8, 20 gives 16 and 40 gives 32.
    if (height < 8 || height >= 64)
        return height;
    return height < 16 ? 8 : height < 32 ? 16 : 32;
}

// Rows as high as the list's text and one pixel, at least 13.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The width is 0 because the header sections set the column widths; only the height counts
        // here. RowHeight uses the same formula and has to stay in step with it.
        return QSize(0, std::max(13, option.fontMetrics.height() + 1));
    }
};

}  // namespace

// Answers from the count taken at the last Reset, not from the live row model, since Qt must not
// see the number change outside a model reset.
int PgBrowseListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

QVariant PgBrowseListModel::data(const QModelIndex& index, int role) const
{
    // The row model may have shrunk since count_ was taken, so the row is checked against the live
    // count before it is read.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.RowCount())
        return {};
    const PgBrowseItemData data = rows_.GetRowData(index.row());
    // The mask keeps the index inside the four-entry table. With two columns offered, only the
    // kind and the name are asked for in practice.
    switch (kColumnFields[index.column() & 3]) {
    case kFieldKind: return QString::fromStdString(data.kindText);
    case kFieldName: return QString::fromStdString(data.name);
    case kFieldFullName: return QString::fromStdString(data.fullName);
    case kFieldFile: return QString::fromStdString(data.file);
    default: return QStringLiteral("???");
    }
}

QVariant PgBrowseListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Sort by type")
                        : QString::fromStdString(ResString(PgRes::kStrBrowseNameColumn));
}

Qt::ItemFlags PgBrowseListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.row() < rows_.RowCount() && rows_.Depth(index.row()) == 0)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

// The count changes between the begin and end calls, as Qt requires. The reset also drops the
// selection, which is why RefreshRows saves it beforehand.
void PgBrowseListModel::Reset()
{
    beginResetModel();
    count_ = rows_.RowCount();
    endResetModel();
}

// rows_ must be built before model_, which keeps a reference to it. The member order in the class
// ensures this, and also that the model is destroyed first.
PgBrowseMfcView::PgBrowseMfcView(QWidget* parent)
    : QTreeView(parent), rows_(std::make_unique<PgBrowseView>()), model_(std::make_unique<PgBrowseListModel>(*rows_))
{
    setObjectName("PgBrowseList");
    setModel(model_.get());
    setItemDelegate(new RowHeightDelegate(this));
    // To Qt the model is flat, so its own decoration and expansion are turned off; drawRow paints
    // the tree and ToggleRow opens and closes branches.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int section) { SortByField(kColumnFields[section & 3]); });
    connect(header(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int section) {
        if (kColumnFields[section & 3] == kFieldName)
            AutoSizeNameColumn();
    });
    // Must follow setModel, which installs a new selection model; a connection made earlier would
    // be to a different object or to none.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });
}

PgBrowseMfcView::~PgBrowseMfcView()
{
    // The model asks the rows while it goes.
    setModel(nullptr);
}

void PgBrowseMfcView::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    // Runs the setup once only. RestoreState sets the same flag when it has already done this
    // work, so a later showing does not repeat it.
    if (!shown_)
        InitialUpdate();
}

void PgBrowseMfcView::InitialUpdate()
{
    shown_ = true;
    SetListFont();
    SetupColumns();
    // Subscribing comes before the first rebuild, so the view is already listening when the rows
    // are made.
    Subscribe(rows_.get());
    rows_->Rebuild();
    RefreshRows();
}

void PgBrowseMfcView::SetListFont()
{
    if (QFont* font = IfFontDb::GetFont("DefaultProportional"))
        setFont(*font);
    // Rows are measured again from the font: its text height and one pixel, at least 13.
    scheduleDelayedItemsLayout();
}

int PgBrowseMfcView::RowHeight() const { return std::max(13, fontMetrics().height() + 1); }

void PgBrowseMfcView::SetupColumns()
{
    header()->resizeSection(0, 32);
    header()->resizeSection(1, 1600);
}

// Carries the selection and scroll position over the model reset by row number, not by entity: if
// rows were inserted above, the selection lands on whatever now has that number. A selected row
// beyond the new end is dropped.
void PgBrowseMfcView::RefreshRows()
{
    const int top = verticalScrollBar()->value();
    const int selected = SelectedRow();
    model_->Reset();
    if (selected >= 0 && selected < model_->rowCount())
        SelectRow(selected);
    // Set after the selection, because making a row current can scroll the list by itself.
    verticalScrollBar()->setValue(top);
    viewport()->update();
}

int PgBrowseMfcView::SelectedRow() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.front().row();
}

// Out-of-range rows are ignored, measured against the Qt model's count; after a rebuild,
// RefreshRows has to run before a new row can be selected. A change of selection reaches the
// details pane through OnSelectionChanged.
void PgBrowseMfcView::SelectRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex index = model_->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PgBrowseMfcView::OnSelectionChanged()
{
    if (const int row = SelectedRow(); row >= 0)
        UpdateDetails(row);
}

void PgBrowseMfcView::UpdateDetails(int row)
{
    // The details pane is optional and stays null until SetDetailsView is called.
    if (!details_)
        return;
    const PgBrowseItemData data = rows_->GetRowData(row);
    details_->SetDetails(data.rowKind != kPgRowConfiguration, data.fullName, data.kindText, data.file);
}

int PgBrowseMfcView::TypeMode() { return Shared().typeMode; }
int PgBrowseMfcView::FileFilterSetting() { return Shared().fileFilter; }
void PgBrowseMfcView::SetTypeMode(int mode) { Shared().typeMode = mode; }
void PgBrowseMfcView::SetFileFilterSetting(int setting) { Shared().fileFilter = setting; }

// A mode outside the table gives the mask of mode 0, which admits every kind.
unsigned PgBrowseMfcView::ModeMask(int mode)
{
    return mode >= 0 && mode < static_cast<int>(std::size(kModes)) ? kModes[mode].mask : 0x7FFFFFFF;
}

std::string PgBrowseMfcView::TitleSuffix(int mode)
{
    return mode >= 1 && mode < static_cast<int>(std::size(kModes)) ? ResString(kModes[mode].suffix) : std::string();
}

void PgBrowseMfcView::UpdateTitle()
{
    PgBrowseFactory::Instance().SetWindowTitle(ResString(PgRes::kStrBrowseWindow) + TitleSuffix(TypeMode()));
}

// Turns the two settings into filter values, hands them to PgBrowseState, then rebuilds and
// refreshes. The value in applied says which test is in force: 0 for none, 1 for the path prefix,
// 2 for the file set. A mode outside the table leaves the current type mask alone.
void PgBrowseMfcView::ApplyFilters()
{
    TemporaryCursor wait;
    PgBrowseState& state = PgBrowseState::Instance();
    if (TypeMode() >= 0 && TypeMode() < static_cast<int>(std::size(kModes)))
        state.SetTypeMask(kModes[TypeMode()].mask);
    std::set<std::string> files;
    std::string prefix, failed;
    int applied = 0;
    // The variables give stored paths; the browse information holds the system's paths.
    if (FileFilterSetting() == 1) {
        std::string text = "$TOOLKIT_DIR$";
        // If this expansion fails, applied stays 0 and no file filter is set, unlike the project
        // case below.
        if (IfExpandSingleArgVars(text, false, failed)) {
            prefix = Lower(platform::ToPosixPath(text));
            applied = 1;
        }
    } else if (FileFilterSetting() == 2) {
        std::string text = "$PROJ_FILES$";
        if (IfExpandSingleArgVars(text, false, failed) && !text.empty()) {
            // Splits at line feeds and skips empty lines. For "a\n\nb" it takes 0 to 1 as "a",
            // finds nothing at 2, takes 3 to 4 as "b", then start becomes 5 and passes the size of
            // 4. The minimum with the size handles the last line, which has no line feed after it.
            for (size_t start = 0; start <= text.size();) {
                const size_t end = std::min(text.find('\n', start), text.size());
                if (end > start)
                    files.insert(Lower(platform::ToPosixPath(text.substr(start, end - start))));
                start = end + 1;
            }
        }
        // A failed expansion hides every definition.
        applied = 2;
    }
    state.SetFileFilter(applied, prefix, files);
    rows_->Rebuild();
    RefreshRows();
}

void PgBrowseMfcView::SortByField(int field)
{
    // Maps a field to the row model's sort column: kind to 4, name to 0, full name to 2, file to
    // 3. The Qt model is not reset here; that happens in HandleEvent when the row model reports
    // kind 0.
    static const int columns[] = {4, 0, 2, 3};
    TemporaryCursor wait;
    rows_->SetSortColumn(columns[field & 3]);
}

// Selects the owner of the selected row, loosening filters only as far as needed: first the type
// mode if it hides the owner's kind, then the file filter if the owner is still not among the
// rows. Both changes are to the shared settings and remain in force afterwards.
void PgBrowseMfcView::GoToOwner()
{
    TemporaryCursor wait;
    const int row = SelectedRow();
    if (row < 0)
        return;
    std::string owner;
    unsigned bit = 0;
    rows_->GetOwner(row, owner, bit);
    if ((bit & PgBrowseState::Instance().TypeMask()) == 0) {
        SetTypeMode(0);
        UpdateTitle();
        PgBrowseState::Instance().SetTypeMask(0x7FFFFFFF);
        rows_->Rebuild();
    }
    // Compares full names in the live row model. It is called twice because the rebuilds in
    // between can renumber the rows.
    const auto find = [&] {
        for (int i = 0; i < rows_->RowCount(); ++i)
            if (rows_->GetRowData(i).fullName == owner)
                return i;
        return -1;
    };
    // Either branch ends in RefreshRows, which SelectRow needs because it checks against the Qt
    // model's count.
    if (find() >= 0) {
        rows_->Rebuild();
        RefreshRows();
    } else {
        SetFileFilterSetting(0);
        ApplyFilters();
    }
    if (const int found = find(); found >= 0) {
        SelectRow(found);
        scrollTo(model_->index(found, 0), QAbstractItemView::EnsureVisible);
    }
}

// Finds the first row whose name begins with the text, ignoring case. Longer text than last time
// continues at the last hit: if "a" stopped at row 5, "ab" starts at row 5, since earlier rows
// already failed on "a". Text of the same or shorter length starts again at row 1.
int PgBrowseMfcView::FindRow(const std::string& text)
{
    Settings& shared = Shared();
    const int length = static_cast<int>(text.size());
    if (length <= shared.searchLength)
        shared.searchStart = 1;
    shared.searchLength = length;
    // The configuration row is never searched.
    for (int row = std::max(1, shared.searchStart); row < rows_->RowCount(); ++row) {
        const std::string name = rows_->GetRowData(row).name;
        if (name.size() >= text.size() && ::strncasecmp(name.c_str(), text.c_str(), text.size()) == 0) {
            shared.searchStart = row;
            return row;
        }
    }
    return -1;
}

void PgBrowseMfcView::keyboardSearch(const QString& search)
{
    // Letters typed in quick succession make one text.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A pause longer than Qt's keyboard input interval starts a new text; otherwise the letters
    // are appended.
    typed_ = now - lastKey_ > QApplication::keyboardInputInterval() ? search : typed_ + search;
    lastKey_ = now;
    if (const int row = FindRow(typed_.toStdString()); row >= 0) {
        SelectRow(row);
        scrollTo(model_->index(row, 0));
    }
}

QRect PgBrowseMfcView::ExpanderRect(int row) const
{
    if (row < 0 || row >= rows_->RowCount())
        return {};
    const QRect rect = visualRect(model_->index(row, 1));
    if (!rect.isValid())
        return {};
    // Column 1's rectangle less the width of column 0 gives the tree's left edge with horizontal
    // scrolling included. At depth 2 and an edge of 0 the box starts at 2 * 13 + 1 = 27; in a row
    // 21 high it lies 5 below the top. drawRow places the box with the same offsets, so the two
    // must change together.
    const int left = rect.left() - header()->sectionSize(0) + rows_->Depth(row) * kCell;
    const int top = rect.top() + (rect.height() - 11) / 2;
    return QRect(left + 1, top, 11, 11);
}

// Paints the whole row across both columns in place of Qt's cell painting: background, highlight,
// tree lines, icon, then the name. Horizontal positions come from the scroll offset and the
// 13-pixel cells, not from the column boundaries.
void PgBrowseMfcView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    if (row >= rows_->RowCount())
        return;
    const PgBrowseItemData data = rows_->GetRowData(row);
    const bool enabled = isEnabled();
    const QPalette& palette = option.palette;
    painter->save();
    QRect item = option.rect;
    if (item.left() > 0)
        item.setLeft(0);
    const bool selected = selectionModel()->isRowSelected(row, {});
    QColor text;
    QColor lines = palette.color(QPalette::WindowText);
    painter->fillRect(item, palette.color(QPalette::Base));
    const int xOffset = -horizontalOffset();
    // The highlight appears only while the list has focus, and starts to the right of the row's
    // tree lines so that they stay on the plain background.
    if (selected && hasFocus()) {
        painter->fillRect(QRect(xOffset + data.depth * kCell + 16, item.top(), item.width(), item.height()),
                          palette.color(QPalette::Highlight));
        text = palette.color(QPalette::HighlightedText);
    } else {
        text = enabled ? palette.color(QPalette::Text) : palette.color(QPalette::Disabled, QPalette::Text);
        if (!enabled)
            lines = palette.color(QPalette::Disabled, QPalette::Text);
    }
    // The tree starts at the left edge of column 0.
    const int left = xOffset;
    const int top = option.rect.top(), bottom = option.rect.bottom(), height = option.rect.height();
    const int cy = (top + bottom) / 2;
    painter->setPen(lines);
    const int cells = static_cast<int>(data.lineCodes.size());
    for (int i = 0; i < cells; ++i) {
        // cx is the middle of a 13-pixel cell. The expander box starts one pixel in and is 11
        // wide, so its centre falls on the same column as the lines.
        const int cellLeft = left + kCell * i, cellRight = cellLeft + kCell, cx = cellLeft + 6;
        // Each code describes one cell: 0 is a line passing through, 2 a corner that ends the
        // branch, 3 a branch that goes on below, 4 a stub without a box, 5 a collapsed box and 6
        // an expanded box with a line down to its children. Other codes leave the cell blank.
        switch (data.lineCodes[i]) {
        case 0: painter->drawLine(cx, top, cx, bottom); break;
        case 2:
            painter->drawLine(cx, top, cx, cy);
            painter->drawLine(cx, cy, cellRight, cy);
            break;
        case 3:
            painter->drawLine(cx, top, cx, bottom);
            painter->drawLine(cx, cy, cellRight, cy);
            break;
        case 4:
        case 5:
        case 6:
            // The first cell has nothing to its left to connect to.
            if (i >= 1)
                painter->drawLine(cellLeft, cy, cx, cy);
            if (data.lineCodes[i] == 6)
                painter->drawLine(cx, cy, cx, bottom);
            if (data.lineCodes[i] != 4)
                DrawExpander(*painter, cellLeft + 1, top + (height - 11) / 2, data.lineCodes[i] == 6, lines);
            break;
        default: break;
        }
    }
    const int size = IconSize(height);
    const int iconX = left + kCell * std::max(0, cells - 1) + 16, iconY = top + (height - size) / 2;
    const KindIcon icon = IconOf(data.rowKind);
    // fromRgb ignores the alpha byte, so the table's colours, written without one, still paint
    // opaque.
    painter->fillRect(QRect(iconX, iconY, size - 1, size - 1), QColor::fromRgb(icon.colour));
    painter->setPen(Qt::white);
    QFont small = font();
    // The letter is 5 pixels smaller than the icon but never below 6: a 16-pixel icon gets 11, an
    // 8-pixel icon gets 6.
    small.setPixelSize(std::max(6, size - 5));
    small.setBold(true);
    painter->setFont(small);
    painter->drawText(QRect(iconX, iconY, size - 1, size - 1), Qt::AlignCenter, icon.letter);
    painter->setFont(font());
    painter->setPen(text);
    // The name starts 21 pixels plus the icon size after the indentation: at depth 1 with a
    // 16-pixel icon that is 13 + 16 + 21 = 50. It is shortened to the viewport's width, not to the
    // much wider name column.
    const QRect textRect(left + data.depth * kCell + size + 20 + 1, top, item.width(), height);
    const QString name = fontMetrics().elidedText(QString::fromStdString(data.name), Qt::ElideRight,
                                                  viewport()->width() - textRect.left());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    painter->restore();
}

void PgBrowseMfcView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    // A press on the expander box is used up here, so it neither moves the selection nor begins a
    // drag.
    if (index.isValid() && event->button() == Qt::LeftButton && ExpanderRect(index.row()).contains(event->pos())) {
        TemporaryCursor wait;
        rows_->ToggleRow(index.row());
        return;
    }
    // Selects the row under a right click first, so that the context menu's commands act on it.
    if (index.isValid() && event->button() == Qt::RightButton && SelectedRow() != index.row())
        SelectRow(index.row());
    QTreeView::mousePressEvent(event);
}

// The selection check ties the dragged text to the selected row; a null result makes BeginDragRow
// stop before any drag exists.
std::unique_ptr<QMimeData> PgBrowseMfcView::DragData(int row) const
{
    if (row < 0 || row >= rows_->RowCount() || rows_->Depth(row) != 0 || SelectedRow() != row)
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(rows_->GetRowData(row).name));
    return data;
}

// The list starts a drag once the mouse moves far enough with the button held on a row.
void PgBrowseMfcView::startDrag(Qt::DropActions) { BeginDragRow(SelectedRow()); }

void PgBrowseMfcView::BeginDragRow(int row)
{
    std::unique_ptr<QMimeData> data = DragData(row);
    if (data == nullptr)
        return;
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the data, hence the release; Qt disposes of the drag
    // object itself after exec.
    drag->setMimeData(data.release());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void PgBrowseMfcView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    // The second press of a quick double click arrives here and not in mousePressEvent, so a
    // double click on the box toggles it once and must not also open the definition.
    if (!ExpanderRect(index.row()).contains(event->pos()))
        rows_->GoToDefinition(index.row());
}

void PgBrowseMfcView::keyPressEvent(QKeyEvent* event)
{
    const int row = SelectedRow();
    if (row >= 0 && !(event->modifiers() & Qt::ControlModifier)) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: rows_->GoToDefinition(row); return;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const bool expand = event->key() == Qt::Key_Right;
            // Toggles only when the state differs from the wanted one, so Right on an open row
            // leaves it open. Both arrow keys stop here even when nothing toggles, which keeps
            // them from QTreeView's own handling.
            if (rows_->HasChildren(row) && rows_->IsExpanded(row) != expand) {
                TemporaryCursor wait;
                rows_->ToggleRow(row);
            }
            SelectRow(row);
            return;
        }
        default: break;
        }
    }
    if (event->key() == Qt::Key_F1) {
        IfHelpLauncher::Instance().ContextHelpLookup("PM_WND_BROWSE_INFO");
        return;
    }
    QTreeView::keyPressEvent(event);
}

void PgBrowseMfcView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // The tree's drawing follows the horizontal offset.
    if (dx != 0)
        viewport()->update();
}

void PgBrowseMfcView::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    // drawRow chooses its text and line colours by the enabled state, so the rows have to be
    // painted again.
    if (event->type() == QEvent::EnabledChange)
        viewport()->update();
}

// Reads the entries from the first popup of the menu resource. Normally one type entry and one
// file entry are checked; settings out of range count as 0. Entries that are neither separators
// nor commands are left out, and a missing resource gives an empty list.
std::vector<PgBrowseMfcView::MenuItem> PgBrowseMfcView::ContextMenuItems() const
{
    ResHandle module = DbuGetResourceInstance();
    const std::unique_ptr<IfMenu> menu = IfGuiResources::FindMenu(module, IfResourceKey(kContextMenu));
    std::vector<MenuItem> items;
    if (!menu || menu->items.empty())
        return items;
    const int mode = TypeMode() >= 0 && TypeMode() < static_cast<int>(std::size(kModes)) ? TypeMode() : 0;
    const int files = FileFilterSetting() >= 0 && FileFilterSetting() <= 2 ? FileFilterSetting() : 0;
    const std::vector<IfMenuItem>& entries = menu->items.front().items;
    for (const IfMenuItem& entry : entries) {
        if (entry.kind == IfMenuItem::Kind::Separator) {
            items.push_back({0, {}, false});
            continue;
        }
        if (entry.kind != IfMenuItem::Kind::Command)
            continue;
        items.push_back({entry.id, entry.text, entry.id == kModes[mode].command || entry.id == kFileCommands[files]});
    }
    return items;
}

void PgBrowseMfcView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu popup(this);
    popup.setObjectName("PgBrowseContextMenu");
    for (const MenuItem& item : ContextMenuItems()) {
        if (!item.id) {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(QString::fromStdString(item.text));
        bool enabled = true;
        OnUpdateCmd(item.id, enabled);
        action->setEnabled(enabled);
        // Only the checked entries are made checkable; the state is worked out afresh each time
        // the menu opens.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        connect(action, &QAction::triggered, this, [this, id = item.id] { OnCmdMsg(id); });
    }
    const QPoint at =
        event->reason() == QContextMenuEvent::Keyboard ? viewport()->mapToGlobal(QPoint(5, 5)) : event->globalPos();
    popup.exec(at);
}

// Returns whether the command belongs to this view. For other ids, enabled keeps the caller's
// value, which is why contextMenuEvent sets it to true first.
bool PgBrowseMfcView::OnUpdateCmd(uint32_t id, bool& enabled) const
{
    const int row = SelectedRow();
    switch (id) {
    case kCmdGoToDefinition: enabled = row >= 0; return true;
    case kCmdGoToOwner: enabled = row >= 0 && rows_->HasOwner(row); return true;
    default: break;
    }
    const bool filter =
        std::any_of(std::begin(kModes), std::end(kModes), [id](const Mode& m) { return m.command == id; }) ||
        std::find(std::begin(kFileCommands), std::end(kFileCommands), id) != std::end(kFileCommands);
    if (filter)
        enabled = true;
    return filter;
}

bool PgBrowseMfcView::OnCmdMsg(uint32_t id)
{
    if (id == kCmdGoToDefinition) {
        if (const int row = SelectedRow(); row >= 0)
            rows_->GoToDefinition(row);
        return true;
    }
    if (id == kCmdGoToOwner) {
        GoToOwner();
        return true;
    }
    // The table position becomes the setting. A type command also renames the window, whose title
    // carries the mode's suffix; a file command leaves the title as it is.
    for (int mode = 0; mode < static_cast<int>(std::size(kModes)); ++mode)
        if (kModes[mode].command == id) {
            SetTypeMode(mode);
            UpdateTitle();
            ApplyFilters();
            return true;
        }
    for (int setting = 0; setting < 3; ++setting)
        if (kFileCommands[setting] == id) {
            SetFileFilterSetting(setting);
            ApplyFilters();
            return true;
        }
    return false;
}

// Kind 0 needs only a refresh from the rows as they stand. Kind 1 needs a rebuild too, and
// ApplyFilters already includes one, so the direct rebuild is for the case without a file filter.
void PgBrowseMfcView::HandleEvent(const PgBrowseViewEvent& event, PgBrowseView*)
{
    TemporaryCursor wait;
    if (event.kind == 0) {
        RefreshRows();
    } else if (event.kind == 1) {
        // The project's files or the tool chain's folder may have changed with the information.
        if (FileFilterSetting() != 0) {
            ApplyFilters();
        } else {
            rows_->Rebuild();
            RefreshRows();
        }
    }
}

void PgBrowseMfcView::HandleEvent(const IfFontDbEvent& event)
{
    if (event.Type() == IfFontDbEvent::Changed)
        SetListFont();
}

void PgBrowseMfcView::HandleEvent(const PgMembersChangedEvent&)
{
    // Only the project setting takes its file set from the project's members; the others are
    // unaffected by a change there.
    if (FileFilterSetting() == 2)
        ApplyFilters();
}

// Measures every row, including those scrolled out of view. A row at depth 1 with 100 pixels of
// text needs 13 + 100 + 32 = 145. Each row adds at least 32, so a width of 0 means there are no
// rows and the column is left alone.
void PgBrowseMfcView::AutoSizeNameColumn()
{
    int width = 0;
    for (int row = 0; row < rows_->RowCount(); ++row)
        width = std::max(width,
                         rows_->Depth(row) * kCell +
                             fontMetrics().horizontalAdvance(QString::fromStdString(rows_->GetRowData(row).name)) + 32);
    if (width != 0)
        header()->resizeSection(1, width & 0xFFFF);
}

bool PgBrowseMfcView::SaveState(IfContentStorage& storage)
{
    // The type filter is stored as its mask, not as a mode number; RestoreState looks the mode up
    // again, so changing a mask in kModes makes older stored values fall back to mode 0.
    storage.Save(2, "TypeFilter", static_cast<int>(ModeMask(TypeMode())));
    storage.Save(2, "FileFilter", FileFilterSetting());
    storage.Save(1, "Selection", SelectedRow());
    storage.Save(1, "TopItem", indexAt(QPoint(0, 0)).isValid() ? indexAt(QPoint(0, 0)).row() : 0);
    storage.Save(1, "ScrollH", horizontalScrollBar()->value());
    return true;
}

// Restores in dependent steps: the settings, the one-time setup, the rows built under those
// settings, and last the selection and scroll positions, which are row numbers and mean something
// only once the rows exist.
bool PgBrowseMfcView::RestoreState(IfContentStorage& storage)
{
    int mask = 0x7FFFFFFF;
    storage.Restore("TypeFilter", mask, 0x7FFFFFFF);
    int mode = 0;
    for (int i = 0; i < static_cast<int>(std::size(kModes)); ++i)
        if (static_cast<int>(kModes[i].mask) == mask)
            mode = i;
    SetTypeMode(mode);
    UpdateTitle();
    int files = 1;
    storage.Restore("FileFilter", files, 1);
    // The stored value is not range-checked here; ApplyFilters treats anything but 1 and 2 as no
    // file filter.
    SetFileFilterSetting(files);
    if (!shown_) {
        // The rows are made here rather than at the first showing, so that the stored rows exist.
        shown_ = true;
        SetListFont();
        SetupColumns();
        Subscribe(rows_.get());
    }
    ApplyFilters();
    int top = 0, scroll = 0, selection = -1;
    storage.Restore("TopItem", top, 0);
    storage.Restore("ScrollH", scroll, 0);
    storage.Restore("Selection", selection, -1);
    if (selection != -1)
        SelectRow(selection);
    horizontalScrollBar()->setValue(scroll);
    // Comes after SelectRow, which may scroll, so that the stored top row has the last word.
    if (top >= 0 && top < model_->rowCount())
        scrollTo(model_->index(top, 0), QAbstractItemView::PositionAtTop);
    return true;
}
