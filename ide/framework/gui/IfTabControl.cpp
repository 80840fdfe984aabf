/*
 * Paints a strip of tabs and turns mouse input into selection, closing, dragging and a drop-down
 * list, while an IfTabStrip holds the tabs, their rectangles and the current index. Changes go to
 * the strip first and then through Relayout, which measures with the present size and focus and
 * schedules a repaint; painting and hit testing read the rectangles this leaves. A static registry
 * groups the living strips by category, so one strip's list can offer the tabs of the others. The
 * selection dialog takes over when that list is full.
 */
#include "ide/framework/gui/IfTabControl.h"

#include "common/shellkit/IfPerIStream.h"
#include "common/shellkit/IfPerOStream.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/IfGuiStrings.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// Holds plain pointers and owns none of them; the constructor adds a strip and the destructor
// takes it out, so an entry is valid as long as its widget lives.
std::map<std::string, std::vector<IfTabControl*>>& Categories()
{
    static std::map<std::string, std::vector<IfTabControl*>> categories;
    return categories;
}

QRect ToQRect(const IfRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

QColor Face() { return QColor(0xF0, 0xF0, 0xF0); }
QColor Background() { return QColor(0xD8, 0xD8, 0xD8); }  // the face colour times 0.9
QColor Dark() { return QColor(0x40, 0x40, 0x40); }

}  // namespace

QString IfTabControl::CaptionFace()
{
    return QFontDatabase::families().contains(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma") : QStringLiteral("Arial");
}

// Bit 0 of flags gives the strip its list button; the remaining bits are not looked at here.
IfTabControl::IfTabControl(IfTabCtrlOwner* owner, QWidget* parent, int id, const std::string& category, Location location, int flags)
    : QWidget(parent), strip_(flags & 1, location == Above), owner_(owner), category_(category), location_(location)
{
    setObjectName(QString::number(id));
    setMouseTracking(true);
    normal_ = QFont(CaptionFace());
    normal_.setPixelSize(11);  // 8.5 points at 96 dots per inch
    bold_ = normal_;
    bold_.setBold(true);
    // The strip reorders tabs by itself to keep the current one visible, so the owner must hear of
    // it to keep its own order in step; `to` can be -1 for a move to the front.
    strip_.tabMoved = [this](int from, int to) {
        if (owner_)
            owner_->TabMoved(from, to);
    };
    Categories()[category_].push_back(this);
    setFixedHeight(22);
}

IfTabControl::~IfTabControl()
{
    auto& strips = Categories()[category_];
    strips.erase(std::remove(strips.begin(), strips.end(), this), strips.end());
}

void IfTabControl::InsertItem(int index, const std::string& label, const std::string& tooltip, bool select)
{
    strip_.InsertItem(index, label, tooltip, select);
    Relayout();
}

void IfTabControl::UpdateItem(int index, const std::string& label, const std::string& tooltip)
{
    strip_.UpdateItem(index, label, tooltip);
    Relayout();
}

bool IfTabControl::RemoveTab(int index)
{
    const bool removed = strip_.RemoveTab(index);
    if (removed)
        Relayout();
    return removed;
}

void IfTabControl::SetCurSel(int index)
{
    // The strip may move a hidden tab to the end, so the tab picked need not keep `index`; read
    // GetCurSel afterwards.
    strip_.SetCurSel(index);
    Relayout();
}

void IfTabControl::UpdateTabs() { Relayout(); }

int IfTabControl::HitTest(const QPoint& point) const { return strip_.HitTest({point.x(), point.y()}); }

bool IfTabControl::LooksFocused() const
{
    QWidget* focus = QApplication::focusWidget();
    return focus && parentWidget() && (focus == parentWidget() || parentWidget()->isAncestorOf(focus));
}

void IfTabControl::Relayout()
{
    // The strip keeps the measure for the layouts that insertions do.
    strip_.Layout(width(), height(), LooksFocused(), [normal = QFontMetrics(normal_), bold = QFontMetrics(bold_)](const std::string& label, bool isBold) {
        // The metrics are captured by value, so the stored measure stays usable after this call
        // returns.
        return (isBold ? bold : normal).horizontalAdvance(QString::fromStdString(label));
    });
    update();
}

void IfTabControl::resizeEvent(QResizeEvent*) { Relayout(); }

void IfTabControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Background());
    const int edge = location_ == Above ? height() - 3 : 0;
    p.fillRect(0, edge, width(), 2, Face());
    p.fillRect(0, location_ == Above ? height() - 1 : 2, width(), 1, Dark());
    const bool focused = LooksFocused();
    for (int i = strip_.HiddenCount(); i < strip_.GetItemCount(); ++i) {
        const IfTabStrip::Tab& tab = strip_.At(i);
        const QRect r = ToQRect(tab.rect);
        const bool current = i == strip_.GetCurSel();
        if (current) {
            p.fillRect(r, location_ == Above ? palette().highlight().color() : Face());
            p.setPen(Qt::white);
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(Dark());
            p.drawLine(r.topRight(), r.bottomRight());
        } else if (i + 1 < strip_.GetItemCount()) {
            p.setPen(Qt::black);
            p.drawLine(r.right(), r.top() + 4, r.right(), r.bottom() - 4);
        }
        // Same rule as the measuring in IfTabStrip::Layout; a label drawn bold but measured normal
        // could overrun its tab. The inset of 5 pixels on each side below makes up the 10 that
        // Layout adds to a label.
        p.setFont(current && focused ? bold_ : normal_);
        p.setPen(current && location_ == Above ? palette().highlightedText().color() : QColor(Qt::black));
        p.drawText(r.adjusted(5, 2, -5, -2), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, QString::fromStdString(tab.label));
    }
}

