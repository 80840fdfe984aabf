#pragma once
#include <string>

#include "ide/projectmanager/engine/PmExport.h"

class IfLogClient;

// The engine's side of the "Build" log: one shared client (sender "PM") and a function per
// severity. Every entry reaches every log server; the servers (the IDE's log window,
// benchbuild's console) apply their own thresholds.
enum PmiBuildSeverity : int {
    kBuildUser = 0,     // detail shown only at the levels "user", "all" and "debug"
    kBuildInfo = 1,
    kBuildWarning = 2,
    kBuildError = 3,
    kBuildAlways = 4,   // shown at every level
};

PLANENGINE_API IfLogClient& BuildLogClient();
PLANENGINE_API void LogBuild(int severity, const std::wstring& text);
PLANENGINE_API void LogBuildUser(const std::wstring& text);
PLANENGINE_API void LogBuildInfo(const std::wstring& text);
PLANENGINE_API void LogBuildWarning(const std::wstring& text);
PLANENGINE_API void LogBuildError(const std::wstring& text);
PLANENGINE_API void LogBuildAlways(const std::wstring& text);
PLANENGINE_API void StartBuildLogSession();
