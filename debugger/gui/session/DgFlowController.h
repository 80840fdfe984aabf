#pragma once
#include <QDialog>
#include <cstdint>
#include <functional>

#include "ToolUtil/general/GeEvent.h"
#include "debugger/gui/session/DgNotifyDispatch.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfIdleChore.h"

class QComboBox;
class QSpinBox;

// The debugger's execution commands: go, stop, the steps at source and at instruction level,
// reset, run to the cursor, set the next statement and auto-step. It knows whether a session is
// active and whether the target is executing, enables the commands after that, keeps the
// stepping level that chooses the kernel's step requests, and paces auto-stepping from the
// framework's idle time. One object of the module, on the GUI thread.
class DgFlowController : public IfGlobalCmdTarget, public GeEvent<DgDebugEvent>::Handler, public IfIdleChore {
public:
    enum Level { kSource = 0, kInstruction = 1 };
    enum Command : std::uint32_t {
        kGo = 34308,
        kStop = 34309,
        kStepInto = 34311,
        kStepOver = 34392,
        kStepOut = 34403,
        kNextStatement = 34404,
        kInstructionStepInto = 34405,
        kInstructionStepOver = 34406,
        kReset = 34312,
        kRunToCursor = 34402,
        kSetNextStatement = 34447,
        kSetNextStatementAlways = 34448,
        kAutostep = 34464,
    };
    // The kinds of step auto-step repeats.
    enum StepKind : std::uint8_t {
        kKindStepInto = 2,
        kKindStepOver = 3,
        kKindNextStatement = 4,
        kKindInstructionStepInto = 6,
        kKindInstructionStepOver = 7,
    };

    static DgFlowController& Instance();

    void HandleEvent(const DgDebugEvent& event) override;
    bool OnUpdateCmd(std::uint32_t id, bool& enabled) const override;
    bool DoIdleWork() override;

    void SetSteppingLevel(int level);
    void EnterDisassemblyMode() { SetSteppingLevel(kInstruction); }
    void LeaveDisassemblyMode() { SetSteppingLevel(kSource); }
    int GetSteppingLevel() const { return level_; }
    // Evaluated once per session from "$RESET_WHILE_EXECUTING_SUPPORTED$".
    bool IsResetWhileExecutingSupported() const;
    // The debugger options changed: the step mode follows them.
    void OnOptionsChanged(bool stepMode) { stepMode_ = stepMode; }

    bool IsSessionActive() const { return sessionActive_; }
    bool IsExecuting() const { return state_.executing; }
    bool IsReady() const { return sessionActive_ && !state_.executing; }
    bool IsAutostepping() const { return autostep_.active; }
    // The dialog's OK: steps of the kind at that index (0 step into, 1 step over, 2 next
    // statement, 3 and 4 instruction step into and over) every `delay` milliseconds.
    void StartAutostep(int kindIndex, int delayMs);
    // The milliseconds auto-step paces itself by (a monotonic clock; tests give their own).
    void SetClock(std::function<std::int64_t()> clock);

protected:
    bool OnCmdMsg(std::uint32_t id) override;
    ResHandle ModuleInstance() const override;

private:
    DgFlowController();
    // Tracks whether the target executes.
    class ExecState : public GeEvent<DgDebugEvent>::Handler {
    public:
        explicit ExecState(DgFlowController& owner) : owner_(owner) {}
        void HandleEvent(const DgDebugEvent& event) override;
        bool executing = false;

    private:
        DgFlowController& owner_;
    };
    struct Autostep {
        bool active = false;
        bool stopRequested = false;
        int pacing = 0;
        std::int64_t due = 0;
        std::int64_t interval = 0;
        std::uint8_t kind = kKindStepInto;
        int lastIndex = 0;
        int lastDelay = 1000;
    };

    // A go or step request: refused with a beep when not ready; executing when the kernel takes it.
    void Request(std::uint16_t (*request)());
    void Step(std::uint8_t kind);
    bool RunToCursorEnabled() const;
    bool SetNextStatementEnabled() const;
    void RunToCursor();
    void SetNextStatement();
    void Reset();
    void ShowAutostepDialog();
    std::int64_t Now() const;

    ExecState state_{*this};
    bool sessionActive_ = false;
    int level_ = kInstruction;
    bool stepMode_ = false;
    Autostep autostep_;
    mutable bool resetSupported_ = false;
    mutable bool resetEvaluated_ = false;
    std::function<std::int64_t()> clock_;
};

// Asks for the kind of step auto-step repeats and its delay.
class DgAutostepDlg : public QDialog {
public:
    DgAutostepDlg(int kindIndex, int delayMs, QWidget* parent = nullptr);
    int KindIndex() const;
    int Delay() const;
    QComboBox* Kind() const { return kind_; }
    QSpinBox* DelayBox() const { return delay_; }

private:
    QComboBox* kind_;
    QSpinBox* delay_;
};
