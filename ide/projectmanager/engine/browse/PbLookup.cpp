/*
 * Finds the file that an include directive names. MakeLookup picks a lookup class by the
 * directive's kind. Its Locate builds a candidate path for one folder after another, tests it with
 * Exists and returns the first that is a regular file, or an empty string. Exists answers from the
 * folder cache when the lookup was given one, else from stat. The base lookup, taken for an
 * unlisted kind, tests nothing and returns the full path of the name.
 */
#include "ide/projectmanager/engine/browse/PbLookup.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include "ide/projectmanager/engine/browse/PbDatabase.h"
#include "platform/Paths.h"

std::string JoinPath(const std::string& directory, const std::string& file)
{
    if (directory.empty())
        return file;
    const char last = directory.back();
    return last == '/' || last == '\\' ? directory + file : directory + '/' + file;
}

// The trailing separator stays, so JoinPath adds none: "src/a.h" gives "src/". A bare "a.h" gives
// an empty string, for which JoinPath returns the file name alone.
std::string DirectoryOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool PbFolderCache::IsRegularFile(const std::string& posixPath)
{
    const auto ask = [&] {
        struct stat status {};
        return ::stat(posixPath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    };
    const size_t cut = posixPath.rfind('/');
    // Without a folder part or a last component there is no listing to consult.
    if (cut == std::string::npos || cut + 1 == posixPath.size())
        return ask();
    const std::string folderPath = cut == 0 ? std::string("/") : posixPath.substr(0, cut);
    auto [place, added] = folders_.try_emplace(folderPath);
    Folder& folder = place->second;
    // The record exists before the folder is read, so a folder that cannot be opened is tried only
    // once; with listed still false, later questions about it go to stat.
    if (added) {
        if (DIR* stream = ::opendir(folderPath.c_str())) {
            folder.listed = true;
            while (const dirent* entry = ::readdir(stream))
                folder.entries.emplace(entry->d_name, entry->d_type);
            ::closedir(stream);
        } else if (errno == ENOENT || errno == ENOTDIR) {
            folder.listed = true;  // no such folder: nothing in it
        }
    }
    if (!folder.listed)
        return ask();
    const auto found = folder.entries.find(posixPath.substr(cut + 1));
    if (found == folder.entries.end())
        return false;
    // A link must go to stat, which follows it: a link to a regular file counts as one.
    return found->second == DT_REG || (found->second != DT_DIR && ask());
}

PbLookup::PbLookup(const std::string& includingPath, const std::deque<std::string>& directories, PbFolderCache* folders)
    : directories_(directories), base_(DirectoryOf(includingPath)), folders_(folders)
{
}

std::string PbLookup::Candidate(const std::string& directory, const std::string& name)
{
    return PbDatabase::FullPath(JoinPath(directory, name));
}

bool PbLookup::Exists(const std::string& path) const
{
    const std::string posix = platform::ToPosixPath(path);
    if (folders_ != nullptr)
        return folders_->IsRegularFile(posix);
    struct stat status {};
    return ::stat(posix.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string PbLookup::DoLocate(const std::string& name) const { return PbDatabase::FullPath(name); }

std::string PbHLookup::DoLocate(const std::string& name) const
{
    for (const std::string& directory : directories_) {
        std::string candidate = Candidate(directory, name);
        if (Exists(candidate))
            return candidate;
    }
    return {};
}

std::string PbQLookup::DoLocate(const std::string& name) const
{
    std::string candidate = Candidate(base_, name);
    if (Exists(candidate))
        return candidate;
    return PbHLookup::DoLocate(name);
}

PbRef<PbLookup> MakeLookup(int kind, const std::string& includingPath, const std::deque<std::string>& directories,
                           PbFolderCache* folders)
{
    switch (kind) {
    case PbLookup::kHeader: return PbRef<PbLookup>(new PbHLookup(includingPath, directories, folders));
    case PbLookup::kLocal: return PbRef<PbLookup>(new PbQLookup(includingPath, directories, folders));
    default: return PbRef<PbLookup>(new PbLookup(includingPath, directories, folders));
    }
}
