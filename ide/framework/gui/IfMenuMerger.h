#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ide/framework/gui/IfGuiExport.h"
#include "ide/framework/gui/IfMenuBarSource.h"
#include "ide/framework/gui/IfMenuPartImpl.h"

// The framework's menu manager over a menu model: the host's menu bar with named entry points
// (IfMenuItem::EntryPoint). A shown part's items are copied in behind its entry point, after
// the parts shown there before it; every command id is replaced by a dynamic id acquired for
// the part's module, and the key text after a tab by the key now bound to that id (none when
// no key is bound). Hiding
// removes the items and releases their ids. A part waits (show pending) while its entry point
// does not exist; AddEntryPoint applies what waits there. A view redraws on `changed`.
class SHELLKITGUI_API IfMenuMerger : public IfMenuManager, public IfMenuBarSource {
public:
    // The key text for a dynamic id (the host's accelerator manager knows); empty: none.
    using KeyText = std::function<std::string(uint32_t id)>;

    explicit IfMenuMerger(IfMenu bar = {}, KeyText keyText = {});
    ~IfMenuMerger() override;

    // The menu bar as the view shows it: the merged menus with the separators of the entry
    // points that want one.
    const IfMenu& Bar() const override { return view_; }

    // An entry point's text: a plain name, or the name between dollar signs with a leading
    // "[" (a separator before it), a trailing "]" (one after it), both, or a trailing "-"
    // after the closing dollar sign (the separator before it serves the next entry point too).
    // A separator shows while an entry point it serves has items.
    struct EntryText {
        std::string name;
        int kind = 0;  // 0 none, 1 before, 2 after, 3 both
        bool continues = false;
    };
    static EntryText ParseEntryPointText(const std::string& text);
    // Lets the host rewrite the menu bar's texts (the key texts); the view redraws.
    void Decorate(const std::function<void(IfMenu& bar)>& edit);
    // Inserts an entry point at the end of the pop-up found by its path of captions (the
    // empty path: the menu bar itself); false when the path does not exist.
    bool AddEntryPoint(const std::vector<std::string>& popupPath, const std::string& name);

    void RegisterPart(std::string entryName, IfMenuPartImpl* part) override;
    void UnregisterPart(IfMenuPartImpl* part) override;
    bool UpdatePart(IfMenuPartImpl* part) override;

private:
    void Refresh();
    int ItemsAt(const std::string& name) const;
    struct Place {
        std::vector<IfMenuItem>* items = nullptr;
        size_t index = 0;
    };
    bool FindEntry(const std::string& name, Place& place);
    bool ShowPart(IfMenuPartImpl* part);
    bool HidePart(IfMenuPartImpl* part);
    IfMenuItem CopyItem(const IfMenuItem& item, ResHandle module) const;

    IfMenu bar_;
    IfMenu view_;
    KeyText keyText_;
    std::vector<IfMenuPartImpl*> parts_;                        // registration order
    std::map<std::string, std::vector<IfMenuPartImpl*>> shown_;  // entry -> parts shown there, in order
};
