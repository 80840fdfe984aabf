/*
 * Shows the rows of a PgProjTree in a Qt view that sees a flat table and leaves the nesting to the
 * delegate. Tree events may come from other threads, so they are only noted under pendingLock_,
 * and one queued call does the refresh on the control's own thread. A refresh holds the model's
 * lock, copies rows into PgTreeRow records and lets PgTreeRowModel tell the view what differs;
 * painting reads those copies and takes no lock. InitialSetUp must follow construction, as it
 * subscribes to the tree, sizes the columns and does the first fill. The column widths and the
 * current control are static, so they are shared between instances.
 */
#include "ide/projectmanager/gui/PgProjTreeCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>

#include "common/resources/ResString.h"
#include "common/shellkit/IfContentStorage.h"
#include "ide/framework/gui/IfMDIFrameWnd.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgTreeIcons.h"

namespace {

PgProjTreeCtrl*& TheCurrent()
{
    // Returned by reference, so that the constructor can register the control and the destructor
    // can clear it through the same function.
    static PgProjTreeCtrl* current = nullptr;
    return current;
}

// Sizes snap to the icon sizes that are drawn well.
int SnapCellIcon(int size)
{
    // Rounds down to 8, 16 or 32, so a snapped icon never outgrows its space: 20 gives 16 and 40
    // gives 32. Sizes below 8 and from 64 up pass unchanged.
    if (size < 8)
        return size;
    if (size < 16)
        return 8;
    if (size < 32)
        return 16;
    if (size < 64)
        return 32;
    return size;
}

int SnapHeaderImage(int size)
{
    // The same rounding down with the steps 13 and 26: a height of 20 gives 13, one of 30 gives
    // 26.
    if (size < 13)
        return size;
    if (size < 26)
        return 13;
    if (size < 64)
        return 26;
    return size;
}

PmConfiguration* ProjectConfigurationOf(PgWorkspace* owner, PmProject* project)
{
    return owner && project ? owner->ProjectConfiguration(project) : nullptr;
}

unsigned ItemIcon(const PgTreeRow& row)
{
    // Kind 2 looks at the excluded mark alone, kind 1 at mfcEnabled alone; the default case
    // combines both into four icons.
    switch (row.kind) {
    case 0: return 1286;
    case 1: return row.mfcEnabled ? 1379 : 1287;
    case 2: return row.excluded ? 1321 : 1289;
    default:
        if (row.excluded)
            return row.mfcEnabled ? 1378 : 1322;
        return row.mfcEnabled ? 1377 : 1288;
    }
}

unsigned SccIcon(int status)
{
    // A status without an icon yields 0, which DrawCellIcon takes as nothing to draw. 8 and 10
    // share an icon, as do 12 and 14.
    switch (status) {
    case 0: return 1359;
    case 1: return 1361;
    case 2: return 1366;
    case 4: return 1364;
    case 5: return 1368;
    case 6: return 1367;
    case 8:
    case 10: return 1363;
    case 9: return 1362;
    case 12:
    case 14: return 1365;
    case 13: return 1369;
    default: return 0;
    }
}

void DrawCellIcon(QPainter& painter, unsigned id, const QRect& cell)
{
    if (!id)
        return;
    // The smaller side decides, so the icon fits both ways. A cell 30 wide and 17 high gives size
    // 16, drawn 7 pixels in from the left and 0 from the top.
    const int size = SnapCellIcon(std::min(cell.width(), cell.height()));
    const QPixmap icon = PgTreeIcon(id, size);
    painter.drawPixmap(cell.x() + (cell.width() - size) / 2, cell.y() + (cell.height() - size) / 2, icon);
}

// One connector cell of column 0.
void DrawConnector(QPainter& painter, char code, int position, const QRect& cell, const PgProjTreeCtrl::Metrics& m)
{
    const int cx = cell.x() + cell.width() / 2, cy = cell.y() + cell.height() / 2;
    // The box is centred on the point where the lines meet. SetFonts keeps its sides odd, so there
    // is the same number of pixels on either side of that point.
    const QRect box(cx - m.boxWidth / 2, cy - m.boxHeight / 2, m.boxWidth, m.boxHeight);
    switch (code) {
    case PgTreeItem::kLineAncestorHasSibling: painter.drawLine(cx, cell.top(), cx, cell.bottom()); break;
    case PgTreeItem::kLineLast:
        painter.drawLine(cx, cell.top(), cx, cy);
        painter.drawLine(cx, cy, cell.right(), cy);
        break;
    case PgTreeItem::kLineHasSibling:
        painter.drawLine(cx, cell.top(), cx, cell.bottom());
        painter.drawLine(cx, cy, cell.right(), cy);
        break;
    case PgTreeItem::kLineLeaf:
        // The first connector cell has nothing to its left, so the horizontal line is left out
        // there; the box cases below do the same with their stub.
        if (position > 0)
            painter.drawLine(cell.left(), cy, cell.right(), cy);
        break;
    case PgTreeItem::kLineCollapsed:
    case PgTreeItem::kLineExpanded: {
        if (position > 0)
            painter.drawLine(cell.left(), cy, box.left(), cy);
        // An expanded row has its children below, so a line leaves the bottom of the box to meet
        // their connectors.
        if (code == PgTreeItem::kLineExpanded)
            painter.drawLine(cx, box.bottom(), cx, cell.bottom());
        painter.save();
        // Fills the box with the painter's background, which paint sets to the base colour before
        // it draws connectors. The save and restore keep this brush from leaking into later
        // drawing.
        painter.setBrush(painter.background());
        // A one pixel pen draws a rectangle one pixel wider and higher than its size, hence the
        // shrinking by one.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.restore();
        const int inset = m.boxWidth / 4;
        painter.drawLine(box.left() + inset, cy, box.right() - inset, cy);
        // The horizontal stroke above makes the minus; a collapsed row adds the vertical one to
        // make it a plus.
        if (code == PgTreeItem::kLineCollapsed)
            painter.drawLine(cx, box.top() + inset, cx, box.bottom() - inset);
        break;
    }
    default: break;
    }
}

}  // namespace

