/*
 * Enters the debugger's option set in the caller's registry and returns that registry.
 */
#include "ide/targetdesc/debugger/ToolChainPartSAM8Debugger.h"

#include "ide/targetdesc/debugger/ProbixOptionSet.h"

COHRegistryI* ToolChainPartSAM8Debugger::GetOptionPages(COHRegistryI* registry)
{
    probix::RegisterOptionSet(*registry);
    return registry;
}
