#pragma once
#include "common/winutil/YuMouseTracker.h"
#include "ide/editor/EdMfcView.h"

// Follows the left button in the text: caret to the press, then the selection to the pointer,
// by words in word mode; scrolls while the pointer is outside.
class EdMfcView::Tracker : public YuMouseTracker {
public:
    Tracker(EdMfcView& view, bool wordMode) : YuMouseTracker(view.viewport(), 1, 1, 50), view_(view), wordMode_(wordMode) {}

protected:
    void OnButtonDown(Qt::KeyboardModifiers flags, QPoint point) override
    {
        const EdDisplayPos pos = view_.PointToPosition(point);
        if (wordMode_)
            view_.Logic().SelectWordAt(pos.line, pos.column, (flags & Qt::ShiftModifier) != 0);
        else
            view_.Logic().MoveCaretTo(pos.line, pos.column, (flags & Qt::ShiftModifier) != 0);
    }
    void OnDrag(Qt::KeyboardModifiers, QPoint point) override
    {
        const EdDisplayPos pos = view_.PointToPosition(point);
        if (!wordMode_ || !view_.Logic().SelectWordAt(pos.line, pos.column, true))
            view_.Logic().MoveCaretTo(pos.line, pos.column, true);
        view_.EnsureCaretVisible(false);
    }
    bool ScrollBy(int columns, int lines) override
    {
        const int line = view_.firstLine_;
        const long long column = view_.firstColumn_;
        view_.ScrollTo(column + columns, line + lines);
        return line != view_.firstLine_ || column != view_.firstColumn_;
    }

private:
    EdMfcView& view_;
    bool wordMode_;
};

