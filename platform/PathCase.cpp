/*
 * Finds an existing file whose name differs from the requested one only in letter case. A path
 * that exists as written costs one stat; otherwise the walk goes down from the root or ".",
 * keeping a component that exists as spelled and scanning its folder only when it does not.
 */
#include "platform/PathCase.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The entry of `folder` equal to `name` without regard to case, or empty.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return {};
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(dir))
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) matches.emplace_back(entry->d_name);
    ::closedir(dir);
    if (matches.empty()) return {};
    // readdir gives no fixed order, so the smallest name in byte order makes the choice
    // repeatable: "README" wins over "Readme".
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string FindPathIgnoringCase(const std::string& path) {
    if (path.empty() || Exists(path)) return path;
    // The empty prefix for an absolute path makes the first candidate "/usr", not "//usr";
    // MatchInFolder reads it as the root.
    std::string resolved = path[0] == '/' ? "" : ".";
    std::size_t start = path[0] == '/' ? 1 : 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!name.empty()) {
            const std::string candidate = resolved + "/" + name;
            if (Exists(candidate)) {
                resolved = candidate;
            } else {
                const std::string match = MatchInFolder(resolved, name);
                if (match.empty()) return path;
                resolved += "/" + match;
            }
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (path[0] != '/' && resolved.rfind("./", 0) == 0) resolved = resolved.substr(2);
    if (!path.empty() && path.back() == '/') resolved += "/";
    return resolved;
}

}  // namespace platform
