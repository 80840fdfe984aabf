#pragma once
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"

class PmiConfiguration;
class PmiFile;
class PmiGroup;
class PmiSettings;
class PmiSettingsOwner;

// A member of a project's tree of groups and files. The tree belongs to the project, which
// makes, links and deletes the nodes; everything that depends on a build configuration
// (settings, exclusion, dirty marks, generated children) lives in the configuration and is
// reached through it. A node outside the tree (a generated or included file) has no parent.
class PLANENGINE_API PmiNode {
public:
    PmiNode() = default;
    PmiNode(const PmiNode&) = delete;
    PmiNode& operator=(const PmiNode&) = delete;
    virtual ~PmiNode() = default;

    virtual std::wstring Name() const = 0;
    virtual PmiGroup* AsGroup() { return nullptr; }
    virtual const PmiGroup* AsGroup() const { return nullptr; }
    virtual PmiFile* AsFile() { return nullptr; }
    virtual const PmiFile* AsFile() const { return nullptr; }
    virtual bool IsMember() const { return member_; }
    virtual void SetMember(bool member) { member_ = member; }
    virtual PmiNode* Parent() const { return parent_; }
    // Appends the node's own children; the vector's new size.
    virtual int GetChildren(std::vector<PmiNode*>* children) const;
    virtual bool IsAncestorOf(const PmiNode* node) const { return false; }
    virtual void SetParent(PmiNode* parent) { parent_ = parent; }
    virtual void AddChild(PmiNode* node) {}
    virtual void RemoveSubtree(PmiNode* node) {}
    virtual void RemoveChild(PmiNode* node) {}
    // The settings the node uses for the owner in the configuration: its own, else what its
    // parent (or, outside the tree, the file it is generated from) uses.
    virtual PmiSettings* FindSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner);

private:
    PmiNode* parent_ = nullptr;
    bool member_ = false;
};
