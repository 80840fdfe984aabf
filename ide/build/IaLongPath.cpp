/*
 * Rewrites a path one component at a time into the spelling found on disk. Each component is
 * looked up in the folder resolved so far, so a wrong case early in the path does not spoil the
 * later lookups. The first component without a match ends the walk with false, and the caller
 * still receives the part already resolved.
 */
#include "ide/build/IaLongPath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Paths.h"
#include "platform/TextCompare.h"

namespace {

// The entry of the folder whose name equals `name`: exactly when it exists so, else the first
// in name order that matches without regard to case.
bool FindEntry(const std::string& folder, const std::string& name, std::string& found)
{
    struct stat status;
    std::string exact = (folder == "/" ? "" : folder) + "/" + name;
    if (::stat(exact.c_str(), &status) == 0) {
        found = name;
        return true;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
    if (!directory)
        return false;
    std::vector<std::string> matches;
    while (dirent* entry = ::readdir(directory.get())) {
        if (platform::EqualsNoCase(entry->d_name, name))
            matches.push_back(entry->d_name);
    }
    if (matches.empty())
        return false;
    // readdir promises no order, so taking the smallest name makes the choice repeatable: of "Bin"
    // and "BIN", "BIN" wins because capitals sort first.
    found = *std::min_element(matches.begin(), matches.end());
    return true;
}

}  // namespace

bool ToLongPath(const std::string& path, std::string& result)
{
    std::string posix = platform::ToPosixPath(path);
    if (path.rfind("\\\\", 0) == 0 || posix.find('/') == std::string::npos) {
        result = path;
        return true;
    }
    // Two spellings grow together: built is the path used for lookups, stored is the answer.
    // "/COMMON/bin", with folders Common and Bin on disk, ends as "/Common/Bin" and "\Common\Bin".
    // A relative path is searched from ".", which the answer omits.
    std::string built = posix.front() == '/' ? "/" : ".";
    std::string stored = posix.front() == '/' ? "\\" : "";
    size_t start = posix.front() == '/' ? 1 : 0;
    bool complete = true;
    while (start < posix.size()) {
        size_t end = posix.find('/', start);
        std::string component = posix.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? posix.size() : end + 1;
        // Doubled and trailing slashes give empty components, which drop out of the result.
        if (component.empty())
            continue;
        std::string found;
        if (!FindEntry(built, component, found)) {
            complete = false;
            break;
        }
        built = (built == "/" ? "" : built) + "/" + found;
        if (!stored.empty() && stored.back() != '\\')
            stored += '\\';
        stored += found;
    }
    result = stored;
    return complete;
}