void IfTabControl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // A press at (50, 10) gives a square from (47, 7) to (53, 13) whose centre is the press
        // point again; the drag starts once the pointer leaves it.
        dragStart_ = QRect(e->position().toPoint() - QPoint(3, 3), QSize(7, 7));
        closePressed_ = ToQRect(strip_.CloseButton()).contains(e->position().toPoint());
        return;
    }
    if (e->button() == Qt::RightButton) {
        const int tab = HitTest(e->position().toPoint());
        if (tab >= 0) {
            SetCurSel(tab);
            emit selectionChanged();
        }
    }
}

void IfTabControl::mouseMoveEvent(QMouseEvent* e)
{
    // A null rectangle means no press is pending: none was made, or its drag has already been
    // handed over.
    if (!(e->buttons() & Qt::LeftButton) || dragStart_.isNull() || dragStart_.contains(e->position().toPoint()))
        return;
    const int tab = HitTest(dragStart_.center());
    const QPoint start = mapToGlobal(dragStart_.center());
    // Cleared before the owner is called, so moves that arrive during the drag cannot start a
    // second one.
    dragStart_ = QRect();
    if (tab >= 0 && owner_)
        owner_->StartTabDrag(tab, start);
}

void IfTabControl::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    dragStart_ = QRect();
    const QPoint point = e->position().toPoint();
    if (closePressed_ && ToQRect(strip_.CloseButton()).contains(point)) {
        closePressed_ = false;
        emit closeRequested();
        return;
    }
    closePressed_ = false;
    if (strip_.HasListButton() && ToQRect(strip_.ListButton()).contains(point)) {
        ShowTabList(mapToGlobal(ToQRect(strip_.ListButton()).topLeft()));
        return;
    }
    const int tab = HitTest(point);
    if (tab >= 0) {
        SetCurSel(tab);
        emit selectionChanged();
    }
}

