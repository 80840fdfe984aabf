#pragma once
#include <cstdint>
#include <string>
#include <vector>

class PmProject;
class PmWorkspace;

// The source-control commands of the workspace window over the selected project or files, and
// the bindings they make: each bound project's binding lives here until it is removed from
// source control or its workspace closes.
namespace PgSccCommands {

enum Command : uint32_t {
    kAddProject = 33900,
    kRemoveProject = 33901,
    kCheckIn = 33902,
    kCheckOut = 33903,
    kDiff = 33904,
    kRefresh = 33905,
    kUndoCheckOut = 33908,
    kHistory = 33920,
    kGetLatest = 33923,
    kProperties = 33925,
};

bool IsCommand(uint32_t id);
// Whether the command applies to the project and the selected files (full paths of members;
// none when a project row is selected). False for an id that is not one of these commands.
bool Update(uint32_t id, PmProject* project, const std::vector<std::string>& files, bool& enabled);
// Runs the command; false when it is not one of these.
bool Run(uint32_t id, PmWorkspace& workspace, PmProject* project, const std::vector<std::string>& files);

// A workspace file names providers for its projects: the bindings are made again.
void RestoreBindings(PmWorkspace& workspace);
// The workspace closes: every binding of its projects ends.
void EndBindings(PmWorkspace& workspace);
// The module ends: every binding ends, before the providers' libraries go.
void EndAllBindings();

}  // namespace PgSccCommands
