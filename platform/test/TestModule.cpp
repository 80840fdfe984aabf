// A small run-time loaded module for the loader's test.
#include "platform/ModuleExport.h"

namespace {
int counter = 0;
}

ZT_MODULE_ENTRY int PlatformTestModuleAnswer()
{
    return 42;
}

ZT_MODULE_ENTRY int PlatformTestModuleCount()
{
    return ++counter;
}

// Not exported: modules are built with hidden visibility.
extern "C" int PlatformTestModuleHidden()
{
    return 7;
}
