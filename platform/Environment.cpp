/*
 * Keeps an environment block as a list of "NAME=value" strings and looks names up without regard
 * to case. Every stored entry contains '=', since the constructor drops others and Set adds one,
 * and Get relies on that when it cuts off the name. GetEnvironmentValue applies the same matching
 * directly to environ.
 */
#include "platform/Environment.h"

#include <algorithm>

#include "platform/TextCompare.h"

extern char** environ;

namespace platform {

namespace {

std::string_view NameOf(std::string_view entry)
{
    return entry.substr(0, entry.find('='));
}

}  // namespace

Environment::Environment(std::vector<std::string> entries)
{
    for (std::string& entry : entries) {
        if (entry.find('=') != std::string::npos)
            entries_.push_back(std::move(entry));
    }
}

Environment Environment::FromProcess()
{
    std::vector<std::string> entries;
    for (char** p = environ; p && *p; ++p)
        entries.emplace_back(*p);
    return Environment(std::move(entries));
}

std::optional<std::string> Environment::Get(std::string_view name) const
{
    const std::string* loose = nullptr;
    for (const std::string& entry : entries_) {
        const std::string_view entryName = NameOf(entry);
        // An exact match ends the search, while a loose one is only remembered. With "Path=a"
        // before "PATH=b", asking for PATH gives b and asking for path gives a.
        if (entryName == name)
            return entry.substr(entryName.size() + 1);
        if (!loose && EqualsNoCase(entryName, name))
            loose = &entry;
    }
    if (loose)
        return loose->substr(name.size() + 1);
    return std::nullopt;
}

void Environment::Set(std::string_view name, std::string_view value)
{
    // Removing first leaves a single entry, which moves to the end of the block. As entries are
    // destroyed here, name and value must not point into this block.
    Unset(name);
    std::string entry(name);
    entry += '=';
    entry += value;
    entries_.push_back(std::move(entry));
}

void Environment::Unset(std::string_view name)
{
    std::erase_if(entries_, [name](const std::string& entry) {
        return EqualsNoCase(NameOf(entry), name);
    });
}

std::optional<std::string> GetEnvironmentValue(std::string_view name)
{
    // The process's environment is read where it is, as Environment::Get would read a copy of
    // it: settings look values up a few hundred times while a program starts.
    const char* loose = nullptr;
    // environ itself may be null, so the pointer is tested before it is read.
    for (char** p = environ; p && *p; ++p) {
        const std::string_view entry(*p);
        const size_t equals = entry.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view entryName = entry.substr(0, equals);
        if (entryName == name)
            return std::string(entry.substr(equals + 1));
        if (!loose && EqualsNoCase(entryName, name))
            loose = *p;
    }
    // Skipping name.size() + 1 characters relies on a loose match having the same length as the
    // name asked for.
    if (loose)
        return std::string(std::string_view(loose).substr(name.size() + 1));
    return std::nullopt;
}

}  // namespace platform
