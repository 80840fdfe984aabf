#pragma once
#include <string>

class COHGeneralSettings;
class COHRegistry;
class COHSettings;
class COHToolSettings;
class PmiConfiguration;
class PmiNode;
class PmiSettings;
class PmiSettingsOwner;

// The one place where the build engine reaches into the settings kinds of the project model:
// the option-library settings a configuration holds for a tool, and new settings objects of
// each kind for the tools to hand out.

// The option-library tool settings held by classic settings; null for other kinds.
COHToolSettings* CohToolSettings(PmiSettings* settings);
// The configuration's general option settings (the general tool's classic settings).
COHGeneralSettings* CohGeneralSettings(PmiConfiguration& configuration);
// The tool settings of the owner at configuration level, and as the node uses them.
COHToolSettings* ConfigurationToolSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner);
COHToolSettings* NodeToolSettings(PmiConfiguration& configuration, PmiNode* node, PmiSettingsOwner* owner);

// New settings objects, owned by the caller.
PmiSettings* NewClassicSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner, COHSettings* settings,
                                COHRegistry* registry);
PmiSettings* NewNullSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner);
PmiSettings* NewUnknownSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner);
PmiSettings* NewBuildActionSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner);
PmiSettings* NewCustomSettings(PmiConfiguration& configuration, PmiSettingsOwner* owner);
// The pre-build (0) or post-build (1) command line of build-action settings; false for other kinds.
bool BuildActionCommand(PmiSettings* settings, int which, std::wstring& command);
// Whether new settings of the configuration take the debug defaults.
bool UsesDebugDefaults(PmiConfiguration& configuration);