// The row model.

PgTreeRowModel::PgTreeRowModel(PgProjTreeCtrl& control) : QAbstractTableModel(&control), control_(control) {}

int PgTreeRowModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no rows: to Qt this is a table without children, and the tree's shape
    // lives only in each record's depth and lines.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PgTreeRowModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant PgTreeRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PgTreeRow& row = rows_[static_cast<size_t>(index.row())];
    // The delegate paints from the records and not from this text. Columns 1 to 3 draw icons only,
    // so they offer no text here, while the tool tip is the same over the whole row.
    if (index.column() == 0 && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        return QString::fromStdString(row.label);
    if (role == Qt::ToolTipRole && !row.path.empty())
        return QString::fromStdString(row.path);
    return {};
}

QVariant PgTreeRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (section == 0 && role == Qt::DisplayRole)
        return QString::fromStdString(ResString(PgRes::kStrTreeHeader));
    if (section > 0 && section < 4 && role == Qt::DecorationRole) {
        static const unsigned images[] = {1304, 1305, 1357};
        // The image is fitted to the header's own height less the frame on both sides, then
        // snapped, and is at least 8: 20 pixels left over give an image of 13.
        const int height =
            control_.header()->sizeHint().height() - 2 * control_.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        return PgTreeIcon(images[section - 1], std::max(8, SnapHeaderImage(height)));
    }
    return {};
}

Qt::ItemFlags PgTreeRowModel::flags(const QModelIndex& index) const
{
    // The area outside the rows has an invalid index; accepting drops there lets something be
    // dropped beside the rows.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

void PgTreeRowModel::SetColumnCount(int count)
{
    // Columns come and go at the right end only. Qt wants the range inclusive and announced before
    // the count changes: going from 3 to 4 inserts columns 3 to 3.
    if (count == columns_)
        return;
    if (count > columns_) {
        beginInsertColumns({}, columns_, count - 1);
        columns_ = count;
        endInsertColumns();
    } else {
        beginRemoveColumns({}, count, columns_ - 1);
        columns_ = count;
        endRemoveColumns();
    }
}

void PgTreeRowModel::ReplaceRow(int row, const PgTreeRow& record)
{
    // Unlike UpdateRow this announces all columns, changed or not, so the row is repainted in any
    // case.
    if (row < 0 || row >= rowCount())
        return;
    rows_[static_cast<size_t>(row)] = record;
    emit dataChanged(index(row, 0), index(row, columns_ - 1));
}

void PgTreeRowModel::Apply(const std::vector<PgTreeRow>& next)
{
    // Walks both lists by level: a deeper current row went away, a deeper next row is new,
    // rows of the same level are the same row, repainted in the columns whose values changed.
    // New rows one after the other come in one step, so that the view lays its rows out once
    // for the run (a first fill is one run), not once per row.
    size_t p = 0, j = 0;
    // Each pass consumes at least one row of either list, so the loop ends, and then the rows
    // equal next. Collapsing shows the removal: depths 0 1 2 1 against 0 1 1 update two rows,
    // remove the one of depth 2, and update the last.
    for (;;) {
        const bool currentLeft = p < rows_.size(), nextLeft = j < next.size();
        if (!currentLeft && !nextLeft)
            break;
        // An exhausted list counts as depth 0, but that value decides nothing: the tests below
        // look at currentLeft and nextLeft first.
        const int cur = currentLeft ? rows_[p].depth : 0, nxt = nextLeft ? next[j].depth : 0;
        if (!nextLeft || (currentLeft && cur > nxt)) {
            beginRemoveRows({}, static_cast<int>(p), static_cast<int>(p));
            rows_.erase(rows_.begin() + static_cast<long>(p));
            endRemoveRows();
        } else if (!currentLeft || cur < nxt) {
            // The run goes on while the new rows are deeper than the current row, or to the end if
            // no current row is left. Depths 0 1 1 against 0 1 2 2 1 insert both rows of depth 2
            // in one step.
            size_t end = j + 1;
            while (end < next.size() && (!currentLeft || cur < next[end].depth))
                ++end;
            const size_t count = end - j;
            beginInsertRows({}, static_cast<int>(p), static_cast<int>(p + count - 1));
            rows_.insert(rows_.begin() + static_cast<long>(p), next.begin() + static_cast<long>(j),
                         next.begin() + static_cast<long>(end));
            endInsertRows();
            // Steps over the inserted rows, so that p is again at the current row that stopped the
            // run.
            p += count;
            j = end;
        } else {
            UpdateRow(static_cast<int>(p), next[j]);
            ++p;
            ++j;
        }
    }
}

void PgTreeRowModel::UpdateRow(int row, const PgTreeRow& b)
{
    if (row < 0 || row >= rowCount())
        return;
    // This refers to the stored row itself, so the comparisons have to be finished before the new
    // record is assigned below.
    const PgTreeRow& a = rows_[static_cast<size_t>(row)];
    // One flag per column, in column order. The key and the path are stored without a repaint, as
    // no column draws the key or the path.
    const bool tree = a.label != b.label || a.kind != b.kind || a.depth != b.depth || a.lines != b.lines ||
                      a.hasChildren != b.hasChildren || a.expanded != b.expanded || a.active != b.active ||
                      a.excluded != b.excluded || a.mfcEnabled != b.mfcEnabled;
    const bool settings = a.hasLocalSettings != b.hasLocalSettings || a.hasRelevantSettings != b.hasRelevantSettings ||
                          a.childrenHaveLocalSettings != b.childrenHaveLocalSettings;
    const bool dirty = a.buildState != b.buildState;
    const bool scc = a.sccStatus != b.sccStatus;
    rows_[static_cast<size_t>(row)] = b;
    // Four entries, so columns_ must not exceed 4. Columns 1 and 2 also depend on the expanded
    // state, whose change is announced for column 0 only; RefreshAll and RefreshRows cover that by
    // updating the whole viewport.
    const bool shown[] = {tree, settings, dirty, scc};
    for (int column = 0; column < columns_; ++column)
        if (shown[column])
            emit dataChanged(index(row, column), index(row, column));
}

// The delegate.

QSize PgTreeDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const auto& m = control_.RowMetrics();
    // The view is set to uniform row heights, so this height has to be the same for each row; it
    // comes from the metrics and not from the record.
    return {index.column() == 0 ? 100 : m.iconWidth, m.rowHeight};
}

void PgTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // These are the control's copies, not the model's items, so painting never waits for a build
    // thread that holds the model's lock.
    const auto& rows = control_.Rows().Rows();
    if (index.row() < 0 || index.row() >= static_cast<int>(rows.size()))
        return;
    const PgTreeRow& row = rows[static_cast<size_t>(index.row())];
    const auto& m = control_.RowMetrics();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = control_.palette();
    const QRect cell = option.rect;
    // Connectors and label are placed from the left edge of column 0 in the viewport, which moves
    // with horizontal scrolling.
    const int rowLeft = control_.header()->sectionViewportPosition(0);
    painter->save();
    painter->setBackgroundMode(Qt::OpaqueMode);
    painter->fillRect(cell, palette.color(QPalette::Base));
    QColor text = palette.color(QPalette::Text);
    if (selected) {
        // The band begins where the label does and leaves connectors and icon unmarked: with an
        // indent of 16 and depth 2 it starts at 64. Cells further right begin beyond that point as
        // a rule, and the maximum then fills them whole.
        const QRect band =
            QRect(QPoint(std::max(cell.left(), rowLeft + (row.depth + 2) * m.indent), cell.top()), cell.bottomRight());
        painter->fillRect(band, control_.hasFocus() ? palette.color(QPalette::Highlight)
                                                    : palette.color(QPalette::Disabled, QPalette::Text));
        text = palette.color(QPalette::HighlightedText);
    }
    // Must come before the connectors are drawn, because DrawConnector fills the expand box with
    // this background.
    painter->setBackground(palette.color(QPalette::Base));
    switch (index.column()) {
    case 0: {
        // A deep row in a narrow column has connectors and an icon that reach past the cell; the
        // clip keeps them out of the next columns.
        painter->setClipRect(cell);
        painter->setPen(palette.color(QPalette::Mid));
        // Each character of lines is one connector cell, one indent wide, from the left edge on.
        for (size_t p = 0; p < row.lines.size(); ++p)
            DrawConnector(*painter, row.lines[p], static_cast<int>(p),
                          QRect(rowLeft + static_cast<int>(p) * m.indent, cell.top(), m.indent, cell.height()), m);
        const QRect slot(rowLeft + static_cast<int>(row.lines.size()) * m.indent, cell.top(), m.indent, cell.height());
        const QPixmap icon = PgTreeIcon(ItemIcon(row), m.iconWidth);
        painter->drawPixmap(slot.x() + (slot.width() - m.iconWidth) / 2, slot.y() + (slot.height() - m.iconHeight) / 2,
                            icon);
        // One pixel past the band's start: depth 2 and an indent of 16 give 48 + 16 + 1 = 65. This
        // lines up with the icon slot above as long as lines holds depth + 1 characters. Without
        // an icon the label moves one indent to the left.
        const int left = rowLeft + (row.depth + 1) * m.indent + (icon.isNull() ? 0 : m.indent) + 1;
        painter->setFont(row.active ? control_.BoldFont() : control_.font());
        painter->setPen(text);
        painter->setBackgroundMode(Qt::TransparentMode);
        const QRect area(left, cell.top(), std::max(0, cell.right() - left), cell.height());
        // Measures with the painter's font, so the bold or normal font has to be set before this.
        const QString label =
            painter->fontMetrics().elidedText(QString::fromStdString(row.label), Qt::ElideRight, area.width());
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
        break;
    }
    case 1:
        // The first match wins: the row's own settings go before those of its children, which show
        // only while the row is collapsed and the children can't show them themselves.
        if (row.hasLocalSettings && row.hasRelevantSettings)
            DrawCellIcon(*painter, selected ? 1308 : 1320, cell);
        else if (row.hasLocalSettings)
            DrawCellIcon(*painter, 1299, cell);
        else if (row.childrenHaveLocalSettings && !row.expanded)
            DrawCellIcon(*painter, 1307, cell);
        break;
    case 2:
        // Rows of kind 3 show a build state only while collapsed; once expanded, the rows below
        // carry their own marks.
        if (row.kind == 2 || (row.kind == 3 && !row.expanded)) {
            if (row.buildState == PmNode::kOutOfDate)
                DrawCellIcon(*painter, selected && !control_.hasFocus() ? 1309 : 1297, cell);
            else if (row.buildState == PmNode::kBeingBuilt)
                DrawCellIcon(*painter, 1298, cell);
        }
        break;
    case 3:
        if (control_.ColumnCountShown() == 4)
            DrawCellIcon(*painter, SccIcon(row.sccStatus), cell);
        break;
    default: break;
    }
    painter->restore();
}

