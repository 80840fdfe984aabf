#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ide/framework/gui/IfMenuPart.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"
#include "ide/logview/IlThreadSafeLogServer.h"

// The factory of one category's log window, registered with the desktop under the window
// name (the category with blanks as '-').
class IlLogClientFactory : public IfPersistentDockWndFactory {
public:
    IlLogClientFactory(const std::string& windowName, const std::string& displayText);
    ResHandle GetResourceModule() const override { return nullptr; }
    QWidget* CreateViewFrame(QWidget* dock) override;
    bool IsSingleInstance() const override { return true; }
    bool SaveContent(IfContentStorage* storage, QWidget* view) override;
    bool RestoreContent(IfContentStorage* storage, QWidget* view) override;
    bool GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) override;

private:
    std::string windowName_;
};

// The log server that owns the log windows' existence: a View-menu entry and a window factory
// per category, and opening a category's window when the first entry of a new session
// arrives. Every category gets a working View-menu entry: the first sixteen under the
// commands 36608 to 36623, the later ones under module commands of their own.
class IlLogServer : public IlThreadSafeLogServer {
public:
    IlLogServer();
    ~IlLogServer() override;

    // The window of the category of that View-menu command opened and activated; false for
    // a command that is no category's.
    bool OnViewCommand(uint32_t id);
    // The command of a category's View-menu entry (0 when it has none).
    uint32_t ViewCommand(const std::string& category) const;
    static std::string WindowName(const std::string& category);

    // Only the first entry of each category in a batch can open a window: the rest are not
    // queued for the GUI thread.
    void LogEntries(const std::vector<Entry>& entries) override;

protected:
    void DeliverEntries(std::vector<Entry>&& entries) override;
    void DeliverAddedCategories(const std::vector<std::string>& names) override;
    void DeliverRemovedCategories(const std::vector<std::string>& names) override;
    void DeliverStartedSessions(const std::vector<std::string>& names) override;

private:
    struct Record {
        std::unique_ptr<IfMenuPart> menu;
        std::string windowName;
        std::unique_ptr<IlLogClientFactory> factory;
    };
    uint32_t NextCommand();

    std::map<uint32_t, Record> records_;
    std::vector<std::string> pending_;
    uint32_t counter_ = 0;
};
