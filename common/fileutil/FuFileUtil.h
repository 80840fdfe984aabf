#pragma once
#include <string>
#include <vector>

// File and path functions shared by the debugger, the project manager, the IDE framework, the
// editor and the batch debugger. Paths are in the system's stored form: either separator is
// read, results use backslashes, argument variables such as $PROJ_DIR$ are kept; the functions
// that touch the file system convert at that boundary. The W forms work on wide strings.

// The path with its extension replaced (a leading '.' is added when missing).
std::string FuReplaceExtension(const std::string& path, const std::string& extension);
// Drive and directory with the trailing separator.
std::string FuGetDirectory(const std::string& path);
// Name and extension.
std::string FuGetFileName(const std::string& path);
// True when the file opens for reading; false for a folder.
bool FuFileExists(const std::string& path);

// The folder that holds the path's last component; the path itself when there is none.
std::wstring FuParentDirectoryW(const std::wstring& path);
std::string FuParentDirectory(const std::string& path);
// Folds "." and ".." components; false (and an empty result) when ".." would climb above the
// first component. The leading "\\" of a share is kept.
bool FuNormalizePathW(const std::wstring& path, std::wstring& out);
bool FuNormalizePath(const std::string& path, std::string& out);
// `path` against the base folder, normalised; a path that is absolute or holds an argument
// variable for a folder does not use the base. Empty when normalising fails.
std::wstring FuCombinePathW(const std::wstring& base, const std::wstring& path);
std::string FuCombinePath(const std::string& base, const std::string& path);

// Creates the folder and every missing parent; true when it exists (as a folder or a file).
bool FuCreateDirectories(const std::string& path);
// Copies a folder tree, skipping names that begin with '.'; copies become writable. On a file
// that cannot be copied `error` (when given) says which and why.
bool FuCopyDirectory(const std::string& source, const std::string& destination, std::string* error);
// Deletes everything inside the folder; false when it cannot be read.
bool FuEmptyDirectoryW(const std::wstring& directory);
bool FuEmptyDirectory(const std::string& directory);
// Appends the paths of the files matching the wildcard pattern, in subfolders too when
// `recursive`; answers the number appended.
int FuFindFiles(const std::string& pattern, const std::string& directory, std::vector<std::string>& list,
                bool recursive);

// The user's documents folder: XDG's documents folder when the user's folder list names one,
// else the home folder.
class FuShellFolderApi {
public:
    static FuShellFolderApi& Instance();
    bool GetPersonalFolder(std::string& out) const;

private:
    FuShellFolderApi() = default;
};