// The control.

PgProjTreeCtrl::Ui& PgProjTreeCtrl::Hooks()
{
    static Ui hooks;
    return hooks;
}

std::array<int, 4>& PgProjTreeCtrl::ColumnWidths()
{
    // Shared by all controls, so the widths outlive a control that is destroyed and made again.
    static std::array<int, 4> widths{100, 50, 50, 50};
    return widths;
}

PgProjTreeCtrl* PgProjTreeCtrl::Current() { return TheCurrent(); }

PgProjTreeCtrl::PgProjTreeCtrl(QComboBox* configurations, QWidget* parent)
    : QTreeView(parent), model_(std::make_unique<PgProjTree>()), box_(configurations)
{
    // The newest control becomes the current one, even if an older one still exists.
    TheCurrent() = this;
    rows_ = new PgTreeRowModel(*this);
    delegate_ = new PgTreeDelegate(*this);
    // A view does not own the delegate it is given, so the parent is what deletes it. The row
    // model passes the control to its base class as parent for the same end.
    delegate_->setParent(this);
    setObjectName("PgProjTreeCtrl");
    // Setting a model gives the view a new selection model, so this must come before the
    // connection to selectionModel() at the end.
    setModel(rows_);
    setItemDelegate(delegate_);
    // Qt's own decoration, expanding and indentation are off because the delegate draws the tree
    // and PgProjTree decides which rows exist.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setIndentation(0);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    header()->setSectionsMovable(false);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Resizing a section from code raises this signal again; the flag stops that from being
        // taken for a user's change and from recursing.
        if (fitting_)
            return;
        // The last column keeps its width; the first takes what the others leave.
        if (column == columns_ - 1 && width != ColumnWidths()[static_cast<size_t>(column)]) {
            fitting_ = true;
            header()->resizeSection(column, ColumnWidths()[static_cast<size_t>(column)]);
            fitting_ = false;
            return;
        }
        // A middle column keeps the new width and the first one absorbs the difference. Dragging
        // the first column has no lasting effect, since FitColumns recomputes its width at once.
        ColumnWidths()[static_cast<size_t>(column)] = width;
        FitColumns();
    });
    // The activated signal comes from a user's choice only, so filling the box or setting its
    // index from code does not change the configuration.
    if (box_)
        connect(box_, &QComboBox::activated, this, &PgProjTreeCtrl::OnConfigurationChosen);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateStatusText(); });
}

PgProjTreeCtrl::~PgProjTreeCtrl()
{
    // A newer control may have registered itself meanwhile, and its entry must stay.
    if (TheCurrent() == this)
        TheCurrent() = nullptr;
    // Comes before the model goes, so that no event reaches a control whose tree is being
    // destroyed.
    UnsubscribeAll();
    model_.reset();
}

