// The workspace bench's program: "create W.ztw PROJECT..." writes a workspace of the projects;
// "load W.ztw" loads it, every project with its dependency file, as the IDE opens a workspace;
// "project P.ztp" loads one project. Each exits 0 when everything loaded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/shellkit/IfArgVarExpander.h"
#include "ide/projectmanager/engine/project/PmProject.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"

namespace {

// The installation is the one this program was built into: the tool chain's descriptors are
// found there.
class Installation : public IfArgVarExpander {
public:
    bool Expand(std::string& text) override
    {
        if (text != "$ZT_DIR$")
            return false;
        text = platform::ToStoredPath(ZT_DIST_DIR);
        return true;
    }
};

Installation gInstallation;

std::string Stored(const char* path) { return platform::ToStoredPath(path); }

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 2 ? argv[1] : "";
    if (command == "create") {
        PmWorkspace workspace;
        for (int i = 3; i < argc; ++i) {
            auto* project = new PmProject;
            if (project->Load(Stored(argv[i]), false, nullptr) != PmProject::LoadOk) {
                std::fprintf(stderr, "workspace bench: cannot load %s\n", argv[i]);
                delete project;
                return 1;
            }
            workspace.InsertProjectBefore(project, nullptr);
        }
        return workspace.SaveAs(Stored(argv[2])) ? 0 : 1;
    }
    if (command == "load") {
        // What is timed is the load: the process ends as soon as the workspace is open, without
        // taking its hundred thousand nodes down again one by one.
        auto* workspace = new PmWorkspace;
        const bool loaded = workspace->Load(Stored(argv[2]), nullptr);
        std::fflush(nullptr);
        std::_Exit(loaded ? 0 : 1);
    }
    if (command == "project") {
        PmProject project;
        return project.Load(Stored(argv[2]), false, nullptr) == PmProject::LoadOk ? 0 : 1;
    }
    std::fprintf(stderr, "usage: workspace_bench create W.ztw PROJECT... | load W.ztw | project P.ztp\n");
    return 2;
}
