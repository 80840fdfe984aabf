#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "common/winutil/YuExport.h"

// Path and string functions of the debugger's windows and dialogs (macro file dialog, memory
// file transfer). Paths keep the system's stored form: a backslash is the separator the
// functions write, and both separators are read, so that a path the user typed in the host's
// form works too. The narrow code page is UTF-8 here (platform's text conversion).

// The file exists and is no directory.
WINUTIL_API bool YuFileExists(const std::string& path);
// The part after the last separator (the whole path when there is none).
WINUTIL_API std::wstring YuPathFileName(const std::wstring& path);
// The part after the last dot of the file name; empty without a dot.
WINUTIL_API std::wstring YuPathExtension(const std::wstring& path);
WINUTIL_API std::string YuPathFileNameA(const char* path);
WINUTIL_API std::string YuPathExtensionA(const char* path);
// The path without the file name's last extension and its dot.
WINUTIL_API std::string YuPathRemoveExtension(const std::string& path);
// The folder that holds the path: C:\a\b gives C:\a, C:\a\b\ gives C:\a, C:\dir gives C:\.
// Throws (a const char*) "path is at root level" for a drive root and "invalid path" for a path
// without a folder part.
WINUTIL_API std::wstring YuParentDirectory(const std::wstring& path);
WINUTIL_API std::string YuParentDirectoryA(const char* path);
// Creates the folder and every missing folder above it; true when it exists afterwards.
WINUTIL_API bool YuCreateDirectory(const char* path);
// True when the text begins with an environment reference $_NAME_$; name receives NAME.
WINUTIL_API bool YuMatchEnvReference(const std::wstring& text, std::wstring& name);
// A path resolved against a base folder: an absolute path and a path with argument variables
// stay as they are; a relative one is joined to the base, each leading "..\" stepping up one
// folder, with a leading environment reference replaced by the variable's value.
WINUTIL_API std::string YuMakeFullPath(const std::string& baseDir, const std::string& path);
// Appends every entry of the folder that matches the pattern (wildcards * and ?) to the list,
// as full paths; "." and ".." are entries as well. Answers how many were appended.
WINUTIL_API std::uint16_t YuFindFiles(const std::string& pattern, const std::string& dir,
                                      std::list<std::string>& files);
// The same in the folder and, depth first, in every folder below it.
WINUTIL_API std::uint16_t YuFindFilesRecursive(const std::string& pattern, const std::string& dir,
                                               std::list<std::string>& files);
WINUTIL_API std::wstring YuNarrowToWide(const std::string& text);
WINUTIL_API std::string YuWideToNarrow(const std::wstring& text);
WINUTIL_API void YuAssignWide(const std::string& text, std::wstring& out);
WINUTIL_API void YuAssignNarrow(const std::wstring& text, std::string& out);
