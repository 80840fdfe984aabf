/*
 * Builds Help menu entries for each tool chain and for the lists common to all, and runs them by
 * command id. The manager's constructor reads the lists: an entry gets the next id in items_ and a
 * place in a PgHelpMenu, which first collects plain menu trees and then turns them into menu
 * parts. Later workspace events only switch which chain's parts are shown, with current_ naming
 * that chain. A chosen id is looked up in items_ and leads to the help launcher or to a document.
 */
#include "ide/projectmanager/gui/PgHelpMenuMgr.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>

#include <QDesktopServices>
#include <QUrl>

#include "common/fileutil/FuFileUtil.h"
#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfLanguage.h"
#include "ide/framework/gui/IfHelpLauncher.h"
#include "ide/framework/gui/IfMenuPart.h"
#include "ide/projectmanager/engine/project/PmConfiguration.h"
#include "ide/projectmanager/engine/project/PmToolChain.h"
#include "ide/projectmanager/gui/PgResources.h"
#include "platform/Paths.h"
#include "platform/xmlkit/PxXmlFileLoader.h"

namespace {

constexpr uint32_t kExclamation = 0x30;

std::string Lower(std::string text)
{
    // The cast is needed because tolower is undefined for negative values, which a plain char
    // above 127 can have.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What a help entry may open: pages and documents that a viewer shows. Anything else the
// desktop would open could be a program or a script, which a help entry must never start.
bool IsDocumentType(const std::string& extension)
{
    // Entries must be lower case and begin with the dot, because the extension is lowered before
    // the comparison: ".PDF" becomes ".pdf" and matches.
    static constexpr std::array<const char*, 14> kDocuments = {".pdf", ".htm",  ".html", ".xhtml", ".txt",
                                                               ".md",  ".rtf",  ".ps",   ".xps",   ".png",
                                                               ".jpg", ".jpeg", ".gif",  ".svg"};
    const std::string lower = Lower(extension);
    return std::any_of(kDocuments.begin(), kDocuments.end(), [&](const char* known) { return lower == known; });
}

std::string Extension(const std::string& path)
{
    // Only the file name is searched, so a dot in a folder name does not count. "a.tar.gz" gives
    // ".gz"; a name without a dot gives an empty string, which IsDocumentType refuses.
    const std::string name = FuGetFileName(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

PgHelpMenu::PgHelpMenu(std::string name, bool listed) : listed_(listed), name_(std::move(name))
{
    // Each stack starts with its menu's top level, and its back is where the next entry goes. The
    // pointers lead into this object's own members, so it must stay at its address.
    targetStack_ = {&targetMenu_.items};
    commonStack_ = {&commonMenu_.items};
    listStack_ = {&listMenu_.items};
}

PgHelpMenu::~PgHelpMenu() = default;

void PgHelpMenu::AddUpper(int kind, const std::string& label, uint32_t id, bool popup)
{
    const auto add = [&](std::vector<std::vector<IfMenuItem>*>& stack) {
        std::vector<IfMenuItem>& top = *stack.back();
        // lastKind_ starts as kDocument, so a menu of documents alone gets no separator. Default
        // page, index, search and two documents (kinds 1, 2, 3, 0, 0) get one, before the first
        // document.
        if (kind == PgHelpItem::kDocument && lastKind_ != PgHelpItem::kDocument)
            top.push_back(IfMenuItem::Separator());
        if (popup) {
            top.push_back(IfMenuItem::Popup(label, {}));
            // This pointer into the parent's vector stays valid because entries go only to the
            // back of the stack: the parent cannot grow until EndSubmenu has taken the pointer
            // off.
            stack.push_back(&top.back().items);
        } else {
            top.push_back(IfMenuItem::Command(label, id));
        }
    };
    add(targetStack_);
    if (listed_)
        add(listStack_);
    // Set after both menus are served, so that the separator test gives the same answer for each.
    lastKind_ = kind;
}

void PgHelpMenu::AddLower(const std::string& label, uint32_t id)
{
    // The lower menu stays flat: nothing pushes a popup on commonStack_, so the entries of a
    // submenu in a lower list land beside the others.
    commonStack_.back()->push_back(IfMenuItem::Command(label, id));
}

void PgHelpMenu::EndSubmenu()
{
    if (targetStack_.size() > 1)
        targetStack_.pop_back();
    if (listed_ && listStack_.size() > 1)
        listStack_.pop_back();
}

// Copies the collected menus into the parts, so entries added afterwards do not show up in them.
// An empty menu gets no part and its pointer stays null, which the show and hide methods test for.
void PgHelpMenu::BuildParts()
{
    if (!targetMenu_.items.empty())
        targetPart_ = std::make_unique<IfMenuPart>("IP_HELP_TARGET", std::make_unique<IfMenu>(targetMenu_));
    if (!listMenu_.items.empty()) {
        auto menu = std::make_unique<IfMenu>();
        menu->items.push_back(IfMenuItem::Popup(name_, listMenu_.items));
        listPart_ = std::make_unique<IfMenuPart>("IP_HELP_TARGET_LIST", std::move(menu));
        // The tool chain list shows whatever tool chain is active.
        listPart_->Show();
    }
    if (!commonMenu_.items.empty())
        commonPart_ = std::make_unique<IfMenuPart>("IP_HELP_COMMON", std::make_unique<IfMenu>(commonMenu_));
    built_ = true;
}

void PgHelpMenu::ShowParts()
{
    if (!built_)
        BuildParts();
    for (IfMenuPart* part : {targetPart_.get(), commonPart_.get()})
        if (part)
            part->Show();
}

void PgHelpMenu::HideParts()
{
    if (!built_)
        return;
    for (IfMenuPart* part : {targetPart_.get(), commonPart_.get()})
        if (part)
            part->Hide();
}

void PgHelpMenu::HideAll()
{
    HideParts();
    if (listPart_)
        listPart_->Hide();
}

bool PgHelpMenu::TargetShown() const
{
    for (IfMenuPart* part : {targetPart_.get(), commonPart_.get()})
        if (part && part->Impl().GetState() != IfMenuPartImpl::Hidden)
            return true;
    return false;
}

PgHelpMenuMgr::PgHelpMenuMgr() : common_("pgcommon", false)
{
    std::vector<PmToolChain> chains;
    PmToolChainManager::Instance().GetToolChains(&chains);
    toolChainCount_ = static_cast<int>(chains.size());
    const bool listed = chains.size() > 1;
    for (const PmToolChain& chain : chains) {
        const std::string key = chain.FolderName();
        auto menu = std::make_unique<PgHelpMenu>(chain.DisplayName(), listed);
        std::list<std::string> files;
        if (IfContextHelpFileDB* db = IfContextHelpFileDB::Instance(); db && db->GetHelpFiles(key, files) > 0) {
            AddEntry(*menu, PgHelpItem::kDefaultPage, ResString(PgRes::kStrHelpDefaultPage), key, false);
            AddEntry(*menu, PgHelpItem::kIndex, ResString(PgRes::kStrHelpIndex), key, false);
            AddEntry(*menu, PgHelpItem::kSearch, ResString(PgRes::kStrHelpSearch), key, false);
        }
        ReadHelpFileLists(chain.GetToolkitDir() + "\\config", *menu, chain.GetToolkitDir());
        // Built at once instead of on the first ShowParts, because the tool chain list has to
        // appear for chains that are not active too.
        menu->BuildParts();
        menus_[key] = std::move(menu);
    }
    ReadHelpFileLists("$ZT_DIR$\\common\\config", common_, {});
    common_.ShowParts();
}

PgHelpMenuMgr::~PgHelpMenuMgr() = default;

bool PgHelpMenuMgr::HandleEvent(const IfCloseEvent& event)
{
    if (event.Type() == IfCloseEvent::Close) {
        for (auto& [folder, menu] : menus_)
            menu->HideAll();
        common_.HideAll();
        // With the name forgotten, a later update shows the parts again; if it were kept, that
        // update would return early.
        current_.clear();
    }
    return true;
}

ResHandle PgHelpMenuMgr::ModuleInstance() const { return DbuGetResourceInstance(); }

PgHelpMenu* PgHelpMenuMgr::Menu(const std::string& folder) const
{
    const auto found = menus_.find(folder);
    return found == menus_.end() ? nullptr : found->second.get();
}

bool PgHelpMenuMgr::AddEntry(PgHelpMenu& menu, int kind, const std::string& label, const std::string& file, bool lower)
{
    // The id follows from the number of entries, so items_ must not lose any, or an id would be
    // given twice. The range holds 512: the entry at index 511 gets 55295 and the next one is
    // refused.
    const uint32_t id = kFirstId + static_cast<uint32_t>(items_.size());
    if (id > kLastId)
        return false;
    if (lower)
        menu.AddLower(label, id);
    else
        menu.AddUpper(kind, label, id, false);
    items_[id] = PgHelpItem{kind, label, file, false};
    return true;
}

void PgHelpMenuMgr::ReadHelpFileLists(const std::string& folder, PgHelpMenu& menu, const std::string& toolkit)
{
    std::string expanded = folder, failed;
    IfExpandSingleArgVars(expanded, false, failed);
    std::vector<std::string> found, lists;
    FuFindFiles("*.helpfiles", expanded, found, false);
    for (const std::string& path : found)
        if (FuGetFileName(path).front() != '.' && IfIsActiveLanguageFile(path))
            lists.push_back(path);
    // Sorted by path so that the menu order and the ids do not depend on the order in which the
    // search finds the files.
    std::sort(lists.begin(), lists.end());
    for (const std::string& path : lists) {
        PxXmlFileLoader loader;
        if (!loader.Load(platform::ToPosixPath(path)))
            continue;
        const PxXmlNode root = loader.RootElement();
        std::string loc;
        root.GetValue("loc", loc);
        // Only the exact value "lower" selects the lower part; a missing or different one means
        // the upper.
        ReadItems(root, menu, toolkit, loc == "lower");
    }
}

void PgHelpMenuMgr::ReadItems(const PxXmlNode& element, PgHelpMenu& menu, const std::string& toolkit, bool lower)
{
    for (PxXmlNode item = element.FirstChild("item"); item; item = item.NextSibling("item")) {
        std::string label, file, submenu;
        const bool hasFile = item.GetValue("file", file);
        const bool hasSubmenu = item.GetValue("submenu", submenu);
        // An item without a label, or with neither file nor submenu, ends the reading of this
        // element: the items after it are dropped, those already added stay. Inside a submenu only
        // that level ends.
        if (!item.GetValue("label", label) || (!hasFile && !hasSubmenu))
            return;
        if (kFirstId + items_.size() > kLastId)
            return;
        // Only the first: a second $TOOLKIT_DIR$ is left to the expansion when the entry runs.
        if (const size_t at = file.find("$TOOLKIT_DIR$"); at != std::string::npos)
            file.replace(at, 13, toolkit);
        // A submenu wins over a file in the same item. The popup uses no id from the range, and
        // its AddUpper needs the matching EndSubmenu, or the entries that follow would land inside
        // it.
        if (hasSubmenu) {
            if (!lower)
                menu.AddUpper(PgHelpItem::kDocument, label, 0, true);
            // The value "submenu" and the element holding the entries share the name.
            for (PxXmlNode entries = item.FirstChild("submenu"); entries; entries = entries.NextSibling("submenu"))
                ReadItems(entries, menu, toolkit, lower);
            if (!lower)
                menu.EndSubmenu();
            continue;
        }
        AddEntry(menu, PgHelpItem::kDocument, label, file, lower);
    }
}

void PgHelpMenuMgr::UpdateForActiveConfiguration()
{
    std::string name;
    PgWorkspace* workspace = PgWorkspace::Instance();
    if (PmConfiguration* active = workspace ? workspace->ActiveConfiguration() : nullptr) {
        name = active->ToolChain().FolderName();
    } else {
        if (menus_.empty())
            return;
        // Without an active configuration a sole tool chain's menu is shown. With several the name
        // stays empty, so the parts shown before are hidden and none take their place.
        if (menus_.size() == 1)
            name = menus_.begin()->first;
    }
    if (name == current_)
        return;
    if (PgHelpMenu* menu = Menu(current_))
        menu->HideParts();
    if (PgHelpMenu* menu = Menu(name))
        menu->ShowParts();
    current_ = name;
}

// items_ keeps the entries, so their ids are not given again. current_ keeps the name, so an
// update for the same tool chain returns early.
void PgHelpMenuMgr::RemoveCurrentMenu() { menus_.erase(current_); }

bool PgHelpMenuMgr::OnUpdateCmd(uint32_t id, bool& enabled) const
{
    if (id < kFirstId || id > kLastId)
        return false;
    enabled = true;
    return true;
}

bool PgHelpMenuMgr::OnCmdMsg(uint32_t id)
{
    if (id < kFirstId || id > kLastId)
        return false;
    // The result is dropped: an id of the range counts as handled even when it has no entry.
    Run(id);
    return true;
}

bool PgHelpMenuMgr::Run(uint32_t id)
{
    const auto found = items_.find(id);
    if (found == items_.end())
        return false;
    const PgHelpItem& item = found->second;
    switch (item.kind) {
    case PgHelpItem::kDocument: OpenDocument(item.file); break;
    case PgHelpItem::kDefaultPage:
        IfHelpLauncher::Instance().ContextHelpLookup(item.file, "SHOW_DEFAULT_HELP_PAGE");
        break;
    case PgHelpItem::kIndex: IfHelpLauncher::Instance().KeywordLookup(item.file, {}); break;
    case PgHelpItem::kSearch: IfHelpLauncher::Instance().Search(item.file, {}); break;
    default: break;
    }
    // True means that the entry exists; a document that cannot be opened is reported to the user
    // by OpenDocument.
    return true;
}

void PgHelpMenuMgr::OpenDocument(const std::string& file)
{
    std::string expanded = file, failed;
    IfExpandSingleArgVars(expanded, false, failed);
    const std::string lower = Lower(expanded);
    // Web addresses are picked out before the path is tested, since stat would not find them. The
    // scheme is compared in lower case, but the address is opened as written.
    if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) {
        if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(expanded))))
            PgWorkspace::Ask(ResFormatStr(ResFormat(PgRes::kStrHelpNoProgram) % Extension(expanded)), kExclamation);
        return;
    }
    const std::string posix = platform::ToPosixPath(expanded);
    struct stat status {};
    // stat follows links, so the type and mode tested below are those of the target. A file with
    // mode 0755 is refused even if it ends in ".pdf", because its execute bits are set; a folder
    // fails the S_ISREG test.
    if (::stat(posix.c_str(), &status) != 0) {
        PgWorkspace::Ask(ResFormatStr(ResFormat(PgRes::kStrHelpFileNotFound) % expanded), kExclamation);
        return;
    }
    // A program, a script or anything but a document of a known kind is not handed to the
    // desktop, which would run it.
    if (!S_ISREG(status.st_mode) || (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 ||
        !IsDocumentType(Extension(expanded))) {
        PgWorkspace::Ask(ResFormatStr(ResFormat(PgRes::kStrHelpNotADocument) % expanded), kExclamation);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(posix))))
        PgWorkspace::Ask(ResFormatStr(ResFormat(PgRes::kStrHelpNoProgram) % Extension(expanded)), kExclamation);
}
