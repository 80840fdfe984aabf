#pragma once
#include <QTimer>
#include <memory>
#include <string>

#include "common/shellkit/IfArgVarExpander.h"
#include "debugger/gui/inspect/DgExprInspectorMfcView.h"

// The Live Watch window: a Watch window whose expressions are evaluated without side effects
// and refreshed on a timer (the option "UpdateInterval") while the target runs, for drivers that
// read memory without stopping. It stays enabled while the target executes, and its expressions
// are the value of "$LIVE_WATCH_EXPRESSIONS$", one per line.
class DgStaticWatchMfcView : public DgDragExprInspectorMfcView {
public:
    static constexpr int kTimerId = 1860;
    enum : std::uint32_t { kCmdOptions = 34476 };

    explicit DgStaticWatchMfcView(QWidget* parent = nullptr);
    ~DgStaticWatchMfcView() override;
    DgExprView* GetView() const override { return model_.get(); }
    DgExprStaticVarView& Model() const { return *model_; }
    bool SaveState(IfContentStorage& storage) override;
    int GetContextMenuId() const override { return 1861; }
    bool FiltersClickSelection() const override { return true; }
    void OnInitialUpdate() override;
    bool OnCmdMsg(std::uint32_t id) override;
    void HandleEvent(const DgDebugEvent& event) override;
    void HandleEvent(const DgExprOptionsChanged& event) override;
    using DgDragExprInspectorMfcView::HandleEvent;

    // The root expressions (the placeholder's empty one included), one per line.
    std::string JoinExpressions() const;
    bool TimerRunning() const { return timer_.isActive(); }
    int RefreshPeriod() const { return period_; }
    int Refreshes() const { return refreshes_; }
    // The most recently made Live Watch window, null once any was destroyed.
    static DgStaticWatchMfcView* Current();
    // The expressions of the last saved Live Watch window (kept after it closed).
    static const std::string& RememberedExpressions();
    static void ForgetRememberedExpressions();

private:
    void Start();
    std::unique_ptr<DgExprStaticVarView> model_;
    QTimer timer_;
    int period_;
    int refreshes_ = 0;
};

// "$LIVE_WATCH_EXPRESSIONS$": the current Live Watch window's expressions, or the remembered
// ones when none is open.
class DgStaticWatchExpander : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override;
};

// "$LIVE_READ_SUPPORTED$" is "TRUE", or no expander knows it.
bool DgIsLiveReadSupported();
