/*
 * Splits, joins and normalizes paths that may use backslashes or slashes, and creates, copies,
 * empties and searches folders. The path functions work on the text alone; the folder functions
 * pass their paths through Native just before each system call. Combining, normalizing and taking
 * the parent are done on wide strings, and the narrow versions convert to them and back. Creating,
 * copying, emptying and searching folders work by recursion, and creation relies on a root being
 * its own parent to stop.
 */
#include "common/fileutil/FuFileUtil.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/TextConversion.h"

namespace {

namespace fs = std::filesystem;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The stored path as the operating system names it.
std::string Native(const std::string& path) { return platform::ToPosixPath(path); }

// The start of the name: after the drive and the last separator.
std::size_t NameStart(const std::string& path) {
    // C:\dir\a.c gives 7 and C:a.c gives 2. A path that ends in a separator gives its own length,
    // so its name is empty.
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string::npos) return separator + 1;
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

std::size_t ExtensionStart(const std::string& path) {
    const std::size_t name = NameStart(path);
    const std::size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder: a.b\file has no extension and gives its length,
    // 8. A name that starts with its only dot, such as .profile, is all extension.
    return dot == std::string::npos || dot < name ? path.size() : dot;
}

// The variables that stand for a folder: a path holding one needs no base.
constexpr const wchar_t* kFolderVariables[] = {L"$ZT_DIR$",     L"$TOOLKIT_DIR$", L"$PROJ_DIR$",
                                               L"$LIST_DIR$",   L"$OBJ_DIR$",     L"$EXE_DIR$",
                                               L"$TARGET_DIR$", L"$FILE_BPATH$",  L"$FILE_DIR$"};

// C:\x is absolute, but C:x is not, since it lacks the separator after the drive.
bool IsAbsolute(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2])) return true;
    // A POSIX root, and a share ("\\" or "//").
    return !path.empty() && IsSeparator(path[0]);
}

// Closes the folder on every way out of a function. The handle is null when the folder cannot be
// opened, so callers test it before reading, and a copy must not be made, as both would close it.
struct Directory {
    explicit Directory(const std::string& path) : handle(::opendir(Native(path).c_str())) {}
    ~Directory() {
        if (handle) ::closedir(handle);
    }
    DIR* handle;
};

