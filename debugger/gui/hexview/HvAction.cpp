/*
 * Runs and undoes a hex-view edit around a subclass's OnDo and OnUndo. Both directions hold the
 * view's running flag for their whole length and report the selection before and after the change.
 * The recorded anchor and caret are not updated by the edit, so undo can put the old selection
 * back wherever OnDo left the caret.
 */
#include "debugger/gui/hexview/HvAction.h"

#include "debugger/gui/hexview/HvAbstractView.h"
#include "debugger/gui/hexview/HvActions.h"

namespace {

// Clears the view's flag also when the action throws.
class RunningFlag {
public:
    explicit RunningFlag(HvAbstractView* view) : view_(view) { view_->actionRunning = true; }
    ~RunningFlag() { view_->actionRunning = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    HvAbstractView* view_;
};

}  // namespace

HvAction::HvAction(HvAbstractDoc* document, HvAbstractView* view)
    : document(document), anchor(view->Anchor()), caret(view->Caret()), byteOrder(view->byteOrder),
      unitsPerGroup(view->unitsPerGroup), accessor(document, view->byteOrder, view->unitsPerGroup) {}

std::uint64_t HvAction::SelectionLength() const {
    return caret.address > anchor.address ? caret.address - anchor.address : anchor.address - caret.address;
}

void HvAction::Select(HvAbstractView* view, const HvPosition& q) { view->SetSelection(q, q, true); }

void HvAction::Do(HvAbstractView* view) {
    RunningFlag running(view);
    view->NotifySelection();
    OnDo(view);
    view->NotifySelection();
}

void HvAction::Undo(HvAbstractView* view) {
    RunningFlag running(view);
    view->Own(anchor);
    view->Own(caret);
    view->NotifySelection();
    OnUndo(view);
    // OnUndo restores only the units. The recorded selection is set after it, when the addresses
    // it names exist again.
    view->SetSelection(anchor, caret, true);
    view->NotifySelection();
}

int HvHexDigitValue(std::uint32_t ch) {
    if (ch >= '0' && ch <= '9') return static_cast<int>(ch - '0');
    if (ch >= 'a' && ch <= 'f') return static_cast<int>(ch - 'a' + 10);
    if (ch >= 'A' && ch <= 'F') return static_cast<int>(ch - 'A' + 10);
    return -1;
}
