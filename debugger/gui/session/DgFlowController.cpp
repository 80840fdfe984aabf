/*
 * Sends execution commands to the debugger kernel and tracks whether the target runs. The
 * controller handles the events that start and end a session, while its nested state object
 * handles those that start and end execution. A go or step command passes from OnCmdMsg to a
 * kernel call that, once accepted, sets the executing flag at once; the ended event clears it, and
 * OnUpdateCmd reads both flags to enable commands. Auto-step shares this state: StartAutostep
 * takes the first step, DoIdleWork repeats it when due, and a stop raises a request that a later
 * idle pass carries out.
 */
#include "debugger/gui/session/DgFlowController.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <chrono>

#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "debugger/gui/session/DgHelpKey.h"
#include "debugger/gui/session/DgSessionCmdTarget.h"
#include "debugger/gui/session/DgSessionLinks.h"
#include "debugger/gui/session/DgSrcDriver.h"
#include "debugger/kit/DkExecutor.h"

namespace {

enum Event : std::uint32_t {
    kExecutionEnded = 0,
    kExecutionStarted = 1,
    kApplicationLoaded = 7,
    kExitRequested = 11,
    kEndedEarly = 17,
};

std::uint16_t StepInto(bool mode) { return DkStepInto(mode ? 1 : 0); }
std::uint16_t StepOver(bool mode) { return DkStepOver(mode ? 1 : 0); }

}  // namespace

DgFlowController& DgFlowController::Instance() {
    static DgFlowController controller;
    return controller;
}

namespace {

// Made when the module is loaded, so that it sees the session's first events.
[[maybe_unused]] DgFlowController& theController = DgFlowController::Instance();

}  // namespace

DgFlowController::DgFlowController() : IfIdleChore(false) {}

ResHandle DgFlowController::ModuleInstance() const { return DbuGetResourceInstance(); }

void DgFlowController::SetClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }

std::int64_t DgFlowController::Now() const {
    if (clock_) return clock_();
    // The C library's clock counts the process's processor time here, which an idle IDE hardly
    // spends: auto-step is paced by a monotonic clock instead.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void DgFlowController::HandleEvent(const DgDebugEvent& event) {
    switch (event.code) {
    case kApplicationLoaded: {
        sessionActive_ = true;
        const DgSessionLinks& links = DgGetSessionLinks();
        stepMode_ = links.stepMode && links.stepMode();
        DgSetSessionCommandsActive(true);
        autostep_.active = false;
        autostep_.stopRequested = false;
        autostep_.pacing = 0;
        // Makes the next query expand the variable again for the new session. The old answer stays
        // in resetSupported_ until an expansion succeeds.
        resetEvaluated_ = false;
        break;
    }
    case kExitRequested:
        sessionActive_ = false;
        state_.executing = false;
        DgSetSessionCommandsActive(false);
        break;
    default: break;
    }
}

void DgFlowController::ExecState::HandleEvent(const DgDebugEvent& event) {
    switch (event.code) {
    case kExecutionStarted: executing = true; break;
    // DoIdleWork ends the run at its next pass. StartAutostep clears the request, so one left over
    // from before a run does not stop that run.
    case kEndedEarly: owner_.autostep_.stopRequested = true; break;
    case kExecutionEnded:
        // The end of an automatic step must not make the controller ready: the target stays marked
        // as executing between steps, so other go and step commands are refused until DoIdleWork
        // ends the run.
        if (owner_.autostep_.active) break;
        executing = false;
        // Command states are refreshed at once.
        DgWakeGuiThread();
        break;
    default: break;
    }
}

// The answer is cached only when the expansion succeeds. After a failure the last known value,
// false at first, is returned and the next call tries again.
bool DgFlowController::IsResetWhileExecutingSupported() const {
    if (resetEvaluated_) return resetSupported_;
    std::string text = "$RESET_WHILE_EXECUTING_SUPPORTED$", failed;
    if (IfExpandSingleArgVars(text, false, failed)) {
        resetSupported_ = text == "TRUE";
        resetEvaluated_ = true;
    }
    return resetSupported_;
}

void DgFlowController::SetSteppingLevel(int level) {
    if (level == level_) return;
    // Stored before the notifications, so that code they call reads the new level from
    // GetSteppingLevel.
    level_ = level;
    if (DgSrcDriver* driver = DgGetSrcDriver()) driver->RefreshSteppingDisplay();
    const DgSessionLinks& links = DgGetSessionLinks();
    if (links.disassemblyWindowExists && links.disassemblyWindowExists() && links.synchronizeDisassembly)
        links.synchronizeDisassembly(level_ == kInstruction);
}

