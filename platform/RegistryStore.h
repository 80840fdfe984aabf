#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The store that stands in for the system registry: one ini file, "registry.ini", in the
// user's configuration folder ($XDG_CONFIG_HOME/zentrio, else ~/.config/zentrio). A key path
// such as "Software\Norvik Systems\Zentrio\3.1" is a section (separators may be backslashes or
// slashes; names compare without case); its named values are the section's entries. Every
// change is written to the file at once, atomically.
class RegistryStore {
public:
    // The store in the user's configuration folder.
    RegistryStore();
    // The store in an explicit folder (tests, portable installations).
    explicit RegistryStore(std::string folder);

    std::optional<std::string> GetValue(std::string_view key, std::string_view name) const;
    std::optional<unsigned long> GetNumber(std::string_view key, std::string_view name) const;
    // Store a value, creating the key; false when the file cannot be written.
    bool SetValue(std::string_view key, std::string_view name, std::string_view value);
    bool SetNumber(std::string_view key, std::string_view name, unsigned long value);
    bool DeleteValue(std::string_view key, std::string_view name);
    // Removes a key with all its subkeys.
    bool DeleteKey(std::string_view key);

    bool KeyExists(std::string_view key) const;
    // The names of the key's direct subkeys, in the order they were first created.
    std::vector<std::string> SubKeyNames(std::string_view key) const;
    std::vector<std::string> ValueNames(std::string_view key) const;

    const std::string& FilePath() const { return path_; }

    // The default folder: $XDG_CONFIG_HOME/zentrio when that is an absolute path, else
    // $HOME/.config/zentrio.
    static std::string DefaultFolder();

private:
    std::string path_;
};

}  // namespace platform
