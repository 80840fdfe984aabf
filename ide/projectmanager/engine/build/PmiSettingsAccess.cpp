/*
 * Reaches the option-library settings inside the project model's settings objects and creates new
 * objects of each settings kind. The lookups hand null along: a missing settings object, or one of
 * another kind, ends in a null result, so callers need a single test at the end.
 */
#include "ide/projectmanager/engine/build/PmiSettingsAccess.h"

#include "ide/projectmanager/engine/build/PmiToolChain.h"
#include "ide/projectmanager/engine/options/COHSettings.h"
#include "ide/projectmanager/engine/project/PmiBuildActionSettings.h"
#include "ide/projectmanager/engine/project/PmiClassicSettings.h"
#include "ide/projectmanager/engine/project/PmiConfiguration.h"
#include "ide/projectmanager/engine/project/PmiCustomSettings.h"
#include "ide/projectmanager/engine/project/PmiNode.h"
#include "ide/projectmanager/engine/project/PmiNullSettings.h"
#include "ide/projectmanager/engine/project/PmiUnknownSettings.h"

COHToolSettings* CohToolSettings(PmiSettings* settings)
{
    PmiClassicSettings* classic = settings ? settings->AsClassic() : nullptr;
    return classic ? classic->COHToolSettings() : nullptr;
}

COHGeneralSettings* CohGeneralSettings(PmiConfiguration& configuration)
{
    // Each step depends on the one before, so a configuration without a tool chain, a chain
    // without a general tool and a tool without settings all give null.
    PmiToolChain* chain = configuration.GetToolChain();
    PmiTool* general = chain ? chain->GetGeneralTool() : nullptr;
    PmiSettings* settings = general ? configuration.FindToolSettings(general) : nullptr;
    PmiClassicSettings* classic = settings ? settings->AsClassic() : nullptr;
    return classic ? classic->COHGeneralSettings() : nullptr;
}

COHToolSettings* ConfigurationToolSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner)
{
    return CohToolSettings(configuration.FindToolSettings(owner));
}

COHToolSettings* NodeToolSettings(PmiConfiguration& configuration, PmiNode* node, PmiSettingsOwner* owner)
{
    // The node is dereferenced at once and must not be null; only the settings it returns may be.
    return CohToolSettings(node->FindSettings(configuration, owner));
}

PmiSettings* NewClassicSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner, COHSettings* settings,
                                COHRegistry* registry)
{
    // The object keeps to the configuration, owner, settings and registry it is given here; the
    // caller receives a plain pointer and must delete it or pass it on.
    return new PmiClassicSettings(&configuration, owner, settings, registry);
}

PmiSettings* NewNullSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner)
{
    return new PmiNullSettings(&configuration, owner);
}

PmiSettings* NewUnknownSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner)
{
    return new PmiUnknownSettings(&configuration, owner);
}

PmiSettings* NewBuildActionSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner)
{
    return new PmiBuildActionSettings(&configuration, owner);
}

PmiSettings* NewCustomSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner)
{
    return new PmiCustomSettings(&configuration, owner);
}

bool BuildActionCommand(PmiSettings* settings, int which, std::wstring& command)
{
    PmiBuildActionSettings* actions = settings ? settings->AsBuildAction() : nullptr;
    if (actions == nullptr)
        return false;
    // Any value other than 0 selects the post-build command. The command string is left untouched
    // when the result is false.
    command = which == 0 ? actions->preBuild : actions->postBuild;
    return true;
}

// Flavor 0 alone selects the debug defaults; the tools ask this when they create option settings.
bool UsesDebugDefaults(PmiConfiguration& configuration) { return configuration.FactoryFlavor() == 0; }
