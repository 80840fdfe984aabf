/*
 * Installs one application-wide event filter that catches Tab and Shift+Tab and moves the focus
 * through a list of items supplied by the caller. The filter checks that a key press is a fresh
 * one meant for the focused widget, asks Target of the hook it serves for the next window, and
 * swallows the key only when there is one. Activate replaces the filter whichever object it
 * served; Deactivate and the destructor remove it just when it still serves their own object.
 */
#include "ide/framework/gui/IfTabKeyHook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace {

QWidget* WindowOf(IfTabKeyHook::DlgItem& item)
{
    // Looked up again on each call, so a control that was destroyed and recreated under the same
    // id is still found.
    if (item.kind == IfTabKeyHook::DlgItem::Control)
        item.window = item.parent ? item.parent->findChild<QWidget*>(QString::number(item.controlId)) : nullptr;
    return item.window;
}

}  // namespace

// The keyboard hook: an application event filter serving the hook object activated last.
class IfTabKeyHook::Filter : public QObject {
public:
    static Filter*& Instance()
    {
        static Filter* filter = nullptr;
        return filter;
    }
    // Needs a living QApplication; deleting the filter also uninstalls it, as Qt does for a
    // destroyed QObject.
    explicit Filter(IfTabKeyHook* served) : served_(served) { qApp->installEventFilter(this); }
    IfTabKeyHook* Served() const { return served_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only at the key's first receiver, not again while it propagates to the parents.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        if (QApplication::focusWidget() ? watched != QApplication::focusWidget() : !static_cast<QWidget*>(watched)->isWindow())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() || (key->modifiers() & Qt::ControlModifier))
            return false;
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return false;
        const bool backwards = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        QWidget* target = served_->Target(QApplication::focusWidget(), backwards);
        if (!target)
            return false;
        target->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }

private:
    IfTabKeyHook* served_;
};

const IfTabKeyHook::DlgItem IfTabKeyHook::Separator{DlgItem::Separator, nullptr, nullptr, 0, nullptr};

IfTabKeyHook::IfTabKeyHook() = default;

IfTabKeyHook::~IfTabKeyHook()
{
    Filter*& filter = Filter::Instance();
    if (active_ && filter && filter->Served() == this) {
        delete filter;
        filter = nullptr;
    }
}

void IfTabKeyHook::Activate()
{
    // active_ stays true on an object whose filter another one has replaced; it needs Deactivate
    // before a new Activate takes effect.
    if (active_)
        return;
    Filter*& filter = Filter::Instance();
    delete filter;
    filter = new Filter(this);
    active_ = true;
}

void IfTabKeyHook::Deactivate()
{
    if (!active_)
        return;
    Filter*& filter = Filter::Instance();
    // Only the served object's hook: another object's hook stays in place.
    if (filter && filter->Served() == this) {
        delete filter;
        filter = nullptr;
    }
    active_ = false;
}

bool IfTabKeyHook::ConditionEnabled(DlgItem& item) { return WindowOf(item) && item.window->isEnabled(); }
bool IfTabKeyHook::ConditionVisible(DlgItem& item) { return ConditionEnabled(item) && item.window->isVisible(); }

bool IfTabKeyHook::ConditionChecked(DlgItem& item)
{
    auto* button = qobject_cast<QAbstractButton*>(WindowOf(item));
    return button && button->isEnabled() && button->isChecked();
}

QWidget* IfTabKeyHook::Target(QWidget* focus, bool backwards)
{
    if (items_.empty())
        return nullptr;
    // With no focus the last item is taken in either direction, without testing its condition.
    if (!focus)
        return WindowOf(items_.back());
    const int count = static_cast<int>(items_.size());
    bool passed = false;
    // For items A, B, Separator, C with the focus inside A, Tab gives B if its condition holds;
    // from B it meets the separator and returns null.
    for (int n = 0; n < count; ++n) {
        DlgItem& item = items_[backwards ? count - 1 - n : n];
        if (!passed) {
            QWidget* window = item.kind == DlgItem::Separator ? nullptr : WindowOf(item);
            passed = window && (window == focus || window->isAncestorOf(focus));
            continue;
        }
        if (item.kind == DlgItem::Separator)
            return nullptr;
        // An item without a condition is a valid starting point but is stepped over as a target.
        if (item.condition && item.condition(item))
            return WindowOf(item);
    }
    return nullptr;
}
