#pragma once
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

#include "common/winutil/YuMouseTracker.h"

class EdMfcView;
class QPainter;

// One component of the margins left of an editor view's text (the marker margin, the line
// numbers): its width, its drawing per line, and the whole-line selection that a press and a
// drag in it make.
class EdBarComp {
public:
    virtual ~EdBarComp() = default;
    virtual int Width(bool printing) const = 0;
    // Light gray on the screen; nothing on paper.
    virtual void DrawBackground(QPainter& painter, const QRect& rect, bool printing, bool colour) const;
    virtual void DrawLine(QPainter& painter, unsigned line, QPoint topLeft, bool printing, bool colour) const = 0;
    virtual void ButtonDown(EdMfcView& view, Qt::KeyboardModifiers flags, int x, unsigned line);
    virtual void Drag(EdMfcView& view, Qt::KeyboardModifiers flags, int x, unsigned line);
    virtual void ButtonUp(EdMfcView&, Qt::KeyboardModifiers, int, unsigned) {}
    virtual Qt::CursorShape Cursor() const { return Qt::ArrowCursor; }
    // The menu resource a right click shows; 0 for none.
    virtual uint32_t ContextMenu() const { return 0; }

protected:
    // The whole-line selection: the line where it started, and whether the caret lies below it.
    unsigned anchorLine_ = 0;
    bool caretBelowAnchor_ = true;
};

// The marker margin: the icons of the document's marks on each line, 16 pixels wide, not printed.
class EdMarkerBarComp : public EdBarComp {
public:
    explicit EdMarkerBarComp(EdMfcView& view) : view_(view) {}
    int Width(bool printing) const override { return printing ? 0 : 16; }
    void DrawLine(QPainter& painter, unsigned line, QPoint topLeft, bool printing, bool colour) const override;

private:
    EdMfcView& view_;
};

// The line numbers, five places wide, printed as shown.
class EdLineNumberBarComp : public EdBarComp {
public:
    void SetMetrics(int charWidth, int lineHeight, int ascent);
    int Width(bool) const override { return 5 * charWidth_ + 6; }
    void DrawLine(QPainter& painter, unsigned line, QPoint topLeft, bool printing, bool colour) const override;

private:
    int charWidth_ = 8, lineHeight_ = 16, ascent_ = 12;
};

// The components a view shows left of its text, left to right, a one-pixel separator between
// each two that have a width. The view owns the components; the list only orders them.
class EdBarCompList {
public:
    void Add(EdBarComp* comp);
    void Remove(EdBarComp* comp);
    int TotalWidth(bool printing) const;
    // The component under X; null right of all of them.
    EdBarComp* At(int x, bool printing = false) const;
    void DrawBackgrounds(QPainter& painter, int left, int top, int right, int bottom, bool printing, bool colour) const;
    void DrawLine(QPainter& painter, unsigned line, int left, int top, int right, int bottom, bool printing, bool colour) const;

private:
    std::vector<EdBarComp*> comps_;
};

// Follows the left button from a press in a margin: the component under the press gets the
// press, the drags and the release as lines of the view; scrolls while the pointer is outside.
class EdBarMouseTracker : public YuMouseTracker {
public:
    EdBarMouseTracker(EdMfcView& view, EdBarComp& comp);

protected:
    void OnButtonDown(Qt::KeyboardModifiers flags, QPoint point) override;
    void OnDrag(Qt::KeyboardModifiers flags, QPoint point) override;
    void OnButtonUp(Qt::KeyboardModifiers flags, QPoint point) override;
    bool ScrollBy(int columns, int lines) override;

private:
    unsigned LineAt(QPoint point) const;
    EdMfcView& view_;
    EdBarComp& comp_;
};
