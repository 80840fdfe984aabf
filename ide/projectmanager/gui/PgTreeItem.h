#pragma once
#include <string>
#include <vector>

#include "ide/projectmanager/engine/project/PmNode.h"

class PgNodeItem;
class PgProjTree;
class PgProjectItem;
class PgWorkspace;
class PgWorkspaceItem;
class PmConfiguration;
class PmGeneralSettingsProvider;
class PmProject;

// What the workspace window shows in one row, as the row's item reads it from the engine.
// Whether a row's node can have settings of its own or be compiled is asked of its item when a
// command needs it (PgProjTreeCtrl): the engine answers it by trying the tool chain's tools, too
// much to ask for every row of a fill that shows neither.
struct PgTreeRow {
    std::string label;
    std::string path;
    int kind = 0;  // 0 workspace, 1 project, 2 file, 3 group
    int depth = 0;
    std::string lines;  // one connector code per depth position, see PgTreeItem::LinePrefix
    bool hasChildren = false;
    bool expanded = false;
    std::string key;
    bool hasLocalSettings = false;
    bool hasRelevantSettings = false;
    bool childrenHaveLocalSettings = false;
    bool active = false;
    int buildState = 0;  // PmNode::DirtyState
    bool canAddFiles = false;
    bool canAddGroups = false;
    bool excluded = false;
    bool mfcEnabled = false;
    bool locked = false;
    int sccStatus = 128;  // 128: not under source control

    bool operator==(const PgTreeRow&) const = default;
};

// One node of the workspace window's tree: the workspace, a project, or a group or file of a
// project. Items are thin adaptors over the engine: everything a row shows is asked again each
// time the row is filled, and children exist only while their parent is expanded (they are made
// on expansion and deleted on collapse, so a collapsed project of a thousand files costs one
// item).
class PgTreeItem {
public:
    // Connector codes, one character each, of the line prefix.
    enum Line : char {
        kLineAncestorHasSibling = 0,
        kLineAncestorIsLast = 1,
        kLineLast = 2,
        kLineHasSibling = 3,
        kLineLeaf = 4,
        kLineCollapsed = 5,
        kLineExpanded = 6,
    };
    // Where an item stands among its siblings.
    enum Position { kRoot = 0, kLastChild = 1, kHasSibling = 2 };

    PgTreeItem(const PgTreeItem&) = delete;
    PgTreeItem& operator=(const PgTreeItem&) = delete;
    // Does not delete the children: whoever deletes an item collapses it first or deletes its
    // descendants.
    virtual ~PgTreeItem() = default;

    virtual std::string Label() const = 0;
    virtual std::string Path() const = 0;
    virtual int Kind() const = 0;
    virtual bool HasChildren() const = 0;
    virtual bool CanHaveSettings() const { return false; }
    virtual bool HasLocalSettings() const { return false; }
    virtual bool HasRelevantSettings() const { return false; }
    virtual bool ChildrenHaveLocalSettings() const { return false; }
    virtual bool CanCompile() const { return false; }
    virtual void Compile() const {}
    virtual bool CanAddFiles() const { return false; }
    virtual bool CanAddGroups() const { return false; }
    virtual PgNodeItem* AsNodeItem() { return nullptr; }
    virtual PgProjectItem* AsProjectItem() { return nullptr; }
    virtual bool IsActive() const { return false; }
    virtual int BuildState() const { return 0; }
    virtual bool IsExcluded() const { return false; }
    virtual bool IsMfcEnabled() const { return false; }
    virtual PgWorkspaceItem* AsWorkspaceItem() { return nullptr; }
    // Makes the children (and re-opens those the model remembers as expanded); false, with
    // nothing changed, when there are none. Only for a collapsed item.
    virtual bool Expand() = 0;
    virtual bool ToolIsActive(const std::string& tool, const PmGeneralSettingsProvider* provider) const
    {
        return false;
    }

    void FillRow(PgTreeRow& row) const;
    std::string LinePrefix() const;
    // Appends the visible descendants in pre-order; their number.
    int CollectVisible(std::vector<PgTreeItem*>* list) const;
    void Collapse();
    // Deletes every descendant, children first; their number. The child list stays as it was.
    int DeleteDescendants();
    void RemoveChild(PgTreeItem* child);
    // The configuration of the project the item belongs to, in the controller; null outside a
    // project.
    PmConfiguration* Configuration() const;
    // The project item the item belongs to (itself for a project item), or null.
    PgProjectItem* OwningProject();