bool IsFolder(const std::string& path) {
    struct stat info;
    return ::stat(Native(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// The extension may come with or without its dot: a.c with obj or .obj gives a.obj. An empty
// extension leaves the dot, a. in this case.
std::string FuReplaceExtension(const std::string& path, const std::string& extension) {
    std::string result = path.substr(0, ExtensionStart(path));
    if (extension.empty() || extension[0] != '.') result += '.';
    return result + extension;
}

// The last separator stays, so this result followed by FuGetFileName's is the path again.
std::string FuGetDirectory(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string FuGetFileName(const std::string& path) { return path.substr(NameStart(path)); }

bool FuFileExists(const std::string& path) {
    // Folders are ruled out first, because opening one for reading can succeed. A file that exists
    // but cannot be read counts as missing.
    if (IsFolder(path)) return false;
    std::FILE* file = std::fopen(Native(path).c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

std::wstring FuParentDirectoryW(const std::wstring& path) {
    if (path.empty()) return path;
    std::wstring copy = path;
    if (IsSeparator(copy.back())) copy.pop_back();
    const std::size_t separator = copy.find_last_of(L"\\/");
    if (separator == std::wstring::npos || separator + 1 == copy.size()) return path;
    std::wstring cut = copy.substr(0, separator);
    // A bare C: would mean the drive's current folder, so the root gets its backslash back.
    if (!cut.empty() && (cut.back() == L':' || cut.back() == L'\\')) cut += L'\\';
    // A path whose only separator is its first character: the root.
    if (cut.empty()) cut = copy.substr(0, 1);
    return cut;
}

std::string FuParentDirectory(const std::string& path) { return IfU2M(FuParentDirectoryW(IfM2U(path))); }

bool FuNormalizePathW(const std::wstring& path, std::wstring& out) {
    std::wstring rest = path;
    const bool share = rest.size() > 2 && rest[0] == L'\\' && rest[1] == L'\\';
    if (share) rest.erase(0, 2);
    std::vector<std::wstring> components;
    while (!rest.empty()) {
        const std::size_t separator = rest.find_first_of(L"\\/");
        components.push_back(rest.substr(0, separator));
        rest = separator == std::wstring::npos ? std::wstring() : rest.substr(separator + 1);
    }
    std::vector<std::wstring> kept;
    for (const std::wstring& component : components) {
        if (component == L"..") {
            // The first part, such as the drive or a share's server, cannot be removed: C:\..
            // fails and leaves out empty.
            if (kept.size() < 2) {
                out.clear();
                return false;
            }
            kept.pop_back();
        } else if (component != L".") {
            kept.push_back(component);
        }
    }
    out = share ? L"\\\\" : L"";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += L'\\';
        out += kept[i];
    }
    return true;
}

bool FuNormalizePath(const std::string& path, std::string& out) {
    std::wstring wide;
    const bool ok = FuNormalizePathW(IfM2U(path), wide);
    out = IfU2M(wide);
    return ok;
}

std::wstring FuCombinePathW(const std::wstring& base, const std::wstring& path) {
    bool ownFolder = IsAbsolute(path);
    // A folder variable counts anywhere in the path, not just at its start.
    for (const wchar_t* variable : kFolderVariables)
        if (path.find(variable) != std::wstring::npos) ownFolder = true;
    std::wstring joined;
    if (!ownFolder) {
        joined = base;
        if (!joined.empty() && !IsSeparator(joined.back())) joined += L'\\';
    }
    joined += path;
    std::wstring out;
    // With base C:\proj, ..\lib\a.c gives C:\lib\a.c. An empty result means that the path climbs
    // above its first part.
    return FuNormalizePathW(joined, out) ? out : std::wstring();
}

std::string FuCombinePath(const std::string& base, const std::string& path) {
    return IfU2M(FuCombinePathW(IfM2U(base), IfM2U(path)));
}

bool FuCreateDirectories(const std::string& path) {
    struct stat info;
    if (::stat(Native(path).c_str(), &info) == 0) return true;
    const std::string parent = FuParentDirectory(path);
    if (parent.empty()) return false;
    // Missing parents are made first. A root or a bare relative name is its own parent, and the
    // comparison keeps that from recursing forever.
    if (parent != path && !FuCreateDirectories(parent)) return false;
    // EEXIST is accepted because the folder may have appeared since the stat above.
    return ::mkdir(Native(path).c_str(), 0777) == 0 || errno == EEXIST;
}

bool FuCopyDirectory(const std::string& source, const std::string& destination, std::string* error) {
    if (!FuCreateDirectories(destination)) return false;
    Directory directory(source);
    if (!directory.handle) return false;
    errno = 0;
    while (const dirent* entry = ::readdir(directory.handle)) {
        const std::string name = entry->d_name;
        // Leaves out . and .. and with them every hidden file and folder.
        if (name.empty() || name[0] == '.') continue;
        const std::string from = source + "\\" + name, to = destination + "\\" + name;
        if (IsFolder(from)) {
            // The destination already exists here, so one mkdir is enough; an existing subfolder
            // is merged into, and files of the same name are overwritten.
            if (::mkdir(Native(to).c_str(), 0777) != 0 && errno != EEXIST) return false;
            FuCopyDirectory(from, to, nullptr);
        } else {
            std::error_code failure;
            fs::copy_file(Native(from), Native(to), fs::copy_options::overwrite_existing, failure);
            if (failure) {
                if (error) {
                    *error = failure.value() != 0
                                 ? " Failed to copy file: \"" + to + "\"\n Reason: " + failure.message()
                                 : " Failed to copy file \"" + to + "\"\n";
                }
                return false;
            }
            // The copy is the user's to change, whatever the source's permissions were.
            fs::permissions(Native(to), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, failure);
        }
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // The calls in the loop may have set it, so it is cleared before the next read.
        errno = 0;
    }
    return errno == 0;
}

// Removes what the folder holds, hidden entries included, and keeps the folder itself. The result
// is false only when the folder cannot be opened.
bool FuEmptyDirectoryW(const std::wstring& directory) {
    const std::string folder = IfU2M(directory);
    Directory listing(folder);
    if (!listing.handle) return false;
    while (const dirent* entry = ::readdir(listing.handle)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string full = FuCombinePath(folder, name);
        if (IsFolder(full)) {
            // rmdir takes only an empty folder, so the contents go first.
            FuEmptyDirectoryW(IfM2U(full));
            ::rmdir(Native(full).c_str());
        } else {
            ::unlink(Native(full).c_str());
        }
    }
    return true;
}

bool FuEmptyDirectory(const std::string& directory) { return FuEmptyDirectoryW(IfM2U(directory)); }

// The pattern is matched against names, not paths, and folders are never listed themselves.
// Matches are appended to list without clearing it, while the count covers this call alone.
int FuFindFiles(const std::string& pattern, const std::string& directory, std::vector<std::string>& list,
                bool recursive) {
    int count = 0;
    // Subfolders are searched after the listing is closed, so only one folder is open at a time,
    // however deep the tree is.
    std::vector<std::string> folders;
    {
        Directory listing(directory);
        if (!listing.handle) return 0;
        while (const dirent* entry = ::readdir(listing.handle)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string full = FuCombinePath(directory, name);
            if (IsFolder(full)) {
                folders.push_back(full);
            } else if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0) {
                list.push_back(full);
                ++count;
            }
        }
    }
    if (recursive)
        for (const std::string& folder : folders) count += FuFindFiles(pattern, folder, list, true);
    return count;
}

FuShellFolderApi& FuShellFolderApi::Instance() {
    static FuShellFolderApi instance;
    return instance;
}

bool FuShellFolderApi::GetPersonalFolder(std::string& out) const {
    out.clear();
    const std::optional<std::string> home = platform::GetEnvironmentValue("HOME");
    // Without an absolute HOME there is no fallback, so the call fails with out empty.
    if (!home || home->empty() || (*home)[0] != '/') return false;
    // The folder list the desktop keeps: XDG_DOCUMENTS_DIR="$HOME/Documents".
    std::string config = *home + "/.config";
    if (const std::optional<std::string> xdg = platform::GetEnvironmentValue("XDG_CONFIG_HOME");
        xdg && !xdg->empty() && (*xdg)[0] == '/')
        config = *xdg;
    std::ifstream dirs(config + "/user-dirs.dirs");
    for (std::string line; std::getline(dirs, line);) {
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        // The extra character in the length test makes sure that the closing quote is not the
        // opening one.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With HOME=/home/user, $HOME/Documents becomes /home/user/Documents.
        if (value.rfind("$HOME", 0) == 0) value = *home + value.substr(5);
        if (!value.empty() && value[0] == '/' && IsFolder(value)) {
            out = value;
            return true;
        }
    }
    // Reached when the list is missing or names no existing folder: the home folder itself serves.
    out = *home;
    return true;
}
