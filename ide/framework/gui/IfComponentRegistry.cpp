/*
 * Maps names to the objects that modules publish, in one table for the process, and holds the
 * editor's fixed interface identifiers.
 */
#include "ide/framework/gui/IfComponentRegistry.h"

#include <map>

namespace {

// Built on the first call, so a module may register from a static constructor without depending on
// initialisation order.
std::map<std::string, IfUnknown*>& Components()
{
    static std::map<std::string, IfUnknown*> components;
    return components;
}

}  // namespace

const IfGuid& IfScribepadCLSID()
{
    static const IfGuid id{0xA33CFF51, 0x9845, 0x4BE7, {0x93, 0x82, 0xD6, 0xE7, 0xC1, 0x80, 0xE5, 0x2B}};
    return id;
}

const IfGuid& IfEditorViewCLSID()
{
    static const IfGuid id{0xF544A833, 0x3B12, 0x4761, {0xB6, 0x70, 0x59, 0x2E, 0xA0, 0x9C, 0x08, 0x2B}};
    return id;
}

const IfGuid& IfScribepadPlugInCLSID()
{
    static const IfGuid id{0x59D49047, 0x7AD3, 0x4774, {0xAF, 0x76, 0x2D, 0x09, 0x84, 0x05, 0x37, 0xED}};
    return id;
}

const IfGuid& IfEditorViewPlugInCLSID()
{
    static const IfGuid id{0x3CA21447, 0x3AE8, 0x4C89, {0x90, 0x7F, 0x33, 0x36, 0x9C, 0x4A, 0xD1, 0xAC}};
    return id;
}

void IfComponentRegistry::Register(const std::string& name, IfUnknown* object)
{
    // With null refused, a null from Lookup can only mean that the name has no entry.
    if (object)
        Components()[name] = object;
}

IfUnknown* IfComponentRegistry::Lookup(const std::string& name)
{
    auto found = Components().find(name);
    return found == Components().end() ? nullptr : found->second;
}

// Erases whichever object now holds the name.
void IfComponentRegistry::Unregister(const std::string& name) { Components().erase(name); }
