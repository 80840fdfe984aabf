/*
 * Keeps a list of breakpoint rows for views, applies enabling and deleting to them, and tells the
 * views when breakpoints change. Rebuild fills the rows and a parallel list of their texts, which
 * the periodic check later compares with freshly made ones. Edits go through a row's descriptor
 * and end in one broadcast per user action. Change notifications may come on another thread, so
 * they are reduced to a flag that idle time on the GUI thread picks up. Kernel access goes through
 * a source object that can be replaced.
 */
#include "debugger/gui/windows/DbuBpAbstractView.h"

#include <QCoreApplication>
#include <QEvent>

#include "debugger/driverlib/BfUserBreakCategoryProvider.h"
#include "debugger/driverlib/BfUserBreakpointDescr.h"
#include "debugger/driverlib/DbuBreakpointStore.h"
#include "debugger/kit/DkStatement.h"
#include "debugger/kit/DkUserBreakpointBase.h"
#include "ide/framework/gui/IfGuiThread.h"

namespace {

// Wakes the GUI thread with a plain event, so that its idle chores run: a queued call of this
// library's code could stay in the queue after the library was unloaded, and its destruction
// there would run code that is gone.
void WakeGuiThread() {
    // Without an application object nothing is posted, and the flag set by the caller waits for
    // the next idle call. The event queue takes ownership of the event.
    if (QCoreApplication* application = QCoreApplication::instance())
        QCoreApplication::postEvent(application, new QEvent(QEvent::User));
}

}  // namespace

void DbuBpSource::GetCategories(std::vector<DkUserBreakCategoryProvider*>& out) {
    DkUserBreakCategoryProvider::GetAll(out);
}

void DbuBpSource::GetBreakpoints(DkUserBreakCategoryProvider& category, std::vector<DkUserBreakpointBase*>& out) {
    DkUserBreakpointBase::GetAll(out, &category);
}

void DbuBpSource::BroadcastChange() { DkBroadcastBreakpointChange(); }

void DbuBpSource::SyncSourceBreakpoints() { DbuSyncSourceBreakpoints(); }

bool DbuBpSource::GetSourcePosition(const BfUserBreakpointDescr& descriptor, std::string& file, std::uint32_t& line,
                                    std::uint32_t& column) {
    DkSourceUle source = descriptor.GetUle().AsSourceUle();
    // On false the output arguments are left untouched.
    if (!source.GetHandle()) return false;
    DkSourcePosition position = source.GetSourcePosition();
    file = position.GetFile();
    line = position.GetLine();
    column = position.GetColumn();
    return true;
}

// The initializer of lastCheck_ reads source_, so source_ must stay declared before it.
// Subscribing waits for the body, when the fields a notification uses exist.
DbuBpAbstractView::DbuBpAbstractView(std::shared_ptr<DbuBpSource> source)
    : DkNotifySubscriber(kDkSubscribeLater), IfIdleChore(true),
      source_(source ? std::move(source) : std::make_shared<DbuBpSource>()), lastCheck_(source_->Now()) {
    Subscribe();
}

DbuBpAbstractView::~DbuBpAbstractView() { Unsubscribe(); }

// Rebuild and CheckForChanges both walk through here, so their texts come in the same order and
// can be compared position by position.
void DbuBpAbstractView::Collect(const std::function<void(BfUserBreakCategoryProvider&, DkUserBreakpointBase&)>& each) {
    std::vector<DkUserBreakCategoryProvider*> categories;
    source_->GetCategories(categories);
    for (DkUserBreakCategoryProvider* provider : categories) {
        // Categories of other modules are not ours to describe.
        auto* category = dynamic_cast<BfUserBreakCategoryProvider*>(provider);
        if (!category) continue;
        std::vector<DkUserBreakpointBase*> breakpoints;
        source_->GetBreakpoints(*category, breakpoints);
        for (DkUserBreakpointBase* breakpoint : breakpoints)
            if (breakpoint) each(*category, *breakpoint);
    }
}

void DbuBpAbstractView::Rebuild() {
    rows_.clear();
    texts_.clear();
    Collect([this](BfUserBreakCategoryProvider& category, DkUserBreakpointBase& breakpoint) {
        std::unique_ptr<BfUserBreakpointDescr> descriptor = category.CreateDescriptor(breakpoint);
        // A breakpoint without a descriptor enters neither list, which keeps rows_ and texts_ at
        // matching indices.
        if (!descriptor) return;
        // The text has to be taken before the next line moves the descriptor away.
        texts_.push_back(descriptor->GetText());
        rows_.emplace_back(std::move(descriptor), &category);
    });
}

