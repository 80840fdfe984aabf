#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An environment block with the lookup rules the system's tools expect: variable names compare
// without regard to case ("Path" finds PATH), as on the system's original platform. A block is
// built from the process environment or given explicitly, changed without touching the
// process, and handed to a child process; nothing here calls setenv.
class Environment {
public:
    // An empty block.
    Environment() = default;
    // A block from "NAME=value" entries; entries without '=' are ignored.
    explicit Environment(std::vector<std::string> entries);
    // A snapshot of the process environment.
    static Environment FromProcess();

    // The value of a variable. An entry whose name matches exactly wins over one that matches
    // only without case; otherwise the first match in block order.
    std::optional<std::string> Get(std::string_view name) const;
    // Sets a variable, replacing every entry of that name in any case.
    void Set(std::string_view name, std::string_view value);
    // Removes every entry of that name in any case.
    void Unset(std::string_view name);

    // The "NAME=value" entries in block order.
    const std::vector<std::string>& Entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
};

// Case-insensitive lookup in the process environment.
std::optional<std::string> GetEnvironmentValue(std::string_view name);

}  // namespace platform