void DgFlowController::Request(std::uint16_t (*request)()) {
    if (!IsReady()) {
        DgWarningBeep();
        return;
    }
    // Zero means the kernel took the request. The flag is set without waiting for the started
    // event, so a second command arriving in between is refused.
    if (request() == 0) state_.executing = true;
}

namespace {

bool Asks(const std::function<bool()>& link) { return link && link(); }

}  // namespace

bool DgFlowController::RunToCursorEnabled() const {
    if (!IsReady()) return false;
    const DgSessionLinks& links = DgGetSessionLinks();
    const bool callStack = Asks(links.callStackCanRunToCursor);
    if (callStack) return true;
    if (level_ == kInstruction && Asks(links.disassemblyHasFocus)) return true;
    DgSrcDriver* driver = DgGetSrcDriver();
    return level_ == kSource && driver && driver->CanUseCursor();
}

bool DgFlowController::SetNextStatementEnabled() const {
    if (!IsReady()) return false;
    if (level_ == kInstruction) return Asks(DgGetSessionLinks().disassemblyHasFocus);
    DgSrcDriver* driver = DgGetSrcDriver();
    return driver && driver->CanUseCursor();
}

void DgFlowController::RunToCursor() {
    if (!RunToCursorEnabled()) {
        DgWarningBeep();
        return;
    }
    // Tries the targets in the order in which RunToCursorEnabled asks them. The links report
    // success as 0, the source driver as true.
    const DgSessionLinks& links = DgGetSessionLinks();
    if (Asks(links.callStackCanRunToCursor) && links.callStackRunToCursor) {
        if (links.callStackRunToCursor() == 0) state_.executing = true;
    } else if (level_ == kInstruction) {
        if (Asks(links.disassemblyHasFocus) && links.disassemblyRunToCursor && links.disassemblyRunToCursor() == 0)
            state_.executing = true;
    } else if (DgGetSrcDriver()->RunToCursor()) {
        state_.executing = true;
    }
}

void DgFlowController::SetNextStatement() {
    if (!SetNextStatementEnabled()) {
        DgWarningBeep();
        return;
    }
    if (level_ == kInstruction) {
        if (DgGetSessionLinks().disassemblySetNextStatement) DgGetSessionLinks().disassemblySetNextStatement();
        return;
    }
    DgGetSrcDriver()->SetNextStatement();
}

// A running target is reset only when that is supported, and then without a stop first. Otherwise
// the call returns silently while executing, and a halted target gets a stop before the reset.
void DgFlowController::Reset() {
    if (!sessionActive_) return;
    const bool supported = IsResetWhileExecutingSupported();
    if (state_.executing && !supported) return;
    if (!supported) DkStop();
    DkReset();
    if (DgGetSessionLinks().runTo) DgGetSessionLinks().runTo();
}

// Passes 0 to the source-level steps, so stepMode_ does not affect auto-step, and ignores the
// kernel's result.
void DgFlowController::Step(std::uint8_t kind) {
    switch (kind) {
    case kKindStepInto: DkStepInto(0); break;
    case kKindStepOver: DkStepOver(0); break;
    case kKindNextStatement: DkNextStatement(0); break;
    case kKindInstructionStepInto: DkInstructionStepInto(); break;
    case kKindInstructionStepOver: DkInstructionStepOver(); break;
    default: break;
    }
}

void DgFlowController::StartAutostep(int kindIndex, int delayMs) {
    autostep_.active = true;
    autostep_.stopRequested = false;
    autostep_.pacing = 2;
    autostep_.lastDelay = delayMs;
    autostep_.interval = delayMs;
    autostep_.due = Now() + autostep_.interval;
    autostep_.lastIndex = kindIndex;
    static constexpr std::uint8_t kKinds[] = {kKindStepInto, kKindStepOver, kKindNextStatement,
                                              kKindInstructionStepInto, kKindInstructionStepOver};
    // Index 0 and any index outside 1 to 4 give step into; index 3, for example, gives
    // kKindInstructionStepInto.
    autostep_.kind = kindIndex >= 1 && kindIndex <= 4 ? kKinds[kindIndex] : std::uint8_t{kKindStepInto};
    state_.executing = true;
    Step(autostep_.kind);
}

