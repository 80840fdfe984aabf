#include "ide/framework/gui/IfMenuMerger.h"

#include <algorithm>
#include <functional>

#include "ide/framework/gui/IfDynamicCmd.h"

namespace {

bool Find(std::vector<IfMenuItem>& items, const std::string& name, std::vector<IfMenuItem>*& container, size_t& index)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == IfMenuItem::Kind::EntryPoint && items[i].text == name) {
            container = &items;
            index = i;
            return true;
        }
        if (items[i].kind == IfMenuItem::Kind::Popup && Find(items[i].items, name, container, index))
            return true;
    }
    return false;
}

void ReleaseIds(const IfMenuItem& item)
{
    if (item.kind == IfMenuItem::Kind::Command)
        IfDynamicCmdReleaseID(item.id);
    for (const IfMenuItem& child : item.items)
        ReleaseIds(child);
}

}  // namespace

IfMenuMerger::IfMenuMerger(IfMenu bar, KeyText keyText) : bar_(std::move(bar)), keyText_(std::move(keyText)) {}

void IfMenuMerger::Decorate(const std::function<void(IfMenu& bar)>& edit)
{
    edit(bar_);
    if (changed)
        changed();
}

IfMenuMerger::~IfMenuMerger() = default;

bool IfMenuMerger::AddEntryPoint(const std::vector<std::string>& popupPath, const std::string& name)
{
    std::vector<IfMenuItem>* items = &bar_.items;
    for (const std::string& caption : popupPath) {
        auto popup = std::find_if(items->begin(), items->end(), [&](const IfMenuItem& i) {
            return i.kind == IfMenuItem::Kind::Popup && i.text == caption;
        });
        if (popup == items->end())
            return false;
        items = &popup->items;
    }
    items->push_back(IfMenuItem::EntryPoint(name));
    // Parts that waited for this entry point.
    for (IfMenuPartImpl* part : std::vector<IfMenuPartImpl*>(parts_))
        if (part->EntryName() == name && part->GetState() == IfMenuPartImpl::ShowPending && UpdatePart(part))
            part->SetState(IfMenuPartImpl::Shown);
    if (changed)
        changed();
    return true;
}

bool IfMenuMerger::FindEntry(const std::string& name, Place& place)
{
    return Find(bar_.items, name, place.items, place.index);
}

void IfMenuMerger::RegisterPart(std::string entryName, IfMenuPartImpl* part)
{
    parts_.push_back(part);
    Place place;
    if (FindEntry(entryName, place) && !part->Load())
        part->SetState(IfMenuPartImpl::Hidden);
}

void IfMenuMerger::UnregisterPart(IfMenuPartImpl* part)
{
    parts_.erase(std::remove(parts_.begin(), parts_.end(), part), parts_.end());
    for (auto& [entry, parts] : shown_)
        parts.erase(std::remove(parts.begin(), parts.end(), part), parts.end());
}

bool IfMenuMerger::UpdatePart(IfMenuPartImpl* part)
{
    bool done = false;
    if (part->GetState() == IfMenuPartImpl::ShowPending)
        done = ShowPart(part);
    else if (part->GetState() == IfMenuPartImpl::HidePending)
        done = HidePart(part);
    if (done && changed)
        changed();
    return done;
}

IfMenuItem IfMenuMerger::CopyItem(const IfMenuItem& item, ResHandle module) const
{
    IfMenuItem copy = item;
    if (item.kind == IfMenuItem::Kind::Command) {
        copy.id = IfDynamicCmdAcquireID(module, item.id);
        const std::string key = keyText_ ? keyText_(copy.id) : std::string();
        copy.text = copy.text.substr(0, copy.text.find('\t'));
        if (!key.empty())
            copy.text += '\t' + key;
    }
    copy.items.clear();
    for (const IfMenuItem& child : item.items)
        copy.items.push_back(CopyItem(child, module));
    return copy;
}

bool IfMenuMerger::ShowPart(IfMenuPartImpl* part)
{
    Place place;
    if (!FindEntry(part->EntryName(), place) || !part->Load())
        return false;
    auto& shownHere = shown_[part->EntryName()];
    size_t at = place.index + 1;
    for (IfMenuPartImpl* before : shownHere)
        at += before->ItemCount();
    std::vector<IfMenuItem> copies;
    for (const IfMenuItem& item : part->GetMenuHandle()->items)
        copies.push_back(CopyItem(item, part->GetModuleHandle()));
    place.items->insert(place.items->begin() + at, copies.begin(), copies.end());
    shownHere.push_back(part);
    return true;
}

bool IfMenuMerger::HidePart(IfMenuPartImpl* part)
{
    Place place;
    auto& shownHere = shown_[part->EntryName()];
    auto self = std::find(shownHere.begin(), shownHere.end(), part);
    if (self == shownHere.end())
        return true;  // its show never took place
    if (!FindEntry(part->EntryName(), place))
        return false;
    size_t at = place.index + 1;
    for (auto p = shownHere.begin(); p != self; ++p)
        at += (*p)->ItemCount();
    const size_t count = std::min<size_t>(part->ItemCount(), place.items->size() - at);
    for (size_t i = at; i < at + count; ++i)
        ReleaseIds((*place.items)[i]);
    place.items->erase(place.items->begin() + at, place.items->begin() + at + count);
    shownHere.erase(self);
    return true;
}
