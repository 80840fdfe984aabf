/*
 * Keeps a menu bar together with a tree of sections that mirrors it, so that modules' menu parts
 * can be inserted at named placeholders and taken out again. BuildSections scans the bar, removes
 * the placeholder items and leaves entry points in the tree; parts registered before that wait in
 * pending_ under their entry point's name. UpdatePart carries out a part's pending show or hide.
 * Positions in the menu are not stored but summed from the sections' item counts, so tree and menu
 * must change together.
 */
#include "ide/app/IaMenuManager.h"

#include <algorithm>

#include <boost/regex.hpp>

#include "ide/app/IaEntryPoint.h"
#include "ide/app/IaEntrypointSeparator.h"
#include "ide/app/IaInsertedMenuPart.h"
#include "ide/app/IaStaticSection.h"
#include "ide/framework/gui/IfDynamicCmd.h"

namespace {

constexpr size_t kMaxItemText = 1024;

// Where a node's first item stands in the menu that holds it.
size_t SectionPosition(const IaMenuSection& section)
{
    IaMenuSection* parent = section.Parent();
    if (!parent)
        return 0;
    // Adds up the items of the siblings in front. An entry point has no menu of its own, so its
    // position is added as well, while a sub-menu starts again at 0. Behind a static section of 3
    // items, the second part of an entry point whose first part counts 2 items starts at 2 + 3 =
    // 5.
    size_t position = 0;
    for (const auto& sibling : static_cast<IaMenuSectionParent*>(parent)->GetChildren()) {
        if (sibling.get() == &section)
            break;
        position += sibling->ItemCount();
    }
    if (!parent->AsSubMenuSection())
        position += SectionPosition(*parent);
    return position;
}

IaSubMenuSection* HoldingMenu(IaMenuSection& section)
{
    for (IaMenuSection* s = section.Parent(); s; s = s->Parent())
        if (IaSubMenuSection* menu = s->AsSubMenuSection())
            return menu;
    return nullptr;
}

// A module's items leave the menu with their global ids, those of their pop-ups too.
void ReleaseIds(const IfMenuItem& item)
{
    if (item.kind == IfMenuItem::Kind::Command)
        IfDynamicCmdReleaseID(item.id);
    for (const IfMenuItem& child : item.items)
        ReleaseIds(child);
}

void Dump(const IaMenuSection& section, int depth, std::string& out)
{
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + section.Description() + '\n';
    if (auto* parent = dynamic_cast<const IaMenuSectionParent*>(&section))
        for (const auto& child : parent->GetChildren())
            Dump(*child, depth + 1, out);
}

}  // namespace

IaMenuManager::IaMenuManager() = default;

IaMenuManager::~IaMenuManager()
{
    root_.reset();
    attached_.clear();
    pending_.clear();
}

bool IaMenuManager::ParseEntryPointText(const std::string& text, EntryText& entry)
{
    // The whole text must match. The brackets choose the kind: $Name$ is 0, [$Name$ is 1, $Name$]
    // is 2 and [$Name$] is 3, where a bracket asks for a separator on its side. A final dash, as
    // in [$Name$-, sets continues, which lets the next entry point share the leading separator.
    static const boost::regex kPlaceholder(R"(^(\[?\$)([^\$\[\]]+)(\$(?:-|\])?)$)");
    boost::smatch match;
    if (!boost::regex_match(text, match, kPlaceholder))
        return false;
    const std::string open = match[1], close = match[3];
    entry.name = match[2];
    if (open == "[$")
        entry.kind = close == "$]" ? 3 : 1;
    else
        entry.kind = close == "$]" ? 2 : 0;
    entry.continues = close == "$-";
    return true;
}

