/*
 * Keeps a tree of named values in one ini file, with key paths flattened into section names. Every
 * operation normalizes its key and reads the file again, so no content is held between calls; a
 * change is made on that fresh copy and then saved whole. The tree exists only in the names:
 * subkeys are found by comparing section prefixes, so a parent key needs no section of its own.
 */
#include "platform/RegistryStore.h"

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Environment.h"
#include "platform/IniFile.h"
#include "platform/TextCompare.h"

namespace platform {

namespace {

// "a/b\\c\\" -> "a\\b\\c": one separator style, no empty parts.
std::string NormalizeKey(std::string_view key)
{
    std::string out;
    for (char ch : key) {
        const char c = ch == '/' ? '\\' : ch;
        // Dropping a separator while the output is still empty removes leading ones too, so
        // "/a//b/" and "a\b" name the same section.
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

IniFile Read(const std::string& path)
{
    IniFile file(path);
    file.Load();
    return file;
}

bool MakeFolders(const std::string& folder)
{
    // Starting at 1 skips the root slash. "/home/u/.config" is created as "/home", "/home/u", then
    // "/home/u/.config"; a folder already there reports EEXIST, which counts as success.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos == folder.size() || folder[pos] == '/') {
            const std::string part = folder.substr(0, pos);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

bool StartsWithKey(std::string_view section, std::string_view prefix)
{
    // With prefix "A\B", "A\B\C" matches but "A\BC" does not, because a separator must follow the
    // prefix. "A\B" itself fails the length test, so callers compare for equality separately. The
    // length test also comes first to keep the index in range.
    return section.size() > prefix.size() + 1 && section[prefix.size()] == '\\' &&
           EqualsNoCase(section.substr(0, prefix.size()), prefix);
}

}  // namespace

RegistryStore::RegistryStore() : RegistryStore(DefaultFolder()) {}

RegistryStore::RegistryStore(std::string folder) : path_(std::move(folder) + "/registry.ini") {}

std::string RegistryStore::DefaultFolder()
{
    const std::optional<std::string> config = GetEnvironmentValue("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, since it would make the store depend on the working
    // directory.
    if (config && !config->empty() && config->front() == '/')
        return *config + "/zentrio";
    std::optional<std::string> home = GetEnvironmentValue("HOME");
    if (!home || home->empty()) {
        // Without a usable HOME the password database is asked; getpwuid may find no entry, hence
        // the last resort.
        const passwd* user = ::getpwuid(::getuid());
        home = user && user->pw_dir ? std::string(user->pw_dir) : std::string("/tmp");
    }
    return *home + "/.config/zentrio";
}

std::optional<std::string> RegistryStore::GetValue(std::string_view key, std::string_view name) const
{
    return Read(path_).Get(NormalizeKey(key), name);
}

std::optional<unsigned long> RegistryStore::GetNumber(std::string_view key, std::string_view name) const
{
    const std::optional<std::string> text = GetValue(key, name);
    if (!text || text->empty())
        return std::nullopt;
    unsigned long value = 0;
    for (char ch : *text) {
        // Only plain decimal digits count as a number: "-1", " 5" and "0x10" are answered as no
        // value, just like a missing entry.
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(ch - '0');
    }
    return value;
}

bool RegistryStore::SetValue(std::string_view key, std::string_view name, std::string_view value)
{
    const std::string section = NormalizeKey(key);
    // A value cannot be stored at the root, so keys such as "" or "\" are refused before the file
    // is read.
    if (section.empty())
        return false;
    IniFile file = Read(path_);
    if (!file.Set(section, name, value))
        return false;
    const size_t slash = path_.rfind('/');
    // Folders are made only once the value has been accepted, and before Save, which needs them.
    return (slash == std::string::npos || MakeFolders(path_.substr(0, slash))) && file.Save();
}

bool RegistryStore::SetNumber(std::string_view key, std::string_view name, unsigned long value)
{
    return SetValue(key, name, std::to_string(value));
}

bool RegistryStore::DeleteValue(std::string_view key, std::string_view name)
{
    IniFile file = Read(path_);
    return file.DeleteKey(NormalizeKey(key), name) && file.Save();
}

bool RegistryStore::DeleteKey(std::string_view key)
{
    const std::string prefix = NormalizeKey(key);
    // An empty prefix stands for the root; refusing it keeps a blank key from being treated as a
    // request to delete.
    if (prefix.empty())
        return false;
    IniFile file = Read(path_);
    bool removed = false;
    for (const std::string& section : file.SectionNames()) {
        if (EqualsNoCase(section, prefix) || StartsWithKey(section, prefix))
            removed = file.DeleteSection(section) || removed;
    }
    return removed && file.Save();
}

bool RegistryStore::KeyExists(std::string_view key) const
{
    const std::string prefix = NormalizeKey(key);
    // A key also exists when only a deeper one does: a section "A\B\C" is enough for "A\B".
    for (const std::string& section : Read(path_).SectionNames()) {
        if (EqualsNoCase(section, prefix) || StartsWithKey(section, prefix))
            return true;
    }
    return false;
}

std::vector<std::string> RegistryStore::SubKeyNames(std::string_view key) const
{
    const std::string prefix = NormalizeKey(key);
    std::vector<std::string> names;
    for (const std::string& section : Read(path_).SectionNames()) {
        std::string_view rest;
        if (prefix.empty())
            rest = section;
        else if (StartsWithKey(section, prefix))
            rest = std::string_view(section).substr(prefix.size() + 1);
        else
            continue;
        // Only the first component below the key is kept: for key "A", both "A\B\C" and "A\B\D"
        // yield "B", which the loop below lists once, in the spelling met first.
        const std::string child(rest.substr(0, rest.find('\\')));
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || EqualsNoCase(name, child);
        if (!seen)
            names.push_back(child);
    }
    return names;
}

std::vector<std::string> RegistryStore::ValueNames(std::string_view key) const
{
    return Read(path_).KeyNames(NormalizeKey(key));
}

}  // namespace platform
