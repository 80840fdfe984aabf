#pragma once
#include <optional>
#include <string>

#include "ide/projectmanager/engine/options/COHMisraKinds.h"
#include "ide/projectmanager/engine/options/COHSettingsDescriptor.h"

// The options with which a project selects MISRA C checking for the compiler and the linker:
// on or off, the edition, the active rules (for the project, optionally overridden for the
// compiler) and the logging of the settings. They take part only once a tool-chain
// descriptor that supports MISRA C registers them and switches MISRA on; the SAM8 tool chain's
// tools take no MISRA argument, so its descriptor does neither.
namespace misra {

extern COHConf::MisraCheckList GeneralMisraRules, CompilerMisraRules;  // the lists of earlier projects
extern COHConf::Check GeneralEnableMisra, GeneralMisraVerbose, CompilerMisraOverride, JoinexMisraHandler;
extern COHConf::MisraRadio GeneralMisraVer;
extern COHConf::MisraCheckList GeneralMisraRules04, GeneralMisraRules98, CompilerMisraRules04, CompilerMisraRules98;

// Whether MISRA C checking can be chosen at all (off until a descriptor switches it on), and an
// edition that overrides the projects' choice (0 none, 1 MISRA C:1998, 2 MISRA C:2004).
bool Available();
int EditionOverride();
void SetEditionOverride(int edition);

// The edition in force for an option set: the override, else GeneralMisraVer (button 0 MISRA
// C:2004, button 1 MISRA C:1998); 0 for none.
int ActiveEdition(COHOptionMediator& context);

// The argument of a rule selection, none when no rule is checked: "--misrac1998=1-5,7" (or
// "--misrac=..." under the MISRA C:1998 override), "--misrac2004=required,1,~21".
std::optional<std::string> Misra1998Argument(const std::vector<uint8_t>& checked);
std::optional<std::string> Misra2004Argument(const std::vector<uint8_t>& checked);

// Registration by a descriptor that supports MISRA C.
void RegisterEnable(COHSettingsDescriptor& descriptor, bool available);
void Register(COHSettingsDescriptor& descriptor, COHOptionDescriptor* option);
// The lists of earlier projects leave the option set from its current version on.
void RemoveLegacyList(COHSettingsDescriptor& descriptor, const COHConf::MisraCheckList& list);

// The buttons of a rule list's page, by their place among the list's controls.
enum class Button { None = 2, Required = 3, All = 4, Restore = 5 };
// A click on a button of the list's page: the list's rules all off, the edition's required
// ones on, all on, or (compiler lists) those of the project's list again. False when the click
// is an ordinary check-list click: Restore without an edition, or a list without that button.
// The set is told of a change.
bool OnButton(const COHConf::MisraCheckList& list, Button button, COHOptionMediator& context);

}  // namespace misra
