/*
 * Merges the menus of modules into one menu bar at named entry points and derives the bar that a
 * view draws. Two models are kept: bar_ holds the entry points with the copied items behind them,
 * and view_ is rebuilt from it by Refresh with separators added. A part's request arrives in
 * UpdatePart, which shows or hides by the part's pending state, then refreshes and calls changed.
 * Positions are not stored but counted from the entry point over the parts listed in shown_, so
 * that list and bar_ must change together.
 */
#include "ide/framework/gui/IfMenuMerger.h"

#include <algorithm>
#include <functional>
#include <set>

#include <boost/regex.hpp>

#include "ide/framework/gui/IfDynamicCmd.h"

namespace {

// Searches depth first and stops at the first match, so an entry point inside an earlier pop-up
// wins over a later one at the top level. The container and index handed back hold only until that
// list is changed.
bool Find(std::vector<IfMenuItem>& items, const std::string& name, std::vector<IfMenuItem>*& container, size_t& index)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind == IfMenuItem::Kind::EntryPoint &&
            IfMenuMerger::ParseEntryPointText(items[i].text).name == name) {
            container = &items;
            index = i;
            return true;
        }
        if (items[i].kind == IfMenuItem::Kind::Popup && Find(items[i].items, name, container, index))
            return true;
    }
    return false;
}

// Gives back what CopyItem acquired, nested pop-ups included. It reads the ids from the items, so
// it has to run before they are erased.
void ReleaseIds(const IfMenuItem& item)
{
    if (item.kind == IfMenuItem::Kind::Command)
        IfDynamicCmdReleaseID(item.id);
    for (const IfMenuItem& child : item.items)
        ReleaseIds(child);
}

}  // namespace

IfMenuMerger::IfMenuMerger(IfMenu bar, KeyText keyText) : bar_(std::move(bar)), keyText_(std::move(keyText))
{
    Refresh();
}

void IfMenuMerger::Decorate(const std::function<void(IfMenu& bar)>& edit)
{
    // The edit may change texts but must keep the number and order of the items, because HidePart
    // finds a part's items by counting.
    edit(bar_);
    Refresh();
    if (changed)
        changed();
}

IfMenuMerger::EntryText IfMenuMerger::ParseEntryPointText(const std::string& text)
{
    static const boost::regex kPlaceholder(R"(^(\[?\$)([^\$\[\]]+)(\$(?:-|\])?)$)");
    boost::smatch match;
    // Text that does not fit the pattern is itself the name and asks for no separator. "[$Tools$-"
    // gives the name Tools, kind 1 and continues; "$Tools$]" gives kind 2.
    if (!boost::regex_match(text, match, kPlaceholder))
        return {text, 0, false};
    EntryText entry;
    entry.name = match[2];
    const std::string open = match[1], close = match[3];
    if (open == "[$")
        entry.kind = close == "$]" ? 3 : 1;
    else
        entry.kind = close == "$]" ? 2 : 0;
    entry.continues = close == "$-";
    return entry;
}

int IfMenuMerger::ItemsAt(const std::string& name) const
{
    auto found = shown_.find(name);
    if (found == shown_.end())
        return 0;
    int count = 0;
    for (const IfMenuPartImpl* part : found->second)
        count += part->ItemCount();
    return count;
}

