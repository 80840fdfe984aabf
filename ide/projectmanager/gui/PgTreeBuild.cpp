/*
 * Hands each build request unchanged to the shared PgBuilder and keeps no state of its own;
 * nothing here checks whether a build may start, so callers ask IsIdle before they request one.
 */
#include "ide/projectmanager/gui/PgTreeBuild.h"

#include "ide/projectmanager/engine/project/PmNode.h"
#include "ide/projectmanager/gui/PgBuilder.h"
#include "ide/projectmanager/gui/PgWorkspace.h"

// The window's builds go through the build front end, as the workspace's commands do.
namespace PgTreeBuild {

bool IsIdle() { return PgBuilder::Instance().IsIdle(); }

bool IsDebugging()
{
    // There may be no workspace, and then no debug session is reported.
    PgWorkspace* workspace = PgWorkspace::Instance();
    return workspace && workspace->IsDebugging();
}

void CompileNode(const PmNode& node, PmConfiguration* configuration)
{
    PgBuilder::Instance().CompileNode(node, configuration);
}

void CompileFiles(const std::vector<std::string>& paths, PmConfiguration* configuration)
{
    PgBuilder::Instance().CompileFiles(paths, configuration);
}

void Make(const std::vector<PmConfiguration*>& configurations) { PgBuilder::Instance().Make(configurations); }
void Clean(const std::vector<PmConfiguration*>& configurations) { PgBuilder::Instance().Clean(configurations); }
void BuildAll(const std::vector<PmConfiguration*>& configurations) { PgBuilder::Instance().BuildAll(configurations); }

}  // namespace PgTreeBuild
