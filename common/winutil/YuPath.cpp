/*
 * Splits, joins and searches paths in their stored form and converts them with
 * platform::ToPosixPath just before a system call. YuMakeFullPath is built on YuParentDirectory
 * and YuMatchEnvReference, and the file searches in turn use it to build their results. Errors of
 * YuParentDirectory are thrown string literals, which YuCreateDirectory turns into false.
 */
#include "common/winutil/YuPath.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <array>
#include <boost/regex.hpp>

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/TextConversion.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring::size_type LastSeparator(const std::wstring& path, std::wstring::size_type before = std::wstring::npos)
{
    return path.find_last_of(L"\\/", before);
}

// A drive letter counts only with a separator after the colon: C:\x is absolute, C:x is not.
bool StartsAbsolute(const std::wstring& w)
{
    // The system's drive and network forms in either separator, and the host's root.
    return w.find(L":\\") == 1 || w.find(L"\\\\") == 0 || w.find(L":/") == 1 || w.find(L"//") == 0 ||
           (!w.empty() && w[0] == L'/');
}

bool HasArgumentVariable(const std::wstring& w)
{
    static constexpr std::array<const wchar_t*, 10> kVariables = {
        L"$ZT_DIR$",  L"$WS_DIR$",  L"$TOOLKIT_DIR$", L"$PROJ_DIR$",   L"$LIST_DIR$",
        L"$OBJ_DIR$", L"$EXE_DIR$", L"$TARGET_DIR$",  L"$FILE_BPATH$", L"$FILE_DIR$"};
    for (const wchar_t* variable : kVariables) {
        if (w.find(variable) != std::wstring::npos)
            return true;
    }
    return false;
}

}  // namespace

