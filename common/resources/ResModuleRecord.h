#pragma once
#include "common/resources/ResInstance.h"

// A module's resource record, standing in for the class library's extension-module record:
// hModule is the module whose resources are meant (none for a program: the executable), and
// hResource the instance that actually holds them: the language resource file once one is
// loaded, else the module itself.
struct ResModuleRecord {
    ResHandle hModule = nullptr;
    ResHandle hResource = nullptr;
};
