/*
 * Enters the simulator's option set in the caller's registry and returns that registry.
 */
#include "ide/targetdesc/debugger/ToolChainPartMimicdrv.h"

#include "ide/targetdesc/debugger/MimicOptionSet.h"

COHRegistryI* ToolChainPartMimicdrv::GetOptionPages(COHRegistryI* registry)
{
    mimic::RegisterOptionSet(*registry);
    return registry;
}
