#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/PmiBuildSupervisor.h"
#include "ide/projectmanager/engine/YtBuildToolSink.h"
#include "platform/Environment.h"

class IfLogClient;
class PmiArgVarExpander;
class PmtTool;
class PmtToolHost;
class YtBuildToolFilter;
namespace platform {
class ChildProcess;
}

// One run of a tool as a child process: its standard output and error in one pipe that the
// engine reads into a reader, the process registered with the build supervisor so that an
// abort ends its whole process group. Each run gets its own working directory and environment;
// nothing of the engine's process changes.
class PLANENGINE_API PmiExeTool : public PmiBuildSupervisor::Executor {
public:
    // Records what a tool reports through the tool host.
    class PLANENGINE_API DepReceiver {
    public:
        explicit DepReceiver(PmtToolHost& host) : host_(host) {}
        DepReceiver(PmtToolHost& host, std::vector<std::wstring> ignoredExtensions, const std::string& ownInput);
        virtual ~DepReceiver() = default;
        virtual void OnDependency(const std::wstring& path);
        virtual void OnOutput(const std::wstring& path);

    private:
        PmtToolHost& host_;
        std::vector<std::wstring> ignored_;
        std::wstring ownInput_;
    };

    // Where and how the child runs.
    struct Context {
        std::string workingDirectory;
        platform::Environment environment = platform::Environment::FromProcess();
    };

    explicit PmiExeTool(Context context);
    ~PmiExeTool() override;
    void Abort() override;

    // Quoting for a command line: an empty argument is "", a quote gets a backslash before it,
    // and a final backslash goes after the closing quote ("C:\dir\" becomes "C:\dir"\).
    static std::wstring QuoteArgument(const std::wstring& argument);

protected:
    // Starts the program and reads its output into the reader; the exit code, or `notStarted`.
    // Returns std::nullopt-like codes through `started`.
    int Execute(const std::vector<std::string>& arguments, YtBuildToolFilter& reader, PmiBuildSupervisor& supervisor,
                bool& started, bool& finished);

private:
    Context context_;
    std::mutex mutex_;
    std::unique_ptr<platform::ChildProcess> process_;
};

// Runs one of the system's own tools in protocol mode ("--IDE2").
class PLANENGINE_API PmiNorvikExeTool : public PmiExeTool {
public:
    PmiNorvikExeTool(std::wstring executable, Context context)
        : PmiExeTool(std::move(context)), executable_(std::move(executable))
    {
    }
    // The tool's exit code when it is 0, 1, 2, 9 (aborted) or 10 (no proper end of its
    // report); 8 for any other exit code and when the tool did not start.
    int Run(const std::vector<std::wstring>& arguments, DepReceiver* receiver, PmiBuildSupervisor& supervisor,
            PmiArgVarExpander& expander);
    // The program that runs: $TOOLKIT_DIR$\bin\<name> when it exists, else the bare name.
    std::string ProgramPath(PmiArgVarExpander& expander) const;

private:
    std::wstring executable_;
};

// Runs any other command line; its output is logged line by line or parsed by the descriptor.
class PLANENGINE_API PmiForeignExeTool : public PmiExeTool {
public:
    PmiForeignExeTool(std::wstring commandLine, Context context)
        : PmiExeTool(std::move(context)), commandLine_(std::move(commandLine))
    {
    }
    // 0 success, 2 failure (one error added to the supervisor).
    int Run(DepReceiver* receiver, PmiBuildSupervisor& supervisor);
    int RunExternal(DepReceiver* receiver, PmiBuildSupervisor& supervisor, PmtTool& tool, PmtToolHost& hook);

private:
    int RunWith(std::unique_ptr<YtBuildToolFilter> reader, PmiBuildSupervisor& supervisor);
    std::wstring commandLine_;
};

// Writes what a reader delivers to the Build log, counts warnings and errors on the supervisor,
// and passes dependencies and outputs to the receiver.
class PLANENGINE_API PmiExeBuildToolSink : public YtBuildToolSink {
public:
    PmiExeBuildToolSink(IfLogClient& log, PmiExeTool::DepReceiver* receiver, PmiBuildSupervisor& supervisor)
        : log_(log), receiver_(receiver), supervisor_(supervisor)
    {
    }
    void Text(const char* text) override;
    void Message(int type, const char* text, const char* tag, const char* file, int pos1, int pos2, int pos3,
                 int pos4) override;
    void Comment(int type, const char* text, const char* tag, const char* file, int pos1, int pos2, int pos3,
                 int pos4) override;
    void Dependency(const char* path) override;
    void Output(const char* path) override;

private:
    void Report(int type, const std::string& text, int line, int column, const char* file);

    IfLogClient& log_;
    PmiExeTool::DepReceiver* receiver_;
    PmiBuildSupervisor& supervisor_;
};
