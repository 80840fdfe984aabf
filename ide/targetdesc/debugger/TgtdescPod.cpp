// The library entry of the emulator descriptor.
#include "ide/targetdesc/debugger/PodlinkOptionSet.h"
#include "ide/targetdesc/debugger/ToolChainPartPodlink.h"
#include "platform/ModuleExport.h"

namespace {

DbgLibrary<ToolChainPartPodlink> gLibrary(podlink::kPages);

}  // namespace

ZT_MODULE_ENTRY PmtToolChainPart* CreateToolChainPart2() { return gLibrary.GetPart(); }
