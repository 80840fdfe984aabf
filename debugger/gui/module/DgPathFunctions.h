#pragma once
#include <string>

// Path functions on the system's stored form (backslashes), for files the debugger's windows
// name relative to one another.

// The folder of a path; a drive or root folder keeps its backslash ("C:\x" gives "C:\").
// Throws std::invalid_argument("invalid path") for a name without a folder.
std::string DgParentDirectory(const std::string& path);
// The path resolved against the folder `base`: absolute paths and network paths stay as they
// are, each leading "..\" goes one folder up.
std::string DgResolveRelativePath(const std::string& base, const std::string& path);
// The part after the last backslash, or the whole path.
std::string DgPathFileName(const std::string& path);
