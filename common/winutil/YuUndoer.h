#pragma once
#include <iterator>
#include <list>
#include <memory>

#include "common/winutil/YuAction.h"

// The undo stack of one document, shared by every view that shows it: the actions in the order
// they were applied, the position of the first undone action, and the position that matches the
// state last stored (saved or loaded), so that the document knows when undo has brought it back
// to its file. There is no limit and no merging: every action is one step.
template <class T>
class YuUndoer {
public:
    using Action = YuAction<T>;

    YuUndoer() : current_(actions_.end()), saved_(actions_.end()) {}
    virtual ~YuUndoer() = default;
    YuUndoer(const YuUndoer&) = delete;
    YuUndoer& operator=(const YuUndoer&) = delete;

    // Applies and records the action; the stack owns it whatever the outcome. A locked stack
    // refuses it (and deletes it).
    virtual bool AddAction(Action* raw, T* view)
    {
        std::unique_ptr<Action> action(raw);
        if (locked_)
            return false;
        action->Do(view);
        auto inserted = actions_.insert(current_, std::move(action));
        if (savedValid_ && saved_ == current_)
            saved_ = inserted;  // the stored state is the one before the new action
        else if (savedValid_ && saved_ == actions_.end())
            savedValid_ = false;
        EraseActions(current_, actions_.end());
        current_ = actions_.end();
        return true;
    }

    // Reverts the action before the current position; true also when there is none.
    virtual bool Undo(T* view)
    {
        if (locked_)
            return false;
        if (current_ != actions_.begin()) {
            --current_;
            (*current_)->Undo(view);
        }
        return true;
    }

    // Re-applies the action at the current position; true also when there is none.
    virtual bool Redo(T* view)
    {
        if (locked_)
            return false;
        if (current_ != actions_.end()) {
            auto action = current_++;
            (*action)->Do(view);
        }
        return true;
    }

    virtual void MarkSaved()
    {
        saved_ = current_;
        savedValid_ = true;
    }

    virtual void ClearActions()
    {
        actions_.clear();
        current_ = saved_ = actions_.end();
        savedValid_ = true;
    }

    virtual bool CanUndo() const { return current_ != actions_.begin(); }
    virtual bool CanRedo() const { return current_ != actions_.end(); }
    virtual bool IsAtSavedPosition() const { return savedValid_ && current_ == saved_; }

    // While locked (a read-only document) every new action, undo and redo is refused.
    void SetLocked(bool locked) { locked_ = locked; }
    bool IsLocked() const { return locked_; }

protected:
    using List = std::list<std::unique_ptr<Action>>;

    void EraseActions(typename List::iterator first, typename List::iterator last)
    {
        for (auto it = first; it != last; ++it) {
            if (it == saved_)
                savedValid_ = false;
        }
        actions_.erase(first, last);
    }

private:
    List actions_;
    typename List::iterator current_;
    typename List::iterator saved_;
    bool savedValid_ = true;
    bool locked_ = false;
};
