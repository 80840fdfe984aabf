// The operations of the menu manager's section nodes.
#include "ide/app/IaMenuSection.h"

#include <cstdio>

#include "ide/app/IaEntryPoint.h"
#include "ide/app/IaEntrypointSeparator.h"
#include "ide/app/IaInsertedMenuPart.h"
#include "ide/app/IaStaticSection.h"
#include "ide/app/IaSubMenuSection.h"
#include "ide/framework/gui/IfMenuPartImpl.h"

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args)
{
    // Text beyond 255 characters is cut off, not overrun, because snprintf gets the buffer size.
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

std::string IaStaticSection::Description() const { return Format("IaStaticSection %d", static_cast<int>(count_)); }

// Looked up afresh on each call, from the root's bar downwards, because earlier siblings grow and
// shrink. With a static section of 3 items and an entry point holding 2 before it, this pop-up is
// item 5 of the parent's list. The result points into that list, so inserting or erasing there
// invalidates it.
IaMenuHandle IaSubMenuSection::MenuHandle() const
{
    if (!Parent())
        return bar_;
    // The pop-up item where this section stands in the parent menu.
    IaMenuHandle menu = Parent()->MenuHandle();
    // The cast is unchecked: a sub-menu section may only be created under a node that derives from
    // IaMenuSectionParent.
    auto* parent = static_cast<const IaMenuSectionParent*>(Parent());
    size_t position = 0;
    for (const auto& child : parent->GetChildren()) {
        if (child.get() == this)
            break;
        position += child->ItemCount();
    }
    if (!menu || position >= menu->size() || (*menu)[position].kind != IfMenuItem::Kind::Popup)
        return nullptr;
    return &(*menu)[position].items;
}

std::string IaSubMenuSection::Description() const
{
    return Format("IaSubMenuPart %lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(MenuHandle())));
}

size_t IaEntryPoint::ItemCount() const
{
    size_t count = 0;
    for (const auto& child : GetChildren())
        count += child->ItemCount();
    return count;
}

std::string IaEntrypointSeparator::Description() const
{
    return Format("IaEntrypointSeparator [%d %d]", static_cast<int>(before_.size()), static_cast<int>(after_.size()));
}

// One entry point with items on either side is enough; with all of them empty there is nothing to
// frame.
bool IaEntrypointSeparator::WantsSeparator() const
{
    for (const IaEntryPoint* entry : before_)
        if (entry->ItemCount() > 0)
            return true;
    for (const IaEntryPoint* entry : after_)
        if (entry->ItemCount() > 0)
            return true;
    return false;
}

// A hidden part counts as zero, so the positions of the nodes after it close up.
size_t IaInsertedMenuPart::ItemCount() const { return hidden_ ? 0 : static_cast<size_t>(part_->ItemCount()); }

std::string IaInsertedMenuPart::Description() const
{
    return Format("TyInsertedMenuPart %s %d", hidden_ ? "Hidden" : "Visible", static_cast<int>(part_->GetState()));
}
