#pragma once
#include "ide/app/IaMenuSectionParent.h"

// A menu: the menu bar (the root, which holds its menu) or a pop-up, which is one item of its
// parent's menu. A pop-up's menu is found where the pop-up stands in its parent's menu, so that
// it stays right while items move around it.
class IaSubMenuSection : public IaMenuSectionParent {
public:
    // The root, over the menu bar's items.
    explicit IaSubMenuSection(IaMenuHandle bar) : IaMenuSectionParent(nullptr), bar_(bar) {}
    // A pop-up of `parent`.
    explicit IaSubMenuSection(IaMenuSection* parent) : IaMenuSectionParent(parent) {}

    IaSubMenuSection* AsSubMenuSection() override { return this; }
    IaMenuHandle MenuHandle() const override;
    size_t ItemCount() const override { return 1; }
    bool IsActive() const override { return !Parent() || Parent()->IsActive(); }
    std::string Description() const override;

private:
    IaMenuHandle bar_ = nullptr;
};
