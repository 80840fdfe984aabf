#include "ide/projectmanager/gui/PgTreeBuild.h"

#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmNode.h"
#include "ide/projectmanager/engine/project/PmProject.h"

// Until the build front end runs the IDE's builds, the engine's own requests start them on
// their build threads.
namespace PgTreeBuild {

bool IsIdle() { return true; }
bool IsDebugging() { return false; }

void CompileNode(const PmNode& node, PmConfiguration*) { node.Compile(); }

void CompileFiles(const std::vector<std::string>& paths, PmConfiguration* configuration)
{
    if (configuration)
        configuration->Compile(paths);
}

void Make(const std::vector<PmConfiguration*>& configurations) { PmMake(configurations, nullptr); }
void Clean(const std::vector<PmConfiguration*>& configurations) { PmClean(configurations); }
void BuildAll(const std::vector<PmConfiguration*>& configurations) { PmBuildAll(configurations, nullptr); }

}  // namespace PgTreeBuild
