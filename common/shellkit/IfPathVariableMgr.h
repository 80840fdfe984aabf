#pragma once
#include <string>
#include <vector>

#include "common/shellkit/IfExport.h"
#include "platform/Environment.h"

class IfPathVariableMgr;

// The folders one module wants on the search path of the programs it starts.
class SHELLKIT_API IfPathVariablePart {
public:
    IfPathVariablePart();
    // Uninstalls the part.
    virtual ~IfPathVariablePart();
    IfPathVariablePart(const IfPathVariablePart&) = delete;
    IfPathVariablePart& operator=(const IfPathVariablePart&) = delete;

    // Takes effect at the next rebuild of the search path (an install or an uninstall).
    void AddNewPath(const std::string& directory);
    // Appends the part to the manager's list; true.
    bool Install();

    const std::vector<std::string>& Directories() const { return directories_; }

private:
    std::vector<std::string> directories_;
};

// The search path that child processes get: the PATH of the process when the manager was
// created, with the folders of every installed part in front -- the part installed last first,
// each folder followed by a semicolon as the system's stored paths have it.
//
// The process's own PATH is never changed: a process-wide change would race with every thread
// that starts a program. Whoever starts a tool takes ChildEnvironment() (or Path()) and hands
// it to that child alone.
class SHELLKIT_API IfPathVariableMgr {
public:
    static IfPathVariableMgr& Instance();

    // Appends the part (a part may be appended twice) and rebuilds the search path.
    void InstallNewPart(IfPathVariablePart* part);
    // Removes every entry of the part and rebuilds the search path.
    void UninstallPart(IfPathVariablePart* part);

    // The search path as it stands after the last rebuild.
    std::string Path() const;
    // The PATH value saved when the manager was created.
    const std::string& SavedPath() const { return saved_; }
    // The process environment for a child process, with PATH in the operating system's form:
    // the same folders in the same order, separated by colons.
    platform::Environment ChildEnvironment() const;

private:
    IfPathVariableMgr();
    void Rebuild();

    std::string saved_;
    std::string current_;
    std::vector<IfPathVariablePart*> parts_;
};
