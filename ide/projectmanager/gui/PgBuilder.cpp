/*
 * Runs the engine's builds one request at a time from the GUI's side: prepare, record the
 * configurations, mark the builder as building, call the engine. The end comes back as an event
 * through OnEvents, which empties configurations_ and resets building_. The two are separate on
 * purpose of use: StopBuild empties the list at once, while building_ stays 1 until the end event.
 * settings_ is a member handed to the engine by address and keeps its values from one build to the
 * next.
 */
#include "ide/projectmanager/gui/PgBuilder.h"

#include <chrono>
#include <memory>
#include <thread>

#include <QApplication>

#include "ide/editor/IScribepad.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/projectmanager/engine/build/PmiBuildRequests.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/gui/PgProjMgrOptions.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgWorkspace.h"

namespace {

std::unique_ptr<PgBuilder>& TheBuilder()
{
    static std::unique_ptr<PgBuilder> builder;
    return builder;
}

}  // namespace

PgBuilder& PgBuilder::Instance()
{
    // Destroy only empties the holder, so a later call makes a new builder. The constructor is
    // private, which is why std::make_unique cannot be used here.
    if (!TheBuilder())
        TheBuilder().reset(new PgBuilder);
    return *TheBuilder();
}

void PgBuilder::Destroy() { TheBuilder().reset(); }

PgBuilder::PgBuilder() = default;
PgBuilder::~PgBuilder() = default;

bool PgBuilder::CloseDebugSession(bool silent)
{
    PgWorkspace* workspace = PgWorkspace::Instance();
    // Without a workspace there is no session to close, and the build may go on.
    return !workspace ||
           workspace->CloseDebugSessionFirst(PgRes::kStrCloseDebugSession, "PG_CLOSE_DEBUG_BEFORE_BUILD", silent);
}

bool PgBuilder::SaveEditorFiles()
{
    const int32_t mode = PgProjMgrOptions::Instance().editorSave;
    if (mode == PgProjMgrOptions::Never)
        return true;
    // A mode outside the three known values refuses the build, whereas an unknown stop rule in
    // PrepareBuild just leaves the settings as they were.
    if (mode != PgProjMgrOptions::Ask && mode != PgProjMgrOptions::Always)
        return false;
    // Asked for when needed: the application's editor dispatch may come and go with its editor.
    IfUnknown* dispatch = IfComponentRegistry::Lookup("EditorDispatch");
    auto* editor = dispatch ? static_cast<IScribepad*>(dispatch->QueryInterface(IfScribepadCLSID())) : nullptr;
    if (!editor)
        return true;
    // Any status other than 0 refuses the build. The interface from QueryInterface is held by this
    // function and must be released before returning.
    const uint16_t status = editor->SaveAll(mode == PgProjMgrOptions::Ask);
    editor->Release();
    return status == 0;
}

// Runs the steps that can refuse a build, and stops at the first refusal. Callers touch
// configurations_ and building_ only after it succeeds, so a refusal leaves the builder's state
// alone; the stop rule may have been changed by then.
bool PgBuilder::PrepareBuild(bool silent)
{
    if (!CloseDebugSession(silent))
        return false;
    const PgProjMgrOptions& options = PgProjMgrOptions::Instance();
    switch (options.stopBuildOn) {
    case PgProjMgrOptions::StopOnWarnings:
        settings_.SetValue(PmGeneralSettingsProvider::kStopWhenKey, PmGeneralSettingsProvider::kStopWhenValue_Warnings);
        break;
    case PgProjMgrOptions::StopOnErrors:
        settings_.SetValue(PmGeneralSettingsProvider::kStopWhenKey, PmGeneralSettingsProvider::kStopWhenValue_Errors);
        break;
    case PgProjMgrOptions::NeverStop:
        settings_.SetValue(PmGeneralSettingsProvider::kStopWhenKey, PmGeneralSettingsProvider::kStopWhenValue_Never);
        break;
    default: break;
    }
    if (options.saveWorkspaceBeforeBuild == PgProjMgrOptions::Ask ||
        options.saveWorkspaceBeforeBuild == PgProjMgrOptions::Always) {
        PgWorkspace* workspace = PgWorkspace::Instance();
        if (workspace && !workspace->SaveModifiedBeforeBuild(options.saveWorkspaceBeforeBuild == PgProjMgrOptions::Ask))
            return false;
    }
    return SaveEditorFiles();
}

