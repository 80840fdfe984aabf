#pragma once
#include "ide/app/IaMenuSection.h"

// A run of ordinary items of the main menu (commands, separators) that no module changes.
class IaStaticSection : public IaMenuSection {
public:
    explicit IaStaticSection(IaMenuSection* parent) : IaMenuSection(parent) {}

    IaStaticSection* AsStaticSection() override { return this; }
    size_t ItemCount() const override { return count_; }
    std::string Description() const override;
    void AddItem() { ++count_; }

private:
    size_t count_ = 0;
};
