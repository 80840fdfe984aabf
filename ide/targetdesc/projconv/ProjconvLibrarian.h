#pragma once
#include "ide/projectmanager/engine/options/COHDeclarators.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"

// The librarian PACKO of the earlier tool chain's library projects: the inputs (the outputs of
// the project's translators), whether the output library is named by the user, and its name.
namespace projconv {

extern COHConf::Edit PACKOInputs;
extern COHConf::Check PACKOOverride;
extern COHConf::Edit PACKOOutput;

// The library file a project gets unless the user names one: "$TOOLKIT_DIR$\LIB\ul", the
// project name, the core, code model and data model letters, "e" with EEPROM, ".r18".
std::string DefaultLibraryFile(COHOptionMediator& context);

void RegisterLibrarian(COHRegistryI& registry);

}  // namespace projconv
