/*
 * Keeps lists of file viewer associations in XML files and starts the viewers they name. A holder
 * works out the file's path from the option storage folder, makes a store for it and loads it;
 * Set, Remove and Add change the list in memory and mark it modified, and Save writes it back only
 * then. FindActions turns a file name into the actions that match its extension. A caller can run
 * such an action as a command line with PgStartViewerCommand or leave the file to the desktop with
 * PgOpenWithDefaultProgram.
 */
#include "ide/projectmanager/gui/PgViewers.h"

#include <algorithm>
#include <cwctype>

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfPersistentStorage.h"
#include "ide/projectmanager/gui/PgToolProcess.h"
#include "ide/projectmanager/gui/PgTools.h"
#include "platform/CommandLineSplitter.h"
#include "platform/Paths.h"
#include "platform/TextConversion.h"
#include "platform/xmlkit/PxXmlFileLoader.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

std::string Join(const std::string& folder, const std::string& name)
{
    // An empty folder gives the bare name, not a path from the root. A folder that already ends in
    // either separator gets no second one.
    if (folder.empty())
        return name;
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

std::wstring Lower(const std::wstring& text)
{
    std::wstring lower = text;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return lower;
}

// Without a settings folder the path is empty, and a store with an empty path works in memory:
// Load and Save both return at once.
std::string GeneralPath()
{
    std::string folder;
    return IfGetOptionStorageDirectory(folder) ? Join(folder, PgViewerAssociations::kFileName) : std::string();
}

}  // namespace

bool PgViewerAssociations::Load()
{
    if (path_.empty())
        return true;
    PxXmlFileLoader loader;
    if (!loader.Load(platform::ToPosixPath(path_)))
        return true;
    const PxXmlNode root = loader.RootElement();
    if (!root || root.Name() != "viewers")
        return true;
    for (PxXmlNode node = root.FirstChild("association"); node; node = node.NextSibling("association")) {
        PgViewerAssociation association;
        // An association that lacks either value is passed over. Loading leaves modified_ alone,
        // so a store that was only read is not written back.
        if (node.GetValue("extensions", association.extensions) && node.GetValue("action", association.action))
            associations_.push_back(association);
    }
    return true;
}

void PgViewerAssociations::Save()
{
    // The modified flag is not cleared by saving, so a later Save on the same store writes the
    // file again.
    if (!modified_ || path_.empty())
        return;
    PxXmlTree tree("viewers");
    for (const PgViewerAssociation& association : associations_) {
        const PxXmlNode node = tree.Root().NewChild("association");
        node.SetValue("extensions", association.extensions);
        node.SetValue("action", association.action);
    }
    tree.SaveAs(platform::ToPosixPath(path_));
}

void PgViewerAssociations::Get(size_t index, std::string& extensions, std::string& action) const
{
    // An index past the end leaves both strings as the caller set them.
    if (index >= associations_.size())
        return;
    extensions = associations_[index].extensions;
    action = associations_[index].action;
}

void PgViewerAssociations::Set(size_t index, const std::string& extensions, const std::string& action)
{
    if (index >= associations_.size())
        return;
    associations_[index] = {extensions, action};
    modified_ = true;
}

void PgViewerAssociations::Remove(size_t index)
{
    if (index >= associations_.size())
        return;
    associations_.erase(associations_.begin() + static_cast<long>(index));
    modified_ = true;
}

void PgViewerAssociations::Add(const std::string& extensions, const std::string& action)
{
    associations_.push_back({extensions, action});
    modified_ = true;
}

// For "src/Main.CPP" the extension is ".cpp", which matches the second token of ".c;.cpp". Only
// the last dot counts, so "a.tar.gz" is looked up as ".gz".
size_t PgViewerAssociations::FindActions(const std::string& fileName, std::vector<std::string>& actions) const
{
    const std::wstring name = IfM2U(fileName);
    // The folder is cut off first so that a dot in a folder name, as in "lib.d/makefile", is not
    // taken for the start of an extension.
    const size_t slash = name.find_last_of(L"\\/");
    const std::wstring last = slash == std::wstring::npos ? name : name.substr(slash + 1);
    const size_t dot = last.rfind(L'.');
    if (dot == std::wstring::npos)
        return actions.size();
    const std::wstring extension = Lower(last.substr(dot));
    for (const PgViewerAssociation& association : associations_) {
        const std::wstring tokens = IfM2U(association.extensions);
        size_t at = 0;
        while (at < tokens.size()) {
            // Clamping to the size makes the last token end at the end of the text. In ".c, .h"
            // the comma and the blank give the tokens ".c", an empty one at 3, where end equals at
            // and the comparison is skipped, and ".h".
            const size_t end = std::min(tokens.find_first_of(L" ,;", at), tokens.size());
            if (end > at && Lower(tokens.substr(at, end - at)) == extension) {
                actions.push_back(association.action);
                // An association contributes its action once, even when it lists the extension
                // twice.
                break;
            }
            at = end + 1;
        }
    }
    return actions.size();
}

PgViewerAssociationsHolder::PgViewerAssociationsHolder() : store_(std::make_unique<PgViewerAssociations>(GeneralPath()))
{
    store_->Load();
}

PgViewerAssociationsHolder::PgViewerAssociationsHolder(const std::string& toolChainName)
{
    std::string folder;
    store_ = std::make_unique<PgViewerAssociations>(
        IfGetOptionStorageDirectory(folder) ? Join(Join(folder, toolChainName), PgViewerAssociations::kFileName)
                                            : std::string());
    store_->Load();
}

// The copy gets its own store, including the path and the modified flag, so edits to one holder do
// not show in the other until it is assigned back.
PgViewerAssociationsHolder::PgViewerAssociationsHolder(const PgViewerAssociationsHolder& other)
    : store_(std::make_unique<PgViewerAssociations>(*other.store_))
{
}

PgViewerAssociationsHolder& PgViewerAssociationsHolder::operator=(const PgViewerAssociationsHolder& other)
{
    if (this != &other)
        store_ = std::make_unique<PgViewerAssociations>(*other.store_);
    return *this;
}

PgViewerStart PgStartViewerCommand(const std::string& commandLine, std::string& expanded)
{
    std::vector<std::string> words = platform::SplitCommandLine(commandLine);
    expanded.clear();
    for (std::string& word : words) {
        std::string failed;
        const bool ok = IfExpandSingleArgVars(word, false, failed);
        // The text is built up word by word, including a word that failed to expand, so after
        // ExpandFailed it ends with the word at fault and the caller can show it.
        expanded += (expanded.empty() ? "" : " ") + word;
        if (!ok)
            return PgViewerStart::ExpandFailed;
    }
    std::string error;
    std::unique_ptr<PgToolProcess> process = PgToolProcess::Start({words, {}, false}, error);
    if (!process)
        return PgViewerStart::StartFailed;
    // Ownership of the process moves to the tool manager here; destroying it on return would end
    // this function's hold on a viewer that is still running.
    IaToolMgr::Instance().KeepUntilEnd(std::move(process));
    return PgViewerStart::Started;
}

bool PgOpenWithDefaultProgram(const std::string& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(platform::ToPosixPath(path))));
}
