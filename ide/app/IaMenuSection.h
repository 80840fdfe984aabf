#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "ide/framework/gui/IfGuiResources.h"

class IaEntryPoint;
class IaEntrypointSeparator;
class IaInsertedMenuPart;
class IaStaticSection;
class IaSubMenuSection;

// A menu's items as the menu manager sees them: the list a menu's items live in.
using IaMenuHandle = std::vector<IfMenuItem>*;

// A node of the menu manager's section tree: a run of a menu's items (static items, a pop-up,
// an entry point with the parts inserted there, a separator that frames entry points). Every
// node knows how many items it occupies now, so a node's position in its menu is the sum of the
// sizes of everything before it.
class IaMenuSection {
public:
    explicit IaMenuSection(IaMenuSection* parent) : parent_(parent) {}
    virtual ~IaMenuSection() = default;
    IaMenuSection(const IaMenuSection&) = delete;
    IaMenuSection& operator=(const IaMenuSection&) = delete;

    virtual IaStaticSection* AsStaticSection() { return nullptr; }
    virtual IaEntryPoint* AsEntryPoint() { return nullptr; }
    virtual IaSubMenuSection* AsSubMenuSection() { return nullptr; }
    virtual IaInsertedMenuPart* AsInsertedPart() { return nullptr; }
    virtual IaEntrypointSeparator* AsEntrypointSeparator() { return nullptr; }
    // The menu the node's items live in (null when the tree no longer matches the menu).
    virtual IaMenuHandle MenuHandle() const { return parent_ ? parent_->MenuHandle() : nullptr; }
    virtual size_t ItemCount() const = 0;
    virtual bool IsActive() const { return parent_ && parent_->IsActive(); }
    virtual std::string Description() const = 0;

    IaMenuSection* Parent() const { return parent_; }

private:
    IaMenuSection* parent_;
};
