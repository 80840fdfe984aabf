#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "ide/framework/gui/IfCloseEvent.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiResources.h"
#include "ide/projectmanager/gui/PgWorkspace.h"
#include "platform/xmlkit/PxXmlNode.h"

class IfMenuPart;
class PgHelpMenuMgr;

// One entry of the Help menu that runs a command.
struct PgHelpItem {
    enum Kind : int { kDocument = 0, kDefaultPage = 1, kIndex = 2, kSearch = 3 };
    int kind = kDocument;
    std::string label;
    // A document's path or address (may hold argument variables); the tool chain's folder name
    // for the built-in entries.
    std::string file;
    bool submenu = false;
};

// The Help menu entries of one tool chain, or of the lists common to all: the upper part (the
// tool chain's built-in entries and its lists' upper entries), the same again in the tool chain
// list's submenu when several tool chains are installed, and the lower part.
class PgHelpMenu {
public:
    PgHelpMenu(std::string name, bool listed);
    virtual ~PgHelpMenu();

    void BuildParts();
    void ShowParts();
    void HideParts();
    // Hides every part, the tool chain list's too.
    void HideAll();

    const IfMenu& TargetMenu() const { return targetMenu_; }
    const IfMenu& CommonMenu() const { return commonMenu_; }
    const IfMenu& ListMenu() const { return listMenu_; }
    bool TargetShown() const;

private:
    friend class PgHelpMenuMgr;
    // Appends an entry (a popup when `popup`) to the upper menus, with the separator that divides
    // the built-in entries from the lists' entries.
    void AddUpper(int kind, const std::string& label, uint32_t id, bool popup);
    void AddLower(const std::string& label, uint32_t id);
    void EndSubmenu();

    bool listed_;
    bool built_ = false;
    int lastKind_ = 0;
    std::string name_;
    std::unique_ptr<IfMenuPart> targetPart_, commonPart_, listPart_;
    IfMenu targetMenu_, commonMenu_, listMenu_;
    std::vector<std::vector<IfMenuItem>*> targetStack_, commonStack_, listStack_;
};

// Fills the IDE's Help menu from the installed tool chains and their help-file lists (XML files
// "*.helpfiles" in each tool chain's config folder and in the installation's common\config),
// shows the parts of the active configuration's tool chain and runs the entries' commands.
// Documents open through the desktop's file associations; only documents and web addresses
// are opened, never a program or a script.
class PgHelpMenuMgr : public IfGlobalCmdTarget,
                      public GeEvent<PgWorkspaceEvent>::Handler,
                      public IfCloseEvent::Handler {
public:
    static constexpr uint32_t kFirstId = 54784, kLastId = 55295;

    PgHelpMenuMgr();
    ~PgHelpMenuMgr() override;

    void UpdateForActiveConfiguration();
    void RemoveCurrentMenu();

    const std::map<uint32_t, PgHelpItem>& Items() const { return items_; }
    PgHelpMenu* Menu(const std::string& folder) const;
    PgHelpMenu& Common() { return common_; }
    const std::string& Current() const { return current_; }

    // Runs the entry's command; false for an id without entry.
    bool Run(uint32_t id);
    // Reads the help-file lists of a folder into the menu, `toolkit` replacing the first
    // $TOOLKIT_DIR$ of each entry's file.
    void ReadHelpFileLists(const std::string& folder, PgHelpMenu& menu, const std::string& toolkit);

    bool OnUpdateCmd(uint32_t id, bool& enabled) const override;
    void HandleEvent(const PgWorkspaceEvent&) override { UpdateForActiveConfiguration(); }
    // The IDE closes: the entries leave the menu while the menu can still take them out (their
    // commands' ids are this module's and go with it).
    bool HandleEvent(const IfCloseEvent& event) override;

protected:
    ResHandle ModuleInstance() const override;
    bool OnCmdMsg(uint32_t id) override;

private:
    bool AddEntry(PgHelpMenu& menu, int kind, const std::string& label, const std::string& file, bool lower);
    void ReadItems(const PxXmlNode& element, PgHelpMenu& menu, const std::string& toolkit, bool lower);
    void OpenDocument(const std::string& file);

    std::map<uint32_t, PgHelpItem> items_;
    std::map<std::string, std::unique_ptr<PgHelpMenu>> menus_;
    PgHelpMenu common_;
    int toolChainCount_ = 0;
    std::string current_;
};
