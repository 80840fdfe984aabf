/*
 * Works straight on the application's profile and caches nothing: both functions fetch the section
 * name anew for each slot and go through the slots in number order, and without an application
 * object they change nothing.
 */
#include "ide/projectmanager/gui/PgRecentWorkspaces.h"

#include <cstdio>

#include "common/shellkit/IfInstallation.h"
#include "ide/framework/gui/IfApplication.h"
#include "platform/Paths.h"

namespace {

constexpr int kEntries = 8;

std::string Entry(int number) { return "File" + std::to_string(number); }

}  // namespace

std::string RecentWorkspacesSection()
{
    std::string key;
    return IfGetCurrentInstallKey(key) ? "Recent Workspaces\\" + key : std::string("Recent Workspaces");
}

void ListExistingRecentWorkspaces(std::vector<std::string>& workspaces)
{
    IfApplication* app = IfApplication::Instance();
    if (!app)
        return;
    for (int number = 1; number <= kEntries; ++number) {
        const std::string path = app->GetProfileString(RecentWorkspacesSection(), Entry(number), {});
        // Emptied slots leave gaps, because removal moves no later entry up: with File2 empty,
        // File3 must still be reached.
        if (path.empty())
            continue;
        // Opening for reading is the test. The converted path serves only here; the list gets the
        // stored spelling, which RemoveRecentWorkspace compares exactly.
        if (std::FILE* file = std::fopen(platform::ToPosixPath(path).c_str(), "rb")) {
            std::fclose(file);
            workspaces.push_back(path);
        }
    }
}

bool RemoveRecentWorkspace(std::string path)
{
    IfApplication* app = IfApplication::Instance();
    if (!app)
        return false;
    for (int number = 1; number <= kEntries; ++number) {
        const std::string entry = app->GetProfileString(RecentWorkspacesSection(), Entry(number), {});
        if (!entry.empty() && entry == path)
            return app->WriteProfileString(RecentWorkspacesSection(), Entry(number), {});
    }
    return false;
}
