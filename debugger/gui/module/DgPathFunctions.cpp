/*
 * Splits and joins paths purely as text, without looking at the disk. Resolving climbs with
 * DgParentDirectory, so its exception reaches the caller when there are more "..\" steps than
 * folders to leave.
 */
#include "debugger/gui/module/DgPathFunctions.h"

#include <stdexcept>

std::string DgParentDirectory(const std::string& path) {
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos) throw std::invalid_argument("invalid path");
    std::string parent = path.substr(0, slash);
    if (!parent.empty() && (parent.back() == ':' || parent.back() == '\\')) parent += '\\';
    return parent;
}

std::string DgResolveRelativePath(const std::string& base, const std::string& path) {
    if ((path.size() > 2 && path.compare(1, 2, ":\\") == 0) || path.starts_with("\\\\")) return path;
    std::string folder = base, rest = path;
    // For base "C:\a\b" and path "..\..\x.c" the folder becomes "C:\a", then "C:\"; the kept
    // backslash means none is added, giving "C:\x.c".
    while (rest.starts_with("..\\")) {
        folder = DgParentDirectory(folder);
        rest.erase(0, 3);
    }
    if (rest.empty()) return folder;
    const bool folderEnds = !folder.empty() && folder.back() == '\\', restStarts = rest.front() == '\\';
    if (!folderEnds && !restStarts)
        folder += '\\';
    else if (folderEnds && restStarts)
        rest.erase(0, 1);
    return folder + rest;
}

std::string DgPathFileName(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
