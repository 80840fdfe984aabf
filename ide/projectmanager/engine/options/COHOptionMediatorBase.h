#pragma once
#include <string>
#include <vector>

#include "ide/projectmanager/engine/options/COHOptionMediator.h"

class COHGeneralSettings;
class COHSettings;

// The base of option mediators: paths from a settings holder, options from the containers of
// the settings added to it (the first added that knows a descriptor wins), the project's output
// file from its linking tool. It refers to its settings, holder and containers and must not
// outlive them.
class COHOptionMediatorBase : public virtual COHOptionMediator {
public:
    COHOptionMediatorBase(const COHGeneralSettings* general, COHSettingsHolder* holder);
    COHOptionMediatorBase(const COHOptionMediatorBase& other) = default;
    ~COHOptionMediatorBase() override = default;

    void Notify(COHOption*) override {}
    std::string GetProjectName() const override { return holder_->GetProjectName(); }
    std::string GetProjectPath() const override { return holder_->GetProjectPath(); }
    std::string GetInputPath() const override { return holder_->GetInputPath(); }
    std::string GetOutputPath() const override { return holder_->GetOutputPath(); }
    // The text of the linking tool's output option, as the settings hold it (not expanded);
    // empty without a linking tool.
    std::string GetOutputFile() const override;

    // "MERGEX", "JOINEX", "STOWO" or "PACKO", the first the holder has settings for, else
    // "No linker". Answered by value: nothing is shared between mediators.
    virtual std::string GetLinkerCategory() const;
    virtual void AddSettings(COHSettings* settings);
    virtual COHOption* FindOption(const COHOptionDescriptor* descriptor) const;

protected:
    virtual void GetOutputFile(std::string& out, const std::string& category, const COHToolSettings* settings) const;
    const COHGeneralSettings* General() const { return general_; }
    COHSettingsHolder* Holder() const { return holder_; }

private:
    std::vector<COHOptionContainer*> containers_;
    const COHGeneralSettings* general_;
    COHSettingsHolder* holder_;
};
