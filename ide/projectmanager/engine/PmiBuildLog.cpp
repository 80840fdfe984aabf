#include "ide/projectmanager/engine/PmiBuildLog.h"

#include "common/shellkit/IfLogClient.h"
#include "ide/projectmanager/engine/PmiPaths.h"

IfLogClient& BuildLogClient()
{
    // A function-local static: safe when the first two uses come from two threads.
    static IfLogClient client("Build", "PM");
    return client;
}

void LogBuild(int severity, const std::wstring& text) { BuildLogClient().Log(severity, U2M(text)); }
void LogBuildUser(const std::wstring& text) { LogBuild(kBuildUser, text); }
void LogBuildInfo(const std::wstring& text) { LogBuild(kBuildInfo, text); }
void LogBuildWarning(const std::wstring& text) { LogBuild(kBuildWarning, text); }
void LogBuildError(const std::wstring& text) { LogBuild(kBuildError, text); }
void LogBuildAlways(const std::wstring& text) { LogBuild(kBuildAlways, text); }
void StartBuildLogSession() { BuildLogClient().StartSession(); }
