/*
 * Converts text between wide strings and UTF-8, and takes stored paths apart, changes them, and
 * puts them back together. SplitPath and MakePath are the base: changing an extension, joining,
 * normalising and resolving against a file each split a path, replace parts and rebuild it. Work
 * on the path text alone does not touch the disk; folder creation and searching pass their paths
 * through NativePath just before the system call. Expansion of variables has to come before the
 * test for a relative path, and normalising comes last. The functions keep no state between calls.
 */
#include "ide/projectmanager/engine/PmiPaths.h"

#include "ide/projectmanager/engine/project/PmiFile.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <ostream>
#include <type_traits>
#include <vector>

#include "common/shellkit/IfArgVars.h"
#include "ide/projectmanager/engine/PmiArgVarExpander.h"
#include "platform/Paths.h"
#include "platform/TextConversion.h"

namespace {

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

// The expansion rewrites the string in place, so the literal is copied first and the same string
// is read back as the result.
std::wstring FrameworkVariable(const char* name)
{
    std::string text = name;
    std::string failed;
    IfExpandSingleArgVars(text, false, failed);
    return M2U(text);
}

// Paths and names are nearly always ASCII, which is its own UTF-8: such a text is copied a
// character at a time, and only the others go through the coder.
template <typename Char>
bool IsAscii(const std::basic_string<Char>& text)
{
    using Unit = std::make_unsigned_t<Char>;
    // The cast to unsigned matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise
    // be negative, pass the test, and be widened to a wrong character.
    return std::all_of(text.begin(), text.end(), [](Char ch) { return static_cast<Unit>(ch) < 0x80; });
}

}  // namespace

std::wstring M2U(const std::string& text)
{
    return IsAscii(text) ? std::wstring(text.begin(), text.end()) : IfM2U(text);
}

std::string U2M(const std::wstring& text)
{
    if (!IsAscii(text))
        return IfU2M(text);
    // One byte per character is enough here because each value is below 0x80, so the narrowing
    // loses nothing.
    std::string out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(), [](wchar_t ch) { return static_cast<char>(ch); });
    return out;
}

void M2UAssign(const std::string& text, std::wstring& out)
{
    // For ASCII text, assign can reuse the capacity that the caller's string already has, which is
    // the gain over returning a new string.
    if (IsAscii(text))
        out.assign(text.begin(), text.end());
    else
        out = IfM2U(text);
}

void U2MAssign(const std::wstring& text, std::string& out) { out = U2M(text); }

std::ostream& WriteWide(std::ostream& out, const std::wstring& text) { return out << U2M(text); }

// Example: "C:\a.b\c.tar.gz" gives drive "C:", directory "\a.b", name "c.tar" and extension ".gz".
// A name that begins with its only dot, such as ".cfg", has an empty name and is all extension.
void SplitPath(const std::wstring& path, PathParts& parts)
{
    parts = PathParts();
    size_t at = 0;
    if (path.size() >= 2 && path[1] == L':') {
        parts.drive = path.substr(0, 2);
        at = 2;
    }
    size_t lastSeparator = std::wstring::npos;
    for (size_t i = at; i < path.size(); ++i) {
        if (IsSeparator(path[i]))
            lastSeparator = i;
    }
    if (lastSeparator != std::wstring::npos) {
        parts.directory = path.substr(at, lastSeparator + 1 - at);
        at = lastSeparator + 1;
    }
    // The dot is searched for only after the last separator, so a dot in a folder name is never
    // taken for an extension.
    std::wstring rest = path.substr(at);
    size_t dot = rest.rfind(L'.');
    if (dot != std::wstring::npos) {
        parts.extension = rest.substr(dot);
        rest.resize(dot);
    }
    parts.name = rest;
    if (!parts.directory.empty() && parts.directory.back() == L'\\')
        parts.directory.pop_back();
}

// Adds only what is missing: a colon after a one-letter drive, a separator after a non-empty
// directory, a dot before the extension. Callers may therefore pass parts with or without them.
std::wstring MakePath(const PathParts& parts)
{
    std::wstring path;
    if (!parts.drive.empty()) {
        path = parts.drive;
        if (path.size() == 1)
            path += L':';
    }
    path += parts.directory;
    if (!parts.directory.empty() && !IsSeparator(parts.directory.back()))
        path += L'\\';
    path += parts.name;
    if (!parts.extension.empty()) {
        if (parts.extension.front() != L'.')
            path += L'.';
        path += parts.extension;
    }
    return path;
}

// The new extension may come with or without its dot, and an empty one removes the old. Only the
// last extension is replaced: "a.tar.gz" with "zip" becomes "a.tar.zip".
std::wstring ChangeExtension(const std::wstring& path, const std::wstring& extension)
{
    PathParts parts;
    SplitPath(path, parts);
    parts.extension = extension;
    return MakePath(parts);
}

