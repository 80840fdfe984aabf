/*
 * Takes path strings apart, puts them together again and asks the host's file system about them.
 * Directory, file name and stem all rest on one split point, so the directory part followed by the
 * file name gives back the path exactly. Extension handling and output naming are built from those
 * pieces, and output naming also looks at what the value names on disk. Forming an absolute path
 * and deleting a file can report an error on the console; the other queries answer quietly, except
 * that comparing files may form absolute paths.
 */
#include "core/compiler_core/src/path/PaPath.h"

#include "ToolUtil/console/MsConsole.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCouldNotOpenSourceFile = 5;
constexpr int kErrorWhileDeletingFile = 219;

// The front end's numbered errors these services report, sent to the console directly: the
// paths sit below the front-end adaptor, which may not be included from here.
void ReportFrontEndError(int number, const std::string& argument) {
    MsConsole::Instance().Report(MsConsole::Level::Error, MsMessageId("Pe", static_cast<std::uint16_t>(number)),
                                 DiSourceRange(), argument.c_str(), nullptr);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Length of the directory part: up to and including the last separator, or the drive colon.
std::string::size_type DirectoryLength(const std::string& path) {
    if (path == "-")
        return 0;
    // The last separator of either kind wins, so "a/b\c.d" splits after the backslash. The drive
    // colon is tried only when there is no separator.
    std::string::size_type sep = path.find_last_of("/\\");
    if (sep != std::string::npos)
        return sep + 1;
    if (path.size() >= 2 && path[1] == ':')
        return 2;
    return 0;
}

// Position of the extension's dot within a file name, or npos.
std::string::size_type ExtensionStart(const std::string& fileName) {
    // With no dot this is npos, which substr in PaPathStem takes as the whole name. Only the last
    // dot counts: "a.b.c" has the stem "a.b".
    return fileName.find_last_of('.');
}

}  // namespace

std::string PaPathDirectory(const std::string& path) {
    return path.substr(0, DirectoryLength(path));
}

std::string PaPathFileName(const std::string& path) {
    return path.substr(DirectoryLength(path));
}

// The dot is sought after the directory is cut off, so the one in "dir.x/name" is not taken for an
// extension.
std::string PaPathStem(const std::string& path) {
    std::string name = PaPathFileName(path);
    return name.substr(0, ExtensionStart(name));
}

// The directory is dropped as well: "src/main.c" with ".r18" gives "main.r18".
// PaPathReplaceExtension is the variant that puts it back.
std::string PaPathWithExtension(const std::string& path, const std::string& ext) {
    return PaPathStem(path) + ext;
}

std::string PaPathCombine(const std::string& dir, const std::string& name) {
    if (dir.empty())
        return name;
    if (IsSeparator(dir.back()))
        return dir + name;
    // The host's separator, unless the directory is written with backslashes only.
    const bool backslashes = dir.find('\\') != std::string::npos && dir.find('/') == std::string::npos;
    // "c:\out" is joined with a backslash, while "out" and a mixed "a/b\c" get '/'.
    const char separator = backslashes ? '\\' : '/';
    return dir + separator + name;
}

std::string PaPathReplaceExtension(const std::string& path, const std::string& ext) {
    return PaPathCombine(PaPathDirectory(path), PaPathWithExtension(path, ext));
}

// The path is rebuilt from directory and stem, and any difference from the original leaves it as
// given. "src/main.h" rebuilds as "src/main" and so keeps ".h"; "x." also differs from "x", so a
// trailing dot holds off the default extension.
std::string PaPathDefaultExtension(const std::string& path, const std::string& ext) {
    if (PaPathCombine(PaPathDirectory(path), PaPathStem(path)) != path)
        return path;
    return PaPathReplaceExtension(path, ext);
}

bool PaFileExists(const std::string& path) {
    std::int64_t ignored;
    return PaFileExists(path, ignored);
}

// Only regular files count, and stat follows symbolic links, so a link to a regular file does too.
// On a false answer the time is set to 0 and never left unset.
bool PaFileExists(const std::string& path, std::int64_t& modificationTime) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        modificationTime = 0;
        return false;
    }
    modificationTime = st.st_mtime;
    return true;
}

bool PaIsDirectory(const std::string& path) {
    if (path.empty())
        return false;
    // A trailing separator settles it without asking the file system, so "out/" is a directory
    // even before it exists. PaOutputFileName relies on this for values such as "out/".
    if (IsSeparator(path.back()))
        return true;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string PaFullPath(const std::string& path) {
    if (path == "-")
        return path;
    // Only a leading '/' counts as absolute. Other non-empty paths are appended to the working
    // directory as text, so "." and ".." remain in the result.
    if (!path.empty() && path.front() == '/')
        return path;
    char cwd[PATH_MAX];
    if (path.empty() || ::getcwd(cwd, sizeof cwd) == nullptr) {
        ReportFrontEndError(kCouldNotOpenSourceFile, path);
        return std::string();
    }
    return PaPathCombine(cwd, path);
}

bool PaDeleteFile(const std::string& path) {
    // errno is read only after unlink has failed. unlink removes a symbolic link itself, not the
    // file it leads to.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    ReportFrontEndError(kErrorWhileDeletingFile, path);
    return false;
}

bool PaSameFile(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty() || first == "-" || second == "-")
        return false;
    struct stat a, b;
    // When both exist, device and inode decide, which sees through symbolic links, hard links and
    // different spellings.
    if (::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    char resolvedA[PATH_MAX], resolvedB[PATH_MAX];
    // At least one file could not be examined, and realpath fails on a missing file, so only the
    // directories are resolved and the names compared as text. "g.c" and "./g.c" therefore match
    // before either exists.
    const char* ra = ::realpath(PaPathDirectory(PaFullPath(first)).c_str(), resolvedA);
    const char* rb = ::realpath(PaPathDirectory(PaFullPath(second)).c_str(), resolvedB);
    // Without two resolvable directories only the spelling of the absolute paths is left to
    // compare.
    if (ra == nullptr || rb == nullptr)
        return PaFullPath(first) == PaFullPath(second);
    return std::string(ra) == rb && PaPathFileName(first) == PaPathFileName(second);
}

std::string PaOutputFileName(const std::string& value, const std::string& source, const std::string& ext) {
    const std::string dotted = "." + ext;
    const std::string defaultName = PaPathWithExtension(source, dotted);
    if (value.empty())
        return defaultName;
    if (value == "-")
        return value;
    // Asked before the check for non-regular files below, since a directory is not regular either
    // and would otherwise be returned without the default name.
    if (PaIsDirectory(value))
        return PaPathCombine(value, defaultName);
    // A device or a FIFO is the output as named: "/dev/full" must not become "/dev/full.r18".
    struct stat st;
    // A name that does not exist yet fails stat and goes on to the extension rule: "x" becomes
    // "x.abc" for the extension "abc".
    if (::stat(value.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return value;
    return PaPathDefaultExtension(value, dotted);
}