void PgProjTreeCtrl::SetFonts()
{
    const QFont* proportional = IfFontDb::GetFont("DefaultProportional");
    QFont font = proportional ? *proportional : QApplication::font();
    setFont(font);
    bold_ = font;
    bold_.setWeight(QFont::Bold);
    int v = QFontMetrics(font).height();
    // Rounds the font's height up to the next step: 17 becomes 24, which makes rows 25 high and
    // indents 24 wide. A height above 64 stays as it is.
    for (int step : {8, 16, 24, 32, 64})
        if (v <= step) {
            v = step;
            break;
        }
    metrics_.rowHeight = v + 1;
    metrics_.indent = metrics_.indentHeight = v;
    // Clears the lowest bit and adds one, so the box is always odd and has a middle pixel for its
    // strokes: 24 gives 13 and 16 gives 9.
    metrics_.boxWidth = metrics_.boxHeight = (v / 2 & ~1) + 1;
    metrics_.iconWidth = metrics_.iconHeight = v;
    const int image =
        SnapHeaderImage(header()->sizeHint().height() - 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    // Replaces the shared widths of the icon columns, including those a user has set: a header
    // image of 13 gives 27. Column 0 is left to FitColumns.
    for (size_t c = 1; c < 4; ++c)
        ColumnWidths()[c] = std::max(8, image) + 14;
    doItemsLayout();
}

void PgProjTreeCtrl::InitialSetUp()
{
    SetFonts();
    PgProjTree::ScopedLock lock(*model_);
    // Subscribed before the rebuild and under the lock, so no change can slip between the first
    // fill and the first event. What was noted up to RefreshAll is dropped there as already read.
    Subscribe(model_.get());
    columns_ = WantedColumns();
    rows_->SetColumnCount(columns_);
    for (int c = 0; c < columns_; ++c)
        header()->resizeSection(c, ColumnWidths()[static_cast<size_t>(c)]);
    FitColumns();
    model_->Rebuild();
    RefreshAll();
    FillConfigurationBox();
    SelectActiveConfiguration();
}

int PgProjTreeCtrl::WantedColumns()
{
    PgWorkspace* owner = PgWorkspace::Instance();
    // The fourth column exists only with source control; without a workspace there are three.
    return owner && owner->IsSourceControlAvailable() ? 4 : 3;
}

void PgProjTreeCtrl::HandleEvent(const IfFontDbEvent& event)
{
    if (event.Type() != IfFontDbEvent::Changed)
        return;
    // This sets the icon columns' widths anew, so the first column must be fitted again
    // afterwards.
    SetFonts();
    FitColumns();
}

void PgProjTreeCtrl::FitColumns()
{
    if (fitting_)
        return;
    // Each resizeSection below raises sectionResized, whose handler would otherwise call back into
    // this method.
    fitting_ = true;
    const int client = viewport()->width();
    int others = 0;
    for (int c = 1; c < columns_; ++c) {
        header()->resizeSection(c, ColumnWidths()[static_cast<size_t>(c)]);
        others += ColumnWidths()[static_cast<size_t>(c)];
    }
    // The first column gets what the others leave: 400 pixels with two columns of 27 give 346. If
    // the others need more than there is, it shrinks to 0 and not below.
    const int first = columns_ == 1 ? client : std::max(0, client - others);
    ColumnWidths()[0] = first;
    header()->resizeSection(0, first);
    fitting_ = false;
}

void PgProjTreeCtrl::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // Queued, so that the fit runs after the current resize has been dealt with and reads the
    // viewport's width then.
    QMetaObject::invokeMethod(
        this, [this] { FitColumns(); }, Qt::QueuedConnection);
}

void PgProjTreeCtrl::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange && !fitting_) {
        fitting_ = true;
        // Derived again from the current font, so that the active row's bold label follows font
        // changes that do not come through SetFonts.
        bold_ = font();
        bold_.setWeight(QFont::Bold);
        fitting_ = false;
    }
}

void PgProjTreeCtrl::RefreshAll()
{
    PgProjTree::ScopedLock lock(*model_);
    // Every change told so far was made before this fill, which reads them all: the processing
    // already posted for them finds nothing left (a model rebuilt and refilled at once would
    // otherwise be read a second time).
    {
        // pendingLock_ is taken inside the model's lock here. Nothing in this code takes the
        // model's lock while holding pendingLock_, and it has to stay so, or an engine thread
        // reporting a change inside its bracket could deadlock with this one.
        std::lock_guard pending(pendingLock_);
        // posted_ stays set: the queued call still comes, finds no kinds and returns, or picks up
        // what was noted after this point.
        pendingKinds_ = 0;
        pendingRows_.clear();
    }
    // Keeps the view from painting between the single insertions and removals of Apply.
    setUpdatesEnabled(false);
    next_.assign(static_cast<size_t>(model_->RowCount()), PgTreeRow());
    for (int row = 0; row < model_->RowCount(); ++row)
        model_->FillRow(row, next_[static_cast<size_t>(row)]);
    rows_->Apply(next_);
    setUpdatesEnabled(true);
    viewport()->update();
}

void PgProjTreeCtrl::RefreshOneRow(int row)
{
    PgProjTree::ScopedLock lock(*model_);
    // Both counts are checked because the shown rows can lag behind the model until the next full
    // refresh.
    if (row < 0 || row >= model_->RowCount() || row >= rows_->rowCount())
        return;
    PgTreeRow record;
    model_->FillRow(row, record);
    rows_->ReplaceRow(row, record);
    // The rectangle of the first cell is widened by the viewport's width on both sides, so that it
    // covers the row across all columns.
    viewport()->update(visualRect(rows_->index(row, 0)).adjusted(-viewport()->width(), 0, viewport()->width(), 0));
}

