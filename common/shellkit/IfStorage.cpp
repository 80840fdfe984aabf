/*
 * Keeps one map from name to XML node: constructing an object adds or overwrites an entry, and
 * destroying one erases whatever entry its name then has.
 */
#include "common/shellkit/IfStorage.h"

#include <map>

namespace {

std::map<std::string, PxXmlNode>& Registry()
{
    static std::map<std::string, PxXmlNode> registry;
    return registry;
}

}  // namespace

IfStorage::IfStorage(const char* name, PxXmlNode node) : name_(name ? name : ""), node_(node)
{
    Registry()[name_] = node_;
}

IfStorage::~IfStorage() { Registry().erase(name_); }

PxXmlNode IfStorage::GetStorage(const char* name)
{
    auto it = Registry().find(name ? name : "");
    return it == Registry().end() ? PxXmlNode() : it->second;
}
