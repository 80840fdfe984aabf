#pragma once
// What the build and debug tests of the project manager share: the offscreen application with a
// fresh settings folder, the installation the engine finds its tool chains in, a recording Build
// log, SAM8 projects in fresh folders, and waiting for the builder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QApplication>

#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfLogServer.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/framework/gui/IfComponentRegistry.h"
#include "ide/framework/gui/IfReporter.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmInit.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/gui/PgBuilder.h"
#include "ide/projectmanager/gui/PgProjMgrOptions.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "platform/Paths.h"
#include "tests/e2e/ToolRun.h"

namespace pgtest {

namespace fs = std::filesystem;

// The installation, as a program of the installation knows it; a test may put another one
// (a copy holding a module the shipped tree has not) in its place.
class Installation : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override
    {
        if (text != "$ZT_DIR$")
            return false;
        text = platform::ToStoredPath(root.empty() ? e2e::DistDir() : root);
        return true;
    }
    std::string root;
};
inline Installation& TheInstallation()
{
    static Installation installation;
    return installation;
}

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static char config[] = "/tmp/pgbuildXXXXXX";
        ::mkdtemp(config);
        folder_ = config;
        IfPersistentStorage::GetGlobalOptionStorage().SetPathName((folder_ + "/benchide.ini").c_str());
        static int argc = 3;
        static char name[] = "planview_build_test", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        DbuCheckFrameworkVersion(PgRes::EnglishTexts());
        TheInstallation();
        PmInit();
    }
    void TearDown() override
    {
        PgWorkspace::Destroy();
        PgBuilder::Destroy();
        app_.reset();
        fs::remove_all(folder_);
    }

private:
    std::unique_ptr<QApplication> app_;
    std::string folder_;
};

// The entries of the "Build" log, as benchbuild prints them.
class BuildLog : public IfLogServer {
public:
    BuildLog() { AnnounceCategories(); }
    ~BuildLog() override { UnregisterServer(); }
    void Log(const Entry& entry) override
    {
        if (entry.Category() != "Build")
            return;
        std::lock_guard hold(mutex_);
        entries_.push_back(entry);
    }
    std::vector<Entry> Entries()
    {
        std::lock_guard hold(mutex_);
        return entries_;
    }
    std::string Text()
    {
        std::string text;
        for (const Entry& entry : Entries()) {
            if (!entry.Path().empty())
                text += entry.Path() + "(" + std::to_string(entry.Line()) + ") : ";
            text += entry.Text();
            if (entry.Text().empty() || entry.Text().back() != '\n')
                text += '\n';
        }
        return text;
    }
    void Clear()
    {
        std::lock_guard hold(mutex_);
        entries_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

inline const char* const kMain = "        NAME    main\n"
                                 "        PUBLIC  main\n"
                                 "$defs.inc\n"
                                 "        RSEG    CODE\n"
                                 "main:   LD      R15,#VALUE\n"
                                 "        CLR     R15\n"
                                 "        RET\n"
                                 "        END\n";
inline const char* const kHelper = "        NAME    helper\n"
                                   "        PUBLIC  helper\n"
                                   "        RSEG    CODE\n"
                                   "helper: RET\n"
                                   "        END\n";

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A SAM8 program project (configurations Debug and Release) of assembler files in a fresh folder:
// app.ztp with main.s18 (which includes defs.inc), helper.s18 and the tool kit's start-up code.
class Project {
public:
    explicit Project(const std::string& name = "app", std::vector<std::string> members = {})
        : folder_("pgbuild"), name_(name)
    {
        folder_.Write("main.s18", kMain);
        folder_.Write("defs.inc", "VALUE   EQU     42\n");
        folder_.Write("helper.s18", kHelper);
        folder_.Write("cstartup.s18", ReadFile(e2e::DistDir() + "/sam8/src/cstartup.msa"));
        if (members.empty())
            members = {"main.s18", "helper.s18", "cstartup.s18"};
        PmProject project;
        project.SetFilePath(File());
        project.AddConfig("Debug", "SAM8", 0, nullptr);
        project.AddConfig("Release", "SAM8", 1, nullptr);
        for (const std::string& member : members)
            EXPECT_TRUE(project.InsertMemberFile(project.RootNode(), platform::ToStoredPath(Path(member))));
        EXPECT_TRUE(project.Save(nullptr));
    }
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    // The project file as the workspace stores it.
    std::string File() const { return platform::ToStoredPath(Path(name_ + ".ztp")); }
    const e2e::Folder& Folder() const { return folder_; }

private:
    e2e::Folder folder_;
    std::string name_;
};

// Runs the GUI thread's events until the builder is idle again.
inline bool WaitIdle(std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!PgBuilder::Instance().IsIdle()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Records the module's questions and notices (its prompts and what goes through the IDE's
// reporter) and answers each with `answer`.
struct Prompts : platform::Reporter {
    Prompts() : previous(IfInstallReporter(this))
    {
        PgWorkspace::SetPrompt([this](const std::string& text, uint32_t) {
            asked.push_back(text);
            return answer;
        });
    }
    ~Prompts() override
    {
        PgWorkspace::SetPrompt({});
        IfInstallReporter(previous);
    }
    Answer Ask(const Prompt& prompt) override
    {
        asked.push_back(prompt.text);
        return static_cast<Answer>(answer);
    }
    platform::Reporter* previous;
    int answer = 1;
    std::vector<std::string> asked;
};

// An open workspace saved in the project's folder, with the project's configuration active.
inline PmConfiguration* OpenWorkspaceWith(const Project& project, const std::string& configuration)
{
    EXPECT_TRUE(PgWorkspace::NewEmptyWorkspace());
    PgWorkspace* workspace = PgWorkspace::Instance();
    PmProject* added = workspace->AddProjectAndActivate(project.File());
    EXPECT_NE(added, nullptr);
    if (!added)
        return nullptr;
    EXPECT_TRUE(workspace->SaveAs(platform::ToStoredPath(project.Path("work.ztw"))));
    PmConfiguration* chosen = PgWorkspace::FindConfiguration(added, configuration);
    EXPECT_TRUE(workspace->SetActiveConfiguration(chosen));
    return chosen;
}

}  // namespace pgtest
