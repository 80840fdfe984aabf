#pragma once
#include <list>
#include <memory>
#include <string>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/project/PmProject.h"

class PmBatchManager;

// The exported workspace: the projects the IDE shows together, their source-control bindings
// and the batch build definitions, kept in a ".ztw" file. It owns every project it loads or is
// given, and serves $WS_DIR$ and $WS_PATH$ while it exists.
class PLANENGINE_API PmWorkspace {
public:
    // One project entry as the client sees it; `project` is null while the project is not loaded.
    struct ProjectHolder {
        std::string path;
        PmProject* project = nullptr;
        std::string sccProvider;
        std::string sccProject;
        std::string sccAuxPath;
    };

    PmWorkspace();
    PmWorkspace(const PmWorkspace&) = delete;
    PmWorkspace& operator=(const PmWorkspace&) = delete;
    ~PmWorkspace();

    // Reads the file and loads its projects (without converting earlier formats), handing the
    // reporter to each project's load. False, with an empty path, when the file cannot be read.
    bool Load(const std::string& path, const PmProject::Reporter& reporter);
    bool Save();
    // On failure the workspace keeps its previous path.
    bool SaveAs(const std::string& path);
    bool IsModified() const;
    void ForceModified(bool modified);
    std::string Path() const;
    std::string DisplayName() const;
    PmBatchManager* GetBatchManager();

    void GetProjects(std::list<ProjectHolder>& projects) const;
    // Takes ownership of the project; inserts it before the entry of `before` (an entry without
    // project counts as null), at the end when there is none.
    ProjectHolder InsertProjectBefore(PmProject* project, PmProject* before);
    // The holder's project, when it names one, is destroyed.
    void Remove(ProjectHolder holder);
    void SetSccInfo(ProjectHolder holder);

    // Copies a template folder into the folder of the new project, the template's project files
    // renamed after it; asks before overwriting. The workspace itself does not change.
    bool CreateProjectFromTemplate(const std::string& templateFolder, const std::string& projectPath);

private:
    struct Body;
    std::unique_ptr<Body> body_;
};