// Only the name and extension of the file argument are used; a folder in it is dropped, so "\x"
// and "sub\a.c" give "\x\a.c".
std::wstring JoinPath(const std::wstring& directory, const std::wstring& file)
{
    std::wstring folder = directory;
    // Without the final separator SplitPath would take the last folder for a file name, and the
    // file's name would then overwrite it.
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    PathParts folderParts;
    PathParts fileParts;
    SplitPath(folder, folderParts);
    SplitPath(file, fileParts);
    folderParts.name = fileParts.name;
    folderParts.extension = fileParts.extension;
    // A folder that is a root keeps its one separator.
    if (folderParts.directory.empty() && !folder.empty() && IsSeparator(folder.back()) && folder.size() <= 3)
        folderParts.directory = L"\\";
    return MakePath(folderParts);
}

std::wstring ParentDirectory(const std::wstring& path)
{
    std::wstring copy = path;
    if (!copy.empty() && IsSeparator(copy.back()))
        copy.pop_back();
    // With no separator left, or only a final one, there is no parent and the input is returned
    // unchanged. CreateDirectoryTree relies on this to end its recursion.
    size_t last = copy.find_last_of(L"\\/");
    if (last == std::wstring::npos || last == copy.size() - 1)
        return path;
    copy.resize(last);
    // Cutting at the separator of a root leaves nothing or a bare drive, so the separator is put
    // back: "\a" gives "\" and "C:\a" gives "C:\".
    if (copy.empty() || copy.back() == L':' || IsSeparator(copy.back()))
        copy += L'\\';
    return copy;
}

bool CreateDirectoryTree(const std::wstring& path)
{
    struct stat info {};
    if (::stat(NativePath(path).c_str(), &info) == 0)
        return true;
    std::wstring parent = ParentDirectory(path);
    // mkdir makes a single level, so the parents are created first. A path that is its own parent
    // cannot be reduced further and ends the recursion.
    if (parent == path || !CreateDirectoryTree(parent))
        return false;
    // The second stat covers a folder that something else created after the first check, in which
    // case mkdir fails although the folder is there.
    return ::mkdir(NativePath(path).c_str(), 0777) == 0 || ::stat(NativePath(path).c_str(), &info) == 0;
}