bool DgFlowController::DoIdleWork() {
    if (!autostep_.active) return false;
    // Checked before the time, so a stop takes effect at the next idle pass however long the delay
    // is. Clearing executing here makes up for the ended events ignored during the run.
    if (autostep_.stopRequested) {
        autostep_.active = false;
        autostep_.stopRequested = false;
        state_.executing = false;
        return false;
    }
    if (Now() <= autostep_.due) return true;
    // Once the due time has passed, one idle pass lowers pacing from 2 to 1 and returns, and the
    // next one steps. With a start at 5000 and a delay of 1000, a pass at 6000 still waits, one at
    // 6001 lowers pacing, and one at 6010 steps and makes 7010 the next due time.
    if (autostep_.pacing-- >= 2) return true;
    // Counted from now and not from the old due time, so a late pass is not followed by a burst of
    // steps to catch up.
    autostep_.due = Now() + autostep_.interval;
    Step(autostep_.kind);
    autostep_.pacing = 2;
    return true;
}

void DgFlowController::ShowAutostepDialog() {
    if (!IsReady()) {
        DgWarningBeep();
        return;
    }
    DgAutostepDlg dialog(autostep_.lastIndex, autostep_.lastDelay);
    if (dialog.exec() == QDialog::Accepted) StartAutostep(dialog.KindIndex(), dialog.Delay());
}

bool DgFlowController::OnCmdMsg(std::uint32_t id) {
    switch (id) {
    case kGo: Request(DkGo); return true;
    case kStop:
        if (!sessionActive_ || !state_.executing) return true;
        // Without this request the idle loop would step again after the target stops.
        if (autostep_.active) autostep_.stopRequested = true;
        DkStop();
        return true;
    case kStepInto:
        if (level_ == kInstruction)
            Request(DkInstructionStepInto);
        else
            Request(stepMode_ ? +[] { return StepInto(true); } : +[] { return StepInto(false); });
        return true;
    case kStepOver:
        if (level_ == kInstruction)
            Request(DkInstructionStepOver);
        else
            Request(stepMode_ ? +[] { return StepOver(true); } : +[] { return StepOver(false); });
        return true;
    case kStepOut: Request(stepMode_ ? +[] { return DkStepOut(1); } : +[] { return DkStepOut(0); }); return true;
    case kNextStatement:
        Request(stepMode_ ? +[] { return DkNextStatement(1); } : +[] { return DkNextStatement(0); });
        return true;
    case kInstructionStepInto: Request(DkInstructionStepInto); return true;
    case kInstructionStepOver: Request(DkInstructionStepOver); return true;
    case kReset: Reset(); return true;
    case kRunToCursor: RunToCursor(); return true;
    case kSetNextStatement:
    case kSetNextStatementAlways: SetNextStatement(); return true;
    case kAutostep: ShowAutostepDialog(); return true;
    default: return false;
    }
}

bool DgFlowController::OnUpdateCmd(std::uint32_t id, bool& enabled) const {
    switch (id) {
    case kGo:
    case kStepInto:
    case kStepOver:
    case kStepOut:
    case kNextStatement:
    case kInstructionStepInto:
    case kInstructionStepOver:
    case kAutostep: enabled = IsReady(); return true;
    case kStop: enabled = sessionActive_ && state_.executing; return true;
    case kReset: enabled = sessionActive_ && (!state_.executing || IsResetWhileExecutingSupported()); return true;
    case kRunToCursor: enabled = RunToCursorEnabled(); return true;
    case kSetNextStatement: enabled = SetNextStatementEnabled(); return true;
    // Enabled in every state; the command itself still goes through SetNextStatementEnabled and
    // beeps when refused.
    case kSetNextStatementAlways: enabled = true; return true;
    default: return false;
    }
}

DgAutostepDlg::DgAutostepDlg(int kindIndex, int delayMs, QWidget* parent) : QDialog(parent) {
    setObjectName("1853");
    setWindowTitle("Autostep settings");
    DgInstallHelpKey(this, "DG_DLG_AUTO");
    auto* layout = new QFormLayout(this);
    kind_ = new QComboBox;
    kind_->setObjectName("4238");
    // The order must match kKinds in StartAutostep, because the dialog hands over the index and
    // not the kind.
    kind_->addItems({"Step Into", "Step Over", "Next Statement", "Instruction Step Into", "Instruction Step Over"});
    kind_->setCurrentIndex(kindIndex >= 0 && kindIndex < kind_->count() ? kindIndex : 0);
    delay_ = new QSpinBox;
    delay_->setObjectName("4239");
    // The range, up to one hour, has to be set before the value: a spin box starts with a maximum
    // of 99 and would cut the default delay of 1000.
    delay_->setRange(0, 3600000);
    delay_->setValue(delayMs);
    layout->addRow("&Step command:", kind_);
    layout->addRow("&Delay (milliseconds):", delay_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int DgAutostepDlg::KindIndex() const { return kind_->currentIndex(); }
int DgAutostepDlg::Delay() const { return delay_->value(); }
