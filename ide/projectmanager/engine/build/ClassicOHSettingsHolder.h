#pragma once
#include <string>

#include "ide/projectmanager/engine/PmExport.h"
#include "ide/projectmanager/engine/options/COHOptionMediator.h"

class PmiConfiguration;

// The project questions that options ask while the standard tools evaluate them: the project's
// name and folder, the input and output of the run at hand ("DUMMY" where a path is not known)
// and another tool's settings.
class PLANENGINE_API ClassicOHSettingsHolder : public COHSettingsHolder {
public:
    ClassicOHSettingsHolder(PmiConfiguration& configuration, std::wstring input, std::wstring output)
        : input_(std::move(input)), output_(std::move(output)), configuration_(configuration)
    {
    }
    COHToolSettings* GetToolSettings(const std::string& toolName) const override;
    std::string GetProjectName() const override;
    std::string GetProjectPath() const override;
    std::string GetInputPath() const override;
    std::string GetOutputPath() const override;

private:
    std::wstring input_;
    std::wstring output_;
    PmiConfiguration& configuration_;
};
