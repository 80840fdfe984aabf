#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ide/app/IaAccelKey.h"
#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiResources.h"

// The IDE's one accelerator manager: the modules' accelerator parts become default key
// bindings, merged with the user's bindings (kept in "Accelerators4" of the Global settings),
// and the user's bindings make the main window's accelerator table and the shortcut texts of
// the menus. A key is held at most once across the user's primary and secondary bindings, and
// a key the user holds is never taken by a later default. Only primary bindings show in menus.
class IaAccelManager : public IfAccelManager, public IfDynamicCmdEvent::Handler {
public:
    // Receives the accelerator table each time it is built (the main window installs it).
    using TableSink = std::function<void(const IfAccelTable& table)>;

    IaAccelManager();
    ~IaAccelManager() override;

    bool InstallAccelPart(IfAccelPartImpl& part) override;
    bool UninstallAccelPart(IfAccelPartImpl& part) override;
    void HandleEvent(const IfDynamicCmdEvent&) override {}

    void SetTableSink(TableSink sink);
    // Called after the bindings changed, so that the application decorates its menus again.
    void SetMenusChanged(std::function<void()> changed) { menusChanged_ = std::move(changed); }
    // Finds a loaded module by its language-neutral file name, for bindings of modules that
    // brought no accelerator part (their commands are known from the menus).
    using ModuleLookup = std::function<ResHandle(const std::string& name)>;
    void SetModuleLookup(ModuleLookup lookup) { moduleLookup_ = std::move(lookup); }

    // Writes the primary shortcut of every command item into the menu's texts, recursively.
    void DecorateMenu(IfMenu& menu) const;
    // Appends the key text of the command's primary shortcut, when it has one.
    void ShortcutText(uint32_t command, std::string& text) const;

    const AccelBindings& UserPrimary() const { return userPrimary_; }
    const AccelBindings& UserSecondary() const { return userSecondary_; }
    const AccelBindings& DefaultPrimary() const { return defaultPrimary_; }
    const AccelBindings& DefaultSecondary() const { return defaultSecondary_; }
    // The key bindings page's result: replaces the user's map, builds the table (which stores
    // the bindings) and decorates the menus again.
    void SetPrimaryBindings(const AccelBindings& bindings);
    void SetSecondaryBindings(const AccelBindings& bindings);

    const IfAccelTable& Table() const { return table_; }

private:
    bool LoadUserBindings();
    void RebuildTable();
    void Save() const;
    bool InUserMaps(const AccelKey& key) const { return userPrimary_.count(key) || userSecondary_.count(key); }
    ResHandle ModuleNamed(const std::string& name) const;

    IfAccelTable table_;
    TableSink sink_;
    std::function<void()> menusChanged_;
    ModuleLookup moduleLookup_;
    bool installing_ = false;
    bool loaded_ = false;
    bool loadResult_ = false;
    AccelBindings userPrimary_, userSecondary_, defaultPrimary_, defaultSecondary_;
    // The bindings as Save wrote them last.
    mutable bool saved_ = false;
    mutable AccelBindings savedPrimary_, savedSecondary_;
    std::map<uint32_t, AccelKey> shortcuts_;                   // dynamic command -> primary key
    std::map<IfAccelPartImpl*, std::vector<uint32_t>> parts_;  // part -> its acquired dynamic ids
    std::map<IfAccelPartImpl*, std::pair<std::string, ResHandle>> partModules_;
};
