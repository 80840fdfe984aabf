#pragma once
#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/browse/PmBrowseItem.h"

// Prepares the engine for its clients: makes sure the Build log client exists, so that the
// "Build" category reaches every log server before the first build. Safe to call repeatedly.
PLANENGINE_API void PmInit();

namespace platform {
class Reporter;
}
// Installs the reporter through which the engine shows its message boxes and questions (the
// engine keeps its own copy of the platform layer); returns the one it replaces. Same contract
// as platform::InstallReporter.
PLANENGINE_API platform::Reporter* PmInstallReporter(platform::Reporter* reporter);
