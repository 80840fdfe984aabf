#pragma once
#include "ide/framework/gui/IfGuiExport.h"
#include "platform/Reporter.h"

// Every module carries its own copy of the platform layer, so the reporter that the
// framework's own prompts go through is installed here (the IDE program installs its
// message-box reporter, tests install fakes). Same contract as platform::InstallReporter.
SHELLKITGUI_API platform::Reporter* IfInstallReporter(platform::Reporter* reporter);
// Shows a prompt through the reporter installed here, for modules whose own copy of the
// platform layer has none.
SHELLKITGUI_API platform::Reporter::Answer IfShowPrompt(const platform::Reporter::Prompt& prompt);