void PgProjTreeCtrl::RefreshRows(const std::set<int>& rows)
{
    PgProjTree::ScopedLock lock(*model_);
    // Most of the rows: one fill of them all costs no more, and repaints as little.
    if (rows.size() * 2 > static_cast<size_t>(model_->RowCount())) {
        RefreshAll();
        return;
    }
    // With their ancestors, whose rows sum up their children (settings below, the workspace's
    // and projects' marks), as a full refresh would read them.
    std::set<int> read;
    for (const int row : rows) {
        int r = row;
        // Climbs until a row is already in the set, because its ancestors were added along with
        // it. Many files of one project thus walk their common ancestors only once.
        while (r >= 0 && r < model_->RowCount() && read.insert(r).second)
            r = model_->ParentRow(r);
    }
    // One record serves all rows, so a field that FillRow left alone would keep the value of the
    // row before.
    PgTreeRow record;
    for (const int row : read)
        if (row < rows_->rowCount()) {
            model_->FillRow(row, record);
            rows_->UpdateRow(row, record);
        }
    viewport()->update();
}

void PgProjTreeCtrl::HandleEvent(const PgProjTreeEvent& event, PgProjTree*)
{
    // Any change told by the tree ends the shortcut that RestoreLayout prepares, since the shown
    // rows may no longer match.
    restoredRows_ = false;
    bool post = false;
    {
        std::lock_guard lock(pendingLock_);
        const int k = event.kind;
        // A change of the rows as a whole shifts row numbers, so those collected before it no
        // longer name the same rows.
        if ((k & PgProjTreeEvent::kRows) && (pendingKinds_ & PgProjTreeEvent::kRow)) {
            pendingKinds_ &= ~PgProjTreeEvent::kRow;
            pendingRows_.clear();
        }
        // Row events wait for their rows as a set: a burst of them (the engine marking every
        // file of a project) refills those rows, not the whole tree.
        if (k & PgProjTreeEvent::kRow) {
            // With a full refill already waiting, a single row needs no entry, as it will be read
            // anyway.
            if (!(pendingKinds_ & PgProjTreeEvent::kRows)) {
                pendingRows_.insert(event.row);
                pendingKinds_ |= PgProjTreeEvent::kRow;
            }
        } else {
            pendingKinds_ |= k;
        }
        // Only the event that finds nothing posted posts the call; later ones just add to the
        // pending sets. The call itself is made after the lock is released.
        if (!posted_)
            post = posted_ = true;
    }
    // One call per wake-up drains whatever arrived until it runs; Qt drops it when the control
    // is gone first.
    if (post)
        QMetaObject::invokeMethod(
            this, [this] { ProcessPending(); }, Qt::QueuedConnection);
}

bool PgProjTreeCtrl::IsProcessingPosted() const
{
    std::lock_guard lock(pendingLock_);
    return posted_;
}

void PgProjTreeCtrl::ProcessPending()
{
    int kinds;
    std::set<int> rows;
    {
        // Takes the pending work out and resets posted_ in one step, before any refresh. An event
        // that arrives during the refresh therefore posts a new call and is not lost.
        std::lock_guard lock(pendingLock_);
        kinds = pendingKinds_;
        rows.swap(pendingRows_);
        posted_ = false;
        pendingKinds_ = 0;
    }
    // A change of the engine's nodes as a whole (a project's modified mark, say) reads every
    // row again: the difference repaints only what changed.
    const bool all = kinds & (PgProjTreeEvent::kRows | PgProjTreeEvent::kNodes);
    if (all)
        RefreshAll();
    if (!(kinds & PgProjTreeEvent::kRow))
        return;
    // A single row is redrawn even after a full refresh, since RefreshOneRow announces all its
    // columns. Several rows are skipped in that case, because the full refresh has read them.
    if (rows.size() == 1)
        RefreshOneRow(*rows.begin());
    else if (!all)
        RefreshRows(rows);
}

bool PgProjTreeCtrl::ShowsModelRows() const
{
    const std::vector<PgTreeRow>& shown = rows_->Rows();
    // The caller must hold the model's lock, as the items are read directly. Equal counts also
    // make the index into the shown rows below valid.
    if (static_cast<int>(shown.size()) != model_->RowCount())
        return false;
    PgTreeRow record;
    for (int row = 0; row < model_->RowCount(); ++row) {
        const PgTreeItem* item = model_->ItemAt(row);
        const PgTreeRow& old = shown[static_cast<size_t>(row)];
        // Rows are compared in order by key and expanded state. For rows deeper than the projects
        // this is taken as enough, and their other fields are not compared.
        if (item->Key() != old.key || item->IsExpanded() != old.expanded)
            return false;
        // The workspace and project rows name what the rows below them are read from (the
        // project's configuration, its modified and locked marks).
        if (item->Kind() <= 1) {
            item->FillRow(record);
            if (record != old)
                return false;
        }
    }
    return true;
}

void PgProjTreeCtrl::HandleEvent(const PgWorkspaceEvent&)
{
    PgProjTree::ScopedLock lock(*model_);
    // Read and cleared before the rebuild, because any event the rebuild raises would reset the
    // flag and lose the answer.
    const bool restored = restoredRows_.exchange(false);
    if (const int wanted = WantedColumns(); wanted != columns_) {
        columns_ = wanted;
        rows_->SetColumnCount(columns_);
        FitColumns();
    }
    model_->Rebuild();
    // Rows filled from the desktop just now, rebuilt alike, read the same again.
    if (!restored || !ShowsModelRows())
        RefreshAll();
    FillConfigurationBox();
    SelectActiveConfiguration();
    MakeRowVisible(model_->ActiveProjectRow());
}

