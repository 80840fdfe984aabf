/*
 * Forwards engine start-up and reporter installation to the build log and platform layers.
 */
#include "ide/projectmanager/engine/project/PmInit.h"

#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "platform/Reporter.h"

void PmInit()
{
    BuildLogClient();
}

platform::Reporter* PmInstallReporter(platform::Reporter* reporter) { return platform::InstallReporter(reporter); }
