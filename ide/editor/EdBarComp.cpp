/*
 * Draws the margins beside an editor's text and turns mouse actions in them into whole-line
 * selections. The list lays its components out from left to right, and its width, hit-test and
 * drawing methods repeat the same arithmetic, so a change to one must be made in all. The tracker
 * converts pointer positions to line numbers and forwards them to one component, which moves the
 * view's caret. A press records the anchor line and direction that later drags rely on.
 */
#include "ide/editor/EdBarComp.h"

#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "ide/editor/EdMfcView.h"
#include "ide/editor/EdTextMark.h"

namespace {
// The alpha byte may stay zero, because QColor::fromRgb ignores it.
constexpr QRgb kMarginBackground = 0xDCDCDC;
constexpr QRgb kSeparator = 0x6E6E6E;
}  // namespace

void EdBarComp::DrawBackground(QPainter& painter, const QRect& rect, bool printing, bool) const
{
    if (!printing)
        painter.fillRect(rect, QColor::fromRgb(kMarginBackground));
}

void EdBarComp::ButtonDown(EdMfcView& view, Qt::KeyboardModifiers flags, int, unsigned line)
{
    // Whole lines: the anchor line stays selected whichever way the mouse goes.
    EdAbstractViewW& v = view.Logic();
    if (!(flags & Qt::ShiftModifier)) {
        v.MoveCaretTo(line, 0, false);
        v.MoveCaretTo(line + 1, 0, true);
        anchorLine_ = line;
        caretBelowAnchor_ = true;
    } else {
        const auto sel = v.GetSelection();
        const unsigned s0 = sel.start.line, e = sel.end.line, e1 = sel.end.column != 0 ? e + 1 : e;
        if (line < s0) {
            v.MoveCaretTo(e1, 0, false), v.MoveCaretTo(line, 0, true), anchorLine_ = e, caretBelowAnchor_ = false;
        } else if (line > e) {
            // The selection ends at the start of the clicked line, which stays out of it.
            v.MoveCaretTo(s0, 0, false), v.MoveCaretTo(line, 0, true), anchorLine_ = s0, caretBelowAnchor_ = true;
        } else if (line == e) {
            v.MoveCaretTo(s0, 0, false), v.MoveCaretTo(e1, 0, true), anchorLine_ = s0, caretBelowAnchor_ = true;
        } else {
            // A click inside the selection does not shrink it: it is widened to whole lines and
            // the caret goes to its top.
            v.MoveCaretTo(e1, 0, false), v.MoveCaretTo(s0, 0, true), anchorLine_ = e, caretBelowAnchor_ = false;
        }
    }
    view.EnsureCaretVisible(false);
}

void EdBarComp::Drag(EdMfcView& view, Qt::KeyboardModifiers, int, unsigned line)
{
    EdAbstractViewW& v = view.Logic();
    if (caretBelowAnchor_ && line < anchorLine_) {
        caretBelowAnchor_ = false;
        v.MoveCaretTo(anchorLine_ + 1, 0, false);
    } else if (!caretBelowAnchor_ && line >= anchorLine_) {
        caretBelowAnchor_ = true;
        v.MoveCaretTo(anchorLine_, 0, false);
    }
    v.MoveCaretTo(caretBelowAnchor_ ? line + 1 : line, 0, true);
    view.EnsureCaretVisible(false);
}

void EdMarkerBarComp::DrawLine(QPainter& painter, unsigned line, QPoint topLeft, bool printing, bool) const
{
    if (printing)
        return;
    // Per type, in the table's order, the first mark of that type on the line draws its icon;
    // later types draw over earlier ones.
    const std::vector<EdTextMark*> on = view_.Document().MarksOnLine(line);
    if (on.empty())
        return;
    const int height = view_.LineHeight();
    for (const EdMarkType& type : EdMarkTypeTable::Instance().Ordered()) {
        if (type.icon.isNull())
            continue;
        // Several marks of one type paint a single icon. The 13-pixel height is centred in the
        // line: a line height of 17 moves it down by 2.
        if (std::any_of(on.begin(), on.end(), [&](EdTextMark* m) { return m->GetType() == type.number; }))
            type.icon.paint(&painter, QRect(topLeft.x(), topLeft.y() + (height - 13) / 2, 16, 13));
    }
}

// The margin's width follows from charWidth, 8 giving 5 * 8 + 6 = 46 pixels, so a new value also
// shifts whatever lies to the right.
void EdLineNumberBarComp::SetMetrics(int charWidth, int lineHeight, int ascent)
{
    charWidth_ = charWidth;
    lineHeight_ = lineHeight;
    ascent_ = ascent;
}

