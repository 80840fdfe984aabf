#include "ide/projectmanager/gui/PgExpandedNodes.h"

#include "platform/xmlkit/PxXmlNode.h"

void PgExpandedNodes::Save(const PxXmlNode& node) const
{
    const std::vector<std::string> projects = projects_ ? projects_() : std::vector<std::string>();
    std::vector<std::string> prefixes;
    for (const std::string& name : projects)
        prefixes.push_back(name + "/");
    if (projects.size() > 1)
        prefixes.push_back("<ws>/");
    // The keys of open projects: a key without "/" is tested as the start of its children's.
    std::set<std::string> kept;
    for (const std::string& key : keys_) {
        const std::string tested = key.find('/') == std::string::npos ? key + "/" : key;
        for (const std::string& prefix : prefixes)
            if (tested.compare(0, prefix.size(), prefix) == 0) {
                kept.insert(key);
                break;
            }
    }
    // Of those, the keys whose every ancestor is expanded too.
    std::set<std::string> saved;
    for (const std::string& key : kept) {
        bool ancestors = true;
        for (size_t slash = key.find('/'); ancestors && slash != std::string::npos; slash = key.find('/', slash + 1))
            ancestors = kept.count(key.substr(0, slash)) != 0;
        if (ancestors)
            saved.insert(key);
    }
    // The old set gives way to the new one.
    PxXmlNode dict = node.FirstChild("NodeDict");
    if (dict)
        dict.RemoveChildren();
    else
        dict = node.NewChild("NodeDict");
    for (const std::string& key : saved)
        dict.AddValue("ExpandedNode", key);
}

void PgExpandedNodes::Load(const PxXmlNode& node)
{
    keys_.clear();
    const PxXmlNode dict = node.FirstChild("NodeDict");
    if (!dict)
        return;
    std::vector<std::string> keys;
    dict.GetMultiValue("ExpandedNode", keys);
    keys_.insert(keys.begin(), keys.end());
}
