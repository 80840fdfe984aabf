#pragma once
#include <string>
#include <vector>

// The IDE's "Recent Workspaces" list as the application's profile keeps it (entries File1 to
// File8 of the section for this installation), read and trimmed by the project manager.
// The section: "Recent Workspaces", with a backslash and the installation's key when there is one.
std::string RecentWorkspacesSection();
// Appends, in list order, every entry whose file can be read.
void ListExistingRecentWorkspaces(std::vector<std::string>& workspaces);
// Empties the first entry that is exactly the path; false when none is.
bool RemoveRecentWorkspace(std::string path);