void PgBuilder::Make(PmConfiguration* configuration, bool silent)
{
    if (!configuration || !PrepareBuild(silent))
        return;
    // Recorded and marked before the engine is called, so that StopBuild and IsBuilding already
    // know of the request while it starts. The other single-configuration starts keep the same
    // order.
    configurations_.push_back(configuration);
    building_ = 1;
    configuration->Make(&settings_);
}

void PgBuilder::BuildAll(PmConfiguration* configuration)
{
    if (!configuration || !PrepareBuild(false))
        return;
    configurations_.push_back(configuration);
    building_ = 1;
    configuration->BuildAll(&settings_);
}

void PgBuilder::Clean(PmConfiguration* configuration)
{
    // A clean writes nothing the user edits: no saving, no stop rule.
    if (!configuration || !CloseDebugSession(false))
        return;
    configurations_.push_back(configuration);
    building_ = 1;
    configuration->Clean();
}

void PgBuilder::CompileNode(PmNode node, PmConfiguration* configuration)
{
    if (!configuration || !PrepareBuild(false))
        return;
    // The engine call below gets only the node; the configuration is recorded so that StopBuild
    // can abort it.
    configurations_.push_back(configuration);
    building_ = 1;
    node.Compile();
}

void PgBuilder::CompileFile(const std::string& path, PmConfiguration* configuration)
{
    if (!configuration || !PrepareBuild(false))
        return;
    configurations_.push_back(configuration);
    building_ = 1;
    configuration->Compile(path);
}

void PgBuilder::CompileFiles(const std::vector<std::string>& paths, PmConfiguration* configuration)
{
    if (!configuration || !PrepareBuild(false))
        return;
    configurations_.push_back(configuration);
    building_ = 1;
    configuration->Compile(paths);
}

bool PgBuilder::StartList(const std::vector<PmConfiguration*>& configurations, bool prepare,
                          bool (*start)(const std::vector<PmConfiguration*>&, PmGeneralSettingsProvider*))
{
    // Without `prepare` only the debug session is closed: nothing is saved and the stop rule is
    // not set.
    if (!(prepare ? PrepareBuild(false) : CloseDebugSession(false)))
        return false;
    // A caller may pass the list it got from Configurations(), which is then already in place.
    if (&configurations != &configurations_)
        configurations_ = configurations;
    // When the engine does not start, the list is emptied again and building_ is not set, so no
    // end event is needed to become idle.
    if (!start(configurations_, &settings_)) {
        configurations_.clear();
        return false;
    }
    building_ = 1;
    return true;
}

bool PgBuilder::Make(const std::vector<PmConfiguration*>& configurations)
{
    return StartList(configurations, true, PmMake);
}

bool PgBuilder::BuildAll(const std::vector<PmConfiguration*>& configurations)
{
    return StartList(configurations, true, PmBuildAll);
}

bool PgBuilder::Clean(const std::vector<PmConfiguration*>& configurations)
{
    // PmClean takes no settings, so a lambda without captures, which converts to a plain function
    // pointer, drops them.
    return StartList(configurations, false, [](const std::vector<PmConfiguration*>& list, PmGeneralSettingsProvider*) {
        return PmClean(list);
    });
}

// Aborts whatever is recorded; a second call finds the list empty and does nothing.
void PgBuilder::StopBuild()
{
    for (PmConfiguration* configuration : configurations_)
        configuration->AbortBuild();
    configurations_.clear();
}

void PgBuilder::EndBuild()
{
    StopBuild();
    // The request's thread may wait for this one (a tool's failure is prompted on the GUI
    // thread), so the GUI's own events are served until it has ended; the user's wait.
    while (BuildRequestsRunning()) {
        // User input stays queued during the wait, so a click cannot start another build from
        // inside this loop.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Called only after the loop, because blocking here earlier would leave a request that waits
    // for the GUI thread stuck.
    WaitForBuildRequests();
}

void PgBuilder::OnEvents(const std::list<PmBuildEvent>& events)
{
    for (const PmBuildEvent& event : events) {
        const int kind = event.Kind();
        // The platform has one sound only; the kinds' different sounds all become it.
        if (PgProjMgrOptions::Instance().playSoundAfterBuild && kind >= 0 && kind <= 3)
            QApplication::beep();
        // Kinds 0 to 3 end the request, whatever its outcome, and make the builder idle. Kind 4
        // leaves the state alone and only tells the workspace about new browse information.
        if (kind >= 0 && kind <= 3) {
            configurations_.clear();
            building_ = 0;
        }
        if (kind == 4 && PgWorkspace::Instance())
            PgWorkspace::Instance()->BrowseInfoChanged();
    }
}
