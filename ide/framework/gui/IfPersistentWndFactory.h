#pragma once
#include <list>
#include <string>

#include "common/resources/ResInstance.h"
#include "ide/framework/gui/IfGuiExport.h"
#include "ide/framework/gui/IfDesktopLayout.h"
#include "platform/xmlkit/PxXmlNode.h"

class IfContentStorage;
class QWidget;

// Describes one kind of window a module contributes, under a unique name that is also the
// "Factory" of its tabs. A factory registers itself at construction (a later factory of the
// same name takes the entry) and leaves at destruction.
class SHELLKITGUI_API IfPersistentWndFactory {
public:
    virtual ~IfPersistentWndFactory();
    IfPersistentWndFactory(const IfPersistentWndFactory&) = delete;
    IfPersistentWndFactory& operator=(const IfPersistentWndFactory&) = delete;

    virtual ResHandle GetResourceModule() const = 0;
    const std::string& Name() const { return name_; }
    std::string DisplayName() const { return displayName_; }

    // The registered factory of that name, or null.
    static IfPersistentWndFactory* Find(const std::string& name);

protected:
    explicit IfPersistentWndFactory(const std::string& name) : IfPersistentWndFactory(name, name) {}
    IfPersistentWndFactory(const std::string& name, const std::string& displayName);

private:
    std::string name_;
    std::string displayName_;
};

// The factory of a dockable tool window: it makes the view shown in a tab of a docking window
// and keeps the view's state through content storage.
class SHELLKITGUI_API IfPersistentDockWndFactory : public IfPersistentWndFactory {
public:
    IfPersistentDockWndFactory(const std::string& name, const std::string& displayName)
        : IfPersistentWndFactory(name, displayName) {}

    // The view for a tab of the docking window `dock`, made a child of it; null on failure.
    virtual QWidget* CreateViewFrame(QWidget* dock) = 0;
    virtual bool IsSingleInstance() const = 0;
    virtual bool SaveContent(IfContentStorage* storage, QWidget* view) { return false; }
    virtual bool RestoreContent(IfContentStorage* storage, QWidget* view) { return false; }
    // Where a new window of this factory goes: the position stored when one was last closed
    // (false, outputs untouched, when none was).
    virtual bool GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point);

    void SetPreferedPosition(IfPreferedPos position, const std::list<std::string>& partners, const IfPoint& point);
    void SetWindowTitle(const std::string& title);
};

// The factory of an editor pane; the editor area finds it by name and calls it.
class SHELLKITGUI_API IfPersistentPaneWndFactory : public IfPersistentWndFactory {
public:
    explicit IfPersistentPaneWndFactory(const std::string& name) : IfPersistentWndFactory(name) {}
    virtual bool SaveContent(QWidget* view, PxXmlNode& node) { return false; }
    virtual bool RestoreContent(PxXmlNode& node) { return false; }
    virtual std::string GetDisplayNameFor(QWidget* view) { return "Not implemented"; }
};
