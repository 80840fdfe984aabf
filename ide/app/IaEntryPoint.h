#pragma once
#include <string>

#include "ide/app/IaMenuSectionParent.h"

// A named place of the main menu where modules' menu parts go, in registration order (its
// children are IaInsertedMenuPart nodes). Kind: 0 no separator of its own, 1 one before it,
// 2 one after it, 3 both; `continues`: the separator opened before it serves the next entry
// point too.
class IaEntryPoint : public IaMenuSectionParent {
public:
    IaEntryPoint(IaMenuSection* parent, std::string name, int kind, bool continues)
        : IaMenuSectionParent(parent), name_(std::move(name)), kind_(kind), continues_(continues)
    {
    }

    IaEntryPoint* AsEntryPoint() override { return this; }
    size_t ItemCount() const override;
    std::string Description() const override { return "IaEntryPoint " + name_; }

    const std::string& Name() const { return name_; }
    int Kind() const { return kind_; }
    bool Continues() const { return continues_; }

private:
    std::string name_;
    int kind_;
    bool continues_;
};
