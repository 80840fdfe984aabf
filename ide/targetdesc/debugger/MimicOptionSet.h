#pragma once
#include <span>

#include "common/resources/ResDialog.h"
#include "ide/targetdesc/debugger/DbgBehaviors.h"

// The option set of the simulator driver tool "MIMICDRV": it only selects the simulator driver.
namespace mimic {

extern COHConf::Check SimMandatory;

void RegisterOptionSet(COHRegistryI& registry);

// SIMULATOR-SETUP.
extern const std::span<const ResDialog> kPages;

}  // namespace mimic
