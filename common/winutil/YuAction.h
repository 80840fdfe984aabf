#pragma once

// One undoable step of an editor or viewer whose undo stack is a YuUndoer<T>. T is the view
// class through which the user acted: the action moves that view's caret and selection.
// Do and Undo are what the undo stack calls; they forward to OnDo and OnUndo, which every
// concrete action supplies (a family of actions may override Do and Undo to bracket them).
template <class T>
class YuAction {
public:
    virtual ~YuAction() = default;
    virtual void Do(T* view) { OnDo(view); }
    virtual void Undo(T* view) { OnUndo(view); }
    virtual void OnDo(T* view) = 0;
    virtual void OnUndo(T* view) = 0;
};
