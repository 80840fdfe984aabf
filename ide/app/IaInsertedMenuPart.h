#pragma once
#include "ide/app/IaMenuSection.h"

class IfMenuPartImpl;

// A module's menu part at its entry point: while visible it occupies as many items as the
// part's own menu has.
class IaInsertedMenuPart : public IaMenuSection {
public:
    IaInsertedMenuPart(IaMenuSection* entryPoint, IfMenuPartImpl* part) : IaMenuSection(entryPoint), part_(part) {}

    IaInsertedMenuPart* AsInsertedPart() override { return this; }
    size_t ItemCount() const override;
    bool IsActive() const override { return !hidden_ && IaMenuSection::IsActive(); }
    std::string Description() const override;

    IfMenuPartImpl* Part() const { return part_; }
    bool IsHidden() const { return hidden_; }
    void SetHidden(bool hidden) { hidden_ = hidden; }

private:
    IfMenuPartImpl* part_;
    bool hidden_ = true;
};
