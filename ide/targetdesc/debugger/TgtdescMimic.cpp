// The library entry of the simulator descriptor.
#include "ide/targetdesc/debugger/MimicOptionSet.h"
#include "ide/targetdesc/debugger/ToolChainPartMimicdrv.h"
#include "platform/ModuleExport.h"

namespace {

DbgLibrary<ToolChainPartMimicdrv> gLibrary(mimic::kPages);

}  // namespace

ZT_MODULE_ENTRY PmtToolChainPart* CreateToolChainPart2() { return gLibrary.GetPart(); }
