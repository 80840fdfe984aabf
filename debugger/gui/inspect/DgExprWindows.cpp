/*
 * Offers the debugger's expression windows to the desktop through one factory template,
 * instantiated per view class. The factories made in the constructor last as long as this object.
 * HandleEvent adds those for Auto and Live Watch when a session starts and drops them when it
 * ends, setting two availability flags alongside. The command handlers read these flags, so a menu
 * entry is enabled only while its factory is offered.
 */
#include "debugger/gui/inspect/DgExprWindows.h"

#include "common/resources/ResString.h"
#include "debugger/gui/inspect/DgFormatDict.h"
#include "debugger/gui/inspect/DgInspectTexts.h"
#include "debugger/gui/inspect/DgQWatchMfcView.h"
#include "debugger/gui/inspect/DgWatchMfcView.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfDockingWnd.h"

namespace {

// The two values of event.code that HandleEvent acts on; other codes pass without effect.
constexpr std::uint32_t kEventSessionStarted = 10;
constexpr std::uint32_t kEventSessionEnded = 12;

// The factory of one expression window: a view of class T in a dockable frame, its content kept
// through the view's SaveState and RestoreState, docked at the right edge beside its partners
// unless the desktop recorded a placement.
template <class T>
class DgExprWndFactory : public IfPersistentDockWndFactory {
public:
    DgExprWndFactory(const std::string& name, const char* title, bool single, std::list<std::string> partners)
        : IfPersistentDockWndFactory(name, title), single_(single), partners_(std::move(partners)) {}

    ResHandle GetResourceModule() const override { return DbuGetResourceInstance(); }
    bool IsSingleInstance() const override { return single_; }
    // The cast yields null when dock is not an IfDockingWnd, and the frame then receives that
    // null.
    QWidget* CreateViewFrame(QWidget* dock) override {
        return new IfDockableFrame(dynamic_cast<IfDockingWnd*>(dock), new T);
    }
    // Reports failure when the widget holds no T or there is no storage, so SaveState always gets
    // a real reference.
    bool SaveContent(IfContentStorage* storage, QWidget* view) override {
        T* window = DgViewOf<T>(view);
        return window && storage && window->SaveState(*storage);
    }
    bool RestoreContent(IfContentStorage* storage, QWidget* view) override {
        T* window = DgViewOf<T>(view);
        return window && storage && window->RestoreState(*storage);
    }
    // A placement known to the base class wins. Otherwise the position and partners are filled in
    // here, and point keeps whatever the base call left in it.
    bool GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) override {
        if (IfPersistentDockWndFactory::GetPreferedPosition(position, partners, point)) return true;
        position = IfPosRight;
        partners = partners_;
        return true;
    }

private:
    bool single_;
    std::list<std::string> partners_;
};

}  // namespace

DgExprWindows::DgExprWindows() {
    using namespace DgInspectText;
    // Watch is not single instance, so it lists itself as a partner: a second Watch window can
    // dock beside the first. The single windows below leave their own name out.
    factories_.push_back(std::make_unique<DgExprWndFactory<DgWatchMfcView>>(
        "Watch", kWatchTitle, false,
        std::list<std::string>{"Auto", "Locals", "Watch", "StaticWatch", "QuickWatch", "Statics"}));
    factories_.push_back(std::make_unique<DgExprWndFactory<DgLocalsMfcView>>(
        "Locals", kLocalsTitle, true, std::list<std::string>{"Auto", "Watch", "StaticWatch", "QuickWatch", "Statics"}));
    factories_.push_back(std::make_unique<DgExprWndFactory<DgGlobalsMfcView>>(
        "Statics", kStaticsTitle, true,
        std::list<std::string>{"Auto", "Watch", "StaticWatch", "QuickWatch", "Locals"}));
    factories_.push_back(std::make_unique<DgExprWndFactory<DgQWatchMfcView>>(
        "QuickWatch", kQuickWatchTitle, true,
        std::list<std::string>{"Auto", "Locals", "Watch", "StaticWatch", "Statics"}));
}

DgExprWindows::~DgExprWindows() = default;

void DgExprWindows::HandleEvent(const DgDebugEvent& event) {
    using namespace DgInspectText;
    if (event.code == kEventSessionStarted) {
        // Support is asked anew for each session, because the answer can differ from one debugged
        // program to the next.
        autoAvailable_ = DgIsSourceRangeSupported();
        if (autoAvailable_)
            autoFactory_ = std::make_unique<DgExprWndFactory<DgAutoMfcView>>(
                "Auto", kAutoTitle, true,
                std::list<std::string>{"Watch", "Locals", "StaticWatch", "QuickWatch", "Statics"});
        liveAvailable_ = DgIsLiveReadSupported();
        if (liveAvailable_)
            liveFactory_ = std::make_unique<DgExprWndFactory<DgStaticWatchMfcView>>(
                "StaticWatch", kLiveWatchTitle, false,
                std::list<std::string>{"Auto", "Locals", "Watch", "StaticWatch", "QuickWatch", "Statics"});
    } else if (event.code == kEventSessionEnded) {
        // Dropping the factories and clearing the flags go together; a flag left set would keep
        // the command enabled with no factory behind it.
        autoFactory_.reset();
        liveFactory_.reset();
        autoAvailable_ = liveAvailable_ = false;
        // Saving also marks the dictionaries as not loaded, so the next load reads the stored
        // formats again.
        DgFormatDict::SaveAll();
    }
}

bool DgExprWindows::Commands::OnSessionCmdMsg(std::uint32_t id) {
    // The names must match those given to the factories above, since the window is requested by
    // name alone.
    const char* name = nullptr;
    switch (id) {
    case kCmdWatch: name = "Watch"; break;
    case kCmdLocals: name = "Locals"; break;
    case kCmdStatics: name = "Statics"; break;
    case kCmdAuto: name = owner_.autoAvailable_ ? "Auto" : nullptr; break;
    case kCmdLiveWatch: name = owner_.liveAvailable_ ? "StaticWatch" : nullptr; break;
    default: return false;
    }
    // A known command whose window is unavailable still counts as handled: 34463 without Auto
    // support leaves name null, opens nothing and returns true.
    if (name) IfDesktop::Instance().CreateWnd(name, true);
    return true;
}

// The result says whether the id belongs here, while enabled carries the state. For a foreign id
// enabled is left untouched.
bool DgExprWindows::Commands::OnSessionUpdateCmd(std::uint32_t id, bool& enabled) const {
    switch (id) {
    case kCmdWatch:
    case kCmdLocals:
    case kCmdStatics: enabled = true; return true;
    case kCmdAuto: enabled = owner_.autoAvailable_; return true;
    case kCmdLiveWatch: enabled = owner_.liveAvailable_; return true;
    default: return false;
    }
}
