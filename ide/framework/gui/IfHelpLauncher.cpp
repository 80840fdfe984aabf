/*
 * Finds help by asking the viewer about one help file after another until one of them shows
 * something, and tells the user when none does. The file list comes from whichever
 * IfContextHelpFileDB is registered at that moment; the launcher keeps the viewer and is created
 * on first use. The result does not say that help was shown: it is false when KeywordLookup or
 * Search finds no files, and true otherwise, even after a message.
 */
#include "ide/framework/gui/IfHelpLauncher.h"

#include "ide/framework/gui/IfGuiStrings.h"
#include "ide/framework/gui/IfMessageBox.h"

namespace {

IfContextHelpFileDB*& HelpFiles()
{
    static IfContextHelpFileDB* instance = nullptr;
    return instance;
}

std::unique_ptr<IfHelpLauncher>& Launcher()
{
    static std::unique_ptr<IfHelpLauncher> launcher;
    return launcher;
}

void Tell(unsigned id)
{
    const uint32_t okOnly = 0;
    IfMessageBox(IfGuiString(id).c_str(), okOnly);
}

}  // namespace

IfContextHelpFileDB::IfContextHelpFileDB() { HelpFiles() = this; }

IfContextHelpFileDB::~IfContextHelpFileDB()
{
    // A newer database may have registered itself since; its registration must survive the
    // destruction of the old one.
    if (HelpFiles() == this)
        HelpFiles() = nullptr;
}

IfContextHelpFileDB* IfContextHelpFileDB::Instance() { return HelpFiles(); }

IfHelpLauncher::IfHelpLauncher() : viewer_(std::make_unique<IfHelpViewer>()) {}

IfHelpLauncher& IfHelpLauncher::Instance()
{
    if (!Launcher())
        Launcher().reset(new IfHelpLauncher());
    return *Launcher();
}

// The viewer goes with the launcher; a later Instance() starts again with the default viewer.
void IfHelpLauncher::Uninitialize() { Launcher().reset(); }

void IfHelpLauncher::SetViewer(std::unique_ptr<IfHelpViewer> viewer)
{
    viewer_ = viewer ? std::move(viewer) : std::make_unique<IfHelpViewer>();
}

std::list<std::string> IfHelpLauncher::Files(const std::string& tag) const
{
    std::list<std::string> files;
    if (IfContextHelpFileDB* db = IfContextHelpFileDB::Instance()) {
        if (tag.empty())
            db->GetAllHelpFiles(files);
        else
            db->GetHelpFiles(tag, files);
    }
    return files;
}

bool IfHelpLauncher::KeywordLookup(const std::string& tag, const std::string& keyword)
{
    const auto files = Files(tag);
    if (files.empty()) {
        Tell(IDS_IF_HELP_NO_FILES);
        return false;
    }
    for (const std::string& file : files)
        if (viewer_->ShowKeyword(file, keyword))
            return true;
    // No file shows the keyword: the viewer had nothing to show either.
    Tell(IDS_IF_HELP_NO_FILES);
    return true;
}

bool IfHelpLauncher::ContextHelpLookup(const std::string& tag, const std::string& topic)
{
    const auto files = Files(tag);
    // The files are asked for the real topic before one is asked for its error page, so a topic in
    // the second file beats the error page of the first.
    for (const std::string& file : files)
        if (viewer_->ShowTopic(file, topic))
            return true;
    for (const std::string& file : files)
        if (viewer_->ShowTopic(file, "SHOW_ERROR_PAGE"))
            return true;
    Tell(IDS_IF_HELP_NO_TOPIC);
    return true;
}

bool IfHelpLauncher::Search(const std::string& tag, const std::string& text)
{
    const auto files = Files(tag);
    if (files.empty()) {
        Tell(IDS_IF_HELP_NO_SEARCH);
        return false;
    }
    for (const std::string& file : files)
        if (viewer_->ShowSearch(file))
            return true;
    Tell(IDS_IF_HELP_NO_SEARCH);
    return true;
}
