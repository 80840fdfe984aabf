#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "common/resources/ResInstance.h"
#include "ide/framework/gui/IfGuiExport.h"

// A menu as a module describes it in its compiled-in tables and as the menu manager merges
// it: items in order, each a command, a separator or a pop-up with items of its own.
struct SHELLKITGUI_API IfMenuItem {
    // EntryPoint: a named place where the menu manager inserts the items of module menu parts;
    // it is not shown itself.
    enum class Kind { Command, Separator, Popup, EntryPoint };
    Kind kind = Kind::Command;
    std::string text;  // may hold a tab followed by the key text
    uint32_t id = 0;   // command id (Command only)
    std::vector<IfMenuItem> items;  // Popup only

    static IfMenuItem Command(std::string text, uint32_t id) { return {Kind::Command, std::move(text), id, {}}; }
    static IfMenuItem Separator() { return {Kind::Separator, {}, 0, {}}; }
    static IfMenuItem Popup(std::string text, std::vector<IfMenuItem> items) { return {Kind::Popup, std::move(text), 0, std::move(items)}; }
    static IfMenuItem EntryPoint(std::string name) { return {Kind::EntryPoint, std::move(name), 0, {}}; }
};

struct SHELLKITGUI_API IfMenu {
    std::vector<IfMenuItem> items;
};

// A toolbar resource: the command ids of its buttons in order, 0 for a separator.
struct SHELLKITGUI_API IfToolBarResource {
    std::vector<uint32_t> buttons;
};

// One key binding of an accelerator table: a key code (Qt key numbering), the modifier bits
// (IfAccel::Shift, Ctrl, Alt) and the command.
struct SHELLKITGUI_API IfAccel {
    enum : uint32_t { Shift = 1, Ctrl = 2, Alt = 4 };
    uint32_t key = 0;
    uint32_t modifiers = 0;
    uint32_t command = 0;
};
using IfAccelTable = std::vector<IfAccel>;

// A resource is named by a 16-bit id or by a name, as the system's resources are.
using IfResourceKey = std::variant<uint32_t, std::string>;

// The menus, toolbars and accelerator tables of every module, registered by the module at
// start-up from its compiled-in tables. Lookups first ask the given module and then, as the
// class library's resource chain does, every registered module in registration order; the
// module that answered is returned with the resource.
class SHELLKITGUI_API IfGuiResources {
public:
    static void AddMenu(ResHandle module, IfResourceKey key, IfMenu menu);
    static void AddToolBar(ResHandle module, IfResourceKey key, IfToolBarResource toolbar);
    static void AddAccelTable(ResHandle module, IfResourceKey key, IfAccelTable table);
    // Removes every resource of the module (its shut-down).
    static void RemoveModule(ResHandle module);

    // Copies of the resource, with `module` replaced by the module that holds it; null when no
    // module has it. `searchChain` false asks the given module only.
    static std::unique_ptr<IfMenu> FindMenu(ResHandle& module, const IfResourceKey& key, bool searchChain = true);
    static std::unique_ptr<IfToolBarResource> FindToolBar(ResHandle& module, const IfResourceKey& key, bool searchChain = true);
    static std::unique_ptr<IfAccelTable> FindAccelTable(ResHandle& module, const IfResourceKey& key, bool searchChain = true);
};
