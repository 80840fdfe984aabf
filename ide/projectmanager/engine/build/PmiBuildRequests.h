#pragma once
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/build/PmiTool.h"

class PmGeneralSettingsProvider;

// Build requests: each runs on a thread of its own, works through its configurations one after
// the other and ends with one build event (0 success, 2 failure). The calls return as soon as
// the thread runs. Request threads are joined, never left behind: WaitForBuildRequests waits
// for every one, and the process does so before it ends.
PLANENGINE_API bool StartMakeRequest(const std::vector<PmiConfiguration*>& configurations,
                                     PmGeneralSettingsProvider* provider);
PLANENGINE_API bool StartBuildAllRequest(const std::vector<PmiConfiguration*>& configurations,
                                         PmGeneralSettingsProvider* provider);
PLANENGINE_API bool StartCleanRequest(const std::vector<PmiConfiguration*>& configurations);
PLANENGINE_API bool StartCompileRequest(const PmiFileList& files, PmiConfiguration* configuration);
PLANENGINE_API void WaitForBuildRequests();
// True while a request has not ended; a thread that waits for requests from the GUI thread
// serves the GUI meanwhile (a request may prompt there) and joins them once this is false.
PLANENGINE_API bool BuildRequestsRunning();

// The operations a request runs on one locked configuration; each unlocks it at the end.
// 0 success, 1 failure, 2 failure that ends the request.
PLANENGINE_API int ConfigurationMake(PmiConfiguration& configuration, PmGeneralSettingsProvider* provider);
PLANENGINE_API int ConfigurationBuildAll(PmiConfiguration& configuration, PmGeneralSettingsProvider* provider);
PLANENGINE_API int ConfigurationClean(PmiConfiguration& configuration);
PLANENGINE_API int ConfigurationCompile(PmiConfiguration& configuration, const PmiFileList& files);
