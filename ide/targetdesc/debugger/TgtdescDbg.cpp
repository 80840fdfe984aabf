// The library entries of the debugger descriptor: its part and the dynamic driver table.
#include "ide/targetdesc/debugger/DOHelpersTable.h"
#include "ide/targetdesc/debugger/ProbixOptionSet.h"
#include "ide/targetdesc/debugger/ToolChainPartSAM8Debugger.h"
#include "platform/ModuleExport.h"

namespace {

DbgLibrary<ToolChainPartSAM8Debugger> gLibrary(probix::kPages);

}  // namespace

ZT_MODULE_ENTRY PmtToolChainPart* CreateToolChainPart2() { return gLibrary.GetPart(); }
ZT_MODULE_ENTRY void DOHelpers_ClearDynamicDrivers() { DOHelpers::ClearDynamicDrivers(); }
ZT_MODULE_ENTRY void DOHelpers_AddDynamicDriver(const char* name, const char* display)
{
    DOHelpers::AddDynamicDriver(name, display);
}
