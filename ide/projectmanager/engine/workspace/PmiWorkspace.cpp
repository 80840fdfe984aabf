/*
 * Reads and writes the workspace file and answers its two path variables. The folder derived from
 * path_ is what everything hangs on: it has to be set before Read, which makes relative project
 * paths absolute, and Write switches it before collapsing them again for the new location. Batch
 * definitions pass through to the manager held by reference, which must outlive the Impl.
 */
#include "ide/projectmanager/engine/workspace/PmiWorkspace.h"

#include "common/shellkit/IfArgVars.h"
#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/project/PmiProject.h"
#include "ide/projectmanager/engine/workspace/PmBatch.h"
#include "platform/xmlkit/PxXmlFileWriter.h"

namespace PmiWorkspace {

namespace {

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

// Answers every variable with the folder of the file being written: only $WS_DIR$ is asked.
class LocalWsDirExpander : public PmiArgVarExpander {
public:
    explicit LocalWsDirExpander(std::wstring directory) : directory_(std::move(directory)) {}
    bool ExpandVar(const std::wstring&, std::wstring& value) override
    {
        value = directory_;
        return true;
    }

private:
    std::wstring directory_;
};

}  // namespace

// The scan stops just behind the last separator: "C:\w\a.ztw" gives "C:\w\" and then "C:\w",
// "C:\a.ztw" keeps "C:\", and a bare "a.ztw" gives an empty folder.
std::wstring WorkspaceDirectoryOf(const std::wstring& path)
{
    size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1]))
        --end;
    std::wstring directory = path.substr(0, end);
    // Without a separator the drive still counts: "C:a.ztw" gives "C:".
    if (directory.empty() && path.size() >= 2 && path[1] == L':')
        directory = path.substr(0, 2);
    if (directory.size() > 3 && IsSeparator(directory.back()))
        directory.pop_back();
    return directory;
}

std::wstring CollapseProjectPath(const std::wstring& workspaceDirectory, const std::wstring& projectPath)
{
    // A private expander lets the path be collapsed against the folder passed in, whatever the
    // process-wide $WS_DIR$ currently is.
    LocalWsDirExpander expander(workspaceDirectory);
    std::wstring collapsed;
    MakePathRelative(L"$WS_DIR$", projectPath, collapsed, expander);
    return collapsed;
}

bool Impl::Expand(std::string& text)
{
    // The text must be exactly the variable. False leaves it untouched, and while no path is set
    // both variables expand to empty text.
    if (text == "$WS_DIR$") {
        text = U2M(WorkspaceDirectoryOf(path_));
        return true;
    }
    if (text == "$WS_PATH$") {
        text = U2M(path_);
        return true;
    }
    return false;
}

void Impl::Read(PxXmlNode root)
{
    // Cleared before the element is looked for, so a document without "workspace" leaves an empty
    // list.
    entries_.clear();
    PxXmlNode workspace = root;
    while (workspace && workspace.Name() != "workspace")
        workspace = workspace.NextSibling();
    if (!workspace)
        return;
    // A relative path is the workspace folder's, never the process's working folder.
    const std::wstring directory = WorkspaceDirectoryOf(path_);
    for (PxXmlNode project = workspace.FirstChild("project"); project; project = project.NextSibling("project")) {
        Entry entry;
        std::string path;
        // An entry without a path, or with one whose variables cannot be expanded, is left out,
        // and the others are still read.
        if (!project.GetValue("path", path))
            continue;
        if (PxXmlNode scc = project.FirstChild("scc")) {
            scc.GetValue("provider", entry.sccProvider);
            scc.GetValue("projname", entry.sccProject);
            scc.GetValue("auxprojpath", entry.sccAuxPath);
        }
        std::string failed;
        if (!IfExpandSingleArgVars(path, false, failed))
            continue;
        entry.path = M2U(path);
        // "C:\w" needs a separator before "p.ztp", while the root "C:\" already ends in one. With
        // no folder known the path stays relative.
        if (IsRelativePath(entry.path) && !directory.empty())
            entry.path = directory + (IsSeparator(directory.back()) ? L"" : L"\\") + entry.path;
        entries_.push_back(std::move(entry));
    }
    if (PxXmlNode batchBuild = workspace.FirstChild("batchBuild"))
        batches_.RestoreFromXml(batchBuild);
}

bool Impl::Write(const std::wstring& path)
{
    // A copy, not a reference: Save passes path_ itself as the argument, and the old value must
    // survive the assignment below.
    const std::wstring previous = path_;
    path_ = path;
    const std::wstring directory = WorkspaceDirectoryOf(path_);
    PxXmlFileWriter writer("workspace");
    PxXmlNode root = writer.Root();
    for (const Entry& entry : entries_) {
        PxXmlNode project = root.NewChild("project");
        // A loaded project's current path takes precedence over the text kept in the entry.
        const std::wstring& projectPath = entry.project ? entry.project->FilePath() : entry.path;
        project.AddValue("path", U2M(CollapseProjectPath(directory, projectPath)));
        // A binding is written only when the provider comes with a project name or an auxiliary
        // path; a provider alone is not stored.
        if (!entry.sccProvider.empty() && (!entry.sccProject.empty() || !entry.sccAuxPath.empty())) {
            PxXmlNode scc = project.NewChild("scc");
            scc.AddValue("provider", entry.sccProvider);
            scc.AddValue("projname", entry.sccProject);
            scc.AddValue("auxprojpath", entry.sccAuxPath);
        }
    }
    PxXmlNode batchBuild = root.NewChild("batchBuild");
    batches_.StoreAsXml(batchBuild);
    if (!writer.SaveAs(NativePath(path_))) {
        // Only the path is put back; the modified flag was not touched yet, so unsaved changes
        // still show.
        path_ = previous;
        return false;
    }
    modified_ = false;
    return true;
}

}  // namespace PmiWorkspace
