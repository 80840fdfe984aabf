/*
 * Enters the emulator's option set in the caller's registry and returns that registry.
 */
#include "ide/targetdesc/debugger/ToolChainPartPodlink.h"

#include "ide/targetdesc/debugger/PodlinkOptionSet.h"

COHRegistryI* ToolChainPartPodlink::GetOptionPages(COHRegistryI* registry)
{
    podlink::RegisterOptionSet(*registry);
    return registry;
}
