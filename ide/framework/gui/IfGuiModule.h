#pragma once
#include <string>

#include "ide/framework/gui/IfGuiExport.h"

// A GUI module loaded and started through IfLoadGuiModule.
struct IfGuiModule;
using IfGuiModuleHandle = IfGuiModule*;

// The two entries every GUI module exports with C linkage: start creates the module's one
// top-level object (its package, which registers menus, toolbars, factories and pages) and
// answers non-zero; shut-down deletes it.
using IfStartGuiModuleFn = int();
using IfShutDownGuiModuleFn = int();
inline constexpr const char* kIfStartGuiModule = "IfStartGuiModule";
inline constexpr const char* kIfShutDownGuiModule = "IfShutDownGuiModule";

// Loads a module by file name or path and starts it; null when it cannot be loaded, has no
// start entry, refuses to start, or was loaded and started before (it then stays started
// once).
SHELLKITGUI_API IfGuiModuleHandle IfLoadGuiModule(const char* path);
// Shuts a listed module down and unloads it; nothing happens for a handle not listed.
SHELLKITGUI_API void IfFreeGuiModule(IfGuiModuleHandle module);
// The handles of the started modules in load order (hosts unload them in reverse order).
SHELLKITGUI_API int IfGuiModuleCount();
SHELLKITGUI_API IfGuiModuleHandle IfGuiModuleAt(int index);

// The host's command-line arguments, kept for the modules. The vector is reallocated as it
// grows (take it afresh after adding); the texts never move.
SHELLKITGUI_API void IfCmdLineAddParam(const char* argument);
SHELLKITGUI_API int IfCmdLineArgc();
SHELLKITGUI_API char** IfCmdLineArgv();
SHELLKITGUI_API std::string IfCmdLineGetArg(int index);
