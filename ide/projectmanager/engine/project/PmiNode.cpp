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
    if (PmiNode* upper = configuration.UpperNode(this))
        return upper->FindSettings(configuration, owner);
    return nullptr;
}

namespace {

int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wint_t x = std::towlower(static_cast<wint_t>(a[i]));
        const wint_t y = std::towlower(static_cast<wint_t>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

bool PmiGroup::ChildOrder(const PmiNode* a, const PmiNode* b)
{
    const bool aGroup = a->AsGroup() != nullptr;
    const bool bGroup = b->AsGroup() != nullptr;
    if (aGroup != bGroup)
        return aGroup;
    return CompareNoCase(a->Name(), b->Name()) < 0;
}

int PmiGroup::GetChildren(std::vector<PmiNode*>* children) const
{
    children->insert(children->end(), children_.begin(), children_.end());
    return static_cast<int>(children->size());
}

bool PmiGroup::IsAncestorOf(const PmiNode* node) const
{
    for (const PmiNode* up = node ? node->Parent() : nullptr; up; up = up->Parent()) {
        if (up == this)
            return true;
    }
    return false;
}

void PmiGroup::AddChild(PmiNode* node)
{
    children_.insert(std::upper_bound(children_.begin(), children_.end(), node, ChildOrder), node);
    node->SetMember(true);
}

void PmiGroup::RemoveSubtree(PmiNode* node)
{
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

PmiFile::PmiFile(const std::wstring& path) : path_(path)
{
    PathParts parts;
    SplitPath(path, parts);
    baseName_ = parts.name;
    extension_ = parts.extension;
    fileName_ = parts.name + parts.extension;
}

bool PmiFile::IsIncluded(PmiConfiguration& configuration) const
{
    return !configuration.IsExcluded(this);
}
