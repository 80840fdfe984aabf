#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"

// A register filter file: groups of registers of the user's own and display bases that override
// the device description's, read and written in the system's text form ("[SfrOverride]" lines
// `sfr = "NAME", base=2`, an empty line, "[SfrGroupInfo]" lines `group = "G", "A", "B"`). Lines
// are read whole, whatever their length, so that what Save writes Load reads.
class DgRegSfrFilterFile {
public:
    struct Group {
        std::string name;
        std::vector<std::string> members;
    };
    struct Override {
        std::string name;
        bool hasBase = false;
        std::int16_t base = 16;
    };

    explicit DgRegSfrFilterFile(std::string path) : path_(std::move(path)) {}
    void Clear();
    bool Load();
    bool Save() const;
    const Override* FindOverride(const std::string& name) const;
    void SetOverride(const std::string& name, std::int16_t base);
    void RemoveOverride(const std::string& name);
    void GetGroupNames(std::vector<std::string>& out) const;
    void GetGroupMembers(std::size_t index, std::vector<std::string>& out) const;
    void ClearGroup(std::size_t index);
    void AddMemberIfAbsent(std::size_t index, const std::string& name);
    std::size_t FindOrAddGroup(const std::string& name);
    const std::string& Path() const { return path_; }
    const std::vector<Group>& Groups() const { return groups_; }
    const std::vector<Override>& Overrides() const { return overrides_; }

private:
    bool ParseOverride(const std::string& line);
    bool ParseGroup(const std::string& line);

    std::string path_;
    std::vector<Group> groups_;
    std::vector<Override> overrides_;
};

// Told when the filter settings were applied.
struct DgRegSfrFilterEvent {
    int kind;
};

// Whether and which filter file the Register windows use, kept in the session's option storage
// (section "RegisterFilter"); the file is loaded while any window or filter page uses it.
class DgRegSfrFilterSettings {
public:
    static void Acquire();
    static void Release();
    static void Load();
    static void ReloadFile();
    static void Apply(const std::string& path, bool useFilter);
    static bool UseFilter();
    static const std::string& FilePath();
    static void GetGroupNames(std::vector<std::string>& out);
    static void GetGroupMembers(std::size_t index, std::vector<std::string>& out);
    static const DgRegSfrFilterFile::Override* FindOverride(const std::string& name);
};