void EdLineNumberBarComp::DrawLine(QPainter& painter, unsigned line, QPoint topLeft, bool, bool) const
{
    char number[24];
    // Lines count from 0 inside the editor and are shown from 1, right-aligned in five places.
    std::snprintf(number, sizeof number, "%5u", line + 1);
    painter.setPen(Qt::black);
    // drawText takes the baseline, hence the ascent added to the line's top.
    painter.drawText(topLeft.x() + 3, topLeft.y() + ascent_, QString::fromLatin1(number));
}

// The order of the calls is the order on screen; adding a component twice has no effect.
void EdBarCompList::Add(EdBarComp* comp)
{
    if (std::find(comps_.begin(), comps_.end(), comp) == comps_.end())
        comps_.push_back(comp);
}

void EdBarCompList::Remove(EdBarComp* comp) { comps_.erase(std::remove(comps_.begin(), comps_.end(), comp), comps_.end()); }

// Widths of 16 and 46 make 62 plus one separator, 63. A component without width, such as the
// marker margin on paper, takes no separator either, and the max keeps an empty list at 0 instead
// of -1.
int EdBarCompList::TotalWidth(bool printing) const
{
    int width = 0, shown = 0;
    for (const EdBarComp* comp : comps_) {
        if (comp->Width(printing) > 0) {
            width += comp->Width(printing);
            ++shown;
        }
    }
    return width + std::max(0, shown - 1);
}

// A separator pixel counts to the component on its right: with widths 16 and 46, x from 0 to 15
// finds the first and 16 to 62 the second.
EdBarComp* EdBarCompList::At(int x, bool printing) const
{
    int right = 0;
    bool first = true;
    for (EdBarComp* comp : comps_) {
        const int width = comp->Width(printing);
        if (width <= 0)
            continue;
        right += width + (first ? 0 : 1);
        first = false;
        if (right > x)
            return comp;
    }
    return nullptr;
}

void EdBarCompList::DrawBackgrounds(QPainter& painter, int left, int top, int right, int bottom, bool printing, bool colour) const
{
    bool first = true;
    for (const EdBarComp* comp : comps_) {
        const int width = comp->Width(printing);
        if (width <= 0 || left >= right)
            continue;
        if (!first) {
            // The dots leave gaps, and the view promises to paint each of its pixels: on screen
            // the gaps take the margins' colour, on paper they stay the paper's.
            if (!printing)
                painter.fillRect(QRect(left, top, 1, bottom - top), QColor::fromRgb(kMarginBackground));
            painter.setPen(QPen(printing && !colour ? QColor(Qt::black) : QColor::fromRgb(kSeparator), 1, Qt::DotLine));
            // drawLine includes its end point, while bottom itself lies outside the area.
            painter.drawLine(left, top, left, bottom - 1);
            ++left;
        }
        first = false;
        comp->DrawBackground(painter, QRect(left, top, width, bottom - top), printing, colour);
        left += width;
    }
}

// Skips the separator's pixel without painting it. DrawBackgrounds paints it and fills the margins
// on screen, so it has to run first or it would cover the icons and numbers.
void EdBarCompList::DrawLine(QPainter& painter, unsigned line, int left, int top, int right, int, bool printing, bool colour) const
{
    bool first = true;
    for (const EdBarComp* comp : comps_) {
        const int width = comp->Width(printing);
        if (width <= 0 || left >= right)
            continue;
        if (!first)
            ++left;
        first = false;
        comp->DrawLine(painter, line, QPoint(left, top), printing, colour);
        left += width;
    }
}

EdBarMouseTracker::EdBarMouseTracker(EdMfcView& view, EdBarComp& comp) : YuMouseTracker(view.viewport(), 1, 1, 50), view_(view), comp_(comp) {}

unsigned EdBarMouseTracker::LineAt(QPoint point) const
{
    const long long line = std::max(0LL, static_cast<long long>(view_.FirstLine()) + (point.y() >= 0 ? point.y() / view_.LineHeight() : -1));
    return static_cast<unsigned>(std::min<long long>(line, view_.Document().Buffer().LineCount() - 1));
}

void EdBarMouseTracker::OnButtonDown(Qt::KeyboardModifiers flags, QPoint point) { comp_.ButtonDown(view_, flags, point.x(), LineAt(point)); }
void EdBarMouseTracker::OnDrag(Qt::KeyboardModifiers flags, QPoint point) { comp_.Drag(view_, flags, point.x(), LineAt(point)); }
void EdBarMouseTracker::OnButtonUp(Qt::KeyboardModifiers flags, QPoint point) { comp_.ButtonUp(view_, flags, point.x(), LineAt(point)); }

// Reports whether the view really moved by comparing its position before and after, so a scroll
// that ScrollTo does not carry out gives false.
bool EdBarMouseTracker::ScrollBy(int columns, int lines)
{
    const int line = view_.FirstLine();
    const long long column = view_.FirstColumn();
    view_.ScrollTo(column + columns, line + lines);
    return line != view_.FirstLine() || column != view_.FirstColumn();
}
