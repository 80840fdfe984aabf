/*
 * Answers the questions options ask from one configuration and the two paths given at
 * construction, converting between the engine's wide strings and the narrow ones of the interface.
 * A missing tool chain or tool yields null settings, and a project folder that cannot be expanded
 * yields an empty string.
 */
#include "ide/projectmanager/engine/build/ClassicOHSettingsHolder.h"

#include "ide/projectmanager/engine/PmiPaths.h"
#include "ide/projectmanager/engine/build/PmiSettingsAccess.h"
#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"

COHToolSettings* ClassicOHSettingsHolder::GetToolSettings(const std::string& toolName) const
{
    PmiToolChain* chain = configuration_.GetToolChain();
    PmiTool* tool = chain ? chain->FindTool(M2U(toolName)) : nullptr;
    return tool ? ConfigurationToolSettings(configuration_, tool) : nullptr;
}

std::string ClassicOHSettingsHolder::GetProjectName() const { return U2M(configuration_.ProjectName()); }

std::string ClassicOHSettingsHolder::GetProjectPath() const
{
    std::wstring directory;
    if (!configuration_.ExpandVar(L"$PROJ_DIR$", directory))
        return {};
    return U2M(directory);
}

std::string ClassicOHSettingsHolder::GetInputPath() const { return U2M(input_); }
std::string ClassicOHSettingsHolder::GetOutputPath() const { return U2M(output_); }
