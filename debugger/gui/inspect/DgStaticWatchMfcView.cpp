/*
 * Refreshes a list of expressions periodically while the target runs and makes their text
 * available to an argument variable. Start and stop events switch the timer, and each tick redraws
 * from the model. Saving the window's state also copies its joined expressions to a module-wide
 * string, which the expander falls back on when there is no current window.
 */
#include "debugger/gui/inspect/DgStaticWatchMfcView.h"

#include "common/shellkit/IfArgVars.h"
#include "debugger/gui/inspect/DgInspectTexts.h"
#include "debugger/gui/inspect/DgWatchMfcView.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/kit/DkExecutor.h"
#include "ide/framework/gui/CTreePropSheet.h"

namespace {

constexpr std::uint32_t kEventStopped = 0;
constexpr std::uint32_t kEventStarted = 1;

DgStaticWatchMfcView* gCurrent = nullptr;

std::string& Remembered() {
    static std::string text;
    return text;
}

}  // namespace

DgStaticWatchMfcView* DgStaticWatchMfcView::Current() { return gCurrent; }
const std::string& DgStaticWatchMfcView::RememberedExpressions() { return Remembered(); }
void DgStaticWatchMfcView::ForgetRememberedExpressions() { Remembered().clear(); }

DgStaticWatchMfcView::DgStaticWatchMfcView(QWidget* parent)
    : DgDragExprInspectorMfcView(parent), model_(std::make_unique<DgExprStaticVarView>()),
      period_(DgGetExprOptions().updateInterval) {
    setObjectName("StaticWatch");
    DgInstallHelpKey(this, "DG_WND_STATIC");
    model_->SetWindowNumber(NextTabId());
    AttachModel(model_.get());
    SetStayEnabled(true);
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        ++refreshes_;
        RefreshFromModel();
    });
    gCurrent = this;
}

DgStaticWatchMfcView::~DgStaticWatchMfcView() {
    timer_.stop();
    // Done in the destructor's body because the model is still alive there; it is destroyed right
    // after.
    CommitInPlaceEdit();
    gCurrent = nullptr;
}

// A Qt timer with interval 0 fires on every pass of the event loop, so the period is at least 1
// ms.
void DgStaticWatchMfcView::Start() { timer_.start(std::max(1, period_)); }

void DgStaticWatchMfcView::OnInitialUpdate() {
    DgSetFrameTitle(this, DgInspectText::kLiveWatchTitle);
    DgDragExprInspectorMfcView::OnInitialUpdate();
    period_ = DgGetExprOptions().updateInterval;
    // A window opened while the target already runs has missed the start event.
    if (DkIsTargetExecuting() && !timer_.isActive()) Start();
}

void DgStaticWatchMfcView::HandleEvent(const DgDebugEvent& event) {
    if (event.code == kEventStarted && !timer_.isActive()) Start();
    if (event.code == kEventStopped) timer_.stop();
    DgDragExprInspectorMfcView::HandleEvent(event);
}

void DgStaticWatchMfcView::HandleEvent(const DgExprOptionsChanged& event) {
    const int interval = DgGetExprOptions().updateInterval;
    if (interval != period_) {
        period_ = interval;
        // With a stopped target the new period is just stored, and the next Start uses it.
        if (DkIsTargetExecuting()) {
            timer_.stop();
            Start();
        }
    }
    DgDragExprInspectorMfcView::HandleEvent(event);
}

bool DgStaticWatchMfcView::OnCmdMsg(std::uint32_t id) {
    if (id != kCmdOptions) return DgDragExprInspectorMfcView::OnCmdMsg(id);
    // The options dialog's "Debugger" page holds the update interval.
    IfShowGlobalOptionsDialog("Debugger");
    return true;
}

std::string DgStaticWatchMfcView::JoinExpressions() const {
    std::string text;
    for (int row = 0; row < model_->GetRowCount(); ++row) {
        // Rows of expanded children are skipped: with "a" in row 0, two children below it and "b"
        // in row 3, the result is "a" and "b" on two lines.
        if (model_->GetDepth(row) != 0) continue;
        if (row != 0) text += '\n';
        text += model_->Item(row)->Name();
    }
    return text;
}

bool DgStaticWatchMfcView::SaveState(IfContentStorage& storage) {
    const bool saved = DgDragExprInspectorMfcView::SaveState(storage);
    Remembered() = JoinExpressions();
    return saved;
}

bool DgStaticWatchExpander::Expand(std::string& text) {
    if (text != "$LIVE_WATCH_EXPRESSIONS$") return false;
    text = gCurrent ? gCurrent->JoinExpressions() : Remembered();
    return true;
}

bool DgIsLiveReadSupported() {
    std::string text = "$LIVE_READ_SUPPORTED$", failed;
    if (!IfExpandSingleArgVars(text, false, failed)) return true;
    return text == "TRUE";
}
