#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

class PxXmlNode;

// The expanded rows of the workspace window, by key: "<ws>" for the workspace row, a project's
// name for its row, the parent's key, "/" and the node's name below that. Saved in the desktop
// layout as "NodeDict" with one "ExpandedNode" value per key, ascending; a save leaves out the
// keys of projects no longer open and keys whose ancestors are not expanded.
class PgExpandedNodes {
public:
    // The names of the workspace's open projects, in workspace order.
    using ProjectNames = std::function<std::vector<std::string>()>;

    explicit PgExpandedNodes(ProjectNames projects) : projects_(std::move(projects)) {}

    bool Contains(const std::string& key) const { return keys_.count(key) != 0; }
    void Insert(const std::string& key) { keys_.insert(key); }
    void Erase(const std::string& key) { keys_.erase(key); }
    const std::set<std::string>& Keys() const { return keys_; }

    void Save(const PxXmlNode& node) const;
    void Load(const PxXmlNode& node);

private:
    ProjectNames projects_;
    std::set<std::string> keys_;
};
