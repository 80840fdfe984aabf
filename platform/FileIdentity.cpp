/*
 * Decides whether two names or descriptors mean one file, and uses that test to keep a run's
 * inputs and outputs apart. An input's identity is taken once, when it is added. An output is kept
 * by its spelling and looked up again at each comparison, since its file may not exist yet or may
 * be replaced by a rename that brings a new inode. The checks run both ways: adding an input
 * searches the outputs, adding an output searches the inputs.
 */
#include "platform/FileIdentity.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace platform {

namespace {

FileIdentity FromStat(const struct stat& st) { return FileIdentity{st.st_dev, st.st_ino}; }

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FromStat(st);
}

std::optional<FileIdentity> IdentifyOpenFile(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return FromStat(st);
}

// In folder /w, a missing "./x.o" splits into "." and "x.o" and gives "/w/x.o". When the folder
// cannot be resolved either, the path comes back as given.
std::string ResolvedPath(const std::string& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer))
        return buffer;
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!::realpath(folder.c_str(), buffer))
        return path;
    const std::string base = buffer;
    return base == "/" ? "/" + leaf : base + "/" + leaf;
}

std::optional<std::string> RunFiles::AddInput(const std::string& name, int fd)
{
    const std::optional<FileIdentity> id = IdentifyOpenFile(fd);
    if (!id)
        return std::nullopt;
    inputs_.emplace_back(*id, name);
    return OutputWithIdentity(*id);
}

std::optional<std::string> RunFiles::AddInput(const std::string& name)
{
    const std::optional<FileIdentity> id = IdentifyFile(name);
    if (!id)
        return std::nullopt;
    inputs_.emplace_back(*id, name);
    return OutputWithIdentity(*id);
}

std::optional<std::string> RunFiles::InputWithIdentity(const FileIdentity& id) const
{
    for (const auto& [identity, name] : inputs_)
        if (identity == id)
            return name;
    return std::nullopt;
}

std::optional<std::string> RunFiles::InputAt(const std::string& target) const
{
    const std::optional<FileIdentity> id = IdentifyFile(target);
    if (!id)
        return std::nullopt;
    return InputWithIdentity(*id);
}

std::optional<std::string> RunFiles::OutputWithIdentity(const FileIdentity& id) const
{
    // A missing output has no identity and so matches nothing.
    for (const std::string& output : outputs_)
        if (IdentifyFile(output) == id)
            return output;
    return std::nullopt;
}

std::optional<std::string> RunFiles::AddOutput(const std::string& target)
{
    if (std::optional<std::string> input = InputAt(target))
        return input;
    // Several outputs may well go to one device (/dev/null); only files are exclusive.
    struct stat st {};
    // Such a target is not recorded, so an empty result here does not mean that outputs_ holds it.
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return std::nullopt;
    const std::string resolved = ResolvedPath(target);
    const std::optional<FileIdentity> id = IdentifyFile(target);
    // The resolved path catches targets that do not exist yet, the identity catches hard links.
    // Without the test of id, two missing files would compare equal, both having none.
    for (const std::string& output : outputs_)
        if (ResolvedPath(output) == resolved || (id && IdentifyFile(output) == id))
            return output;
    outputs_.push_back(target);
    return std::nullopt;
}

// Compares the spelling, so pass the same string that was given to AddOutput.
void RunFiles::RemoveOutput(const std::string& target)
{
    for (auto it = outputs_.begin(); it != outputs_.end(); ++it)
        if (*it == target) {
            outputs_.erase(it);
            return;
        }
}

}  // namespace platform
