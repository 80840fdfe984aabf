#pragma once
#include <string>
#include <vector>

#include "ide/projectmanager/engine/project/PmiNode.h"

// A group of the project tree (and the "Output" groups the dependency database makes). Its
// children are kept sorted, groups before files and each kind by name without regard to case;
// it does not own them.
class PLANENGINE_API PmiGroup : public PmiNode {
public:
    explicit PmiGroup(std::wstring name) : name_(std::move(name)) {}

    std::wstring Name() const override { return name_; }
    PmiGroup* AsGroup() override { return this; }
    const PmiGroup* AsGroup() const override { return this; }
    int GetChildren(std::vector<PmiNode*>* children) const override;
    bool IsAncestorOf(const PmiNode* node) const override;
    // Sorts the node in and makes it a member; the caller sets its parent.
    void AddChild(PmiNode* node) override;
    // Takes the node's own children off it, depth first, then takes the node off this group.
    void RemoveSubtree(PmiNode* node) override;
    // Clears the node's parent and member flag; the node is not deleted.
    void RemoveChild(PmiNode* node) override;

    // The order of children: groups first, then by name without regard to case.
    static bool ChildOrder(const PmiNode* a, const PmiNode* b);

private:
    std::vector<PmiNode*> children_;
    std::wstring name_;
};
