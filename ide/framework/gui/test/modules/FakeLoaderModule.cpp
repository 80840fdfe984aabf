// A GUI module reduced to its two entries, built three ways for the loader's tests.
#include "platform/ModuleExport.h"

namespace {
int gStarts = 0;
int gShutDowns = 0;
}  // namespace

ZT_MODULE_ENTRY int IfStartGuiModule()
{
    ++gStarts;
#ifdef FAKE_KIND_refusing
    return 0;
#else
    return 1;
#endif
}

#ifndef FAKE_KIND_noshutdown
ZT_MODULE_ENTRY int IfShutDownGuiModule()
{
    ++gShutDowns;
    return 1;
}
#endif

ZT_MODULE_ENTRY int FakeStarts() { return gStarts; }
ZT_MODULE_ENTRY int FakeShutDowns() { return gShutDowns; }