void IaMenuManager::BuildSections(IfMenu bar)
{
    bar_ = std::move(bar);
    // The root section points into bar_, so the bar must be moved into place first.
    root_ = std::make_unique<IaSubMenuSection>(&bar_.items);
    ScanMenu(&bar_.items, *root_);
    // Shows and hides asked for before the tree existed take effect now, and the parts learn
    // that they did (else a later Show would insert the items a second time).
    for (auto& [part, inserted] : attached_)
        if (ApplyPartState(*inserted))
            part->SetState(inserted->IsHidden() ? IfMenuPartImpl::Hidden : IfMenuPartImpl::Shown);
    Changed();
}

// Splits one menu into sections: runs of ordinary items become static sections, pop-ups are
// scanned recursively, and placeholders turn into entry points. For [$A$- followed by $B$, one
// separator is made that has both A and B behind it.
void IaMenuManager::ScanMenu(IaMenuHandle menu, IaSubMenuSection& section)
{
    auto current = std::make_unique<IaStaticSection>(&section);
    auto closeStatic = [&] {
        // An empty run leaves no section, so neighbouring entry points stay adjacent and can share
        // a separator.
        if (current->ItemCount() >= 1)
            section.GetChildren().push_back(std::move(current));
        current = std::make_unique<IaStaticSection>(&section);
    };
    IaEntrypointSeparator* open = nullptr;
    for (size_t position = 0; position < menu->size();) {
        IfMenuItem& item = (*menu)[position];
        EntryText entry;
        if (item.kind == IfMenuItem::Kind::Popup) {
            closeStatic();
            auto popup = std::make_unique<IaSubMenuSection>(&section);
            ScanMenu(&item.items, *popup);
            section.GetChildren().push_back(std::move(popup));
            open = nullptr;
            ++position;
            continue;
        }
        if (item.kind != IfMenuItem::Kind::Separator && ParseEntryPointText(item.text.substr(0, kMaxItemText), entry)) {
            closeStatic();
            auto point = std::make_unique<IaEntryPoint>(&section, entry.name, entry.kind, entry.continues);
            IaEntryPoint* added = point.get();
            if (entry.kind == 1 || entry.kind == 3) {
                // A separator made behind the previous entry point is reused, so [$A$] followed by
                // [$B$] gets one separator between them, not two.
                IaEntrypointSeparator* last =
                    section.GetChildren().empty() ? nullptr : section.GetChildren().back()->AsEntrypointSeparator();
                if (!last) {
                    section.GetChildren().push_back(std::make_unique<IaEntrypointSeparator>(&section));
                    last = section.GetChildren().back()->AsEntrypointSeparator();
                }
                open = last;
            }
            section.GetChildren().push_back(std::move(point));
            if (open) {
                open->After().push_back(added);
                if (!entry.continues)
                    open = nullptr;
            }
            if (entry.kind == 2 || entry.kind == 3) {
                auto after = std::make_unique<IaEntrypointSeparator>(&section);
                after->Before().push_back(added);
                section.GetChildren().push_back(std::move(after));
            }
            // With the placeholder gone, position already names the next item and is not advanced.
            // The item reference no longer stands for the placeholder, so only the values in entry
            // are used below.
            menu->erase(menu->begin() + static_cast<long>(position));
            // The parts that waited for this name, in registration order.
            auto [first, last] = pending_.equal_range(entry.name);
            for (auto waiting = first; waiting != last; ++waiting) {
                IfMenuPartImpl* part = waiting->second;
                // A part that fails to load is marked hidden and gets no section. It leaves
                // pending_ as well, so a later scan does not try it again unless it is registered
                // anew.
                if (part->Load()) {
                    added->GetChildren().push_back(std::make_unique<IaInsertedMenuPart>(added, part));
                    attached_[part] = added->GetChildren().back()->AsInsertedPart();
                } else {
                    part->SetState(IfMenuPartImpl::Hidden);
                }
            }
            pending_.erase(first, last);
            continue;
        }
        open = nullptr;
        current->AddItem();
        ++position;
    }
    closeStatic();
}