// The configuration box.

void PgProjTreeCtrl::FillConfigurationBox()
{
    if (!box_)
        return;
    box_->clear();
    PgWorkspace* owner = PgWorkspace::Instance();
    if (!owner)
        return;
    std::vector<std::string> names;
    // The names have to come in the order in which ConfigurationIndex and ConfigurationAt count,
    // because the box works with bare positions.
    owner->GetConfigurationNames(names);
    for (const std::string& name : names)
        box_->addItem(QString::fromStdString(name));
}

int PgProjTreeCtrl::ConfigurationIndex(PmConfiguration* configuration) const
{
    PgWorkspace* owner = PgWorkspace::Instance();
    if (!owner || !configuration)
        return 0;
    // In overview mode the position counts through all projects. If the first project has 2
    // configurations and the second 3, the second one of the latter is at 2 + 1 = 3; outside
    // overview mode it is at 1.
    int before = 0;
    std::list<std::pair<std::string, PmProject*>> projects;
    owner->GetProjectList(projects);
    for (const auto& [name, project] : projects) {
        std::vector<PmConfiguration*> configurations;
        project->GetConfigs(&configurations);
        for (size_t i = 0; i < configurations.size(); ++i)
            if (configurations[i]->Imp() == configuration->Imp())
                return (owner->IsOverviewSelected() ? before : 0) + static_cast<int>(i);
        before += static_cast<int>(configurations.size());
    }
    return 0;
}

PmConfiguration* PgProjTreeCtrl::ConfigurationAt(int index) const
{
    PgWorkspace* owner = PgWorkspace::Instance();
    if (!owner || index < 0)
        return nullptr;
    // The reverse of ConfigurationIndex: position 3 in its example leads back to the second
    // project's second configuration. This relies on GetConfigs appending to the list. An index
    // past the end gives null.
    std::vector<PmConfiguration*> configurations;
    if (owner->IsOverviewSelected()) {
        std::list<std::pair<std::string, PmProject*>> projects;
        owner->GetProjectList(projects);
        for (const auto& entry : projects)
            entry.second->GetConfigs(&configurations);
    } else if (PmConfiguration* active = owner->ActiveConfiguration()) {
        active->Project()->GetConfigs(&configurations);
    }
    return index < static_cast<int>(configurations.size()) ? configurations[static_cast<size_t>(index)] : nullptr;
}

void PgProjTreeCtrl::SelectActiveConfiguration()
{
    if (!box_)
        return;
    PgWorkspace* owner = PgWorkspace::Instance();
    PmConfiguration* active = owner ? owner->ActiveConfiguration() : nullptr;
    // Without an active configuration the index -1 leaves the box with nothing selected.
    box_->setCurrentIndex(active ? ConfigurationIndex(active) : -1);
}

void PgProjTreeCtrl::OnConfigurationChosen(int index)
{
    PgWorkspace* owner = PgWorkspace::Instance();
    PmConfiguration* chosen = ConfigurationAt(index);
    // If the choice can't be carried out, the box goes back to the configuration that is really
    // active.
    if (!owner || !chosen || !owner->SetActiveConfiguration(chosen))
        SelectActiveConfiguration();
}

// The layout.

void PgProjTreeCtrl::SaveLayout(IfContentStorage& storage)
{
    PxXmlNode shared;
    // The layout goes to three places: widths to node 3, expanded keys to node 2, and scroll
    // positions to section 1. A node that can't be had is skipped and the rest is still saved.
    if (storage.GetXmlNode(3, shared) && shared) {
        PxXmlNode widths = shared.FirstChild("ColumnWidths");
        if (!widths)
            widths = shared.NewChild("ColumnWidths");
        // All four widths are saved, even while only three columns are shown.
        for (size_t c = 0; c < 4; ++c)
            widths.SetValue("Column" + std::to_string(c), ColumnWidths()[c]);
    }
    PxXmlNode session;
    if (storage.GetXmlNode(2, session) && session)
        model_->SaveExpandedKeys(session);
    storage.Save(1, "TopItem", verticalScrollBar()->value());
    storage.Save(1, "ScrollH", horizontalScrollBar()->value());
}

void PgProjTreeCtrl::RestoreLayout(IfContentStorage& storage)
{
    PxXmlNode shared;
    if (storage.GetXmlNode(3, shared) && shared)
        if (const PxXmlNode widths = shared.FirstChild("ColumnWidths"))
            for (size_t c = 0; c < 4; ++c) {
                int width;
                // A missing or negative entry leaves the present width in place.
                if (widths.GetValue("Column" + std::to_string(c), width) && width >= 0)
                    ColumnWidths()[c] = width;
            }
    // Without the flag, the first resize would start FitColumns, which would overwrite the
    // restored width of column 0 in the middle of the loop.
    fitting_ = true;
    for (int c = 0; c < columns_; ++c)
        header()->resizeSection(c, ColumnWidths()[static_cast<size_t>(c)]);
    fitting_ = false;
    {
        PgProjTree::ScopedLock lock(*model_);
        PxXmlNode session;
        if (storage.GetXmlNode(2, session) && session)
            model_->LoadExpandedKeys(session);
        RefreshAll();
        // Opening a workspace restores its desktop and then tells the window that the workspace
        // changed, in one go: until control returns to the event loop, and with nothing told in
        // between, these rows may serve for that event (see HandleEvent).
        restoredRows_ = true;
        QMetaObject::invokeMethod(
            this, [this] { restoredRows_ = false; }, Qt::QueuedConnection);
    }
    int top = 0, scroll = 0;
    storage.Restore("TopItem", top, 0);
    storage.Restore("ScrollH", scroll, 0);
    // Set after the rows are filled, because a scroll bar cuts a value down to its current range.
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(scroll);
}