// The length stays the same, and the dot is replaced too: "my file.c" becomes "my_file_c".
// Different texts can give the same name, as "a b" and "a.b" do.
std::wstring MakeSafeFileName(const std::wstring& text)
{
    static const std::wstring kAllowed = L"-+_!#@()${}%&";
    std::wstring safe = text;
    for (wchar_t& ch : safe) {
        bool letterOrDigit = (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9');
        if (!letterOrDigit && kAllowed.find(ch) == std::wstring::npos)
            ch = L'_';
    }
    return safe;
}

bool IsRelativePath(const std::wstring& path)
{
    // Neither a drive nor a separator first (either separator starts at the root here: POSIX
    // paths reach the engine with slashes), which is what splitting the path would tell.
    const bool drive = path.size() >= 2 && path[1] == L':';
    return !drive && !(!path.empty() && IsSeparator(path[0]));
}

void SplitComponents(const std::wstring& text, std::list<std::wstring>& components)
{
    size_t start = 0;
    // The position after the last piece is size + 1, which ends the loop. Leading, doubled and
    // final separators give empty pieces that are skipped: "\a\\b\" appends "a" and "b".
    while (start <= text.size()) {
        size_t end = text.find_first_of(L"\\/", start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start)
            components.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

namespace {

// Most paths have nothing to fold: backslashes only, no "." or ".." component, no doubled
// separator after the start.
bool IsPlainPath(const std::wstring& path)
{
    // The test is cautious: a plain name such as ".cfg" also takes the longer route.
    if (!path.empty() && path[0] == L'.')
        return false;
    const size_t size = path.size();
    for (size_t i = 0; i < size; ++i) {
        const wchar_t ch = path[i];
        if (ch == L'/')
            return false;
        // A doubled separator at the very start is let through, because it marks a network path.
        if (ch == L'\\' && i + 1 < size && (path[i + 1] == L'.' || (i >= 1 && path[i + 1] == L'\\')))
            return false;
    }
    return true;
}

}  // namespace

bool NormalizePath(std::wstring&& path, std::wstring& out)
{
    if (IsPlainPath(path)) {
        out = std::move(path);
        return true;
    }
    return NormalizePath(static_cast<const std::wstring&>(path), out);
}

bool NormalizePath(const std::wstring& path, std::wstring& out)
{
    if (IsPlainPath(path)) {
        out = path;
        return true;
    }
    PathParts parts;
    SplitPath(path, parts);
    // Folding works on the directory's components alone, so the leading separators are noted here,
    // before the split into components loses them.
    const bool network = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
    const bool rooted = !parts.directory.empty() && IsSeparator(parts.directory.front());
    std::list<std::wstring> components;
    SplitComponents(parts.directory + L'\\', components);
    std::vector<std::wstring> kept;
    // Example: "\a\b\..\c.h" has the components a, b and "..", which leave a, and the result is
    // "\a\c.h".
    for (const std::wstring& component : components) {
        if (component == L"..") {
            if (kept.empty())
                return false;
            kept.pop_back();
        } else {
            kept.push_back(component);
        }
    }
    // A relative directory stays relative; a rooted one keeps its root (and a network path its
    // two leading separators).
    std::wstring directory = network ? L"\\" : L"";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0 || rooted)
            directory += L'\\';
        directory += kept[i];
    }
    // With all components folded away the loop adds no separator, so the root is restored here:
    // "\a\..\f.h" becomes "\f.h".
    if (kept.empty() && rooted)
        directory = network ? L"\\\\" : L"\\";
    parts.directory = directory;
    out = MakePath(parts);
    return true;
}

bool ExpandToAbsolute(const std::wstring& baseVariable, const std::wstring& text, std::wstring& out,
                      PmiArgVarExpander& expander)
{
    std::wstring expanded;
    // Expansion has to come first: "$PROJ_DIR$\a.c" starts with neither a drive nor a separator
    // and would count as relative.
    if (!PmiArgVarExpander::ExpandVars(text, expanded, expander))
        return false;
    if (IsRelativePath(expanded)) {
        std::wstring base;
        // The base is looked up only for a relative result, so absolute text does not need the
        // base variable to be known.
        if (!expander.ExpandVar(baseVariable, base))
            return false;
        // A base that already ends in a separator, such as "\p\", gives a doubled one here, which
        // normalising removes.
        std::wstring joined = base + L'\\' + expanded;
        return NormalizePath(std::move(joined), out);
    }
    NormalizePath(std::move(expanded), out);
    return true;
}

int FindFiles(const std::wstring& pattern, const std::wstring& directory, std::list<std::wstring>& found,
              bool recursive)
{
    std::vector<std::string> names;
    std::vector<std::string> folders;
    const std::string native = NativePath(directory.empty() ? L"." : directory);
    DIR* dir = ::opendir(native.c_str());
    // A folder that cannot be opened counts as having no matches, so callers cannot tell it from
    // an empty one.
    if (dir == nullptr)
        return 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        names.push_back(name);
        struct stat info {};
        // stat follows symbolic links, so a link to a folder is searched like a folder.
        if (::stat((native + '/' + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            folders.push_back(name);
    }
    ::closedir(dir);
    // The directory's own order differs between file systems; name order keeps results stable.
    std::sort(names.begin(), names.end());
    std::sort(folders.begin(), folders.end());
    // fnmatch would demand a real dot for "*.*" and miss a name such as "Makefile", so that
    // pattern is turned into "*".
    const std::string glob = U2M(pattern) == "*.*" ? "*" : U2M(pattern);
    int count = 0;
    for (const std::string& name : names) {
        // Case is ignored, so "*.C" also finds "main.c".
        if (::fnmatch(glob.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
            found.push_back(JoinPath(directory, M2U(name)));
            ++count;
        }
    }
    if (recursive) {
        // The subfolders are searched whether or not their own names match the pattern. The
        // directory handle is closed by now, so the recursion holds one open at a time.
        for (const std::string& folder : folders)
            count += FindFiles(pattern, directory + L'\\' + M2U(folder), found, true);
    }
    return count;
}

std::wstring InstallDirectory() { return FrameworkVariable("$ZT_DIR$"); }
std::wstring WorkspaceDirectory() { return FrameworkVariable("$WS_DIR$"); }

std::string NativePath(const std::wstring& path)
{
    // What ToPosixPath makes of the same text, without the copy between them, in one pass
    // while the text is ASCII.
    std::string out(path.size(), '\0');
    // Each ASCII character gives at most one byte, so the buffer of the path's length cannot
    // overflow. Repeated separators shrink to one, also at the start: "\home\\me" becomes
    // "/home/me", and the final resize cuts the unused rest.
    char* const begin = out.data();
    char* at = begin;
    for (wchar_t ch : path) {
        // The first character outside ASCII drops the partial result and converts the whole path
        // again through UTF-8.
        if (static_cast<std::make_unsigned_t<wchar_t>>(ch) >= 0x80)
            return platform::ToPosixPath(U2M(path));
        const char c = ch == L'\\' ? '/' : static_cast<char>(ch);
        if (c == '/' && at != begin && at[-1] == '/')
            continue;
        *at++ = c;
    }
    out.resize(size_t(at - begin));
    return out;
}
std::wstring StoredPath(const std::string& native) { return M2U(platform::ToStoredPath(native)); }

// The paths are written without quotes, and an empty list writes nothing. The pointers must not be
// null.
std::ostream& WritePathList(std::ostream& out, const std::list<PmiFile*>& files)
{
    bool first = true;
    for (const PmiFile* file : files) {
        if (!first)
            out << ' ';
        out << U2M(file->Path());
        first = false;
    }
    return out;
}

void MakeAbsoluteAgainstFile(const PmiFile& file, std::wstring& path)
{
    if (!IsRelativePath(path))
        return;
    PathParts parts;
    SplitPath(file.Path(), parts);
    // SplitPath leaves the directory without its final backslash, so one is added. For the file
    // "\p\src\main.c", "..\inc\a.h" is joined to "\p\src\..\inc\a.h" and normalised to
    // "\p\inc\a.h".
    std::wstring joined = parts.drive + parts.directory + L"\\" + path;
    if (!NormalizePath(joined, path))
        path = joined;
}
