/*
 * Maps each tool chain's folder name to its help file when constructed, and hands the entries out
 * on request. Both lookups end in HandOut, which remembers the last folder so that the help
 * launcher is told only about a change.
 */
#include "ide/projectmanager/gui/PgContextHelpFileDB.h"

#include <vector>

#include "common/fileutil/FuFileUtil.h"
#include "common/shellkit/IfLanguage.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmToolChain.h"
#include "ide/projectmanager/gui/PgWorkspace.h"

PgContextHelpFileDB::PgContextHelpFileDB()
{
    std::vector<PmToolChain> chains;
    PmToolChainManager::Instance().GetToolChains(&chains);
    for (const PmToolChain& chain : chains) {
        const std::string folder = chain.FolderName();
        // Folder name "abc" below C:\tools gives C:\tools\doc\HelpabcContents.chm.
        const std::string standard = chain.GetToolkitDir() + "\\doc\\Help" + folder + "Contents.chm";
        const std::string language = IfLanguageSpecificFileName(standard);
        // The standard file is entered whether it exists or not; a later tool chain of the same
        // folder name replaces an earlier one.
        helpFiles_[folder] = {FuFileExists(language) ? language : standard};
    }
}

int PgContextHelpFileDB::HandOut(const std::string& folder, std::list<std::string>& files)
{
    const auto found = helpFiles_.find(folder);
    if (found == helpFiles_.end())
        return 0;
    files.insert(files.end(), found->second.begin(), found->second.end());
    // An unknown folder has returned above, so it neither updates the viewer nor replaces
    // lastFolder_.
    if (folder != lastFolder_) {
        IfHelpLauncher::Instance().UpdateHelpViewerState();
        lastFolder_ = folder;
    }
    return static_cast<int>(files.size());
}

int PgContextHelpFileDB::GetHelpFiles(const std::string& folder, std::list<std::string>& files)
{
    return HandOut(folder, files);
}

int PgContextHelpFileDB::GetActiveHelpFiles(std::list<std::string>& files)
{
    PgWorkspace* workspace = PgWorkspace::Instance();
    if (PmConfiguration* active = workspace ? workspace->ActiveConfiguration() : nullptr)
        return HandOut(active->ToolChain().FolderName(), files);
    // The map is ordered by key, so this is the first folder name in sort order, not the first
    // tool chain found.
    return helpFiles_.empty() ? 0 : HandOut(helpFiles_.begin()->first, files);
}