// Rows, selection and the status text.

std::vector<int> PgProjTreeCtrl::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt does not promise the order of the selected rows; callers get them from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PgProjTreeCtrl::SelectRow(int row)
{
    // A row outside the list clears the selection, so -1 serves to deselect.
    if (row < 0 || row >= rows_->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(rows_->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PgProjTreeCtrl::MakeRowVisible(int row)
{
    // Other rows are ignored, so the result of ActiveProjectRow can be passed on unchecked.
    if (row >= 0 && row < rows_->rowCount())
        scrollTo(rows_->index(row, 0));
}

std::string PgProjTreeCtrl::TreeTitle() const { return model_->TreeTitle(); }

bool PgProjTreeCtrl::ActiveProjectModified() const
{
    PgWorkspace* owner = PgWorkspace::Instance();
    PmConfiguration* active = owner ? owner->ActiveConfiguration() : nullptr;
    return active && PgProjTree::ProjectModified(active->Project());
}

void PgProjTreeCtrl::UpdateStatusText()
{
    IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance();
    if (!frame)
        return;
    const std::vector<int> rows = SelectedRows();
    const auto& records = rows_->Rows();
    // The path is shown only for a single selected row that is not of kind 3, and only while the
    // control has the focus; in all other cases the message is cleared.
    if (hasFocus() && rows.size() == 1 && records[static_cast<size_t>(rows[0])].kind != 3)
        frame->statusBar()->showMessage(QString::fromStdString(records[static_cast<size_t>(rows[0])].path));
    else
        frame->statusBar()->clearMessage();
}

void PgProjTreeCtrl::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    UpdateStatusText();
}

void PgProjTreeCtrl::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    if (IfMDIFrameWnd* frame = IfMDIFrameWnd::Instance())
        frame->statusBar()->clearMessage();
}

bool PgProjTreeCtrl::ExpandFileVariable(const std::string& name, std::string& value) const
{
    PgWorkspace* owner = PgWorkspace::Instance();
    // The override goes before the active configuration. With neither, even the file variables
    // fail, although they need only the selected row.
    PmConfiguration* configuration = override_ ? override_ : owner ? owner->ActiveConfiguration() : nullptr;
    if (!configuration)
        return false;
    // The configuration is asked first, so the selected row fills in the three file variables only
    // where the configuration has no value.
    if (configuration->ExpandVar(name, &value))
        return true;
    if (!hasFocus() || (name != "$FILE_PATH$" && name != "$FILE_FNAME$" && name != "$FILE_DIR$"))
        return false;
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1)
        return false;
    const PgTreeRow& row = rows_->Rows()[static_cast<size_t>(rows[0])];
    // The value is left untouched when there is no single selected row with a path of its own.
    if (row.kind == 3 || row.path.empty())
        return false;
    const size_t slash = row.path.find_last_of('\\');
    if (name == "$FILE_PATH$") {
        value = row.path;
    } else if (name == "$FILE_FNAME$") {
        // C:\src\a.cpp gives a.cpp; a path without a backslash is taken as the name itself.
        value = slash == std::string::npos ? row.path : row.path.substr(slash + 1);
    } else {
        value = FileDirectory(row.path);
    }
    return true;
}

std::string PgProjTreeCtrl::FileDirectory(const std::string& path)
{
    // The folder part (without the drive) loses its separator when it is longer than 3.
    const size_t slash = path.find_last_of('\\');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const size_t drive = folder.size() >= 2 && folder[1] == ':' ? 2 : 0;
    if (folder.size() - drive > 3 && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

void PgProjTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Every cell is the delegate's: the selection is drawn from the row's text on, not across
    // the tree's connectors.
    const bool selected = selectionModel()->isRowSelected(index.row(), {});
    for (int column = 0; column < rows_->columnCount(); ++column) {
        if (header()->isSectionHidden(column))
            continue;
        QStyleOptionViewItem cell = option;
        // Position and width come from the header, so the cells follow scrolling and column
        // resizing.
        cell.rect = QRect(header()->sectionViewportPosition(column), option.rect.y(), header()->sectionSize(column),
                          option.rect.height());
        // The state is set or removed for the row as a whole, so all its cells agree on whether
        // they are selected.
        cell.state = selected ? (option.state | QStyle::State_Selected) : (option.state & ~QStyle::State_Selected);
        delegate_->paint(painter, cell, rows_->index(index.row(), column));
    }
}

void PgProjTreeCtrl::Beep() const
{
    // A hook that is set replaces the application's beep altogether.
    if (Hooks().beep)
        Hooks().beep();
    else
        QApplication::beep();
}
