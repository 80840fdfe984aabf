/*
 * Implements the project tree of groups and files. A group inserts each new child at its sorted
 * place, so listing children needs no sort. Linking is shared with the caller: AddChild sets the
 * member flag but not the parent, while RemoveChild clears both. Settings are not held in the
 * nodes; a lookup asks the configuration and climbs until it finds some. A file finds the parts of
 * its path once, when it is made.
 */
#include "ide/projectmanager/engine/project/PmiNode.h"

#include <algorithm>
#include <cwctype>

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiFile.h"
#include "ide/projectmanager/engine/project/PmiGroup.h"

int PmiNode::GetChildren(std::vector<PmiNode*>* children) const
{
    return static_cast<int>(children->size());
}

PmiSettings* PmiNode::FindSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner)
{
    if (PmiSettings* own = configuration.FindSettings(this, owner))
        return own;
    // Climbs by the configuration's upper node and not by Parent(), so a file outside the tree can
    // inherit settings too.
    if (PmiNode* upper = configuration.UpperNode(this))
        return upper->FindSettings(configuration, owner);
    return nullptr;
}

namespace {

int CompareNoCase(std::wstring_view a, std::wstring_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;  // equal letters fold alike: most of two names is their common start
        const wint_t x = std::towlower(static_cast<wint_t>(a[i]));
        const wint_t y = std::towlower(static_cast<wint_t>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // One name is the start of the other, and the shorter sorts first: "main" comes before
    // "main.c".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

bool PmiGroup::ChildOrder(const PmiNode* a, const PmiNode* b)
{
    const PmiGroup* aGroup = a->AsGroup();
    const PmiGroup* bGroup = b->AsGroup();
    if ((aGroup != nullptr) != (bGroup != nullptr))
        return aGroup != nullptr;
    // Names are compared where they are kept: sorting a thousand files in copies nothing.
    auto name = [](const PmiNode* node, const PmiGroup* group) -> std::wstring_view {
        if (group != nullptr)
            return group->name_;
        if (const PmiFile* file = node->AsFile())
            return file->FileName();
        return {};
    };
    return CompareNoCase(name(a, aGroup), name(b, bGroup)) < 0;
}

int PmiGroup::GetChildren(std::vector<PmiNode*>* children) const
{
    children->insert(children->end(), children_.begin(), children_.end());
    return static_cast<int>(children->size());
}

bool PmiGroup::IsAncestorOf(const PmiNode* node) const
{
    // Starts at the parent, so a node is not its own ancestor; null gives false.
    for (const PmiNode* up = node ? node->Parent() : nullptr; up; up = up->Parent()) {
        if (up == this)
            return true;
    }
    return false;
}

void PmiGroup::AddChild(PmiNode* node)
{
    // Relies on children_ being sorted already; a node goes after those whose names compare equal.
    children_.insert(std::upper_bound(children_.begin(), children_.end(), node, ChildOrder), node);
    node->SetMember(true);
}

void PmiGroup::RemoveSubtree(PmiNode* node)
{
    // Walks a copy, because each removal erases from the child list being emptied.
    std::vector<PmiNode*> own;
    node->GetChildren(&own);
    for (PmiNode* child : own)
        node->RemoveSubtree(child);
    RemoveChild(node);
}

void PmiGroup::RemoveChild(PmiNode* node)
{
    auto it = std::find(children_.begin(), children_.end(), node);
    if (it == children_.end())
        return;
    node->SetParent(nullptr);
    node->SetMember(false);
    children_.erase(it);
}

// The parts as SplitPath finds them: the name follows the drive and the last separator, the
// extension starts at the name's last dot.
PmiFile::PmiFile(const std::wstring& path) : path_(path)
{
    // In C:\src\a.b.c the walk stops at offset 7 with the dot at 10: base name "a.b", extension
    // ".c".
    const size_t start = path.size() >= 2 && path[1] == L':' ? 2 : 0;
    // One walk back from the end finds the name's last dot and the separator before it.
    size_t name = path.size();
    size_t dot = std::wstring::npos;
    while (name > start && path[name - 1] != L'\\' && path[name - 1] != L'/') {
        --name;
        if (dot == std::wstring::npos && path[name] == L'.')
            dot = name;
    }
    nameStart_ = name;
    extensionStart_ = dot == std::wstring::npos ? path.size() : dot;
}

bool PmiFile::IsIncluded(PmiConfiguration& configuration) const
{
    return !configuration.IsExcluded(this);
}
