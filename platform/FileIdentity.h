#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// What makes two names the same file: the device and the inode, whatever the spelling
// (relative or absolute, "./x", symbolic or hard links). A run compares its outputs with its
// inputs by this, never by name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a path names, following symbolic links; none when it does not exist.
std::optional<FileIdentity> IdentifyFile(const std::string& path);
// The identity of an open file.
std::optional<FileIdentity> IdentifyOpenFile(int fd);

// The files a run reads (source, include files, pre-included files, option files) and the
// targets it writes, so that no output replaces an input. Outputs consult it before anything is
// written and once more when they are renamed into place.
class RunFiles {
public:
    // Records an input that is open as `fd`. Returns the name of an output of the run that is
    // the same file, or nothing; the input is recorded either way.
    std::optional<std::string> AddInput(const std::string& name, int fd);
    // Records an input by its name (a file the run reads whole, without keeping it open).
    std::optional<std::string> AddInput(const std::string& name);
    // The name of the input that `target` is the same file as, or nothing.
    std::optional<std::string> InputAt(const std::string& target) const;
    std::optional<std::string> InputWithIdentity(const FileIdentity& id) const;
    // Records an output target; returns the name of an earlier output or input that is the
    // same file, or nothing (then the output is recorded).
    std::optional<std::string> AddOutput(const std::string& target);
    void RemoveOutput(const std::string& target);

private:
    std::optional<std::string> OutputWithIdentity(const FileIdentity& id) const;
    std::vector<std::pair<FileIdentity, std::string>> inputs_;
    std::vector<std::string> outputs_;  // as spelt; their identity is looked up when needed
};

// The path with every folder part resolved (symbolic links, ".", ".."), also for a file that
// does not exist yet: two outputs spelt differently compare equal by it.
std::string ResolvedPath(const std::string& path);

}  // namespace platform
