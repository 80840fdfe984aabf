/*
 * Keeps a list of installed parts and puts their folders in front of the PATH saved when the
 * manager was created. An install or uninstall builds the whole string again from that saved
 * value, so taking a part out needs no search in the text. ChildEnvironment walks the same list
 * with colons as separators.
 */
#include "common/shellkit/IfPathVariableMgr.h"

#include <algorithm>

#include "platform/Paths.h"

IfPathVariablePart::IfPathVariablePart() = default;

// The manager holds bare pointers, so the part must leave its list before it is destroyed.
IfPathVariablePart::~IfPathVariablePart() { IfPathVariableMgr::Instance().UninstallPart(this); }

void IfPathVariablePart::AddNewPath(const std::string& directory) { directories_.push_back(directory); }

bool IfPathVariablePart::Install()
{
    IfPathVariableMgr::Instance().InstallNewPart(this);
    return true;
}

IfPathVariableMgr& IfPathVariableMgr::Instance()
{
    static IfPathVariableMgr manager;
    return manager;
}

IfPathVariableMgr::IfPathVariableMgr()
{
    std::optional<std::string> path = platform::GetEnvironmentValue("PATH");
    // An unset PATH counts as empty, and a long one is cut to its first 65535 characters.
    saved_ = path ? path->substr(0, 65535) : std::string();
    current_ = saved_;
}

void IfPathVariableMgr::InstallNewPart(IfPathVariablePart* part)
{
    parts_.push_back(part);
    Rebuild();
}

void IfPathVariableMgr::UninstallPart(IfPathVariablePart* part)
{
    std::erase(parts_, part);
    Rebuild();
}

void IfPathVariableMgr::Rebuild()
{
    std::string path = saved_;
    for (const IfPathVariablePart* part : parts_) {
        std::string front;
        for (const std::string& directory : part->Directories())
            front += directory + ';';
        // With /usr/bin saved, a first part holding /a and /b and a second holding /c give
        // /c;/a;/b;/usr/bin.
        path.insert(0, front);
    }
    current_ = path;
}

std::string IfPathVariableMgr::Path() const { return current_; }

platform::Environment IfPathVariableMgr::ChildEnvironment() const
{
    // The operating system separates search-path folders by colons.
    std::string path = saved_;
    for (const IfPathVariablePart* part : parts_) {
        std::string front;
        for (const std::string& directory : part->Directories())
            front += platform::ToPosixPath(directory) + ':';
        path.insert(0, front);
    }
    platform::Environment environment = platform::Environment::FromProcess();
    environment.Set("PATH", path);
    return environment;
}
