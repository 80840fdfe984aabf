#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ide/app/IaSubMenuSection.h"
#include "ide/framework/gui/IfMenuBarSource.h"
#include "ide/framework/gui/IfMenuPartImpl.h"

class IaInsertedMenuPart;
class IaMenuSectionParent;

// The IDE's menu manager: it turns the main menu into a tree of sections once (its entry-point
// placeholders "$Name$", "[$Name$", "$Name$]", "[$Name$]", "$Name$-", "[$Name$-" become entry
// points and leave the menu), and from then on inserts and removes the items of the modules'
// menu parts at the current position of their entry points, with global command ids and the
// IDE's shortcut texts, showing the separators that frame groups of entry points while one of
// them has items. Parts that name no entry point known yet wait.
class IaMenuManager : public IfMenuManager, public IfMenuBarSource {
public:
    // The IDE's shortcut text of a global command id; empty when no key is bound.
    using KeyText = std::function<std::string(uint32_t id)>;

    IaMenuManager();
    ~IaMenuManager() override;

    // Before a part's items go in: rebuild the accelerator table and the menu's shortcut texts.
    void SetBeforeShow(std::function<void()> beforeShow) { beforeShow_ = std::move(beforeShow); }
    void SetKeyText(KeyText keyText) { keyText_ = std::move(keyText); }

    // Takes the main menu, scans it into sections and applies what parts asked for before.
    void BuildSections(IfMenu bar);
    // The first step of the exit: every part is hidden to the manager and the tree goes.
    void ReleaseSections();

    const IfMenu& Bar() const override { return bar_; }
    // Lets the host rewrite the menu's texts and the items of its own lists (those the
    // sections do not count: recent-list pop-ups); the view redraws unless told not to.
    void Decorate(const std::function<void(IfMenu& bar)>& edit, bool redraw = true);
    // The tree's root; null before BuildSections and after ReleaseSections.
    const IaSubMenuSection* Root() const { return root_.get(); }
    // The tree's nodes in menu order, one description per line, indented by depth.
    std::string Dump() const;

    struct EntryText {
        std::string name;
        int kind = 0;
        bool continues = false;
    };
    // False for a text that is not an entry-point placeholder.
    static bool ParseEntryPointText(const std::string& text, EntryText& entry);

    void RegisterPart(std::string entryName, IfMenuPartImpl* part) override;
    void UnregisterPart(IfMenuPartImpl* part) override;
    bool UpdatePart(IfMenuPartImpl* part) override;

private:
    void ScanMenu(IaMenuHandle menu, IaSubMenuSection& section);
    bool AttachToEntryPoint(IaMenuSectionParent& section, const std::string& name, IfMenuPartImpl* part);
    bool DetachPart(IaMenuSectionParent& section, IfMenuPartImpl* part);
    bool ApplyPartState(IaInsertedMenuPart& inserted);
    void CopyMenuItems(ResHandle module, const std::vector<IfMenuItem>& source, size_t position,
                       std::vector<IfMenuItem>& target) const;
    void UpdateSeparators(IaSubMenuSection& section);
    void Changed() const;

    IfMenu bar_;
    std::unique_ptr<IaSubMenuSection> root_;
    std::multimap<std::string, IfMenuPartImpl*> pending_;
    std::map<IfMenuPartImpl*, IaInsertedMenuPart*> attached_;
    std::function<void()> beforeShow_;
    KeyText keyText_;
};
