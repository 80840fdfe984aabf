/*
 * Keeps a record per log category, with its window factory and, while command ids last, its
 * View-menu entry, and opens a category's window when output arrives. A started session puts the
 * window name on the pending list; the first entry of that category takes it off and opens the
 * window. The name made by WindowName ties the records, the pending list and the desktop together.
 * LogEntries thins each batch before the base class takes it, so the delivery step has little to
 * search.
 */
#include "ide/logview/IlLogServer.h"

#include <algorithm>

#include "common/resources/ResString.h"
#include "ide/framework/gui/IfDesktop.h"
#include "ide/framework/gui/IfDockingWnd.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/logview/IlLogBuffer.h"
#include "ide/logview/IlLogView.h"
#include "ide/logview/IlResources.h"

namespace {

// Beyond the sixteen fixed View commands, categories take module-local commands, which the
// menus show under dynamic ids and the command handler receives in the module's numbering.
constexpr uint32_t kFixedViews = IlRes::kCmdViewLast - IlRes::kCmdViewFirst + 1;

// Expects a window name, with '-' for blanks: "Find in Files" would match no case and come back as
// "?", as does a category outside these four.
std::string DisplayText(const std::string& windowName)
{
    if (windowName == "Build")
        return ResString(IlRes::kStrBuild);
    if (windowName == "Find-in-Files")
        return ResString(IlRes::kStrFindInFiles);
    if (windowName == "Tool-Output")
        return ResString(IlRes::kStrToolOutput);
    if (windowName == "Debug-Log")
        return ResString(IlRes::kStrDebugLog);
    return "?";
}

}  // namespace

IlLogClientFactory::IlLogClientFactory(const std::string& windowName, const std::string& displayText)
    : IfPersistentDockWndFactory(windowName, displayText), windowName_(windowName)
{
}

QWidget* IlLogClientFactory::CreateViewFrame(QWidget* dock)
{
    using K = IlMfcLogCtrl::Kind;
    QWidget* view = nullptr;
    // The log view gets the category with its blanks, while its object name below is the window
    // name.
    if (windowName_ == "Build")
        view = new IlLogView(K::Build, "Build", "IL_WND_BUILD_LOG");
    else if (windowName_ == "Find-in-Files")
        view = new IlLogView(K::Find, "Find in Files", "IL_WND_FIND_LOG");
    else if (windowName_ == "Tool-Output")
        view = new IlLogView(K::Tool, "Tool Output", "IL_WND_TOOL_LOG");
    else if (windowName_ == "Debug-Log")
        view = new IlLogView(K::Debug, "Debug Log", "IL_WND_DEBUG_LOG");
    else
        view = new QWidget;  // a category without a log view of its own: an empty frame
    view->setObjectName(QString::fromStdString(windowName_));
    return new IfDockableFrame(static_cast<IfDockingWnd*>(dock), view);
}

bool IlLogClientFactory::SaveContent(IfContentStorage* storage, QWidget* view)
{
    // Only a frame around a log view has state to keep; the empty frame of another category, or a
    // null storage, is passed over and still counts as success.
    if (auto* frame = dynamic_cast<IfDockableFrame*>(view))
        if (auto* log = dynamic_cast<IlLogView*>(frame->View()); log && storage)
            log->SaveViewState(*storage);
    return true;
}

bool IlLogClientFactory::RestoreContent(IfContentStorage* storage, QWidget* view)
{
    if (auto* frame = dynamic_cast<IfDockableFrame*>(view))
        if (auto* log = dynamic_cast<IlLogView*>(frame->View()); log && storage)
            log->LoadViewState(*storage);
    return true;
}

bool IlLogClientFactory::GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point)
{
    // A position the base class knows wins; otherwise the window asks for the bottom, with the log
    // windows and Breakpoints as partners.
    if (IfPersistentDockWndFactory::GetPreferedPosition(position, partners, point))
        return true;
    position = IfPosBottom;
    for (const char* name : {"Build", "Find-in-Files", "Tool-Output", "Debug-Log", "Breakpoints"})
        partners.push_back(name);
    return true;
}

