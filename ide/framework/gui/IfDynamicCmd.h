#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "common/resources/ResInstance.h"
#include "ide/framework/gui/IfGuiExport.h"
#include "ide/framework/gui/IfGuiResources.h"

// Dynamic command ids: every command a module contributes to the IDE's menus, toolbars and key
// bindings runs under an id of the command pool while it is shown, and every module toolbar
// has a control id of the toolbar pool. Module-local command ids in [0xD600, 0xD7FF] are
// mapped into [0xB000, 0xBFFF]; other local ids are used as they are.
inline constexpr uint32_t kIfCmdLocalLow = 0xD600, kIfCmdLocalHigh = 0xD7FF;
inline constexpr uint32_t kIfCmdDynamicLow = 0xB000, kIfCmdDynamicHigh = 0xBFFF;
inline constexpr uint32_t kIfToolbarIdLow = 0xE850, kIfToolbarIdHigh = 0xE8FF;

SHELLKITGUI_API uint32_t IfDynamicCmdAcquireID(ResHandle module, uint32_t localId);
SHELLKITGUI_API void IfDynamicCmdReleaseID(uint32_t id);
SHELLKITGUI_API bool IfIsDynamicCommandID(uint32_t id);
SHELLKITGUI_API ResHandle IfDynamicCmdModule(uint32_t id);
SHELLKITGUI_API uint32_t IfDynamicCmd2ModuleLocal(uint32_t id);
SHELLKITGUI_API uint32_t IfModuleLocalCmd2Dynamic(ResHandle module, uint32_t localId);
SHELLKITGUI_API uint32_t IfAcquireDynamicToolbarID(ResHandle module, uint32_t index);
SHELLKITGUI_API void IfReleaseDynamicToolbarID(uint32_t id);
SHELLKITGUI_API void IfGetToolbarIdRange(uint32_t& low, uint32_t& high);

// The status-bar prompt and the tool tip of a command: its string resource split at the first
// line feed. A dynamic id is looked up in its module under its module-local id.
SHELLKITGUI_API std::pair<std::string, std::string> IfCmdResourceString(uint32_t id);
SHELLKITGUI_API std::pair<std::string, std::string> IfCmdResourceString(ResHandle module, uint32_t id);
// The module's file name without folder, in lower case; empty when it cannot be read.
SHELLKITGUI_API std::string IfGetModuleFileName(ResHandle module);

// The name of a virtual key for key-binding texts ("Ctrl", "Page Up", "F5", "Num ."); empty
// for a code that names no key.
SHELLKITGUI_API void IfVirtKeyToString(uint16_t key, std::string& text);

// Raised by the command pool when an id is acquired or released, so that the host's
// accelerator manager can bind keys to it.
class SHELLKITGUI_API IfDynamicCmdEvent {
public:
    enum EventType { Acquired = 0, Released = 1 };

    class SHELLKITGUI_API Handler {
    public:
        Handler();
        virtual ~Handler();
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;
        virtual void HandleEvent(const IfDynamicCmdEvent& event) = 0;
    };

    IfDynamicCmdEvent(EventType type, uint32_t command) : type_(type), command_(command) {}
    EventType Type() const { return type_; }
    uint32_t Command() const { return command_; }
    // Calls every handler in registration order; a handler that leaves during the walk is not
    // called, one that arrives during it waits for the next event.
    void Notify() const;

private:
    EventType type_;
    uint32_t command_;
};

// A command target that sees the commands nobody in the window routing handled. A target
// whose ModuleInstance is a module receives that module's dynamic ids in the module's own
// numbering; the others receive the ids as they are.
class SHELLKITGUI_API IfGlobalCmdTarget {
public:
    virtual ~IfGlobalCmdTarget();
    IfGlobalCmdTarget(const IfGlobalCmdTarget&) = delete;
    IfGlobalCmdTarget& operator=(const IfGlobalCmdTarget&) = delete;

    // Offers the command to the registered targets in address order; true when one took it.
    static bool DispatchCmdMsg(uint32_t id);
    // Asks the registered targets in the same order for the command's state; true when one has
    // a rule for it (and `enabled` holds its answer).
    static bool DispatchUpdateCmd(uint32_t id, bool& enabled);
    // The same for the command's check mark (`checked` holds the answer of the target that has
    // a rule for it).
    static bool DispatchUpdateCheck(uint32_t id, bool& checked);

protected:
    IfGlobalCmdTarget();
    virtual ResHandle ModuleInstance() const { return nullptr; }
    // The target's own command handling; true when it handled the id.
    virtual bool OnCmdMsg(uint32_t id) = 0;

public:
    // The target's enable rule for the id; true when it has one. The ids arrive as OnCmdMsg's do.
    virtual bool OnUpdateCmd(uint32_t id, bool& enabled) const { return false; }
    // The target's check-mark rule for the id; true when it has one.
    virtual bool OnUpdateCheck(uint32_t id, bool& checked) const { return false; }
};

// Process-wide integers the host publishes for modules (two toolbar button values).
class SHELLKITGUI_API IfHostConstLookup {
public:
    enum Key : int {};
    static IfHostConstLookup& Instance();
    bool GetValue(Key key, int* value) const;
    void SetValue(Key key, int value);
    void RemoveValue(Key key);

private:
    std::map<int, int> values_;
};

class IfAccelPartImpl;

// The host's accelerator manager (the IDE program implements it); one instance at a time.
class SHELLKITGUI_API IfAccelManager {
public:
    IfAccelManager();
    virtual ~IfAccelManager();
    static IfAccelManager* Instance();
    static ResHandle ModuleInstance(const IfAccelPartImpl& part);
    virtual bool InstallAccelPart(IfAccelPartImpl& part) = 0;
    virtual bool UninstallAccelPart(IfAccelPartImpl& part) = 0;
};

// One accelerator table a module contributes, named by id or by name; the type is the
// module's choice and the manager's to interpret.
class SHELLKITGUI_API IfAccelPartImpl {
public:
    IfAccelPartImpl(ResHandle module, std::string tableName, int type);
    IfAccelPartImpl(ResHandle module, uint32_t tableId, int type);
    virtual ~IfAccelPartImpl() = default;

    bool Install();
    bool Uninstall();
    bool IsInstalled() const { return installed_; }
    int GetAccelType() const { return type_; }
    ResHandle Module() const { return module_; }
    // The table from the part's module, else from the module of the resource chain that has
    // it (which then becomes the part's module); null when none has it.
    std::unique_ptr<IfAccelTable> Load();

private:
    std::string name_;
    uint32_t id_ = 0;
    int type_;
    bool installed_ = false;
    ResHandle module_;
};