void IaMenuManager::ReleaseSections()
{
    // The parts' items stay in the menu while the modules go, but not their ids: a module's
    // ids name it, and it may be freed before the last look at the menu.
    for (const IfMenuItem& item : bar_.items)
        ReleaseIds(item);
    for (auto& [part, inserted] : attached_) {
        part->SetState(IfMenuPartImpl::Hidden);
        inserted->SetHidden(true);
    }
    // The map holds bare pointers into the tree and is emptied before the tree goes. The parts are
    // not put back into pending_, so they must be registered again to appear in a new tree.
    attached_.clear();
    root_.reset();
}

// The edit works on the live bar. It may change items but not how many a menu holds, since
// positions are counted from the sections.
void IaMenuManager::Decorate(const std::function<void(IfMenu& bar)>& edit, bool redraw)
{
    edit(bar_);
    if (redraw)
        Changed();
}

std::string IaMenuManager::Dump() const
{
    std::string out;
    if (root_)
        ::Dump(*root_, 0, out);
    return out;
}

void IaMenuManager::Changed() const
{
    if (changed)
        changed();
}

// Attaching only adds a section; the items enter the menu when a pending show is applied. Without
// a tree or a matching entry point the part waits for the next BuildSections.
void IaMenuManager::RegisterPart(std::string entryName, IfMenuPartImpl* part)
{
    if (root_ && AttachToEntryPoint(*root_, entryName, part))
        return;
    pending_.emplace(std::move(entryName), part);
}

void IaMenuManager::UnregisterPart(IfMenuPartImpl* part)
{
    if (root_ && DetachPart(*root_, part)) {
        attached_.erase(part);
        return;
    }
    auto found =
        std::find_if(pending_.begin(), pending_.end(), [&](const auto& entry) { return entry.second == part; });
    if (found != pending_.end())
        pending_.erase(found);
}

bool IaMenuManager::UpdatePart(IfMenuPartImpl* part)
{
    if (!root_ || root_->GetChildren().empty())
        return false;
    auto found = attached_.find(part);
    if (found == attached_.end())
        return false;
    // No items are in the menu to take out, so the hide counts as done without a redraw.
    if (found->second->IsHidden() && part->GetState() == IfMenuPartImpl::HidePending)
        return true;
    return ApplyPartState(*found->second);
}

// Searches depth first in menu order, so with a repeated name the first entry point gets the part.
// True means that the name was found, even when the part failed to load.
bool IaMenuManager::AttachToEntryPoint(IaMenuSectionParent& section, const std::string& name, IfMenuPartImpl* part)
{
    for (auto& child : section.GetChildren()) {
        if (IaEntryPoint* entry = child->AsEntryPoint(); entry && entry->Name() == name) {
            if (part->Load()) {
                entry->GetChildren().push_back(std::make_unique<IaInsertedMenuPart>(entry, part));
                attached_[part] = entry->GetChildren().back()->AsInsertedPart();
            } else {
                part->SetState(IfMenuPartImpl::Hidden);
            }
            return true;
        }
        if (IaSubMenuSection* menu = child->AsSubMenuSection(); menu && AttachToEntryPoint(*menu, name, part))
            return true;
    }
    return false;
}

bool IaMenuManager::DetachPart(IaMenuSectionParent& section, IfMenuPartImpl* part)
{
    for (auto& child : section.GetChildren()) {
        if (IaEntryPoint* entry = child->AsEntryPoint()) {
            auto& parts = entry->GetChildren();
            auto self = std::find_if(parts.begin(), parts.end(), [&](const auto& inserted) {
                return inserted->AsInsertedPart() && inserted->AsInsertedPart()->Part() == part;
            });
            if (self != parts.end()) {
                parts.erase(self);
                return true;
            }
        }
        if (IaSubMenuSection* menu = child->AsSubMenuSection(); menu && DetachPart(*menu, part))
            return true;
    }
    return false;
}

