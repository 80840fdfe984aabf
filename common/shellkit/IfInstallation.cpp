/*
 * Answers what the registry store holds under a key path and where the running program lies on
 * disk. Registry reads make a RegistryStore on the spot and keep none between calls. The install
 * key and the common path both start from ExecutablePath, which asks the kernel through /proc, and
 * leave their output untouched when that fails.
 */
#include "common/shellkit/IfInstallation.h"

#include <unistd.h>

#include <vector>

#include "platform/RegistryStore.h"

namespace {

constexpr const char* kRegistryRoot = "Software\\Norvik Systems\\Zentrio";
constexpr const char* kVersion = "3.1";

bool ExecutablePath(std::string& out)
{
    std::vector<char> buffer(4096);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a longer path without reporting an error and adds no terminator. A count equal
    // to the buffer size may therefore mean a truncated path and is refused, so 4095 bytes is the
    // longest path accepted.
    if (n <= 0 || size_t(n) >= buffer.size())
        return false;
    out.assign(buffer.data(), size_t(n));
    return true;
}

}  // namespace

bool IfGetZtRegistryRootString(std::string& root, std::string&)
{
    root = std::string(kRegistryRoot) + '\\' + kVersion;
    return true;
}

bool IfGetRegistryValue(const IfRegistryKey& key, const std::string& valueName, std::string& out)
{
    return IfGetRegistryValue(key.path, valueName, out);
}

bool IfGetRegistryValue(const std::string& subkey, const std::string& valueName, std::string& out)
{
    std::optional<std::string> value = platform::RegistryStore().GetValue(subkey, valueName);
    // A missing value and a stored empty one both leave out empty; only the result tells them
    // apart.
    out = value.value_or(std::string());
    return value.has_value();
}

bool IfGetRegistryValueFromSubkeys(const std::string& subkey, const std::string& valueName, std::string& out)
{
    platform::RegistryStore store;
    for (const std::string& child : store.SubKeyNames(subkey)) {
        // Each child without the value empties out. If there are no children at all, out keeps its
        // old content.
        if (IfGetRegistryValue(subkey + '\\' + child, valueName, out))
            return true;
    }
    return false;
}

int IfGetNumberOfSubKeys(const IfRegistryKey& key) { return IfGetNumberOfSubKeys(key.path); }

int IfGetNumberOfSubKeys(const std::string& subkey)
{
    return static_cast<int>(platform::RegistryStore().SubKeyNames(subkey).size());
}

bool IfGetNamesOfSubkeys(const std::string& subkey, std::list<std::string>& names)
{
    platform::RegistryStore store;
    // Separates a missing key from an existing one without children, which returns true and
    // appends nothing.
    if (!store.KeyExists(subkey))
        return false;
    for (std::string& name : store.SubKeyNames(subkey))
        names.push_back(std::move(name));
    return true;
}

bool IfGetNamesOfValues(const std::string& subkey, std::list<std::string>& names)
{
    platform::RegistryStore store;
    if (!store.KeyExists(subkey))
        return false;
    for (std::string& name : store.ValueNames(subkey))
        names.push_back(std::move(name));
    return true;
}

bool IfGetCurrentInstallKey(std::string& out)
{
    std::string path;
    if (!ExecutablePath(path))
        return false;
    // For example, "/opt/zt/ide" becomes "-opt-zt-ide", so moving the program changes its key.
    for (char& ch : path) {
        if (ch == ':' || ch == '\\' || ch == '/')
            ch = '-';
    }
    out = path;
    return true;
}

bool IfGetCommonPath(std::string& out)
{
    std::string path;
    if (!ExecutablePath(path))
        return false;
    size_t slash = path.find_last_of("\\/");
    // The separator is dropped: "/opt/zt/ide" gives "/opt/zt", and "/ide" gives an empty string
    // with true.
    out = slash == std::string::npos ? std::string() : path.substr(0, slash);
    return true;
}