void IfMenuMerger::Refresh()
{
    // The separator groups of one menu: a marker where each may stand, and whether an entry
    // point it serves has items. Only the first entry point of a name receives parts.
    std::set<std::string> seen;
    std::function<std::vector<IfMenuItem>(const std::vector<IfMenuItem>&)> build =
        [&](const std::vector<IfMenuItem>& items) {
            std::vector<bool> wanted;
            std::vector<std::pair<size_t, size_t>> markers;  // (position in out, group)
            std::vector<IfMenuItem> out;
            // Indexes into wanted, -1 for none: open is the group in front of the entry points
            // being read, trailing the one behind the last entry point. An ordinary item ends
            // both, since only neighbouring entry points share a separator.
            int open = -1, trailing = -1;
            size_t skip = 0;
            for (const IfMenuItem& item : items) {
                if (skip > 0) {
                    // The items of the parts shown at the entry point before.
                    --skip;
                    out.push_back(item);
                    continue;
                }
                if (item.kind != IfMenuItem::Kind::EntryPoint) {
                    open = trailing = -1;
                    if (item.kind == IfMenuItem::Kind::Popup) {
                        IfMenuItem copy = item;
                        copy.items = build(item.items);
                        out.push_back(std::move(copy));
                    } else {
                        out.push_back(item);
                    }
                    continue;
                }
                const EntryText entry = ParseEntryPointText(item.text);
                // A repeated name counts as empty, because Find places parts only at its first
                // entry point; nothing is skipped after the repeat.
                const int count = seen.insert(entry.name).second ? ItemsAt(entry.name) : 0;
                if (entry.kind == 1 || entry.kind == 3) {
                    // Takes over the separator behind the previous entry point, so that two
                    // neighbours do not put two separators in a row between them.
                    if (trailing >= 0) {
                        open = trailing;
                    } else {
                        wanted.push_back(false);
                        open = static_cast<int>(wanted.size() - 1);
                        markers.push_back({out.size(), wanted.size() - 1});
                    }
                }
                trailing = -1;
                if (open >= 0 && count > 0)
                    wanted[static_cast<size_t>(open)] = true;
                if (!entry.continues)
                    open = -1;
                out.push_back(item);
                skip = static_cast<size_t>(count);
                if (entry.kind == 2 || entry.kind == 3) {
                    wanted.push_back(count > 0);
                    trailing = static_cast<int>(wanted.size() - 1);
                    // After the entry point's items.
                    markers.push_back({out.size() + skip, wanted.size() - 1});
                }
            }
            // Insert the wanted separators, from the back so that earlier positions hold.
            std::sort(markers.begin(), markers.end());
            // Say "[$A$-" has no items and "$B$]" right after it has two. Group 0 is marked at 0
            // and turned on by B, group 1 at 2 + 2 = 4. Inserting at 4 and then at 0 gives
            // separator, A, B, two items, separator.
            for (auto m = markers.rbegin(); m != markers.rend(); ++m)
                if (wanted[m->second])
                    out.insert(out.begin() + static_cast<long>(std::min(m->first, out.size())),
                               IfMenuItem::Separator());
            return out;
        };
    view_.items = build(bar_.items);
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
    // ShowPart looks the entry point up in bar_, so it must be in place before the waiting parts
    // are tried. The loop walks a copy of parts_ because UpdatePart calls changed, whose handler
    // may register or remove parts.
    items->push_back(IfMenuItem::EntryPoint(name));
    // Parts that waited for this entry point.
    for (IfMenuPartImpl* part : std::vector<IfMenuPartImpl*>(parts_))
        if (part->EntryName() == name && part->GetState() == IfMenuPartImpl::ShowPending && UpdatePart(part))
            part->SetState(IfMenuPartImpl::Shown);
    Refresh();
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
    // A part whose entry point does not exist yet is loaded later, by ShowPart. One that fails to
    // load here stays registered, and a later Show tries again.
    if (FindEntry(entryName, place) && !part->Load())
        part->SetState(IfMenuPartImpl::Hidden);
}

// Only forgets the pointer. Items still in bar_ and their ids would stay behind, so a part has to
// be hidden first, as its destructor does.
void IfMenuMerger::UnregisterPart(IfMenuPartImpl* part)
{
    parts_.erase(std::remove(parts_.begin(), parts_.end(), part), parts_.end());
    for (auto& [entry, parts] : shown_)
        parts.erase(std::remove(parts.begin(), parts.end(), part), parts.end());
    Refresh();
}

// Leaves the final state to the caller, so a changed handler still sees the part as pending. False
// means that nothing was shown or hidden.
bool IfMenuMerger::UpdatePart(IfMenuPartImpl* part)
{
    bool done = false;
    if (part->GetState() == IfMenuPartImpl::ShowPending)
        done = ShowPart(part);
    else if (part->GetState() == IfMenuPartImpl::HidePending)
        done = HidePart(part);
    if (done)
        Refresh();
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
        // Without a tab, find returns npos and the text stays whole. "Open", tab, "Ctrl+O" becomes
        // "Open", tab, "F3" when F3 is bound to the new id, and plain "Open" when no key is.
        copy.text = copy.text.substr(0, copy.text.find('\t'));
        if (!key.empty())
            copy.text += '\t' + key;
    }
    // The children copied along still carry the module's own ids, so they are dropped and copied
    // again one by one.
    copy.items.clear();
    for (const IfMenuItem& child : item.items)
        copy.items.push_back(CopyItem(child, module));
    return copy;
}

bool IfMenuMerger::ShowPart(IfMenuPartImpl* part)
{
    Place place;
    // Both checks come before any id is acquired, so a failed show leaves nothing to undo.
    if (!FindEntry(part->EntryName(), place) || !part->Load())
        return false;
    auto& shownHere = shown_[part->EntryName()];
    // With the entry point at index 2 and earlier parts of 3 and 1 items, the new items start at 2
    // + 1 + 3 + 1 = 7.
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
    // Counts as done, so that Hide on a part still waiting for its entry point can end in Hidden.
    if (self == shownHere.end())
        return true;  // its show never took place
    if (!FindEntry(part->EntryName(), place))
        return false;
    size_t at = place.index + 1;
    for (auto p = shownHere.begin(); p != self; ++p)
        at += (*p)->ItemCount();
    // The cap keeps the erase within the list. With the entry point at index 2 and one earlier
    // part of 3 items, at is 6, and a part of 2 items loses indexes 6 and 7.
    const size_t count = std::min<size_t>(part->ItemCount(), place.items->size() - at);
    for (size_t i = at; i < at + count; ++i)
        ReleaseIds((*place.items)[i]);
    place.items->erase(place.items->begin() + at, place.items->begin() + at + count);
    shownHere.erase(self);
    return true;
}
