#pragma once
#include <list>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/project/PmNode.h"
#include "ide/projectmanager/engine/project/PmSimpleGeneralSettingsProvider.h"
#include "ide/projectmanager/gui/PgThreadSafeSubscriber.h"

class PmConfiguration;

// The IDE's one runner of the engine's build requests. It prepares a build (ends a debug
// session, sets the stop rule, saves the workspace, the projects and the editor's files as the
// options say), starts the request, remembers the configurations being built so that Stop Build
// reaches them, and goes back to idle when the request's end event arrives on the GUI thread.
// The tools themselves run as child processes on the engine's build thread.
class PgBuilder : public PgThreadSafeSubscriber<PmBuildEvent, PmBuildEventSubscriber> {
public:
    // Made on the first call; lives until Destroy (the module's unload).
    static PgBuilder& Instance();
    static void Destroy();

    bool IsIdle() const { return building_ == 0; }
    bool IsBuilding() const { return building_ == 1; }

    // One configuration: nothing starts when the preparation is refused; the request's end
    // event makes the builder idle again.
    void Make(PmConfiguration* configuration, bool silent);
    void BuildAll(PmConfiguration* configuration);
    void Clean(PmConfiguration* configuration);
    void CompileNode(PmNode node, PmConfiguration* configuration);
    void CompileFile(const std::string& path, PmConfiguration* configuration);
    void CompileFiles(const std::vector<std::string>& paths, PmConfiguration* configuration);
    // Several configurations in one request, in list order: false when the preparation was
    // refused or the engine did not start the request.
    bool Make(const std::vector<PmConfiguration*>& configurations);
    bool BuildAll(const std::vector<PmConfiguration*>& configurations);
    bool Clean(const std::vector<PmConfiguration*>& configurations);
    // Aborts every configuration of the running request (its tools' whole process groups end);
    // the builder stays building until the request's end event.
    void StopBuild();
    // Stops the running request and returns once its thread has ended: what it works on (the
    // workspace's configurations) may then go.
    void EndBuild();

    const std::vector<PmConfiguration*>& Configurations() const { return configurations_; }
    const PmSimpleGeneralSettingsProvider& Settings() const { return settings_; }

    PgBuilder(const PgBuilder&) = delete;
    PgBuilder& operator=(const PgBuilder&) = delete;
    ~PgBuilder() override;

protected:
    void OnEvents(const std::list<PmBuildEvent>& events) override;

private:
    PgBuilder();
    bool PrepareBuild(bool silent);
    static bool CloseDebugSession(bool silent);
    bool SaveEditorFiles();
    bool StartList(const std::vector<PmConfiguration*>& configurations, bool prepare,
                   bool (*start)(const std::vector<PmConfiguration*>&, PmGeneralSettingsProvider*));

    int building_ = 0;
    std::vector<PmConfiguration*> configurations_;
    PmSimpleGeneralSettingsProvider settings_;
};
