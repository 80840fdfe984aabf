#pragma once
#include <memory>
#include <string>

#include <QWidget>

#include "ToolUtil/general/GeEvent.h"
#include "ide/framework/gui/IfDockableFrame.h"
#include "ide/framework/gui/IfPersistentWndFactory.h"
#include "ide/projectmanager/gui/PgWorkspace.h"

class IfContentStorage;
class PgProjTreeCtrl;
class PmProject;
class QComboBox;
class QTabBar;

// The workspace's document: it holds nothing of its own and answers through the workspace
// controller (saving, the modified state, the questions before closing).
class PgWsMfcDoc {
public:
    static bool IsModified();
    // Saves the workspace (through the save dialog when it never was) and every modified
    // project; true when anything was saved. The tree rebuilds afterwards.
    static bool SaveAll();
    // False, with message 18450, while a build runs; else the controller's save question.
    static bool SaveModified();
    // The controller saves under that path; the tree rebuilds.
    static bool OnSaveDocument(const std::string& path);
};

// The workspace window: the configuration box at the top, the project tree in the middle and a
// strip of tabs at the bottom (an overview tab first when the workspace holds two or more
// projects, then one tab per project). There is at most one.
class PgWsMfcView : public QWidget, public IfCmdTarget, public GeEvent<PgWorkspaceEvent>::Handler {
public:
    explicit PgWsMfcView(QWidget* parent = nullptr);
    ~PgWsMfcView() override;
    static PgWsMfcView* Instance();

    PgProjTreeCtrl* Tree() const { return tree_; }
    QComboBox* Configurations() const { return configurations_; }
    QTabBar* Tabs() const { return tabs_; }
    int DropOffset() const { return dropOffset_; }

    void RefreshTabs();
    void RemoveProjectTab(PmProject* project);
    void RemoveSelectedProject();
    void OnTabChanged(int tab);
    bool SaveContent(IfContentStorage& storage);
    bool RestoreContent(IfContentStorage& storage);
    // Hint 1: the tree rebuilds its rows.
    void OnUpdate(int hint);

    bool OnCmdMsg(uint32_t id) override;
    bool OnUpdateCmd(uint32_t id, bool& enabled) const;
    void HandleEvent(const PgWorkspaceEvent& event) override;

    // Whether the first view of the module's life was made (its start-up decisions ran).
    static void ResetFirstUpdate();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitialUpdate();
    void ApplyLayout(int cx, int cy);
    bool SelectedProjectRow(PmProject*& project) const;

    QComboBox* configurations_;
    PgProjTreeCtrl* tree_ = nullptr;
    QTabBar* tabs_;
    int dropOffset_ = 0;
    int previousTab_ = -1;
    bool refreshingTabs_ = false;
    std::string overviewLabel_;
};

// Makes the workspace window for the desktop, by the window type "Workspace", and keeps its
// content (column widths, expanded rows, scrolling) with the layout.
class PgWsFactory : public IfPersistentDockWndFactory {
public:
    PgWsFactory();
    ~PgWsFactory() override;
    // The module's one factory, made on first use.
    static PgWsFactory& Instance();
    static void Destroy();

    ResHandle GetResourceModule() const override;
    QWidget* CreateViewFrame(QWidget* dock) override;
    bool IsSingleInstance() const override { return true; }
    bool SaveContent(IfContentStorage* storage, QWidget* view) override;
    bool RestoreContent(IfContentStorage* storage, QWidget* view) override;
    bool GetPreferedPosition(IfPreferedPos& position, std::list<std::string>& partners, IfPoint& point) override;
};
