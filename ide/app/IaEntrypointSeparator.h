#pragma once
#include <vector>

#include "ide/app/IaMenuSection.h"

// A separator that frames groups of entry points: it stands in the menu while an entry point
// before or after it has items. It does not own the entry points it lists.
class IaEntrypointSeparator : public IaMenuSection {
public:
    explicit IaEntrypointSeparator(IaMenuSection* parent) : IaMenuSection(parent) {}

    IaEntrypointSeparator* AsEntrypointSeparator() override { return this; }
    size_t ItemCount() const override { return shown_ ? 1 : 0; }
    std::string Description() const override;

    std::vector<IaEntryPoint*>& Before() { return before_; }
    std::vector<IaEntryPoint*>& After() { return after_; }
    bool WantsSeparator() const;
    bool IsShown() const { return shown_; }
    void SetShown(bool shown) { shown_ = shown; }

private:
    std::vector<IaEntryPoint*> before_, after_;
    bool shown_ = false;
};
