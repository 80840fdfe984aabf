#pragma once
#include <list>
#include <memory>

#include "ide/app/IaMenuSection.h"

// A node with child nodes in menu order, which it owns.
class IaMenuSectionParent : public IaMenuSection {
public:
    using Children = std::list<std::unique_ptr<IaMenuSection>>;

    explicit IaMenuSectionParent(IaMenuSection* parent) : IaMenuSection(parent) {}

    Children& GetChildren() { return children_; }
    const Children& GetChildren() const { return children_; }

private:
    Children children_;
};