// Carries out a pending show or hide in the menu and leaves the part's own state to the caller.
// False means the menu was not touched, for example when the entry point is not active, and the
// request then stays pending.
bool IaMenuManager::ApplyPartState(IaInsertedMenuPart& inserted)
{
    IfMenuPartImpl* part = inserted.Part();
    const auto state = part->GetState();
    if (state != IfMenuPartImpl::ShowPending && state != IfMenuPartImpl::HidePending)
        return false;
    IaMenuHandle target = inserted.MenuHandle();
    IaSubMenuSection* holder = HoldingMenu(inserted);
    if (!target || !holder)
        return false;
    const size_t position = std::min(SectionPosition(inserted), target->size());
    if (state == IfMenuPartImpl::HidePending) {
        if (!inserted.IsHidden()) {
            const size_t count = std::min(inserted.ItemCount(), target->size() - position);
            // The items behind move up after each erase, so the same position is used count times.
            // The ids are released while the item still holds them.
            for (size_t i = 0; i < count; ++i) {
                ReleaseIds((*target)[position]);
                target->erase(target->begin() + static_cast<long>(position));
            }
            inserted.SetHidden(true);
        }
    } else if (inserted.IsHidden()) {
        if (!inserted.Parent()->IsActive())
            return false;
        if (beforeShow_)
            beforeShow_();
        if (const IfMenu* menu = part->GetMenuHandle())
            CopyMenuItems(part->GetModuleHandle(), menu->items, position, *target);
        inserted.SetHidden(false);
    }
    // Separators are settled after the items and the hidden flag have changed, since their
    // positions are counted from the sections.
    UpdateSeparators(*holder);
    Changed();
    return true;
}

void IaMenuManager::CopyMenuItems(ResHandle module, const std::vector<IfMenuItem>& source, size_t position,
                                  std::vector<IfMenuItem>& target) const
{
    for (size_t i = 0; i < source.size(); ++i) {
        const IfMenuItem& item = source[i];
        IfMenuItem copy{item.kind, item.text.substr(0, kMaxItemText), 0, {}};
        if (item.kind == IfMenuItem::Kind::Popup) {
            CopyMenuItems(module, item.items, 0, copy.items);
        } else if (item.kind != IfMenuItem::Kind::Separator) {
            // The module's own id is exchanged for a global one, which ReleaseIds gives back when
            // the part is hidden.
            copy.id = IfDynamicCmdAcquireID(module, item.id);
            // A shortcut in the module's text, after the tab, gives way to the current one: with
            // the key text F3, Open followed by Ctrl+O becomes Open followed by F3, and with no
            // key text just Open.
            copy.text = copy.text.substr(0, copy.text.find('\t'));
            if (const std::string key = keyText_ ? keyText_(copy.id) : std::string(); !key.empty())
                copy.text += '\t' + key;
        }
        // Adding i keeps the source order; inserting at one fixed position would reverse the
        // items.
        target.insert(target.begin() + static_cast<long>(std::min(position + i, target.size())), std::move(copy));
    }
}

void IaMenuManager::UpdateSeparators(IaSubMenuSection& section)
{
    IaMenuHandle menu = section.MenuHandle();
    if (!menu)
        return;
    for (auto& child : section.GetChildren()) {
        IaEntrypointSeparator* separator = child->AsEntrypointSeparator();
        if (!separator)
            continue;
        const bool wanted = separator->WantsSeparator();
        // Counted afresh for each separator, because one inserted or erased earlier in this loop
        // shifts those behind it. SetShown must follow each menu change for the next count to be
        // right.
        const size_t position = std::min(SectionPosition(*separator), menu->size());
        if (separator->IsShown() && !wanted) {
            if (position < menu->size())
                menu->erase(menu->begin() + static_cast<long>(position));
            separator->SetShown(false);
        } else if (!separator->IsShown() && wanted) {
            menu->insert(menu->begin() + static_cast<long>(position), IfMenuItem::Separator());
            separator->SetShown(true);
        }
    }
}