// Called from this constructor's body, where virtual calls already reach the overrides of this
// class.
IlLogServer::IlLogServer() { AnnounceCategories(); }

// Shutdown has to run here, while the records and the overrides still exist; by the time of the
// base destructor both are gone.
IlLogServer::~IlLogServer() { Shutdown(); }

std::string IlLogServer::WindowName(const std::string& category)
{
    std::string name = category;
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

// The counter is not wound back when a category goes, so its command is not handed to the next
// one. Numbers 0 to 15 give the fixed View commands, 16 gives kIfCmdLocalLow, 17 the one after it,
// and a number past kIfCmdLocalHigh gives 0 for no command.
uint32_t IlLogServer::NextCommand()
{
    const uint32_t n = counter_++;
    if (n < kFixedViews)
        return IlRes::kCmdViewFirst + n;
    const uint32_t local = kIfCmdLocalLow + (n - kFixedViews);
    return local <= kIfCmdLocalHigh ? local : 0;
}

uint32_t IlLogServer::ViewCommand(const std::string& category) const
{
    const std::string window = WindowName(category);
    for (const auto& [id, record] : records_)
        if (record.windowName == window)
            return id;
    return 0;
}

bool IlLogServer::OnViewCommand(uint32_t id)
{
    auto found = records_.find(id);
    if (found == records_.end())
        return false;
    IfDesktop::Instance().CreateWnd(found->second.windowName, true);
    return true;
}

void IlLogServer::DeliverAddedCategories(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        const std::string window = WindowName(name);
        const std::string display = DisplayText(window);
        const uint32_t id = NextCommand();
        auto factory = std::make_unique<IlLogClientFactory>(window, display);
        // NextCommand has already raised the counter, so the key built from it here lies above the
        // command range and differs from the keys of other such categories.
        if (id == 0) {
            // The module's command range is spent: the window opens from a saved layout or
            // from its category's output, but has no View-menu entry.
            records_.emplace(kIfCmdLocalHigh + counter_, Record{nullptr, window, std::move(factory)});
            continue;
        }
        auto menu = std::make_unique<IfMenu>();
        menu->items.push_back(IfMenuItem::Command("&" + display, id));
        auto part = std::make_unique<IfMenuPart>(display == "Build" ? "IP_VIEW_MESSAGES_TOP" : "IP_VIEW_MESSAGES", std::move(menu));
        part->Show();
        records_.emplace(id, Record{std::move(part), window, std::move(factory)});
    }
}

void IlLogServer::DeliverRemovedCategories(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        const std::string window = WindowName(name);
        auto found = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.second.windowName == window; });
        if (found == records_.end())
            continue;
        IlLogBuffer::Instance().ClearCategory(name);
        // The record owns the menu part and the factory, so erasing it destroys both.
        records_.erase(found);
    }
}

void IlLogServer::DeliverStartedSessions(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        const std::string window = WindowName(name);
        // A window waits once however many sessions start before its first entry, so one entry is
        // enough to settle it.
        if (std::find(pending_.begin(), pending_.end(), window) == pending_.end())
            pending_.push_back(window);
    }
}

void IlLogServer::LogEntries(const std::vector<Entry>& entries)
{
    std::vector<Entry> firsts;
    // Keeps the first entry of each category in its order: a batch of Build, Build, Debug Log
    // shrinks to two entries.
    for (const Entry& entry : entries)
        if (std::none_of(firsts.begin(), firsts.end(),
                         [&](const Entry& e) { return e.Category() == entry.Category(); }))
            firsts.push_back(entry);
    IlThreadSafeLogServer::LogEntries(firsts);
}

void IlLogServer::DeliverEntries(std::vector<Entry>&& entries)
{
    for (const Entry& entry : entries) {
        // With no window waiting, the remaining entries cannot open one.
        if (pending_.empty())
            return;
        const std::string window = WindowName(entry.Category());
        auto found = std::find(pending_.begin(), pending_.end(), window);
        if (found == pending_.end())
            continue;
        // Taken off the list before the window is made, so an entry delivered while it opens would
        // not find it waiting and open it again.
        pending_.erase(found);
        IfDesktop::Instance().CreateWnd(window, true);
    }
}