    const std::string& Key() const { return key_; }
    int Depth() const { return depth_; }
    bool IsExpanded() const { return expanded_; }
    PgTreeItem* Parent() const { return parent_; }
    const std::vector<PgTreeItem*>& Children() const { return children_; }
    int PositionValue() const { return position_; }

protected:
    // A root.
    PgTreeItem(PgWorkspace& controller, PgProjTree* model, std::string key);
    // A child: the model and the controller are the parent's.
    PgTreeItem(PgTreeItem& parent, std::string key);

    PgWorkspace& Controller() const { return *controller_; }
    // Appends a child made for the i-th of n sources, and re-opens it when remembered.
    void AdoptChild(PgTreeItem* child, size_t index, size_t count);
    void MarkExpanded(bool expanded) { expanded_ = expanded; }

private:
    int position_ = kRoot;
    std::vector<PgTreeItem*> children_;
    PgTreeItem* parent_ = nullptr;
    std::string key_;
    int depth_ = 0;
    bool expanded_ = false;
    std::string linePrefix_;
    PgProjTree* model_ = nullptr;
    PgWorkspace* controller_ = nullptr;
};

// The root of the overview: the whole workspace, its projects below it.
class PgWorkspaceItem : public PgTreeItem {
public:
    PgWorkspaceItem(PgWorkspace& controller, PgProjTree* model);

    std::string Label() const override;
    std::string Path() const override;
    int Kind() const override { return 0; }
    bool HasChildren() const override;
    PgWorkspaceItem* AsWorkspaceItem() override { return this; }
    bool Expand() override;
    // The workspace or one of its projects is modified.
    bool IsModified() const;
};

// A project: the root of a project's tab, or a child of the workspace item. Its children are
// the nodes below the root of the project's configuration in the controller.
class PgProjectItem : public PgTreeItem {
public:
    PgProjectItem(PgWorkspace& controller, PgProjTree* model, PmProject* project);
    PgProjectItem(PmProject* project, PgTreeItem& parent, std::string key);

    std::string Label() const override;
    std::string Path() const override;
    int Kind() const override { return 1; }
    bool HasChildren() const override;
    bool CanHaveSettings() const override { return true; }
    bool HasLocalSettings() const override { return true; }
    bool HasRelevantSettings() const override { return true; }
    bool CanAddFiles() const override { return true; }
    bool CanAddGroups() const override { return true; }
    PgProjectItem* AsProjectItem() override { return this; }
    bool IsActive() const override;
    bool IsMfcEnabled() const override;
    bool Expand() override;
    bool ToolIsActive(const std::string& tool, const PmGeneralSettingsProvider* provider) const override;

    PmProject* Project() const { return project_; }
    std::string ProjectName() const;
    bool IsModified() const;
    // Below the target's node (or the target project's root); the model rebuilds its rows.
    void InsertMemberFile(PgTreeItem* target, const std::string& path);
    void InsertMemberGroup(PgTreeItem* target, const std::string& name);
    // Takes the node out of the project and deletes its item: the number of rows that went.
    int RemoveMember(PgNodeItem* item);

private:
    PmConfiguration* OwnConfiguration() const;

    PmProject* project_;
};

// A group or a file of a project, seen in the project's configuration.
class PgNodeItem : public PgTreeItem {
public:
    PgNodeItem(const PmNode& node, PgTreeItem& parent, std::string key);

    std::string Label() const override { return node_.Name(); }
    std::string Path() const override { return node_.Path(); }
    int Kind() const override { return node_.IsFile() ? 2 : 3; }
    bool HasChildren() const override { return node_.HasChildren(); }
    bool CanHaveSettings() const override { return node_.CanHaveSettings(); }
    bool HasLocalSettings() const override { return node_.HasLocalSettings(); }
    bool HasRelevantSettings() const override { return node_.HasRelevantSettings(); }
    bool ChildrenHaveLocalSettings() const override { return node_.ChildrenHaveLocalSettings(); }
    bool CanCompile() const override { return node_.CanCompile(); }
    void Compile() const override;
    bool CanAddFiles() const override { return node_.IsGroup() && node_.IsProjectMember(); }
    bool CanAddGroups() const override { return CanAddFiles(); }
    PgNodeItem* AsNodeItem() override { return this; }
    int BuildState() const override;
    bool IsExcluded() const override { return node_.IsExcluded(); }
    bool IsMfcEnabled() const override { return node_.IsMfcEnabled(); }
    bool Expand() override;
    bool ToolIsActive(const std::string& tool, const PmGeneralSettingsProvider* provider) const override
    {
        return node_.ToolIsActive(tool, provider);
    }

    const PmNode& Node() const { return node_; }
    bool IsProjectMember() const { return node_.IsProjectMember(); }

private:
    PmNode node_;
};