bool DbuBpAbstractView::GetRow(int index, DbuBpRow& row) const {
    if (!Valid(index)) return false;
    const auto& entry = rows_[static_cast<std::size_t>(index)];
    row.enabled = entry.first->IsEnabled();
    row.text = texts_[static_cast<std::size_t>(index)];
    // Borrowed: rows_ owns the descriptor, and the next Rebuild destroys it.
    row.descriptor = entry.first.get();
    row.category = entry.second;
    return true;
}

bool DbuBpAbstractView::IsRowEnabled(int index) const {
    return Valid(index) && rows_[static_cast<std::size_t>(index)].first->IsEnabled();
}

// Returns true only if the row was switched. The broadcast is left to the callers, so a batch
// sends one at most.
bool DbuBpAbstractView::Enable(int index, bool enabled) {
    if (!Valid(index) || IsRowEnabled(index) == enabled) return false;
    BfUserBreakpointDescr& descriptor = *rows_[static_cast<std::size_t>(index)].first;
    descriptor.SetEnabled(enabled);
    descriptor.SetModified(true);
    descriptor.Apply();
    return true;
}

void DbuBpAbstractView::SetRowEnabled(int index, bool enabled) {
    if (Enable(index, enabled)) source_->BroadcastChange();
}

void DbuBpAbstractView::SetRowsEnabled(const std::vector<int>& indices, bool enabled) {
    bool changed = false;
    // With |= every row is handled; a short-circuiting || would stop at the first change.
    for (int index : indices) changed |= Enable(index, enabled);
    if (changed) source_->BroadcastChange();
}

void DbuBpAbstractView::SetAllEnabled(bool enabled) {
    bool changed = false;
    for (int index = 0; index < GetRowCount(); ++index) changed |= Enable(index, enabled);
    if (changed) source_->BroadcastChange();
}

void DbuBpAbstractView::ToggleRowEnabled(int index) {
    if (Valid(index)) SetRowEnabled(index, !IsRowEnabled(index));
}

void DbuBpAbstractView::MarkDeleted(int index) {
    if (!Valid(index)) return;
    BfUserBreakpointDescr& descriptor = *rows_[static_cast<std::size_t>(index)].first;
    // While OnChanged runs, a new descriptor counts as unmodified and an existing one as modified;
    // both are marked modified before Apply. The row itself stays in rows_, so the other indices
    // of a batch remain valid.
    descriptor.SetModified(!descriptor.IsNew());
    descriptor.SetDeleted(true);
    descriptor.OnChanged();
    descriptor.SetModified(true);
    descriptor.Apply();
}

void DbuBpAbstractView::DeleteRow(int index) {
    MarkDeleted(index);
    source_->BroadcastChange();
}

void DbuBpAbstractView::DeleteRows(const std::vector<int>& indices) {
    if (indices.empty()) return;
    for (int index : indices) MarkDeleted(index);
    source_->BroadcastChange();
}

bool DbuBpAbstractView::GetRowSourcePosition(int index, std::string& file, std::uint32_t& line,
                                             std::uint32_t& column) const {
    if (!Valid(index)) return false;
    return source_->GetSourcePosition(*rows_[static_cast<std::size_t>(index)].first, file, line, column);
}

void DbuBpAbstractView::CheckForChanges() {
    source_->SyncSourceBreakpoints();
    std::vector<std::string> current;
    Collect([&current](BfUserBreakCategoryProvider& category, DkUserBreakpointBase& breakpoint) {
        if (std::unique_ptr<BfUserBreakpointDescr> descriptor = category.CreateDescriptor(breakpoint))
            current.push_back(descriptor->GetText());
    });
    // A breakpoint more or less is announced by the kernel's broadcast; only texts that changed
    // in place go unannounced.
    if (current.size() != texts_.size()) return;
    // Texts {a, b} against {a, c} notify, while {a} alone has already returned above. texts_ is
    // not updated here, so the difference is reported at each check until Rebuild runs.
    if (current != texts_) NotifyViews();
}

void DbuBpAbstractView::NotifyViews() { DbuBpAbstractViewSubject::Notify(DbuBpAbstractViewEvent{}, this); }

void DbuBpAbstractView::OnNotify(std::uint32_t code) {
    if (code != kBreakpointsChanged) return;
    if (IfIsGuiThread()) {
        NotifyViews();
        return;
    }
    // The flag is set before the wake-up, so the idle call it causes finds it.
    changed_.store(true, std::memory_order_release);
    WakeGuiThread();
}

bool DbuBpAbstractView::OnIdle() {
    // Clearing the flag before notifying keeps a change that arrives meanwhile for the next idle
    // call; several changes before one call merge into one notification.
    if (changed_.exchange(false, std::memory_order_acq_rel)) NotifyViews();
    std::int64_t now = source_->Now();
    // With lastCheck_ at 10, a Now() of 10 skips the check and 11 runs it.
    if (now - lastCheck_ >= 1) {
        lastCheck_ = now;
        CheckForChanges();
    }
    return false;
}
