/*
 * Hands the project file's POSIX path to the base monitor and passes each reported change to the
 * workspace controller.
 */
#include "ide/projectmanager/gui/PgProjFileMonitor.h"

#include "ide/projectmanager/gui/PgWorkspace.h"
#include "platform/Paths.h"

PgProjFileMonitor::PgProjFileMonitor(PmProject* project, PgWorkspace& controller)
    : IfFileMonitor(platform::ToPosixPath(project->FilePath())), project_(project), controller_(controller)
{
}

void PgProjFileMonitor::FileChanged() { controller_.ReloadChangedProject(project_); }
