#pragma once

// Marks an extern "C" entry of a run-time loaded module as exported. Modules are built with
// hidden visibility, so only the entries marked with this are visible to the loader.
#define ZT_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