bool YuFileExists(const std::string& path)
{
    struct stat status {};
    return ::stat(platform::ToPosixPath(path).c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::wstring YuPathFileName(const std::wstring& path)
{
    const auto slash = LastSeparator(path);
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring YuPathExtension(const std::wstring& path)
{
    const std::wstring name = YuPathFileName(path);
    // Searching the name alone keeps a folder's dot out: a.b\c has no extension.
    const auto dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

std::string YuPathFileNameA(const char* path) { return IfU2M(YuPathFileName(IfM2U(path))); }

std::string YuPathExtensionA(const char* path) { return IfU2M(YuPathExtension(IfM2U(path))); }

std::string YuPathRemoveExtension(const std::string& path)
{
    const auto slash = path.find_last_of("\\/");
    const auto dot = path.rfind('.');
    // A dot before the last separator belongs to a folder, so C:\a.b\c comes back unchanged.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::wstring YuParentDirectory(const std::wstring& path)
{
    auto p = LastSeparator(path);
    if (p == std::wstring::npos || p == 0)
        throw "invalid path";
    if (path[p - 1] == L':') {
        if (p + 1 == path.size())
            throw "path is at root level";
        return path.substr(0, p + 1);
    }
    if (p + 1 == path.size()) {
        p = LastSeparator(path, p - 1);
        if (p == std::wstring::npos)
            throw "invalid path";
    }
    std::wstring parent = path.substr(0, p);
    if (!parent.empty() && parent.back() == L':')
        parent += L'\\';
    return parent;
}

std::string YuParentDirectoryA(const char* path) { return IfU2M(YuParentDirectory(IfM2U(path))); }

bool YuCreateDirectory(const char* path)
{
    const std::string host = platform::ToPosixPath(path);
    struct stat status {};
    // An existing entry ends the recursion: a folder is success, a file in the way is failure.
    if (::stat(host.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode);
    std::string parent;
    try {
        parent = YuParentDirectoryA(path);
    } catch (const char*) {
        return false;
    }
    // The parent comes first because mkdir creates only the last folder of a path.
    if (!YuCreateDirectory(parent.c_str()))
        return false;
    return ::mkdir(host.c_str(), 0777) == 0;
}

bool YuMatchEnvReference(const std::wstring& text, std::wstring& name)
{
    // The name may hold underscores itself: $_MY_DIR_$ gives MY_DIR. The match_continuous flag
    // below ties the match to the start of the text, and more text may follow it.
    static const boost::wregex kReference(L"\\$_([A-Za-z_][[:word:]]*)_\\$");
    boost::wsmatch match;
    if (!boost::regex_search(text, match, kReference, boost::match_continuous))
        return false;
    name = match[1].str();
    return true;
}

std::string YuMakeFullPath(const std::string& baseDir, const std::string& path)
{
    if (baseDir.empty())
        return path;
    std::wstring w = IfM2U(path);
    std::wstring name;
    if (YuMatchEnvReference(w, name)) {
        // The 4 covers the "$_" and "_$" around the name: for $_ROOT_$\x, 4 + 4 = 8 characters are
        // replaced. An unset variable leaves the reference in the text.
        if (const auto value = platform::GetEnvironmentValue(IfU2M(name)))
            w = IfM2U(*value) + w.substr(name.size() + 4);
    }
    if (StartsAbsolute(w) || HasArgumentVariable(w))
        return path;
    std::wstring base = IfM2U(baseDir);
    std::wstring rest = w;
    // With base C:\a\b, ..\x steps up to C:\a and leaves x, giving C:\a\x. More steps than the
    // base has folders let YuParentDirectory's exception through to the caller.
    while (rest.size() >= 3 && rest[0] == L'.' && rest[1] == L'.' && IsSeparator(rest[2])) {
        base = YuParentDirectory(base);
        rest.erase(0, 3);
    }
    if (!rest.empty()) {
        // The joint gets one separator: one is added if neither side has it, and one dropped if
        // both do.
        const bool baseEnds = !base.empty() && IsSeparator(base.back());
        if (!baseEnds && !IsSeparator(rest[0]))
            base += L'\\';
        else if (baseEnds && IsSeparator(rest[0]))
            rest.erase(0, 1);
        base += rest;
    }
    return IfU2M(base);
}

std::uint16_t YuFindFiles(const std::string& pattern, const std::string& dir, std::list<std::string>& files)
{
    // The pattern may carry folders of its own: they are resolved as the full path resolves them.
    const std::string full = YuMakeFullPath(dir, pattern);
    const auto slash = full.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string(".") : full.substr(0, slash);
    const std::string glob = slash == std::string::npos ? full : full.substr(slash + 1);
    // The folder is empty when the only separator is the leading one, as in /x, and then means the
    // root.
    DIR* handle = ::opendir(platform::ToPosixPath(folder.empty() ? std::string("/") : folder).c_str());
    if (handle == nullptr)
        return 0;
    std::uint16_t count = 0;
    while (const dirent* entry = ::readdir(handle)) {
        // Without flags, * also matches names that begin with a dot, hence "." and ".." too.
        if (::fnmatch(glob.c_str(), entry->d_name, 0) != 0)
            continue;
        files.push_back(YuMakeFullPath(dir, entry->d_name));
        ++count;
    }
    ::closedir(handle);
    return count;
}

std::uint16_t YuFindFilesRecursive(const std::string& pattern, const std::string& dir, std::list<std::string>& files)
{
    std::uint16_t count = YuFindFiles(pattern, dir, files);
    std::list<std::string> entries;
    // Subfolders are listed separately with "*", since a pattern such as *.txt would miss most
    // folder names.
    YuFindFiles("*", dir, entries);
    for (const std::string& entry : entries) {
        const std::string name = IfU2M(YuPathFileName(IfM2U(entry)));
        struct stat status {};
        // Entering "." or ".." would search the same folder or its parent again without end.
        if (name == "." || name == ".." || ::stat(platform::ToPosixPath(entry).c_str(), &status) != 0 ||
            !S_ISDIR(status.st_mode))
            continue;
        count = static_cast<std::uint16_t>(count + YuFindFilesRecursive(pattern, entry, files));
    }
    return count;
}

std::wstring YuNarrowToWide(const std::string& text) { return IfM2U(text); }

std::string YuWideToNarrow(const std::wstring& text) { return IfU2M(text); }

void YuAssignWide(const std::string& text, std::wstring& out) { out = IfM2U(text); }

void YuAssignNarrow(const std::wstring& text, std::string& out) { out = IfU2M(text); }
