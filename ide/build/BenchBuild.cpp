// benchbuild: builds one configuration of a project with the project engine, without the IDE,
// printing the engine's log on standard output; or creates or updates a project file.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <boost/format.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ide/build/BbStrings.h"
#include "ide/build/IaArgVarExpander.h"
#include "common/shellkit/IfArgVarExpander.h"
#include "common/shellkit/IfLogServer.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiBuildRequests.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmGeneralSettingsProvider.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "platform/Paths.h"

namespace {

constexpr const char* kVersion = "1.0.0.0";
constexpr int kSuccess = 0;
constexpr int kFailure = 1;

std::atomic<int> gMinimumSeverity{2};
// -1 means that no end of build has been reported yet. BuildConfiguration waits while the value is
// negative, so the results stored here must not be.
std::atomic<int> gBuildResult{-1};
// Wakes the main thread as soon as the result is set.
std::mutex gResultMutex;
std::condition_variable gResultSet;
// Set from the signal handler and polled by the main thread, since a handler may not lock a mutex
// or notify a condition variable.
std::atomic<bool> gInterrupted{false};

// Prints every log entry of the process at or above the chosen severity.
class CliLogger : public IfLogServer {
public:
    CliLogger() { AnnounceCategories(); }
    void Log(const Entry& entry) override
    {
        // Severity rises with the number: at the default 2 an entry of 1 is dropped and one of 3
        // is printed. The test comes before the lock, so dropped entries do not wait for output.
        if (entry.Severity() < gMinimumSeverity.load())
            return;
        // Held over prefix, text and newline, so that entries logged from several threads do not
        // mix within a line.
        std::lock_guard lock(mutex_);
        if (!entry.Path().empty())
            std::printf("%s(%d) : ", entry.Path().c_str(), entry.Line());
        const std::string& text = entry.Text();
        std::fputs(text.c_str(), stdout);
        if (text.empty() || text.back() != '\n')
            std::fputc('\n', stdout);
        // Redirected output is normally buffered in blocks, so without this flush the reader of a
        // pipe would see the log late.
        std::fflush(stdout);
    }

private:
    std::mutex mutex_;
};

// The end of the build request: kinds 0 and 1 succeed, 2 and 3 fail.
class BuildEventSubscriber : public PmBuildEventSubscriber {
public:
    // Stores the outcome and wakes BuildConfiguration. The store happens under the mutex the
    // waiter holds while it tests the result, so the wake-up cannot fall between its test and its
    // wait. A kind outside 0 to 3 leaves the result as it is, and a waiter without a result sleeps
    // on.
    void OnBuildEvent(PmBuildEvent& event) override
    {
        int kind = event.Kind();
        std::lock_guard lock(gResultMutex);
        if (kind == 0 || kind == 1)
            gBuildResult = kSuccess;
        else if (kind == 2 || kind == 3)
            gBuildResult = kFailure;
        gResultSet.notify_all();
    }
};

// The variables only this program knows (the current folder and the installation), and
// through the configuration being built the rest.
class ConfigHolder : public IfArgVarExpander {
public:
    // Program variables win over those of the configuration. The configuration writes into a
    // separate string, so a variable that neither knows leaves the text untouched.
    bool Expand(std::string& text) override
    {
        if (IaArgVarExpander::ExpandProgramVariable(text))
            return true;
        PmConfiguration* configuration = configuration_.load();
        std::string value;
        if (configuration && configuration->ExpandVar(text, &value)) {
            text = value;
            return true;
        }
        return false;
    }
    void Hold(PmConfiguration* configuration) { configuration_ = configuration; }

private:
    std::atomic<PmConfiguration*> configuration_{nullptr};
};

ConfigHolder gConfigHolder;

// The settings of this request: never stop at errors; every other key from the configuration.
class RequestSettings : public PmGeneralSettingsProvider {
public:
    explicit RequestSettings(PmConfiguration& configuration) : configuration_(configuration) {}
    // Answers the stop key itself, whatever the configuration holds, and hands other keys on. A
    // configuration whose Imp() is null gives false.
    bool GetValue(const std::string& key, std::string* value) const override
    {
        if (key == kStopWhenKey) {
            *value = kStopWhenValue_Never;
            return true;
        }
        return configuration_.Imp() && configuration_.Imp()->GetValue(key, value);
    }

private:
    PmConfiguration& configuration_;
};

void OnInterrupt(int) { gInterrupted = true; }

void PrintUsage() { std::fputs(BbString(kBbUsage).c_str(), stdout); }

// Joins a heading and a reason, as in "Error: Cannot save the project: the project file exists
// already.", and returns the failure code so that callers can return the call directly.
int Error(unsigned first, unsigned second)
{
    std::string text = (boost::format(BbString(kBbErrorLine)) % BbString(first) % BbString(second)).str();
    std::printf("\n %s\n\n", text.c_str());
    return kFailure;
}

// Callback for loading and saving: only kind 2 is printed; kind 1 is answered with 3, every other
// kind with 5.
int Report(const std::string& text, int kind)
{
    if (kind == 1)
        return 3;
    if (kind == 2)
        std::fputs(text.c_str(), stdout);
    return 5;
}

// Refuses a path that exists, then saves a project with a Debug and a Release configuration.
// Saving comes last, so a tool chain that AddConfig turns down ends the function before Save is
// called.
int CreateProject(const std::string& path, const std::string& toolChain)
{
    if (std::filesystem::exists(platform::ToPosixPath(path)))
        return Error(kBbCannotSave, kBbProjectExists);
    PmProject project;
    project.SetFilePath(path);
    if (project.AddConfig("Debug", toolChain, PmConfiguration::kDebugFactorySettings, nullptr) == nullptr ||
        project.AddConfig("Release", toolChain, PmConfiguration::kReleaseFactorySettings, nullptr) == nullptr)
        return Error(kBbCannotSave, kBbUnknownToolChain);
    return project.Save(Report) ? kSuccess : Error(kBbCannotSave, kBbSaveFailed);
}

int UpdateProject(const std::string& path)
{
    PmProject project;
    if (project.Load(path, true, Report) != PmProject::LoadOk)
        return Error(kBbBadProjectPath, kBbLoadFailed);
    return project.Save(Report) ? kSuccess : Error(kBbCannotSave, kBbSaveFailed);
}

int BuildConfiguration(const std::string& path, const std::string& command, const std::string& name)
{
    PmProject project;
    if (project.Load(path, false, Report) != PmProject::LoadOk)
        return Error(kBbBadProjectPath, kBbLoadFailed);
    std::vector<PmConfiguration*> configurations;
    project.GetConfigs(&configurations);
    PmConfiguration* configuration = nullptr;
    // Names are compared exactly, case included; of several equal names the first is taken.
    for (PmConfiguration* candidate : configurations) {
        if (candidate->Name() == name) {
            configuration = candidate;
            break;
        }
    }
    if (configuration == nullptr)
        return Error(kBbNoConfiguration, kBbConfigurationMissing);
    gConfigHolder.Hold(configuration);

    int result;
    {
        // Both objects live until this block ends, after WaitForBuildRequests, because a running
        // request may still use them. The subscriber exists before the request starts, so that a
        // quick end is not missed.
        BuildEventSubscriber subscriber;
        RequestSettings settings(*configuration);
        struct sigaction action = {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        if (command == "-build")
            configuration->BuildAll(&settings);
        else if (command == "-clean")
            configuration->Clean();
        else
            configuration->Make(&settings);
        // Every 100 ms an interrupt is passed on as an abort until the result arrives.
        std::unique_lock lock(gResultMutex);
        // wait_for gives up the mutex while it sleeps, which lets OnBuildEvent store the result.
        // The result is tested again after each wake, since that may be a timeout or spurious. An
        // interrupt is noticed at the next wake, and the abort is repeated until a result comes.
        while (gBuildResult.load() < 0) {
            gResultSet.wait_for(lock, std::chrono::milliseconds(100));
            if (gBuildResult.load() < 0 && gInterrupted.load())
                configuration->AbortBuild();
        }
        // OnBuildEvent takes this mutex too, so holding it during WaitForBuildRequests could block
        // a late event and with it the wait.
        lock.unlock();
        result = gBuildResult.load();
        WaitForBuildRequests();
    }
    project.SaveGeneratedInfo();
    return result;
}

int Run(int argc, char** argv)
{
    std::printf("\n     %s\n     %s\n\n", (boost::format(BbString(kBbTitle)) % kVersion).str().c_str(),
                BbString(kBbNotice).c_str());
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) {
        PrintUsage();
        return kFailure;
    }
    static const char* const kCommands[] = {"-clean", "-make", "-build", "-create_project", "-update_project"};
    std::string command = "-make";
    // Index of the name argument. For "p Debug" no command matches, so it stays 1 and Debug is
    // made; for "p -clean Debug" it becomes 2. With "p -clean" it is 2 as well, but there are only
    // two arguments, so the usage is printed.
    size_t next = 1;
    for (const char* candidate : kCommands) {
        if (args[1] == candidate) {
            command = candidate;
            next = 2;
            break;
        }
    }
    if (next >= args.size()) {
        PrintUsage();
        return kFailure;
    }
    std::string name = args[next++];
    size_t rest = args.size() - next;
    // After the name there may be nothing, or exactly "-log" and a level. For "p -make Debug -log
    // info", five arguments less the index 3 leave 2.
    if (rest != 0 && (rest != 2 || args[next] != "-log")) {
        PrintUsage();
        return kFailure;
    }
    if (rest == 2) {
        static const std::pair<const char*, int> kLevels[] = {{"errors", 3}, {"warnings", 2}, {"info", 1},
                                                              {"user", 0},   {"all", 0},      {"debug", -1}};
        const std::string& level = args[next + 1];
        auto found = std::find_if(std::begin(kLevels), std::end(kLevels),
                                  [&](const auto& entry) { return level == entry.first; });
        if (found == std::end(kLevels)) {
            std::printf("%s\n", (boost::format(BbString(kBbUnknownLevel)) % level).str().c_str());
            PrintUsage();
            return kFailure;
        }
        gMinimumSeverity = found->second;
    }

    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(platform::ToPosixPath(args[0]), error);
    std::string stored = platform::ToStoredPath(absolute.lexically_normal().string());
    // A stored path of 260 or more bytes is refused with the same message as a failed conversion,
    // so 259 is the longest accepted.
    if (error || stored.size() >= 260)
        return Error(kBbBadProjectPath, kBbPathNotAbsolute);

    if (command == "-create_project")
        return CreateProject(stored, name);
    if (command == "-update_project")
        return UpdateProject(stored);
    return BuildConfiguration(stored, command, name);
}

}  // namespace

int main(int argc, char** argv)
{
    CliLogger logger;
    int result = Run(argc, argv);
    std::fflush(stdout);
    return result;
}
