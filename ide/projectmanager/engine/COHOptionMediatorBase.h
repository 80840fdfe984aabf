#pragma once
#include <string>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/options/COHOptionMediator.h"

// The engine's base of option mediators: paths from a settings holder, options from the
// containers of the settings added to it (the first added that knows a descriptor wins). It
// refers to its settings, holder and containers and must not outlive them.
class PLANENGINE_API COHOptionMediatorBase : public virtual COHOptionMediator {
public:
    COHOptionMediatorBase(const COHGeneralSettings& general, const COHSettingsHolder& holder);
    COHOptionMediatorBase(const COHOptionMediatorBase& other) = default;
    ~COHOptionMediatorBase() override = default;

    void Notify(COHOption* option) override {}
    std::string GetProjectName() const override { return holder_.GetProjectName(); }
    std::string GetProjectPath() const override { return holder_.GetProjectPath(); }
    std::string GetInputPath() const override { return holder_.GetInputPath(); }
    std::string GetOutputPath() const override { return holder_.GetOutputPath(); }
    std::string GetOutputFile() const override { return general_.GetLinkerOutputFile(holder_); }

    virtual std::string GetLinkerCategory() const { return general_.GetLinkerCategory(); }
    virtual void AddSettings(COHSettings* settings);
    virtual COHOption* FindOption(const COHOptionDescriptor* descriptor) const;

protected:
    const COHGeneralSettings& General() const { return general_; }
    const COHSettingsHolder& Holder() const { return holder_; }

private:
    std::vector<COHOptionContainer*> containers_;
    const COHGeneralSettings& general_;
    const COHSettingsHolder& holder_;
};
