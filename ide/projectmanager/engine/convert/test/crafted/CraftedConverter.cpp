// Converter libraries that are not what the engine needs: one of another interface version
// (CRAFT_OTHER_VERSION), one without CreateYtdDLL (CRAFT_NO_CREATE).
#include "platform/ModuleExport.h"

#ifdef CRAFT_OTHER_VERSION
ZT_MODULE_ENTRY int YtdInterfaceVersion() { return 6; }
ZT_MODULE_ENTRY void* CreateYtdDLL() { return nullptr; }
#endif

#ifdef CRAFT_NO_CREATE
ZT_MODULE_ENTRY int YtdInterfaceVersion() { return 7; }
#endif
