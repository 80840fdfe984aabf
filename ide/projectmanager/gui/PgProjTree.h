#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "ToolUtil/general/GeEvent.h"
#include "ide/projectmanager/engine/project/PmBuildEvent.h"
#include "ide/projectmanager/gui/PgExpandedNodes.h"

class PgProjTree;
class PgProjectItem;
class PgTreeItem;
class PgWorkspace;
class PgWorkspaceItem;
class PmProject;
class PmWorkspace;
class PxXmlNode;
struct PgTreeRow;

// What changed in a tree model: its rows as a whole (1, row -1), the engine's nodes as a whole
// (2, row -1), or how one row shows (4, that row).
struct PgProjTreeEvent {
    enum Kind { kRows = 1, kNodes = 2, kRow = 4 };
    int kind = kRows;
    int row = -1;
};

// The workspace window's tree as a flat list of rows in display order: the root (the workspace
// in overview mode, else the active configuration's project) and below it the visible items of
// every expanded item, in pre-order. It remembers the expanded rows by key across rebuilds and
// workspace changes, follows the engine's node events and tells its window what changed.
//
// The engine changes a configuration's nodes on its build threads between a node event of
// kind 0 and one of kind 1 or 2, holding the model's lock meanwhile; the GUI thread holds the
// same lock (a ScopedLock) around everything that reads rows or items, so it never sees a
// change half made. The lock is recursive: the GUI thread nests scoped locks, and the engine's
// thread refreshes rows inside its bracket.
class PgProjTree {
public:
    using Event = GeSubjectEvent<PgProjTreeEvent, PgProjTree*>;

    class ScopedLock {
    public:
        explicit ScopedLock(PgProjTree& tree) : lock_(tree.lock_) {}

    private:
        std::lock_guard<std::recursive_mutex> lock_;
    };

    // The controller is the current one (PgWorkspace::Instance): closing a workspace replaces
    // it, and the window's tree stays.
    PgProjTree();
    ~PgProjTree();
    PgProjTree(const PgProjTree&) = delete;
    PgProjTree& operator=(const PgProjTree&) = delete;

    void Rebuild();
    void Clear();
    void LoadExpandedKeys(const PxXmlNode& node);
    void SaveExpandedKeys(const PxXmlNode& node) const;
    PgExpandedNodes& ExpandedKeys() { return expanded_; }
    bool IsRemembered(const std::string& key) const { return expanded_.Contains(key); }

    int RowCount() const { return static_cast<int>(rows_.size()); }
    PgTreeItem* ItemAt(int row) const;
    int Level(int row) const;
    void FillRow(int row, PgTreeRow& record) const;
    void CompileRow(int row) const;
    int ParentRow(int row) const;
    int ActiveProjectRow() const;

    bool ToggleRow(int row);
    bool ExpandRow(int row);
    bool CollapseRow(int row);
    void RefreshRow(int row);
    void AddFilesToRow(int row, const std::vector<std::string>& paths);
    void AddGroupToRow(int row, const std::string& name);
    void RemoveRow(int row);

    std::string TreeTitle() const;
    static std::string ProjectName(const PmProject* project);
    static bool ProjectModified(const PmProject* project);

    static PgWorkspace* Owner();
    PgWorkspaceItem* WorkspaceRoot() const { return workspaceRoot_; }
    PgProjectItem* ProjectRoot() const { return projectRoot_; }

    // The engine's node events, on any thread.
    void OnNodeEvent(PmNodeEvent& event);

private:
    void Notify(int kind, int row);
    // Expands or collapses without events or key changes.
    bool ExpandRowQuietly(int row);
    bool CollapseRowQuietly(int row);
    int FindNodeRow(const PmNode& node) const;
    // The rows' item, collapsed at its row: the model's steps before the engine adds below it.
    PgProjectItem* PrepareAdd(int row);
    void FinishAdd(int row);
    class Operation;

    PgWorkspaceItem* workspaceRoot_ = nullptr;
    PgProjectItem* projectRoot_ = nullptr;
    std::vector<PgTreeItem*> rows_;
    mutable std::recursive_mutex lock_;
    PgExpandedNodes expanded_;
    std::string title_;
    int operating_ = 0;
    bool deferredRefresh_ = false;

    // The engine's build threads deliver node events while the GUI thread makes and destroys the
    // tree: subscribed once the tree is whole and unsubscribed before any of it goes, events
    // meet only a whole tree.
    struct NodeEvents final : PmNodeEventSubscriber {
        explicit NodeEvents(PgProjTree& tree) : PmNodeEventSubscriber(Deferred{}), tree(tree) {}
        ~NodeEvents() override { Unsubscribe(); }
        void OnNodeEvent(PmNodeEvent& event) override { tree.OnNodeEvent(event); }
        using PmNodeEventSubscriber::Subscribe;
        using PmNodeEventSubscriber::Unsubscribe;
        PgProjTree& tree;
    };
    NodeEvents nodeEvents_{*this};
};
