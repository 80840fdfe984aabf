#pragma once
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"

class PmConfiguration;
class PmGeneralSettingsProvider;
class PmiConfiguration;
class PmiNode;
class PmSettings;

// The exported handle of a node of a project tree, optionally seen in one configuration: a
// handle from the project (no configuration) shows only the tree; one from a configuration also
// shows settings, exclusion, dirty marks and the files the configuration's builds add below a
// node. Copies are cheap and become invalid when the node is deleted.
class PLANENGINE_API PmNode {
public:
    // 1: a tool is building the node; 2: out of date.
    enum DirtyState { kClean = 0, kBeingBuilt = 1, kOutOfDate = 2 };

    PmNode() = default;
    PmNode(PmiNode* node, PmiConfiguration* configuration) : node_(node), configuration_(configuration) {}

    bool operator==(const PmNode& other) const { return node_ == other.node_ && configuration_ == other.configuration_; }
    bool operator!=(const PmNode& other) const { return !(*this == other); }
    operator const void*() const { return node_; }

    // Tree.
    std::string Name() const;
    std::string Path() const;
    bool IsGroup() const;
    bool IsFile() const;
    bool IsProjectMember() const;
    PmNode Parent() const;
    int Children(std::vector<PmNode>* children) const;
    bool HasChildren() const;

    // Settings (false without a configuration).
    bool CanHaveSettings() const;
    int ValidSettingsOwners(std::vector<std::string>& names, std::vector<std::string>& displayNames) const;
    bool HasLocalSettings() const;
    bool ChildrenHaveLocalSettings() const;
    bool HasRelevantSettings() const;
    bool AddLocalSettings(const std::string& key) const;
    bool DeleteLocalSettings(const std::string& key) const;
    PmSettings UsedSettings(PmConfiguration* configuration, const std::string& key) const;
    bool ToolIsActive(const std::string& key, const PmGeneralSettingsProvider* provider) const;

    // Configuration state.
    bool IsExplicitlyExcluded() const;
    bool IsExcluded() const;
    void SetExcluded(bool excluded) const;
    bool IsMfcEnabled() const;
    DirtyState GetDirtyState() const;

    // Compilation, on a build thread of its own.
    bool CanCompile() const;
    void Compile() const;

    PmiNode* ImpNode() const { return node_; }
    PmiConfiguration* ImpConfiguration() const { return configuration_; }

private:
    PmiNode* node_ = nullptr;
    PmiConfiguration* configuration_ = nullptr;
};
