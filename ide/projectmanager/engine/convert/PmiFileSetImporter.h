#pragma once
#include <string>
#include <vector>

class PmiConfiguration;
class PmiProject;

// Imports a file set of the earlier IDE generation into an open project: a text that lists per
// build target the groups it uses and per group its files. Missing configurations and top-level
// groups are made, the files inserted, and each group excluded from the configurations whose
// target does not name it. Nothing is applied unless the whole file set was read.
class PmiFileSetImporter {
public:
    // The project's configuration whose tool chain the new configurations get.
    explicit PmiFileSetImporter(PmiConfiguration& configuration);
    // False when the file cannot be read or is no complete file set.
    bool Import(const std::wstring& path);

private:
    struct Entry {
        std::wstring name;
        std::vector<std::wstring> lines;
    };
    enum class State { Start, Between, Target, Group, Done };

    // Throws on a format error; answers whether the end line was reached.
    bool Parse(const std::string& text);
    void ResolvePath(std::wstring& text);
    void Apply();

    PmiConfiguration& configuration_;
    PmiProject& project_;
    State state_ = State::Start;
    std::vector<Entry> targets_;
    std::vector<Entry> groups_;
};
