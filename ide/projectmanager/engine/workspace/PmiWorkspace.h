#pragma once
#include <string>
#include <vector>

#include "common/shellkit/IfArgVarExpander.h"
#include "ide/projectmanager/engine/PmExport.h"
#include "platform/xmlkit/PxXmlNode.h"

class PmBatchManager;
class PmiProject;

namespace PmiWorkspace {

// One project of the workspace: the path as the file gave it (or the project had when it was
// inserted), the loaded project if any, and its source-control binding.
struct Entry {
    std::wstring path;
    PmiProject* project = nullptr;
    std::string sccProvider;
    std::string sccProject;
    std::string sccAuxPath;
};

// The workspace's state and its file: the entries, the file path and the modified flag. As an
// expander it answers $WS_DIR$ and $WS_PATH$ for the whole process while it exists.
class Impl : public IfArgVarExpander {
public:
    explicit Impl(PmBatchManager& batches) : batches_(batches) {}

    bool Expand(std::string& text) override;

    std::vector<Entry>& Entries() { return entries_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    const std::wstring& Path() const { return path_; }
    void SetPath(const std::wstring& path) { path_ = path; }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // Replaces the entries by the file's projects and appends its batch definitions.
    void Read(PxXmlNode root);
    // Writes the file under `path`, which becomes the workspace's path; on failure the previous
    // path stays. Clears the modified flag on success.
    bool Write(const std::wstring& path);

private:
    std::vector<Entry> entries_;
    std::wstring path_;
    bool modified_ = false;
    PmBatchManager& batches_;
};

// $WS_DIR$ of a workspace file: its drive and folder, a final separator dropped unless the
// folder is a drive's root ("C:\").
PLANENGINE_API std::wstring WorkspaceDirectoryOf(const std::wstring& path);
// A project path as the file stores it: relative to the workspace folder through $WS_DIR$
// ("$WS_DIR$\..\prj\p.ztp"), unchanged on another drive.
PLANENGINE_API std::wstring CollapseProjectPath(const std::wstring& workspaceDirectory, const std::wstring& projectPath);

}  // namespace PmiWorkspace
