#pragma once
#include <string>
#include <vector>

class PmConfiguration;
class PmNode;

// The builds the workspace window starts (compiling a row's node or several files; Make, Clean
// and Build All of the selected projects' configurations) and the states its commands follow:
// the builder's idle state and a running debug session.
namespace PgTreeBuild {

bool IsIdle();
// The debugger is running: the tree changes no project contents, options or active project.
bool IsDebugging();
void CompileNode(const PmNode& node, PmConfiguration* configuration);
void CompileFiles(const std::vector<std::string>& paths, PmConfiguration* configuration);
void Make(const std::vector<PmConfiguration*>& configurations);
void Clean(const std::vector<PmConfiguration*>& configurations);
void BuildAll(const std::vector<PmConfiguration*>& configurations);

}  // namespace PgTreeBuild
