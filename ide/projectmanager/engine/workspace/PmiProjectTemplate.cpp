// Project creation from a template folder: PmWorkspace::CreateProjectFromTemplate.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmStrings.h"
#include "ide/projectmanager/engine/PmiBuildLog.h"
#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/workspace/PmWorkspace.h"
#include "platform/AtomicFile.h"
#include "platform/Reporter.h"

namespace fs = std::filesystem;

namespace {

// The template's project files take the new project's name; every other file keeps its own.
std::string TargetName(const std::string& name, const std::string& project)
{
    // The whole name must match: for the project "motor", "templproj.ztp" becomes "motor.ztp",
    // while "templproj.txt" stays as it is.
    for (const char* extension : {".ztp", ".ztd", ".dbgdt"}) {
        if (name == std::string("templproj") + extension)
            return project + extension;
    }
    return name;
}

// The entries of a folder that are copied (names not starting with "."), in name order; false
// when the folder cannot be listed.
bool List(const fs::path& folder, std::vector<fs::directory_entry>& entries)
{
    // With an error code the constructor reports a missing or unreadable folder through the result
    // instead of throwing.
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return false;
        // Searching backwards from position 0 tests the first character only, so ".hidden" is
        // skipped and "a.b" is taken.
        if (it->path().filename().string().rfind('.', 0) != 0)
            entries.push_back(*it);
    }
    // Directory iteration has no specified order; sorting makes the prompt's list and the copy
    // order repeatable.
    std::sort(entries.begin(), entries.end());
    return true;
}

// Every target that a copy would overwrite, the project file first. Every renamed file is
// looked for under its new name, so that no existing file is overwritten unasked.
void FindExisting(const fs::path& from, const fs::path& to, const std::string& project, std::vector<std::string>& found)
{
    std::vector<fs::directory_entry> entries;
    // Nothing is reported for a folder that cannot be listed; CopyFolder uses the same List and
    // turns that failure into its result.
    if (!List(from, entries))
        return;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        std::error_code error;
        // Folders are searched but not listed themselves: an existing target folder is merged
        // into, and only files can be overwritten.
        if (entry.is_directory(error)) {
            FindExisting(entry.path(), to / name, project, found);
            continue;
        }
        // Must use the same mapping as CopyFolder, at every depth, or the prompt would name other
        // files than those written.
        const fs::path target = to / TargetName(name, project);
        if (!fs::exists(target, error))
            continue;
        const std::string shown = U2M(StoredPath(target.string()));
        if (name == "templproj.ztp")
            found.insert(found.begin(), shown);
        else
            found.push_back(shown);
    }
}

bool CopyOne(const fs::path& from, const fs::path& to)
{
    std::string bytes;
    std::string reason;
    // Cleared so that a nonzero value after a failed read is not left over from an earlier call.
    errno = 0;
    bool copied = platform::ReadWholeFile(from.string(), bytes);
    int code = errno;
    if (copied) {
        // The write happens only after the whole file was read, so a failed read leaves an
        // existing target alone.
        copied = platform::WriteFileAtomically(to.string(), bytes, &reason);
        // Saved at once, before another call can change errno.
        code = copied ? 0 : errno;
    } else if (code != 0) {
        reason = std::strerror(code);
    }
    // The mode is read first because chmod replaces all the bits: 0444 with the owner's write bit
    // added becomes 0644.
    struct stat status {};
    // A copy of a read-only template file can be edited.
    if (copied && ::stat(to.c_str(), &status) == 0 && ::chmod(to.c_str(), status.st_mode | S_IWUSR) == 0)
        return true;
    // Reaching this with `copied` still true means that stat or chmod failed. The file is then in
    // place but counts as not copied.
    if (copied)
        reason = std::strerror(errno);
    const std::string target = U2M(StoredPath(to.string()));
    // The message with a reason is used as soon as there is a text or an error code.
    if (reason.empty() && code == 0)
        LogBuildInfo(M2U(PmFormat(kPmTemplateFileNotCopied, target)));
    else
        LogBuildInfo(M2U(PmFormat(kPmTemplateFileError, target, reason)));
    return false;
}

// Copies the folder's files and subfolders; false when anything was not copied.
bool CopyFolder(const fs::path& from, const fs::path& to, const std::string& project)
{
    std::vector<fs::directory_entry> entries;
    if (!List(from, entries))
        return false;
    bool complete = true;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        std::error_code error;
        if (entry.is_directory(error)) {
            // A folder that already exists is no error here. A real failure ends this level at
            // once, as its contents would have nowhere to go.
            fs::create_directory(to / name, error);
            if (error)
                return false;
            // The call stands left of the && so that it runs even after an earlier failure; the
            // other way round, one bad file would skip all that follow.
            complete = CopyFolder(entry.path(), to / name, project) && complete;
        } else {
            complete = CopyOne(entry.path(), to / TargetName(name, project)) && complete;
        }
    }
    return complete;
}

void Tell(const std::string& text)
{
    platform::ShowPrompt({text, "", platform::Reporter::Buttons::Ok, platform::Reporter::Icon::Error});
}

}  // namespace

bool PmWorkspace::CreateProjectFromTemplate(const std::string& templateFolder, const std::string& projectPath)
{
    PathParts parts;
    SplitPath(M2U(projectPath), parts);
    const std::string project = U2M(parts.name);
    std::wstring folder = parts.drive + parts.directory;
    // "C:\prj\" becomes "C:\prj", while a lone "\" keeps its only character.
    if (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    const fs::path from = NativePath(M2U(templateFolder));
    const fs::path to = NativePath(folder);

    std::vector<std::string> existing;
    // Looked up before anything is created, so that cancelling leaves the disk unchanged.
    FindExisting(from, to, project, existing);
    if (!existing.empty()) {
        std::string list;
        for (const std::string& path : existing)
            list += "  " + path + "\n";
        const platform::Reporter::Answer answer = platform::ShowPrompt(
            {PmFormat(kPmTemplateOverwrite, list), "", platform::Reporter::Buttons::OkCancel,
             platform::Reporter::Icon::Question});
        if (answer != platform::Reporter::Answer::Ok)
            return false;
    }
    // A root folder is not created. Otherwise only the last level is made, so a missing parent
    // ends in the error message; an existing folder passes.
    if (parts.directory != L"\\" && parts.directory != L"/") {
        std::error_code error;
        fs::create_directory(to, error);
        if (error) {
            Tell(PmFormat(kPmTemplateNoFolder, U2M(folder)));
            return false;
        }
    }
    // Started only once the user has agreed and the folder exists, ahead of the messages CopyOne
    // logs for single files.
    StartBuildLogSession();
    if (!CopyFolder(from, to, project)) {
        Tell(PmString(kPmTemplateNotCopied));
        // Files copied before the failure stay where they are.
        return false;
    }
    return true;
}
