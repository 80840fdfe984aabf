#pragma once
#include <iosfwd>
#include <list>
#include <string>

#include "ide/projectmanager/engine/PmExport.h"

class PmiArgVarExpander;
class PmiFile;

// Path and string helpers of the engine. The engine keeps paths as wide strings in the system's
// stored form: backslashes (forward slashes are read as well), argument variables such as
// $PROJ_DIR$, and, on this platform, no drive letters, so an absolute path is one that starts
// with a separator ("\home\me\app\main.c"). Paths become POSIX paths only where they reach the
// operating system (NativePath), in one place.

// A path split as the C run-time's splitter does: drive ("C:" or empty), directory (without a
// trailing separator), name (without extension) and extension (with its dot, or empty).
struct PathParts {
    std::wstring drive;
    std::wstring directory;
    std::wstring name;
    std::wstring extension;
};

PLANENGINE_API std::wstring M2U(const std::string& text);
PLANENGINE_API std::string U2M(const std::wstring& text);
PLANENGINE_API void M2UAssign(const std::string& text, std::wstring& out);
PLANENGINE_API void U2MAssign(const std::wstring& text, std::string& out);
PLANENGINE_API std::ostream& WriteWide(std::ostream& out, const std::wstring& text);

PLANENGINE_API void SplitPath(const std::wstring& path, PathParts& parts);
PLANENGINE_API std::wstring MakePath(const PathParts& parts);
PLANENGINE_API std::wstring ChangeExtension(const std::wstring& path, const std::wstring& extension);
PLANENGINE_API std::wstring JoinPath(const std::wstring& directory, const std::wstring& file);
// The parent folder: "\a\b\" and "\a\b" give "\a"; a root or a bare name gives itself.
PLANENGINE_API std::wstring ParentDirectory(const std::wstring& path);
// Creates the folder and its missing parents; true when it exists afterwards.
PLANENGINE_API bool CreateDirectoryTree(const std::wstring& path);
// Every character that is not an ASCII letter, digit or one of "-+_!#@()${}%&" becomes '_'.
PLANENGINE_API std::wstring MakeSafeFileName(const std::wstring& text);
// True without a drive and without a leading separator.
PLANENGINE_API bool IsRelativePath(const std::wstring& path);
// Appends the non-empty pieces between separators.
PLANENGINE_API void SplitComponents(const std::wstring& text, std::list<std::wstring>& components);
// Folds ".." steps ("." is kept as it is); false, with `out` untouched, when a ".." climbs above
// the first component.
PLANENGINE_API bool NormalizePath(const std::wstring& path, std::wstring& out);
// The same, taking the path's buffer when there is nothing to fold.
PLANENGINE_API bool NormalizePath(std::wstring&& path, std::wstring& out);
// Expands the text; a relative result is placed in the folder that `baseVariable` names and
// normalised. False when a variable is unknown or a relative path cannot be normalised.
PLANENGINE_API bool ExpandToAbsolute(const std::wstring& baseVariable, const std::wstring& text, std::wstring& out,
                                     PmiArgVarExpander& expander);
// Appends the matches of a pattern ('*' and '?') in a folder, directories included, then (when
// recursive) those of each subfolder, depth first; the number found. Entries come in name order.
PLANENGINE_API int FindFiles(const std::wstring& pattern, const std::wstring& directory, std::list<std::wstring>& found,
                             bool recursive);
// The nodes' paths separated by single blanks.
PLANENGINE_API std::ostream& WritePathList(std::ostream& out, const std::list<PmiFile*>& files);
// A relative path put into the folder of the file and normalised (a failed normalisation keeps
// the joined text); an absolute path stays.
PLANENGINE_API void MakeAbsoluteAgainstFile(const PmiFile& file, std::wstring& path);
// $ZT_DIR$ and $WS_DIR$ as the framework expands them.
PLANENGINE_API std::wstring InstallDirectory();
PLANENGINE_API std::wstring WorkspaceDirectory();

// The POSIX form of a stored path for a system call.
PLANENGINE_API std::string NativePath(const std::wstring& path);
// The stored form of a POSIX path.
PLANENGINE_API std::wstring StoredPath(const std::string& native);
