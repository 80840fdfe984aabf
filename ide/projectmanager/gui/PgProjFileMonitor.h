#pragma once
#include "ide/framework/gui/IfFileMonitor.h"

class PgWorkspace;
class PmProject;

// Watches one project file of the open workspace at idle time; a change made outside the IDE
// asks the workspace controller to offer the reload.
class PgProjFileMonitor : public IfFileMonitor {
public:
    PgProjFileMonitor(PmProject* project, PgWorkspace& controller);
    void FileChanged() override;

private:
    PmProject* project_;
    PgWorkspace& controller_;
};
