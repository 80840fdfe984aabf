#include "ide/projectmanager/engine/browse/PbLookup.h"

#include <sys/stat.h>

#include "ide/projectmanager/engine/browse/PbDatabase.h"
#include "platform/Paths.h"

std::string JoinPath(const std::string& directory, const std::string& file)
{
    if (directory.empty())
        return file;
    const char last = directory.back();
    return last == '/' || last == '\\' ? directory + file : directory + '/' + file;
}

std::string DirectoryOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

PbLookup::PbLookup(const std::string& includingPath, std::deque<std::string> directories)
    : directories_(std::move(directories)), base_(DirectoryOf(includingPath))
{
}

std::string PbLookup::Candidate(const std::string& directory, const std::string& name)
{
    return PbDatabase::FullPath(JoinPath(directory, name));
}

bool PbLookup::Exists(const std::string& path)
{
    struct stat status {};
    return ::stat(platform::ToPosixPath(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string PbLookup::DoLocate(const std::string& name) const { return PbDatabase::FullPath(name); }

std::string PbHLookup::DoLocate(const std::string& name) const
{
    for (const std::string& directory : directories_) {
        std::string candidate = Candidate(directory, name);
        if (Exists(candidate))
            return candidate;
    }
    return {};
}

std::string PbQLookup::DoLocate(const std::string& name) const
{
    std::string candidate = Candidate(base_, name);
    if (Exists(candidate))
        return candidate;
    return PbHLookup::DoLocate(name);
}

PbRef<PbLookup> MakeLookup(int kind, const std::string& includingPath, const std::deque<std::string>& directories)
{
    switch (kind) {
    case PbLookup::kHeader: return PbRef<PbLookup>(new PbHLookup(includingPath, directories));
    case PbLookup::kLocal: return PbRef<PbLookup>(new PbQLookup(includingPath, directories));
    default: return PbRef<PbLookup>(new PbLookup(includingPath, directories));
    }
}
