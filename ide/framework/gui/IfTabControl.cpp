#include "ide/framework/gui/IfTabControl.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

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

IfTabControl::IfTabControl(IfTabCtrlOwner* owner, QWidget* parent, int id, const std::string& category, Location location, int flags)
    : QWidget(parent), strip_(flags & 1, location == Above), owner_(owner), category_(category), location_(location)
{
    setObjectName(QString::number(id));
    setMouseTracking(true);
    normal_ = QFont(CaptionFace());
    normal_.setPixelSize(11);  // 8.5 points at 96 dots per inch
    bold_ = normal_;
    bold_.setBold(true);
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
        p.setFont(current && focused ? bold_ : normal_);
        p.setPen(current && location_ == Above ? palette().highlightedText().color() : QColor(Qt::black));
        p.drawText(r.adjusted(5, 2, -5, -2), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, QString::fromStdString(tab.label));
    }
}

void IfTabControl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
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
    if (!(e->buttons() & Qt::LeftButton) || dragStart_.isNull() || dragStart_.contains(e->position().toPoint()))
        return;
    const int tab = HitTest(dragStart_.center());
    const QPoint start = mapToGlobal(dragStart_.center());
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
    const int tab = HitTest(point);
    if (tab >= 0) {
        SetCurSel(tab);
        emit selectionChanged();
    }
}

bool IfTabControl::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int tab = HitTest(help->pos());
        if (tab >= 0 && !strip_.At(tab).tooltip.empty())
            QToolTip::showText(help->globalPos(), QString::fromStdString(strip_.At(tab).tooltip.substr(0, 260)), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}
