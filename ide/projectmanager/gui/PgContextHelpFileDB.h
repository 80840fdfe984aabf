#pragma once
#include <list>
#include <map>
#include <string>

#include "ide/framework/gui/IfHelpLauncher.h"

// The compiled-help files of each installed tool chain, by the tool chain's folder name, for the
// framework's help launcher: doc\Help<folder>Contents.chm below the tool chain's folder (the
// current language's form of it when that exists). Filled once, when the module starts.
class PgContextHelpFileDB : public IfContextHelpFileDB {
public:
    PgContextHelpFileDB();

    // The folder's files appended to `files`, answering their number; 0 and `files` untouched
    // for a folder without entry.
    int GetHelpFiles(const std::string& folder, std::list<std::string>& files) override;
    // The files of the active configuration's tool chain; without one, of the first folder.
    int GetActiveHelpFiles(std::list<std::string>& files);
    void GetAllHelpFiles(std::list<std::string>& files) override { GetActiveHelpFiles(files); }

private:
    int HandOut(const std::string& folder, std::list<std::string>& files);

    std::map<std::string, std::list<std::string>> helpFiles_;
    std::string lastFolder_;
};