void IfTabControl::ShowTabList(const QPoint& screenPoint)
{
    // The hidden tabs of this strip, then every tab of the category by label.
    struct Entry {
        IfTabControl* strip;
        int index;
    };
    // Entries refer to tabs by index, which holds only while no strip of the category changes;
    // they are built anew for each call.
    std::vector<Entry> hidden, all;
    std::vector<std::string> hiddenLabels, labels;
    for (int i = 0; i < strip_.HiddenCount(); ++i) {
        hidden.push_back({this, i});
        hiddenLabels.push_back(strip_.At(i).label);
    }
    for (IfTabControl* strip : Categories()[category_])
        for (int i = 0; i < strip->GetItemCount(); ++i)
            all.push_back({strip, i});
    // Popup entries are matched to `all` by position further down, so this order has to agree with
    // the one PopupList gives the same labels.
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
        return QString::fromStdString(a.strip->strip_.At(a.index).label).compare(QString::fromStdString(b.strip->strip_.At(b.index).label), Qt::CaseInsensitive) < 0;
    });
    for (const Entry& e : all)
        labels.push_back(e.strip->strip_.At(e.index).label);
    bool separator = false, more = false;
    const std::vector<std::string> entries = IfTabStrip::PopupList(hiddenLabels, labels, separator, more);
    // With 3 hidden tabs and 40 in the category, PopupList returns 30 entries: popup takes the 3
    // hidden ones, then all[0] to all[26].
    std::vector<Entry> popup(hidden.begin(), hidden.begin() + std::min(hidden.size(), entries.size()));
    for (size_t i = popup.size(); i < entries.size(); ++i)
        popup.push_back(all[i - hidden.size()]);
    auto activate = [](const Entry& e) {
        if (e.strip->owner_)
            e.strip->owner_->ActivateTab(e.strip->strip_.At(e.index).label, e.strip->strip_.At(e.index).tooltip);
    };
    QMenu menu(this);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (separator && i == hidden.size())
            menu.addSeparator();
        menu.addAction(QString::fromStdString(entries[i]), [=] { activate(popup[i]); });
    }
    if (more)
        menu.addAction(QString::fromStdString(IfGuiString(IDS_IF_MORE_WINDOWS)), [&] {
            // The dialog leaves out the hidden block and follows the order of `all`, so the chosen
            // row is an index into it. In the example of 3 and 40, the first loop adds 27 labels
            // and the second starts at all[27] and adds 13.
            QStringList texts;
            for (size_t i = hidden.size(); i < popup.size(); ++i)
                texts << QString::fromStdString(popup[i].strip->strip_.At(popup[i].index).label);
            for (size_t i = popup.size() - hidden.size(); i < all.size(); ++i)
                texts << QString::fromStdString(all[i].strip->strip_.At(all[i].index).label);
            IfTabSelectionDlg dialog(this);
            dialog.texts = texts;
            if (dialog.exec() == QDialog::Accepted && dialog.chosen >= 0 && dialog.chosen < static_cast<int>(all.size()))
                activate(all[dialog.chosen]);
        });
    menu.exec(screenPoint);
}

IfTabSelectionDlg::IfTabSelectionDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("2304");
    auto* layout = new QHBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName("5376");
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int IfTabSelectionDlg::exec()
{
    list_->clear();
    list_->addItems(texts);
    if (IfPersistentStorage* global = IfPersistentStorage::GetStorage("Global")) {
        IfPerIStream in(*global, "TabSelectionDlg", "WindowPlacement");
        tagRECT r;
        in >> r;
        // The stored right and bottom lie one past the edge while QRect counts its last pixel:
        // left 100 and right 400 become columns 100 to 399, and the write below adds the one back.
        const QRect rect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
        QScreen* screen = QGuiApplication::primaryScreen();
        // The saved place is used only if it reaches more than 20 pixels into the primary screen's
        // available area; otherwise the dialog opens where Qt puts it. IsGood has to come after
        // the read.
        if (in.IsGood() && screen && rect.intersects(screen->availableGeometry().adjusted(20, 20, -20, -20)))
            setGeometry(rect);
    }
    const int result = QDialog::exec();
    // Accepting with no row selected gives -1 as well, the same as cancelling.
    chosen = result == QDialog::Accepted ? list_->currentRow() : -1;
    if (IfPersistentStorage* global = IfPersistentStorage::GetStorage("Global")) {
        IfPerOStream out(*global, "TabSelectionDlg", "WindowPlacement");
        const QRect g = geometry();
        tagRECT r;
        r.left = g.left();
        r.top = g.top();
        r.right = g.right() + 1;
        r.bottom = g.bottom() + 1;
        out << r;
    }
    return result;
}

bool IfTabControl::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int tab = HitTest(help->pos());
        // Hidden tabs are not hit, so they show no tip; text past 260 bytes is cut off. Returning
        // true keeps QWidget from handling the event again.
        if (tab >= 0 && !strip_.At(tab).tooltip.empty())
            QToolTip::showText(help->globalPos(), QString::fromStdString(strip_.At(tab).tooltip.substr(0, 260)), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}
