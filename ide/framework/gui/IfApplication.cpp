/*
 * Keeps the pointer to the current application object and passes idle time and commands first to
 * the framework's global chores and targets, then to the derived class's own hooks.
 */
#include "ide/framework/gui/IfApplication.h"

#include "ide/framework/gui/IfDocManager.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfIdleChore.h"
#include "ide/framework/gui/IfReporter.h"
#include "ide/framework/gui/IfVersionNote.h"

IF_DEFINE_VERSION_NOTE();

namespace {

IfApplication*& TheApplication()
{
    static IfApplication* application = nullptr;
    return application;
}

}  // namespace

// A later application object replaces an earlier one as the instance.
IfApplication::IfApplication(std::string name) : name_(std::move(name)) { TheApplication() = this; }

IfApplication::~IfApplication()
{
    // An object that has already been replaced must not clear its successor's pointer.
    if (TheApplication() == this)
        TheApplication() = nullptr;
}

IfApplication* IfApplication::Instance() { return TheApplication(); }

bool IfApplication::OnIdle(long count)
{
    // Both results are taken before they are combined, so chores that want more time cannot keep
    // OwnIdle from running.
    const bool chores = IfIdleChore::IdleTime(count);
    const bool own = OwnIdle(count);
    return chores || own;
}

bool IfApplication::OnCmdMsg(uint32_t id)
{
    constexpr uint32_t kNoOpCommand = 0x8100;
    if (IfGlobalCmdTarget::DispatchCmdMsg(id) || OwnCmdMsg(id))
        return true;
    return id == kNoOpCommand;
}

void IfApplication::OnNewTextDocument() { IfDocManager::Instance().OpenNew(IfDocTemplate::regFileTypeId, "ZtSourceFile"); }
void IfApplication::OnNewWorkspace() { IfDocManager::Instance().OpenNew(IfDocTemplate::fileNewName, "Workspace"); }

platform::Reporter* IfInstallReporter(platform::Reporter* reporter) { return platform::InstallReporter(reporter); }
platform::Reporter::Answer IfShowPrompt(const platform::Reporter::Prompt& prompt)
{
    return platform::ShowPrompt(prompt);
}
